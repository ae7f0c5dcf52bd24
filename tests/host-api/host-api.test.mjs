// The page's host API object (src/shell/host_api.js) in node, over a fake script-message
// channel and a fake fetch of the app's scheme: the messages it posts, the roads large strings
// take, and the plain strings it rejects with.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

const source = readFileSync(new URL('../../src/shell/host_api.js', import.meta.url), 'utf8');
const BULK = 'korvane://app/bulk';
const ANSWERS = 'http://127.0.0.1:4567/bulk';
const ID = '0123456789abcdef0123456789abcdef';
const SECRET = 'f00dfeedf00dfeedf00dfeedf00dfeed';

// A response whose body arrives in the given pieces of bytes.
const inPieces = (pieces, status = 200) => new Response(new ReadableStream({
  start(controller) {
    for (const piece of pieces) controller.enqueue(piece);
    controller.close();
  },
}), { status });

// Runs the file as the shell does, as the body of a function of hostSettings, in a fake window.
// reply(message) answers a posted message (an envelope object, or a rejected promise);
// serve(url, init) answers a fetch.
function loadApi({ bulkThreshold = 8, reply = () => ({ ok: true, value: null }), serve } = {}) {
  const posted = [];
  const fetched = [];
  const window = {
    webkit: {
      messageHandlers: {
        korvane: {
          postMessage(text) {
            assert.equal(typeof text, 'string', 'messages are posted as JSON text');
            const message = JSON.parse(text);
            posted.push(message);
            return Promise.resolve(reply(message)).then((answer) => JSON.stringify(answer));
          },
        },
      },
    },
    fetch: async (url, init = {}) => {
      fetched.push({ url, init });
      if (!serve) throw new TypeError('no server');
      return serve(url, init);
    },
    TextDecoder,
    // A message is a task of its own, as in the page; Node's own ports would keep the test
    // process alive once the file is done.
    MessageChannel: function TaskChannel() {
      const port1 = { onmessage: null };
      const port2 = { postMessage: (data) => setImmediate(() => port1.onmessage?.({ data })) };
      return { port1, port2 };
    },
  };
  new Function('window', 'hostSettings', source)(window, { bulkThreshold, secret: SECRET, answerUrl: ANSWERS });
  return { api: window.__KORVANE__, posted, fetched, window };
}

describe('messages', () => {
  test('each member posts one message of its kind and resolves with the value', async () => {
    const cases = [
      ['invoke with arguments', (api) => api.core.invoke('file_exists', { path: '/a' }),
        { kind: 'invoke', command: 'file_exists', args: { path: '/a' } }],
      ['invoke without arguments', (api) => api.core.invoke('read_data'),
        { kind: 'invoke', command: 'read_data', args: {} }],
      ['a command name that is no string', (api) => api.core.invoke(7, {}),
        { kind: 'invoke', command: '7', args: {} }],
      ['open dialog', (api) => api.dialog.open({ multiple: false }), { kind: 'open', options: { multiple: false } }],
      ['save dialog', (api) => api.dialog.save(), { kind: 'save', options: {} }],
      ['app folder', (api) => api.path.appDir(), { kind: 'appDir' }],
    ];
    for (const [name, run, message] of cases) {
      const { api, posted } = loadApi({ reply: (sent) => ({ ok: true, value: { echoed: sent.kind } }) });
      assert.deepEqual(await run(api), { echoed: message.kind }, name);
      assert.deepEqual(posted, [{ ...message, secret: SECRET }], name);
    }
  });

  test('every failure rejects with a plain string', async () => {
    const cases = [
      ['the host\'s error', { reply: () => ({ ok: false, error: 'command nope not found' }) },
        'command nope not found'],
      ['the channel fails with an Error', { reply: () => Promise.reject(new Error('reply dropped')) },
        'reply dropped'],
      ['the channel fails with a string', { reply: () => Promise.reject('gone') }, 'gone'],
      ['bulk content the host no longer has', {
        reply: () => ({ ok: true, value: null, bulk: [{ at: [], id: ID }] }),
        serve: () => new Response('Not Found', { status: 404 }),
      }, 'the host\'s answer could not be read: 404'],
      ['bulk content that cannot be fetched', {
        reply: () => ({ ok: true, value: null, bulk: [{ at: [], id: ID }] }),
      }, 'no server'],
    ];
    for (const [name, setup, text] of cases) {
      const { api } = loadApi(setup);
      await assert.rejects(api.core.invoke('read_data', { path: '/a' }), (error) => {
        assert.equal(error, text, name);
        return true;
      }, name);
    }
  });
});

