// `korvane run`: reads the data file through the same reader as the app, runs each chosen
// collection through the app's run loop with the host's engine and daily log, and reports on
// the terminal, as JSON and as JUnit XML.
//
// host: { invoke(command, args) → Promise (the bridge's contract), print(text),
//         printError(text), isTerminal(fd), env(name), hostname(), setTimeout(fn, ms), args }.
// Resolves with the exit status: 0 all passed, 1 a check failed, 2 a send failed, 3 bad usage
// or an unreadable data file.
import { readDataFileText } from '../core/datafile.js';
import { runCollection } from '../core/collection-run.js';
import { resultsJson, runsJunit, resultFailed } from '../core/run-results.js';
import { logEntry, logLine, logDate, oauthLogMembers } from '../core/log-entry.js';
import { networkOption, readSettings, usesCookies, secretsNeeded } from '../core/network-settings.js';
import { responseRecord } from '../core/response.js';
import {
  cookieHeader, withJarCookies, answerCookies, parentDomainsNamed, publicSuffixesAmong, storeAnswerCookies,
} from '../core/cookies.js';
import { tokenRequest, readTokenAnswer } from '../core/oauth.js';
import { getEnv } from '../core/model.js';
import { errorText } from '../core/error-text.js';
import { RUN_HELP, UsageError, readRunArguments } from './options.js';
import { chosenCollections, applyEnvironment, shardSlices } from './selection.js';
import { painter, wantsColor, resultLines, runHeading, runFooter } from './terminal-report.js';

export const EXIT = Object.freeze({ passed: 0, checkFailed: 1, sendFailed: 2, usage: 3 });

// The exit status of the runs: a failed send outweighs a failed check.
export function exitStatus(runs) {
  const results = runs.flatMap((run) => run.results);
  if (results.some((result) => result.error)) return EXIT.sendFailed;
  if (results.some(resultFailed)) return EXIT.checkFailed;
  return EXIT.passed;
}

// The JSON results: the document the app exports for one collection's run; a list of them,
// in order, for several.
export function runsJson(runs) {
  if (runs.length === 1) return resultsJson(runs[0]);
  if (runs.length === 0) return '[]\n';
  return `[\n${runs.map((run) => resultsJson(run).trimEnd().replace(/^/gm, '  ')).join(',\n')}\n]\n`;
}

function oneLine(error) {
  return errorText(error).split('\n')[0];
}

async function readWorkspace(host, path) {
  let text;
  try {
    text = await host.invoke('read_data', { path });
  } catch (error) {
    throw new UsageError(`cannot read the data file "${path}": ${oneLine(error)}`);
  }
  try {
    return readDataFileText(text);
  } catch (error) {
    throw new UsageError(`"${path}" is not a data file Korvane can read: ${oneLine(error)}`);
  }
}

// The secrets the network settings need for a URL (a proxy's password, a certificate's
// passphrase), from the desktop's secret store where the app keeps them; asked once a run. A
// run has nobody to ask, so a secret the store lacks fails the send that needs it.
function makeSecretReader(host, settings) {
  const known = new Map();
  const lookup = async (id) => {
    try {
      const found = await host.invoke('lookup_secret', { id });
      return typeof found === 'string' ? found : null;
    } catch {
      return null;
    }
  };
  return async (url) => {
    const secrets = {};
    for (const need of secretsNeeded(settings, url)) {
      if (!known.has(need.id)) known.set(need.id, await lookup(need.id));
      const value = known.get(need.id);
      if (value === null) throw new Error(`${need.label}: not in the desktop's secret store, where the app keeps it once given`);
      secrets[need.id] = value;
    }
    return secrets;
  };
}

// The exchange of each send, with the workspace's network settings (the time-out given on the
// command line over the file's) and a cookie jar that lasts for this run.
function makeSender(host, workspace, options) {
  const rawSettings = options.timeoutMs === null ? workspace.settings : { ...(workspace.settings ?? {}), timeoutMs: options.timeoutMs };
  const settings = readSettings(rawSettings);
  let jar = [];
  const secrets = makeSecretReader(host, settings);
  const networkFor = async (request, url) => networkOption({ rawSettings, request, url, secrets: await secrets(url) });
  return {
    networkFor,
    async send(request, composed) {
      const { url } = composed.opts;
      const network = await networkFor(request, url);
      const cookies = usesCookies(settings, request);
      const headers = cookies ? withJarCookies(composed.opts.headers, cookieHeader(jar, url, Date.now())) : composed.opts.headers;
      const answer = await host.invoke('send_request', { opts: { ...composed.opts, headers, ...(network && { network }) } });
      const sets = cookies ? answerCookies(answer, url) : [];
      if (sets.length > 0) {
        const publicSuffixes = await publicSuffixesAmong(parentDomainsNamed(sets), (domains) => host.invoke('public_suffixes', { domains }));
        jar = storeAnswerCookies(jar, sets, Date.now(), publicSuffixes);
      }
      return { answer, record: responseRecord(answer, { verify: network?.tls.verify, decompress: network?.decompress }) };
    },
  };
}

