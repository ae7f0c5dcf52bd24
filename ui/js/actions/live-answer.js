// An answer read live (its type text/event-stream): the host hands its body over piece by piece
// at each stream_read, and each read takes everything that came since the last one, so a fast
// stream costs one bridge round trip per batch rather than per event. The events are parsed as
// they come and the last LIVE_EVENTS_KEPT of them kept; the count goes on beyond.
import { createEventStreamParser } from '../core/event-stream.js';
import { utf8Length } from '../core/text-size.js';
import { store, notify, onChange } from '../store.js';
import { host } from '../host.js';

export const LIVE_EVENTS_KEPT = 10_000;

// What the viewer shows of a live answer while it lasts and after: state 'open' until the end,
// then 'ended' (the server closed it), 'stopped' (the user did) or 'error' (with its text).
// events: the kept ones, oldest first, each { type, id, data, time }; count: every event
// received; bytes: the body's UTF-8 bytes so far.
export function liveAnswer() {
  return { state: 'open', events: [], count: 0, bytes: 0, error: null };
}

function keep(live, events, time) {
  for (const event of events) live.events.push({ ...event, time });
  live.count += events.length;
  const over = live.events.length - LIVE_EVENTS_KEPT;
  if (over > 0) live.events.splice(0, over);
}

function settle(live, error) {
  if (error === null || error === undefined) live.state = 'ended';
  else if (error === 'cancelled') live.state = 'stopped';
  else {
    live.state = 'error';
    live.error = String(error);
  }
}

// Reads the answer sent under requestId to its end, announcing each batch under 'live' with the
// tab; resolves with the live record once the stream has ended, however it ended. Stopping is
// cancel_request of the same id (actions/send.js cancelSend). A stream may never end, and with
// its tab closed nothing would show it or could stop it: closing the tab stops it.
export async function followLiveAnswer(tab, requestId, live, now = Date.now) {
  let stopping = false;
  const stopWatching = onChange('tabs', () => {
    if (stopping || store.tabs.includes(tab)) return;
    stopping = true;
    host.invoke('cancel_request', { requestId }).catch((error) => console.error('Cancel failed:', error));
  });
  try {
    return await readToEnd(tab, requestId, live, now);
  } finally {
    stopWatching();
  }
}

async function readToEnd(tab, requestId, live, now) {
  const parser = createEventStreamParser();
  for (;;) {
    let part;
    try {
      part = await host.invoke('stream_read', { requestId });
    } catch (error) {
      part = { text: '', done: true, error: String(error) };
    }
    const text = part.text ?? '';
    live.bytes += utf8Length(text);
    const events = parser.push(text);
    if (events.length > 0) keep(live, events, now());
    if (part.done) settle(live, part.error);
    notify('live', { tab, added: events.length });
    if (part.done) return live;
  }
}