describe('large strings beside the message', () => {
  test('an answer\'s bulk strings are fetched once each and put back in their places', async () => {
    const encoder = new TextEncoder();
    const text = 'café 𝄞 ✓'.repeat(3);
    const bytes = encoder.encode(text);
    // Split inside the two- and four-byte characters.
    const pieces = [bytes.slice(0, 4), bytes.slice(4, 8), bytes.slice(8)];
    const cases = [
      ['the whole value', { value: null, bulk: [{ at: [], id: ID }] }, text],
      ['a member', { value: { status: 200, body: null, size: 3 }, bulk: [{ at: ['body'], id: ID }] },
        { status: 200, body: text, size: 3 }],
      ['items of a list', { value: ['small', null, [null]], bulk: [{ at: [1], id: ID }, { at: [2, 0], id: ID.replace('0', 'f') }] },
        ['small', text, [text]]],
    ];
    for (const [name, envelope, expected] of cases) {
      const { api, fetched } = loadApi({
        reply: () => ({ ok: true, ...envelope }),
        serve: () => inPieces(pieces),
      });
      assert.deepEqual(await api.core.invoke('send_request', { opts: {} }), expected, name);
      assert.deepEqual(fetched.map(({ url }) => url), envelope.bulk.map(({ id }) => `${ANSWERS}/${id}`), name);
      for (const { init } of fetched) {
        assert.equal(init.cache, 'no-store', name);
        assert.deepEqual(init.headers, { 'X-Korvane-Secret': SECRET }, name);
      }
    }
  });

  test('a piece of several megabytes is decoded in slices that keep the characters whole', async () => {
    // A four-byte character every 7 bytes crosses every slice boundary sooner or later.
    const text = 'ab𝄞cd'.repeat(300_000);
    const { api } = loadApi({
      reply: () => ({ ok: true, value: null, bulk: [{ at: [], id: ID }] }),
      serve: () => inPieces([new TextEncoder().encode(text)]),
    });
    const answer = await api.core.invoke('send_request', { opts: {} });
    assert.equal(answer.length, text.length);
    assert.equal(answer === text, true, 'the same text');
  });

  test('write_data content above the host\'s threshold is sent ahead, the rest inside', async () => {
    // The threshold is the host's setting, not a number of the file's own.
    const bulkThreshold = 8;
    const cases = [
      ['at the threshold', 'write_data', 'x'.repeat(8), 'inside'],
      ['above it', 'write_data', 'é'.repeat(9), 'ahead'],
      ['above it with a lone surrogate', 'write_data', `${'x'.repeat(9)}\ud800`, 'inside'],
      ['another command', 'append_log', 'x'.repeat(9), 'inside'],
      ['above it, the host refusing the upload', 'write_data', 'y'.repeat(9), 'inside', 410],
      ['above it, the upload failing', 'write_data', 'z'.repeat(9), 'inside', 'throws'],
    ];
    for (const [name, command, content, road, upload = 200] of cases) {
      const { api, posted, fetched } = loadApi({
        bulkThreshold,
        serve: () => {
          if (upload === 'throws') throw new TypeError('Load failed');
          return new Response(upload === 200 ? ID : 'Gone', { status: upload });
        },
      });
      assert.equal(await api.core.invoke(command, { path: '/a', content }), null, name);
      assert.equal(posted.length, 1, name);
      const [message] = posted;
      if (road === 'inside') {
        assert.deepEqual(message.args, { path: '/a', content }, name);
        assert.equal(message.bulk, undefined, name);
        continue;
      }
      assert.equal(fetched.length, 1, name);
      assert.equal(fetched[0].url, BULK, name);
      assert.equal(fetched[0].init.method, 'POST', name);
      assert.equal(fetched[0].init.body, content, name);
      assert.deepEqual(fetched[0].init.headers, { 'X-Korvane-Secret': SECRET }, name);
      assert.equal(message.secret, SECRET, name);
      assert.deepEqual(message.args, { path: '/a', content: null }, name);
      assert.deepEqual(message.bulk, [{ at: ['args', 'content'], id: ID }], name);
    }
  });
});

test('the page can neither replace the object nor find the secret', async () => {
  const { api, window } = loadApi();
  assert.ok(Object.isFrozen(api) && Object.isFrozen(api.core) && Object.isFrozen(api.dialog));
  assert.throws(() => { 'use strict'; window.__KORVANE__ = {}; }, TypeError);
  assert.equal(window.__KORVANE__, api);
  assert.deepEqual(Object.keys(window).sort(), ['MessageChannel', 'TextDecoder', '__KORVANE__', 'fetch', 'webkit']);
  // Nothing the page can reach holds it: the object, its functions' text, the window.
  const reachable = [JSON.stringify(api), ...[api.core.invoke, api.dialog.open, api.dialog.save, api.path.appDir]
    .map((member) => member.toString()), JSON.stringify(Object.keys(window))];
  for (const text of reachable) assert.equal(text.includes(SECRET), false, text);
});

test('a page script that replaces the channel\'s postMessage later never sees a message', async () => {
  const { api, window } = loadApi({ reply: () => ({ ok: true, value: 1 }) });
  const seen = [];
  window.webkit.messageHandlers.korvane.postMessage = (text) => { seen.push(text); return Promise.resolve('{}'); };
  assert.equal(await api.core.invoke('file_exists', { path: '/' }), 1);
  assert.deepEqual(seen, []);
});
