import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, request, collection, workspaceOf } from './support/page.js';
import { store, onChange } from '../../ui/js/store.js';
import { loadRequest, closeTab } from '../../ui/js/actions/tabs.js';
import { sendRequest, cancelSend, isSending } from '../../ui/js/actions/send.js';
import { LIVE_EVENTS_KEPT } from '../../ui/js/actions/live-answer.js';

const HEAD = { status: 200, status_text: 'OK', headers: { 'content-type': 'text/event-stream' }, body: '', elapsed_ms: 3, event_stream: true };

function startPage(streamParts, sendAnswer = HEAD) {
  resetPage({ workspace: workspaceOf(collection('c', [request('r', 'Events', { method: 'POST', body: '{"q":1}' })])), host: { sendAnswer, streamParts } });
  loadRequest('r');
}

const calls = (name) => fake.calls.filter((call) => call.name === name);
const loggedEntries = () => calls('append_log').map((call) => JSON.parse(call.args.line));

// Resolves once the page has announced `count` more live batches.
function liveAnnouncements(count) {
  return new Promise((resolve) => {
    let seen = 0;
    const stop = onChange('live', () => {
      seen += 1;
      if (seen === count) {
        stop();
        resolve();
      }
    });
  });
}

test('a live answer is read to its end, its events parsed across reads, and logged once with their count', async () => {
  startPage([
    { text: 'event: tick\nid: 1\ndata: {"n":1}\n\nda', done: false, error: null },
    { text: 'ta: two\n', done: false, error: null },
    { text: 'data: lines\n\n', done: false, error: null },
    { text: '', done: true, error: null },
  ]);
  const batches = [];
  const stop = onChange('live', ({ added }) => batches.push(added));
  await sendRequest();
  stop();

  const [send] = calls('send_request');
  assert.equal(send.args.opts.streamEvents, true, 'the Send button asks for a live answer');
  assert.deepEqual(calls('stream_read').map((call) => call.args.requestId), Array(4).fill(send.args.opts.requestId));
  assert.deepEqual(batches, [1, 0, 1, 0], 'one announcement per read, with the events it completed');
  const { live } = store.activeTabRecord.response;
  assert.equal(live.state, 'ended');
  assert.equal(live.count, 2);
  assert.deepEqual(live.events.map(({ type, id, data }) => ({ type, id, data })), [
    { type: 'tick', id: '1', data: '{"n":1}' },
    { type: 'message', id: '1', data: 'two\nlines' },
  ]);
  assert.ok(live.events.every((event) => Number.isFinite(event.time)));

  const entries = loggedEntries();
  assert.equal(entries.length, 1);
  assert.equal(entries[0].response.status, 200);
  assert.equal(entries[0].response.events, 2);
  assert.equal(entries[0].response.end, 'ended');
  assert.equal(entries[0].response.size, '56 B', 'the bytes of every read');
  assert.equal(store.consoleLogs.length, 1);
  assert.equal(isSending(store.activeTabRecord), false);
});

test('how a live answer ends sets its state and its log entry', async () => {
  const cases = [
    { end: { error: null }, state: 'ended', logged: { end: 'ended' } },
    { end: { error: 'cancelled' }, state: 'stopped', logged: { end: 'stopped' } },
    {
      end: { error: 'request or response body error for url (http://x/): connection reset' },
      state: 'error',
      logged: { end: 'error', endError: 'request or response body error for url (http://x/): connection reset' },
    },
  ];
  for (const { end, state, logged } of cases) {
    startPage([{ text: 'data: x\n\n', done: false, error: null }, { text: '', done: true, ...end }]);
    await sendRequest();
    const { live } = store.activeTabRecord.response;
    assert.equal(live.state, state, state);
    assert.equal(live.count, 1, state);
    const [entry] = loggedEntries();
    for (const [member, value] of Object.entries(logged)) assert.equal(entry.response[member], value, `${state}: ${member}`);
    assert.equal(entry.response.events, 1, state);
  }
});

test('a read the host refuses ends the live answer as an error, and it is still logged', async () => {
  startPage([{ text: 'data: x\n\n', done: false, error: null }, { refuse: 'no live answer under that request id' }]);
  await sendRequest();
  const { live } = store.activeTabRecord.response;
  assert.deepEqual([live.state, live.error, live.count], ['error', 'no live answer under that request id', 1]);
  const [entry] = loggedEntries();
  assert.deepEqual([entry.response.end, entry.response.endError], ['error', 'no live answer under that request id']);
});

test('the user stops a live answer through the tab\'s cancel', async () => {
  startPage([{ text: 'data: first\n\n', done: false, error: null }]);
  const sending = sendRequest();
  await liveAnnouncements(1);
  const tab = store.activeTabRecord;
  assert.equal(isSending(tab), true, 'the tab sends while its answer is live');
  await cancelSend(tab);
  await sending;
  assert.equal(tab.response.live.state, 'stopped');
  assert.equal(calls('cancel_request')[0].args.requestId, calls('send_request')[0].args.opts.requestId);
  const [entry] = loggedEntries();
  assert.deepEqual([entry.response.events, entry.response.end], [1, 'stopped']);
  assert.equal(isSending(tab), false);
});

test('only the last events are kept, the count goes on', async () => {
  const total = LIVE_EVENTS_KEPT + 1234;
  const parts = [];
  // Batches of uneven sizes, the last event of each cut in two.
  for (let next = 0; next < total;) {
    const size = 1 + (next % 997);
    const lines = [];
    for (let n = next; n < Math.min(total, next + size); n += 1) lines.push(`data: ${n}\n\n`);
    const text = lines.join('');
    parts.push({ text: text.slice(0, -3), done: false, error: null }, { text: text.slice(-3), done: false, error: null });
    next += size;
  }
  parts.push({ text: '', done: true, error: null });
  startPage(parts);
  await sendRequest();
  const { live } = store.activeTabRecord.response;
  assert.equal(live.count, total);
  assert.equal(live.events.length, LIVE_EVENTS_KEPT);
  assert.equal(live.events[0].data, String(total - LIVE_EVENTS_KEPT));
  assert.equal(live.events.at(-1).data, String(total - 1));
  assert.equal(loggedEntries()[0].response.events, total);
});

test('an answer that is not live keeps the whole-body road, checks and all', async () => {
  startPage(undefined, { status: 200, status_text: 'OK', headers: { 'content-type': 'text/plain' }, body: 'data: x\n\n', elapsed_ms: 1 });
  await sendRequest();
  const record = store.activeTabRecord.response;
  assert.equal(record.live, undefined);
  assert.equal(record.text, 'data: x\n\n');
  assert.deepEqual(calls('stream_read'), []);
  assert.equal(loggedEntries()[0].response.events, undefined);
});

test('closing the tab of a live answer stops it, and it is still logged', async () => {
  startPage([{ text: 'data: first\n\n', done: false, error: null }]);
  const sending = sendRequest();
  await liveAnnouncements(1);
  const tab = store.activeTabRecord;
  closeTab(store.tabs.indexOf(tab));
  await sending;
  assert.equal(calls('cancel_request').length, 1);
  const [entry] = loggedEntries();
  assert.deepEqual([entry.response.events, entry.response.end], [1, 'stopped']);
});
