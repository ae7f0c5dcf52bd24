#include <cstring>

#include "bridge/command_table.h"
#include "commands/data_file_commands.h"
#include "commands/log_command.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  korvane::LaunchOptions options;
  for (int index = 1; index < argc; ++index) {
    if (std::strcmp(argv[index], "--automation") == 0) options.automation = true;
  }

  korvane::CommandTable commands;
  korvane::registerDataFileCommands(commands);
  korvane::registerLogCommand(commands, korvane::currentExecutablePath);
  return korvane::runApplication(options, commands);
}
