#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/script_host.h"

using namespace korvane;

namespace {

// A command answered on another thread, as the engine and the file commands answer.
struct Commands {
  WorkQueue queue;
  CommandTable table;
  Commands() {
    table.addQueued(
        "echo", [](const CommandArguments& args) -> Outcome { return args.object(); }, queue);
  }
};

}  // namespace

// Each case ends by the script's own exit or by the host's verdict on a script that lost its
// way. The chained cases need the promise jobs to run after each call back from the main loop:
// without that they would end with the failure status instead.
TEST(ScriptHost, RunsTheScriptToItsExitStatusAcrossCallsBackFromTheMainLoop) {
  const int failed = ScriptHost::kScriptFailedStatus;
  struct Case {
    const char* name;
    const char* script;
    int status;
  };
  const Case cases[] = {
      {"exit at once", "korvaneHost.exit(4);", 4},
      {"the arguments", "korvaneHost.exit(korvaneHost.arguments.join('|') === 'a|b c' ? 6 : 1);",
       6},
      {"a timer, then two promise jobs",
       "new Promise((r) => korvaneHost.setTimeout(r, 1)).then(() => Promise.resolve())"
       ".then(() => korvaneHost.exit(7));",
       7},
      {"a command answered on another thread, then one awaited after it",
       "const call = (name, args) => new Promise((ok, no) => korvaneHost.invoke(name, args, ok, "
       "no));"
       "(async () => { const first = await call('echo', { n: [6, 'xy'] });"
       "  const second = await call('echo', { n: first.n[0] + first.n[1].length });"
       "  korvaneHost.exit(second.n); })();",
       8},
      {"a failed command rejects with its message as a string",
       "korvaneHost.invoke('nope', {}, () => korvaneHost.exit(1),"
       " (m) => korvaneHost.exit(typeof m === 'string' && m.includes('nope') ? 9 : 2));",
       9},
      {"a throw while evaluated", "throw new Error('boom');", failed},
      {"no exit and nothing left to wait for", "1 + 1;", failed},
      {"waiting on a promise nobody settles",
       "new Promise(() => {}).then(() => korvaneHost.exit(0));", failed},
  };
  for (const Case& each : cases) {
    Commands commands;
    ScriptHost host(commands.table, {"a", "b c"});
    EXPECT_EQ(host.run(each.script, "test.js"), each.status) << each.name;
  }
}
