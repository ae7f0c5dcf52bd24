#pragma once

#include "bridge/command_table.h"

namespace korvane {

// file_exists, read_data and write_data: plain access to the user's files, paths unchanged.
// They run on fileWork's thread, in the order they were called, so a large or slow file never
// holds the window.
void registerDataFileCommands(CommandTable& table, WorkQueue& fileWork);

Outcome fileExistsCommand(const CommandArguments& args);
Outcome readDataCommand(const CommandArguments& args);
Outcome writeDataCommand(const CommandArguments& args);

}  // namespace korvane
