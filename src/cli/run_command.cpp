#include "cli/run_command.h"

#include <iostream>

#include "assets/embedded_assets.h"
#include "cli/script_host.h"
#include "commands/data_file_commands.h"
#include "commands/log_command.h"
#include "commands/public_suffix_command.h"
#include "commands/secret_commands.h"
#include "commands/send_request_command.h"
#include "http/curl_handles.h"
#include "http/http_engine.h"

namespace korvane {

int runCollectionsFromCommandLine(std::vector<std::string> arguments) {
  auto script = loadHostFile("/cli-runner.js");
  if (!script) {
    std::cerr << "korvane run: the runner is not built into this executable\n";
    return ScriptHost::kScriptFailedStatus;
  }
  // Before any thread exists; the engine stops before it, and both outlive the table.
  CurlGlobal curl;
  if (auto failure = curl.failure()) {
    std::cerr << "korvane run: libcurl could not be set up (" << *failure << ")\n";
    return ScriptHost::kScriptFailedStatus;
  }
  HttpEngine httpEngine;
  WorkQueue fileWork;
  WorkQueue secretWork;
  // The same commands the window's page calls, so a run reads, sends and logs as the app does.
  CommandTable commands;
  registerDataFileCommands(commands, fileWork);
  registerLogCommand(commands, currentExecutablePath, fileWork);
  registerSendRequestCommand(commands, httpEngine);
  registerPublicSuffixCommand(commands);
  registerSecretCommands(commands, secretWork);
  ScriptHost host(commands, std::move(arguments));
  return host.run(*script, "korvane://run/cli-runner.js");
}

}  // namespace korvane
