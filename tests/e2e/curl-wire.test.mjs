// What goes on the wire: each request of the table is sent by the real app, then its "Copy as
// cURL" is run by the real curl binary through bash, and its JavaScript and Python code by
// node and python3 where they are at hand, all against one loopback server that records what
// arrives. curl must deliver the very same method, target, headers and body bytes as the app.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { eventually, openDataFile } from './support/eventually.mjs';
import { shareOneApp } from './support/shared-app.mjs';
import { roundTripRequests } from '../fixtures/curl/requests.js';

const run = promisify(execFile);

let cases;
const arrivals = [];

// Header pairs as they came, names in lower case (their case means nothing on the wire).
function headerPairs(rawHeaders) {
  const pairs = [];
  for (let idx = 0; idx < rawHeaders.length; idx += 2) pairs.push([rawHeaders[idx].toLowerCase(), rawHeaders[idx + 1]]);
  return pairs.sort(([a, x], [b, y]) => (a === b ? x.localeCompare(y) : a.localeCompare(b)));
}

function record() {
  return createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      arrivals.push({ method: request.method, target: request.url, headers: headerPairs(request.rawHeaders), body: Buffer.concat(chunks) });
      response.writeHead(200, { 'content-type': 'text/plain', connection: 'close' });
      response.end('recorded');
    });
  });
}

// The next arrival, once fn has made it.
async function arrivalOf(fn, what) {
  const count = arrivals.length;
  await fn();
  return eventually(() => arrivals.length > count && arrivals[count], what);
}

// One collection per case, so each keeps its own base URL and collection auth; the one
// environment holds what the variable case resolves.
function workspaceOf(table) {
  const collections = table.map(({ request, collection }, idx) => ({
    id: `c${idx}`, name: `Case ${idx}`, open: true, baseUrl: '', colAuth: { type: 'none' }, ...collection,
    requests: [{ ...request, id: `r${idx}`, name: `Case ${idx}` }],
  }));
  const env = table.find((entry) => entry.env)?.env;
  return { layoutVersion: 2, collections, environments: env ? [env] : [], activeEnvId: env?.id ?? null };
}

const shared = shareOneApp({ server: record() }, async ({ desktop, app, base }) => {
  cases = roundTripRequests(base);
  const path = join(desktop.home, 'wire.json');
  await writeFile(path, JSON.stringify(workspaceOf(cases)));
  await openDataFile(desktop, app, path);
});

async function openCase(idx) {
  await shared.app.execute('document.querySelector(`.req-item[data-req="${arguments[0]}"]`).click();', [`r${idx}`]);
  await eventually(() => shared.app.execute('return document.querySelector("#req-name-input").value === arguments[0];', [`Case ${idx}`]), `case ${idx} open`);
}

// The active request's text in a format, with its secrets, as the Code panel shows it.
async function codeOf(format) {
  const text = await shared.app.execute(`
    document.querySelector('#req-code-btn').click();
    document.querySelector('#code-formats .toggle-btn[data-format="' + arguments[0] + '"]').click();
    const secrets = document.querySelector('#code-secrets');
    if (!secrets.checked) secrets.click();
    const text = document.querySelector('#code-text').textContent;
    document.querySelector('#code-modal-close').click();
    return text;`, [format]);
  await eventually(() => shared.app.execute('return !document.querySelector("#code-modal").classList.contains("open");'), 'the Code panel to close');
  return text;
}

async function sendFromApp() {
  await shared.app.session.click('#send-btn');
  await eventually(() => shared.app.execute('return document.querySelector("#send-btn").textContent === "Send" && !document.querySelector("#send-btn").disabled;'), 'the send to end');
}

// Run with a home of its own, so that no .curlrc of the machine takes part.
function runShell(command) {
  return run('bash', ['-c', command], { env: { PATH: process.env.PATH, HOME: shared.desktop.home }, maxBuffer: 1 << 20 });
}

async function hasPythonRequests() {
  try {
    await run('python3', ['-c', 'import requests']);
    return true;
  } catch {
    return false;
  }
}

