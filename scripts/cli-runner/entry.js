// The command-line runner's script, evaluated by the binary in a JavaScriptCore context of its
// own: the web platform's pieces the core needs, then the runner over the native host object.
import './engine-globals.js';
import './url-globals.js';
import { runFromCommandLine } from '../../ui/js/cli/main.js';

const native = globalThis.korvaneHost;

const host = {
  invoke: (command, args) => new Promise((resolve, reject) => native.invoke(command, args, resolve, reject)),
  print: (text) => native.print(text),
  printError: (text) => native.printError(text),
  isTerminal: (fd) => native.isTerminal(fd),
  env: (name) => native.env(name),
  hostname: () => native.hostname(),
  setTimeout: (callback, ms) => native.setTimeout(callback, ms),
  args: [...native.arguments],
};

runFromCommandLine(host).then((status) => native.exit(status), (error) => {
  native.printError(`korvane run: ${String(error?.message ?? error).split('\n')[0]}\n`);
  native.exit(3);
});
