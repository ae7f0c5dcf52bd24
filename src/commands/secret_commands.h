#pragma once

#include "base/work_queue.h"
#include "bridge/command_table.h"

namespace korvane {

// lookup_secret {id} → the secret or null; store_secret {id, value} → null; clear_secret {id}
// → null. The secrets (a proxy's password, a certificate's passphrase) live in the desktop's
// secret store through libsecret, never in a file of ours. Where no secret store runs each
// call fails with "no secret store: " and the store's own words, and the page keeps the secret
// in memory instead. The calls wait on D-Bus, so they run on their own queue.
void registerSecretCommands(CommandTable& table, WorkQueue& secretWork);

}  // namespace korvane
