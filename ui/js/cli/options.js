// The command line of `korvane run`: what each option means, the help text, and the reading of
// the arguments into the run's options. Any mistake is a usage error naming it.

export const RUN_HELP = `Usage: korvane run DATAFILE [OPTION]...
Runs collections of a Korvane data file without a window: each request is composed, sent,
checked and captured as the app's runner does, and logged to the daily log.

  --collection NAME|ID  run this collection (repeatable; default: every collection, in order)
  --env NAME|ID         the environment to use (default: the data file's active one)
  --var KEY=VALUE       set a variable of the environment for this run (repeatable)
  --iterations N        run the whole selection N times (default 1)
  --delay-ms N          wait N milliseconds between sends (default 0)
  --timeout-ms N        give up a send after N milliseconds (default: the data file's setting)
  --bail                stop at the first failed check or send
  --shard K/N           run only the K-th of N contiguous slices of the selected requests
  --reporter LIST       what goes to standard output: cli, json, junit, comma-separated
                        (default cli; json and junit print the results document)
  --out-json FILE       also write the JSON results to FILE
  --out-junit FILE      also write JUnit XML results to FILE
  --no-log              do not append the requests to the daily log
  --help                show this help and exit

Exit status: 0 every send succeeded and every check passed; 1 a check failed; 2 a send failed;
3 bad usage or a data file that cannot be read.
`;

export const REPORTERS = Object.freeze(['cli', 'json', 'junit']);

export class UsageError extends Error {}

function wholeNumber(option, text, { min }) {
  if (!/^\d+$/.test(text ?? '') || Number(text) < min || !Number.isSafeInteger(Number(text))) {
    throw new UsageError(`${option} wants a whole number of at least ${min}, not "${text ?? ''}"`);
  }
  return Number(text);
}

function shardOf(text) {
  const match = /^(\d+)\/(\d+)$/.exec(text ?? '');
  const index = match ? Number(match[1]) : 0;
  const count = match ? Number(match[2]) : 0;
  if (!match || count < 1 || index < 1 || index > count) {
    throw new UsageError(`--shard wants K/N with 1 ≤ K ≤ N, not "${text ?? ''}"`);
  }
  return { index, count };
}

function variableOf(text) {
  const equals = (text ?? '').indexOf('=');
  if (equals <= 0) throw new UsageError(`--var wants KEY=VALUE, not "${text ?? ''}"`);
  return { k: text.slice(0, equals), v: text.slice(equals + 1) };
}

function reportersOf(text) {
  const names = (text ?? '').split(',').map((name) => name.trim()).filter(Boolean);
  const unknown = names.find((name) => !REPORTERS.includes(name));
  if (names.length === 0 || unknown !== undefined) {
    throw new UsageError(`--reporter takes ${REPORTERS.join(', ')}, not "${unknown ?? text ?? ''}"`);
  }
  return [...new Set(names)];
}

// The options that take a value, and how each is kept.
const WITH_VALUE = {
  '--collection': (options, text) => options.collections.push(text),
  '--env': (options, text) => { options.env = text; },
  '--var': (options, text) => options.vars.push(variableOf(text)),
  '--iterations': (options, text) => { options.iterations = wholeNumber('--iterations', text, { min: 1 }); },
  '--delay-ms': (options, text) => { options.delayMs = wholeNumber('--delay-ms', text, { min: 0 }); },
  '--timeout-ms': (options, text) => { options.timeoutMs = wholeNumber('--timeout-ms', text, { min: 1 }); },
  '--shard': (options, text) => { options.shard = shardOf(text); },
  '--reporter': (options, text) => { options.reporters = reportersOf(text); },
  '--out-json': (options, text) => { options.outJson = text; },
  '--out-junit': (options, text) => { options.outJunit = text; },
};

const FLAGS = {
  '--bail': (options) => { options.bail = true; },
  '--no-log': (options) => { options.log = false; },
  '--help': (options) => { options.help = true; },
  '-h': (options) => { options.help = true; },
};

// The arguments after `run`: { help: true } when help was asked for, else the run's options.
// Throws a UsageError for anything it cannot take. "--name=value" is read as "--name value".
export function readRunArguments(args) {
  const options = {
    dataFile: null, collections: [], env: null, vars: [], iterations: 1, delayMs: 0, timeoutMs: null,
    bail: false, shard: null, reporters: ['cli'], outJson: null, outJunit: null, log: true, help: false,
  };
  for (let index = 0; index < args.length; index += 1) {
    let argument = args[index];
    let inline = null;
    const equals = argument.indexOf('=');
    if (argument.startsWith('--') && equals > 0) {
      inline = argument.slice(equals + 1);
      argument = argument.slice(0, equals);
    }
    if (WITH_VALUE[argument]) {
      const value = inline ?? args[index + 1];
      if (inline === null) index += 1;
      if (value === undefined) throw new UsageError(`${argument} needs a value`);
      WITH_VALUE[argument](options, value);
    } else if (FLAGS[argument] && inline === null) {
      FLAGS[argument](options);
    } else if (argument.startsWith('-') && argument !== '-') {
      throw new UsageError(`unknown option "${args[index]}" (see korvane run --help)`);
    } else if (options.dataFile === null) {
      options.dataFile = argument;
    } else {
      throw new UsageError(`one data file only: "${argument}" is a second one`);
    }
  }
  if (options.help) return { help: true };
  if (options.dataFile === null || options.dataFile === '') throw new UsageError('no data file given (korvane run DATAFILE; see --help)');
  return options;
}
