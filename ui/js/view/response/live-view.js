// The live list of an answer read as events: its state, the running count and Stop above the
// events as they arrive (time, event name, id, data; JSON data coloured), in a row list that
// draws once per frame and only the rows in sight.
import { jsonData } from '../../core/event-stream.js';
import { highlightJsonText } from '../../core/highlight.js';
import { element } from '../widgets/dom.js';
import { createRowList } from '../widgets/row-list.js';

const ROW_PX = 22;
// A row shows this much of an event's data; the rest is in its tooltip.
const DATA_SHOWN_MAX = 1000;
const TITLE_MAX = 10_000;

const STATE_TEXT = { open: '● Open', ended: 'Ended by the server', stopped: 'Stopped', error: 'Error' };

let live = null;
let list = null;
let frame = 0;
// The coloured markup of JSON data, made once per item.
const markup = new WeakMap();

const byId = (id) => document.getElementById(id);

export function isLiveShown() {
  return live !== null;
}

export function showLive(liveAnswer) {
  live = liveAnswer;
  list.show(live.events, live.count - live.events.length);
  scheduleBar();
}

export function leaveLive() {
  live = null;
  list.clear();
}

// A batch came for a live answer: drawn at the next frame if it is the one shown.
export function liveChanged(liveAnswer) {
  if (liveAnswer !== live) return;
  list.show(live.events, live.count - live.events.length);
  scheduleBar();
}

function scheduleBar() {
  if (frame === 0) frame = requestAnimationFrame(drawBar);
}

const twoDigits = (value) => String(value).padStart(2, '0');

// HH:MM:SS.mmm on the local clock.
export function clockText(time) {
  const moment = new Date(time);
  const clock = [moment.getHours(), moment.getMinutes(), moment.getSeconds()].map(twoDigits).join(':');
  return `${clock}.${String(moment.getMilliseconds()).padStart(3, '0')}`;
}

// A cell of data: JSON coloured, other text on one line with its line breaks marked.
export function dataCell(item) {
  const { data } = item;
  const cell = element('span', 'live-data');
  let html = markup.get(item);
  if (html === undefined) {
    const json = data.length <= DATA_SHOWN_MAX ? jsonData(data) : null;
    html = json === null ? null : highlightJsonText(JSON.stringify(json));
    markup.set(item, html);
  }
  if (html !== null) cell.innerHTML = html;
  else cell.textContent = data.slice(0, DATA_SHOWN_MAX).replaceAll('\n', ' ⏎ ');
  cell.title = data.slice(0, TITLE_MAX);
  return cell;
}

function eventRow(event, number) {
  const row = element('div', 'live-row');
  row.dataset.index = String(number);
  row.append(
    element('span', 'live-time', clockText(event.time)),
    element('span', 'live-type', event.type),
    element('span', 'live-id', event.id),
    dataCell(event),
  );
  return row;
}

// "12,000 events (last 10,000 shown)".
export function countText(count, kept, noun) {
  const all = `${count.toLocaleString('en-US')} ${noun}${count === 1 ? '' : 's'}`;
  return count > kept ? `${all} (last ${kept.toLocaleString('en-US')} shown)` : all;
}

function drawBar() {
  frame = 0;
  if (!live) return;
  const state = byId('res-live-state');
  state.className = `live-state live-${live.state}`;
  state.textContent = live.state === 'error' ? `${STATE_TEXT.error}: ${live.error}` : STATE_TEXT[live.state];
  byId('res-live-count').textContent = countText(live.count, live.events.length, 'event');
  byId('res-live-stop').hidden = live.state !== 'open';
}

// stop(): what the Stop button does.
export function wireLive(stop) {
  list = createRowList(byId('res-live-scroller'), { rowPx: ROW_PX, makeRow: eventRow });
  byId('res-live-stop').addEventListener('click', stop);
}