// A request whose OAuth2 auth has no token yet gets one by the client-credentials grant before
// it is composed, as the app's "Get token" would fetch it; each auth record is asked once.
function makeTokenFetcher(host, workspace, networkFor, writeLog, printError) {
  const asked = new WeakSet();
  return async ({ auth }) => {
    if (auth?.type !== 'bearer' || auth.oauthMode !== 'oauth2' || auth.token || asked.has(auth)) return;
    asked.add(auth);
    const request = tokenRequest(auth, getEnv(workspace));
    if (request.missing) {
      printError(`OAuth2 token not fetched: ${request.missing}\n`);
      return;
    }
    const { opts, tokenUrl, tokenField, credMethod, secrets } = request;
    let outcome;
    try {
      const network = await networkFor({}, opts.url);
      outcome = readTokenAnswer(await host.invoke('send_request', { opts: { ...opts, ...(network && { network }) } }), tokenField);
    } catch (error) {
      outcome = { failure: errorText(error) };
    }
    if (outcome.failure !== undefined) {
      printError(`OAuth2 token not fetched from ${tokenUrl}: ${outcome.failure}\n`);
      await writeLog(oauthLogMembers({ tokenUrl, error: outcome.failure, secrets }));
      return;
    }
    auth.token = outcome.token;
    await writeLog(oauthLogMembers({ tokenUrl, expiresIn: outcome.expiresIn, credMethod, secrets }));
  };
}

function pause(host, ms) {
  return new Promise((done) => host.setTimeout(done, ms));
}

async function writeReport(host, path, content) {
  try {
    await host.invoke('write_data', { path, content });
  } catch (error) {
    throw new UsageError(`cannot write "${path}": ${oneLine(error)}`);
  }
}

async function runAll(host, options) {
  const workspace = await readWorkspace(host, options.dataFile);
  const collections = chosenCollections(workspace, options.collections);
  applyEnvironment(workspace, options.env, options.vars);
  const slices = shardSlices(collections, options.shard);

  const toTerminal = options.reporters.includes('cli');
  const paint = painter(wantsColor({ isTerminal: host.isTerminal(1), noColor: host.env('NO_COLOR') }));
  const print = (line) => host.print(`${line}\n`);
  const writeLog = options.log
    ? (members) => {
      const entry = logEntry(members);
      return host.invoke('append_log', { date: logDate(entry), line: logLine(entry) })
        .catch((error) => host.printError(`The daily log could not be written: ${oneLine(error)}\n`));
    }
    : () => Promise.resolve();
  const sender = makeSender(host, workspace, options);
  const fetchToken = makeTokenFetcher(host, workspace, sender.networkFor, writeLog, (text) => host.printError(text));

  const runs = [];
  for (const { collection, ids } of slices) {
    if (toTerminal) print(runHeading({ collection: collection.name }, paint));
    const run = await runCollection({
      workspace, collection, ids, iterations: options.iterations, delayMs: options.delayMs, stopOnFailure: options.bail,
      effects: {
        send: sender.send,
        log: (members) => writeLog(members),
        pause: (ms) => pause(host, ms),
        isCancelled: () => false,
        beforeCompose: fetchToken,
        result(result) {
          if (toTerminal) resultLines(result, paint, { iterations: options.iterations }).forEach(print);
        },
      },
    });
    runs.push(run);
    if (toTerminal) print(`${runFooter(run, paint)}\n`);
    if (options.bail && run.ended === 'stopped') break;
  }

  const junit = () => runsJunit(runs, { hostname: host.hostname() });
  if (options.reporters.includes('json')) host.print(runsJson(runs));
  if (options.reporters.includes('junit')) host.print(junit());
  if (options.outJson !== null) await writeReport(host, options.outJson, runsJson(runs));
  if (options.outJunit !== null) await writeReport(host, options.outJunit, junit());
  return exitStatus(runs);
}

export async function runFromCommandLine(host) {
  try {
    const options = readRunArguments(host.args);
    if (options.help) {
      host.print(RUN_HELP);
      return EXIT.passed;
    }
    return await runAll(host, options);
  } catch (error) {
    const known = error instanceof UsageError;
    host.printError(`korvane run: ${known ? error.message : `the run failed: ${oneLine(error)}`}\n`);
    return EXIT.usage;
  }
}
