#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bridge/command_table.h"

namespace korvane {

// Runs one classic script in a JavaScriptCore context of its own, without any window, on the
// calling thread's default main context. The script sees one global object, `korvaneHost`:
//
//   invoke(command, args, resolve, reject)  a host command of the table (the bridge's contract:
//                                            resolve gets the JSON answer, reject the message);
//                                            the answer is called back from the main loop
//   setTimeout(callback, ms)                 calls back from the main loop after ms
//   print(text), printError(text)            to standard output / standard error, as given
//   isTerminal(fd)                           whether fd 1 or 2 is a terminal
//   env(name)                                an environment variable, or null
//   arguments                                the command line's arguments after `run`
//   hostname()                               this machine's name
//   exit(status)                             ends the run with that exit status
//
// The script must end by calling exit. A script that throws while evaluated, or that leaves
// nothing to wait for without calling exit, ends with kScriptFailedStatus and one line on
// standard error.
class ScriptHost {
 public:
  static constexpr int kScriptFailedStatus = 3;

  ScriptHost(const CommandTable& commands, std::vector<std::string> arguments);
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // Evaluates the script and runs the main loop until it calls exit; returns the status.
  int run(const std::string& script, const std::string& sourceName);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace korvane
