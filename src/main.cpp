#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "bridge/command_table.h"
#include "cli/run_command.h"
#include "commands/cancel_request_command.h"
#include "commands/stream_read_command.h"
#include "commands/websocket_commands.h"
#include "commands/data_file_commands.h"
#include "commands/log_command.h"
#include "commands/public_suffix_command.h"
#include "commands/secret_commands.h"
#include "commands/send_request_command.h"
#include "http/curl_handles.h"
#include "http/http_engine.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  auto line = korvane::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.action == korvane::LaunchAction::PrintVersion) {
    std::cout << korvane::versionText();
    return 0;
  }
  // Before anything of the toolkit: a run needs no display.
  if (line.action == korvane::LaunchAction::RunCollections) {
    return korvane::runCollectionsFromCommandLine(std::move(line.runArguments));
  }
  if (line.action == korvane::LaunchAction::PrintHelp) {
    std::cout << korvane::helpText();
    return 0;
  }

  // Before any thread exists; the engine below is declared after it so it stops first, and
  // before the command table so it outlives the handlers that use it. Both end only after
  // the window's loop has returned.
  korvane::CurlGlobal curl;
  if (auto failure = curl.failure()) {
    std::cerr << "Korvane cannot start: libcurl could not be set up (" << *failure << ").\n";
    return 1;
  }
  korvane::HttpEngine httpEngine;
  korvane::WebSocketClient webSockets;

  korvane::LaunchOptions options;
  options.automation = line.automation;

  // Outlives the table; its thread stops after the window's loop has returned.
  korvane::WorkQueue fileWork;
  korvane::WorkQueue secretWork;
  korvane::CommandTable commands;
  korvane::registerDataFileCommands(commands, fileWork);
  korvane::registerLogCommand(commands, korvane::currentExecutablePath, fileWork);
  korvane::registerSendRequestCommand(commands, httpEngine);
  korvane::registerCancelRequestCommand(commands, httpEngine);
  korvane::registerStreamReadCommand(commands, httpEngine);
  korvane::registerWebSocketCommands(commands, webSockets);
  korvane::registerSecretCommands(commands, secretWork);
  korvane::registerPublicSuffixCommand(commands);
  return korvane::runApplication(options, commands);
}
