// The page's host API object, window.__KORVANE__. The shell runs this file before any page
// script, as the body of a function of hostSettings (host_api_script.cpp builds the call):
//   hostSettings.secret         the window's secret; every message and bulk request carries it,
//                               so another frame posting to the same channel gets nothing done
//   hostSettings.bulkThreshold  the host's kBulkThreshold: strings longer travel beside messages
//   hostSettings.answerUrl      where an answer's large strings are fetched: the host's loopback
//                               server, whose answers come through WebKit's network process
//
// Every call posts one JSON message and gets one JSON envelope back: {ok, value} or
// {ok: false, error}. Failures reject with the plain message string, never an Error.
// The message reply carries a few MB/s, so large strings travel beside it on the app's
// scheme: an answer's come as bulk: [{at, id}], each fetched once and put back at its place
// before the call resolves, and a large write_data content is sent ahead the same way.
// What is used later is taken now, before any page script can change it; the secret lives
// only in this closure.
'use strict';

const channel = window.webkit.messageHandlers.korvane;
const post = channel.postMessage.bind(channel);
const fetchFromHost = window.fetch.bind(window);
const Decoder = window.TextDecoder;
const { parse, stringify } = JSON;
const { secret, bulkThreshold, answerUrl } = hostSettings;
const bulkUrl = 'korvane://app/bulk';
const secretHeader = { 'X-Korvane-Secret': secret };

const asMessage = (error) =>
  (typeof error === 'string' ? error
    : (error && typeof error.message === 'string') ? error.message : String(error));

// Read piece by piece and decoded as the pieces come: response.text() would gather tens of
// megabytes and decode them in one task that holds the page for a third of a second. A piece
// can itself be tens of megabytes when the bytes come faster than the page reads them, so it is
// decoded a quarter of a megabyte at a time, the page free to draw between.
const DECODE_SLICE = 1 << 18;
// A task of its own through a private channel: a timer would wait 4 ms once timers nest.
const taskChannel = new window.MessageChannel();
const taskWaiters = [];
taskChannel.port1.onmessage = () => taskWaiters.shift()?.();
const nextTask = () => new Promise((resolve) => {
  taskWaiters.push(resolve);
  taskChannel.port2.postMessage(null);
});
const readText = async (response) => {
  if (!response.body) return response.text();
  const reader = response.body.getReader();
  const decoder = new Decoder();
  const pieces = [];
  for (let read = await reader.read(); !read.done; read = await reader.read()) {
    const bytes = read.value;
    for (let at = 0; at < bytes.length; at += DECODE_SLICE) {
      if (at > 0) await nextTask();
      pieces.push(decoder.decode(bytes.subarray(at, at + DECODE_SLICE), { stream: true }));
    }
  }
  pieces.push(decoder.decode());
  return pieces.join('');
};

const fetchBulk = (id) =>
  fetchFromHost(`${answerUrl}/${id}`, { cache: 'no-store', headers: secretHeader }).then((response) => {
    if (!response.ok) throw `the host's answer could not be read: ${response.status}`;
    return readText(response);
  });

const putBack = (value, at, text) => {
  if (at.length === 0) return text;
  let place = value;
  for (const step of at.slice(0, -1)) place = place[step];
  place[at[at.length - 1]] = text;
  return value;
};

const settle = (answer) => {
  if (!answer.ok) throw answer.error;
  if (!answer.bulk) return answer.value;
  return Promise.all(answer.bulk.map(({ id }) => fetchBulk(id))).then(
    (texts) => answer.bulk.reduce((value, { at }, index) => putBack(value, at, texts[index]),
      answer.value),
    (error) => { throw asMessage(error); });
};

const call = (message) =>
  post(stringify({ ...message, secret })).then((text) => settle(parse(text)), (error) => {
    throw asMessage(error);
  });

// Resolves with the id the host keeps text under, or null to send it inside the message.
const sendAhead = (text) =>
  fetchFromHost(bulkUrl, { method: 'POST', body: text, cache: 'no-store', headers: secretHeader })
    .then((response) => (response.ok ? response.text() : null), () => null);

// The threshold counts UTF-16 units here and bytes in the host: a string over it has at least
// that many bytes.
const goesAhead = (command, args) =>
  command === 'write_data' && args !== null && typeof args === 'object' &&
  typeof args.content === 'string' && args.content.length > bulkThreshold &&
  // A lone surrogate is refused inside a message; sent ahead it would be replaced instead.
  typeof args.content.isWellFormed === 'function' && args.content.isWellFormed();

const invoke = (command, args = {}) => {
  const name = String(command);
  if (!goesAhead(name, args)) return call({ kind: 'invoke', command: name, args });
  return sendAhead(args.content).then((id) => (id === null
    ? call({ kind: 'invoke', command: name, args })
    : call({ kind: 'invoke', command: name, args: { ...args, content: null },
      bulk: [{ at: ['args', 'content'], id }] })));
};

const api = {
  core: Object.freeze({ invoke }),
  dialog: Object.freeze({
    open: (options = {}) => call({ kind: 'open', options }),
    save: (options = {}) => call({ kind: 'save', options }),
  }),
  path: Object.freeze({
    appDir: () => call({ kind: 'appDir' }),
  }),
};
Object.defineProperty(window, '__KORVANE__', { value: Object.freeze(api), enumerable: true });
