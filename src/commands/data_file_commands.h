#pragma once

#include "bridge/command_table.h"

namespace korvane {

// file_exists, read_data and write_data: plain access to the user's files, paths unchanged.
void registerDataFileCommands(CommandTable& table);

Outcome fileExistsCommand(const CommandArguments& args);
Outcome readDataCommand(const CommandArguments& args);
Outcome writeDataCommand(const CommandArguments& args);

}  // namespace korvane
