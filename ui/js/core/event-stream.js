// The text/event-stream format as the HTML standard reads it: lines ended by CRLF, LF or CR;
// `data` lines joined with line feeds, `event` names the event, `id` sets the last event id,
// `retry` and unknown fields ignored, `:` lines are comments; an event is dispatched only at a
// blank line, and what is pending when the stream ends is dropped. Text comes in pieces cut
// anywhere, a CRLF pair included.

const BOM = '\uFEFF';

// A parser fed piece by piece: push(text) returns the events its lines completed, each
// { type, id, data } (type "message" when no `event` field named one).
export function createEventStreamParser() {
  let started = false;
  let partial = '';
  let skipLineFeed = false;
  let data = '';
  let type = '';
  let lastId = '';

  function takeLine(line, events) {
    if (line === '') {
      if (data !== '') events.push({ type: type || 'message', id: lastId, data: data.slice(0, -1) });
      data = '';
      type = '';
      return;
    }
    if (line.startsWith(':')) return;
    const colon = line.indexOf(':');
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? '' : line.slice(colon + 1);
    if (value.startsWith(' ')) value = value.slice(1);
    if (field === 'data') data += `${value}\n`;
    else if (field === 'event') type = value;
    else if (field === 'id' && !value.includes('\0')) lastId = value;
  }

  function push(text) {
    let piece = String(text);
    if (!started && piece !== '') {
      started = true;
      if (piece.startsWith(BOM)) piece = piece.slice(1);
    }
    // A CR ended the last piece: the LF of its CRLF may open this one.
    if (skipLineFeed && piece !== '') {
      if (piece[0] === '\n') piece = piece.slice(1);
      skipLineFeed = false;
    }
    const events = [];
    let start = 0;
    const all = partial + piece;
    for (let index = partial.length; index < all.length; index += 1) {
      const char = all[index];
      if (char !== '\n' && char !== '\r') continue;
      takeLine(all.slice(start, index), events);
      if (char === '\r') {
        if (index + 1 === all.length) skipLineFeed = true;
        else if (all[index + 1] === '\n') index += 1;
      }
      start = index + 1;
    }
    partial = all.slice(start);
    return events;
  }

  return { push };
}

// An event's or a message's data as the live lists colour it: parsed JSON when the whole data
// is a JSON object or array, else null (shown as text).
export function jsonData(data) {
  const first = data.trimStart()[0];
  if (first !== '{' && first !== '[') return null;
  try {
    return JSON.parse(data);
  } catch {
    return null;
  }
}
