#pragma once

#include "bridge/command_table.h"

namespace korvane {

// public_suffixes {domains: [string]} → the domains of the list that are public suffixes, in
// its order. The page's cookie jar asks before it keeps a cookie for a parent domain.
void registerPublicSuffixCommand(CommandTable& table);

}  // namespace korvane