function assertSameArrival(actual, expected, label) {
  assert.equal(actual.method, expected.method, label);
  assert.equal(actual.target, expected.target, label);
  assert.deepEqual(actual.headers, expected.headers, label);
  assert.ok(actual.body.equals(expected.body), `${label}: body ${JSON.stringify(actual.body.toString())} vs ${JSON.stringify(expected.body.toString())}`);
}

test('curl, run with the copied command, sends what the app sends: method, target, headers and body bytes', async () => {
  for (const [idx, { name }] of cases.entries()) {
    await openCase(idx);
    const fromApp = await arrivalOf(sendFromApp, `the app's send of ${name}`);
    const command = await codeOf('curl-bash');
    const fromCurl = await arrivalOf(() => runShell(`${command} -s -o /dev/null`), `curl's send of ${name}`);
    assertSameArrival(fromCurl, fromApp, `${name}\n${command}`);
  }
});

// What each runtime adds of its own accord, beside the request's headers. fetch lets no program
// set Connection (a forbidden header name): it writes its own.
const RUNTIME_HEADERS = {
  fetch: ['accept-encoding', 'accept-language', 'sec-fetch-mode', 'connection'],
  python: ['accept-encoding'],
};

// Python's HTTP library writes brackets and braces of a query percent-encoded; the target is
// compared as the server decodes it.
function decodedTarget(target) {
  return decodeURIComponent(target);
}

function assertSnippetArrival(actual, expected, runtime, label) {
  assert.equal(actual.method, expected.method, label);
  assert.equal(decodedTarget(actual.target), decodedTarget(expected.target), label);
  // Both runtimes announce an empty body of a POST as "content-length: 0", which libcurl leaves out.
  const emptyLength = !expected.headers.some(([header]) => header === 'content-length');
  const own = actual.headers.filter(([header, value]) => !RUNTIME_HEADERS[runtime].includes(header) && !(emptyLength && header === 'content-length' && value === '0'));
  assert.deepEqual(own, expected.headers.filter(([header]) => !RUNTIME_HEADERS[runtime].includes(header)), label);
  assert.ok(actual.body.equals(expected.body), `${label}: body`);
}

test('the JavaScript and Python code, run, send the same request as the app', async (t) => {
  const python = await hasPythonRequests();
  if (!python) t.diagnostic('python3 with requests is not installed here: the Python code is not run');
  for (const [idx, { name }] of cases.entries()) {
    await openCase(idx);
    const fromApp = await arrivalOf(sendFromApp, `the app's send of ${name}`);
    const fetchCode = await codeOf('fetch');
    const fromFetch = await arrivalOf(() => run(process.execPath, ['--input-type=module', '-e', fetchCode]), `fetch's send of ${name}`);
    assertSnippetArrival(fromFetch, fromApp, 'fetch', `fetch: ${name}\n${fetchCode}`);
    if (!python) continue;
    const pythonCode = await codeOf('python');
    const fromPython = await arrivalOf(() => run('python3', ['-c', pythonCode]), `Python's send of ${name}`);
    assertSnippetArrival(fromPython, fromApp, 'python', `python: ${name}\n${pythonCode}`);
  }
});

test('a curl command pasted into the URL field is sent as curl sends it', async () => {
  await openCase(0);
  const origin = shared.base;
  // The app's fixed headers are given, so that curl sends them too.
  const command = `curl -X PUT '${origin}/items/7?tag=a%20b' -A 'Korvane/1.0' -H 'Accept: */*' -H 'Connection: keep-alive' \\
  -H 'X-Trace: t-1' -u 'ann:pw' -H 'Content-Type: application/json' --data-raw '{"qty":2,"note":"Zoë"}'`;
  const pasted = await shared.app.execute(`
    const field = document.querySelector('#url-input');
    const transfer = new DataTransfer();
    transfer.setData('text/plain', arguments[0]);
    const event = new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true });
    field.dispatchEvent(event);
    return { taken: event.defaultPrevented, method: document.querySelector('#method-select').value, url: field.value };`, [command]);
  assert.deepEqual(pasted, { taken: true, method: 'PUT', url: `${origin}/items/7?tag=a%20b` });
  const fromApp = await arrivalOf(sendFromApp, "the app's send of the pasted command");
  const fromCurl = await arrivalOf(() => runShell(`${command} -s -o /dev/null`), "curl's send of the command");
  assertSameArrival(fromApp, fromCurl, command);
});
