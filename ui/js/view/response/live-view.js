// The live list of an answer read as events: its state, the running count and Stop above the
// events as they arrive (time, event name, id, data; JSON data coloured). Drawn at most once
// per animation frame, however many batches came meanwhile, and only the rows in sight: rows
// have one height, so ten thousand events cost what a screenful does. The list follows the
// newest event while it is scrolled to the bottom, and stays put once the user scrolls up.
import { jsonData } from '../../core/event-stream.js';
import { highlightJsonText } from '../../core/highlight.js';
import { element } from '../widgets/dom.js';
import { rowsMeeting } from '../widgets/windowing.js';

const ROW_PX = 22;
const MARGIN_ROWS = 10;
// A row shows this much of an event's data; the rest is in its tooltip.
const DATA_SHOWN_MAX = 1000;
const TITLE_MAX = 10_000;

const STATE_TEXT = { open: '● Open', ended: 'Ended by the server', stopped: 'Stopped', error: 'Error' };

let live = null;
let frame = 0;
let following = true;
// The coloured markup of JSON data, made once per event.
const markup = new WeakMap();

const byId = (id) => document.getElementById(id);

export function isLiveShown() {
  return live !== null;
}

export function showLive(liveAnswer) {
  if (live !== liveAnswer) following = true;
  live = liveAnswer;
  scheduleDraw();
}

export function leaveLive() {
  live = null;
  byId('res-live-rows').replaceChildren();
}

// A batch came for a live answer: drawn at the next frame if it is the one shown.
export function liveChanged(liveAnswer) {
  if (liveAnswer === live) scheduleDraw();
}

function scheduleDraw() {
  if (frame === 0) frame = requestAnimationFrame(draw);
}

const twoDigits = (value) => String(value).padStart(2, '0');

function timeText(time) {
  const moment = new Date(time);
  const clock = [moment.getHours(), moment.getMinutes(), moment.getSeconds()].map(twoDigits).join(':');
  return `${clock}.${String(moment.getMilliseconds()).padStart(3, '0')}`;
}

function dataCell(event) {
  const { data } = event;
  const cell = element('span', 'live-data');
  let html = markup.get(event);
  if (html === undefined) {
    const json = data.length <= DATA_SHOWN_MAX ? jsonData(data) : null;
    html = json === null ? null : highlightJsonText(JSON.stringify(json));
    markup.set(event, html);
  }
  if (html !== null) cell.innerHTML = html;
  else cell.textContent = data.slice(0, DATA_SHOWN_MAX).replaceAll('\n', ' ⏎ ');
  cell.title = data.slice(0, TITLE_MAX);
  return cell;
}

function eventRow(event, index) {
  const row = element('div', 'live-row');
  row.dataset.index = String(index);
  row.append(
    element('span', 'live-time', timeText(event.time)),
    element('span', 'live-type', event.type),
    element('span', 'live-id', event.id),
    dataCell(event),
  );
  return row;
}

function countText({ count, events }) {
  const all = `${count.toLocaleString('en-US')} event${count === 1 ? '' : 's'}`;
  return count > events.length ? `${all} (last ${events.length.toLocaleString('en-US')} shown)` : all;
}

function draw() {
  frame = 0;
  if (!live) return;
  const state = byId('res-live-state');
  state.className = `live-state live-${live.state}`;
  state.textContent = live.state === 'error' ? `${STATE_TEXT.error}: ${live.error}` : STATE_TEXT[live.state];
  byId('res-live-count').textContent = countText(live);
  byId('res-live-stop').hidden = live.state !== 'open';

  const scroller = byId('res-live-scroller');
  const { events } = live;
  byId('res-live-sizer').style.height = `${events.length * ROW_PX}px`;
  if (following) scroller.scrollTop = scroller.scrollHeight;
  const top = scroller.scrollTop;
  const { first, last } = rowsMeeting(top - MARGIN_ROWS * ROW_PX, top + scroller.clientHeight + MARGIN_ROWS * ROW_PX, ROW_PX, events.length);
  // Rows are numbered from the first event received, so a row keeps its number as older ones go.
  const dropped = live.count - events.length;
  const rows = byId('res-live-rows');
  rows.style.transform = `translateY(${first * ROW_PX}px)`;
  const drawn = [];
  for (let index = first; index < last; index += 1) drawn.push(eventRow(events[index], dropped + index));
  rows.replaceChildren(...drawn);
}

function onScroll() {
  const scroller = byId('res-live-scroller');
  following = scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - ROW_PX;
  scheduleDraw();
}

// stop(): what the Stop button does.
export function wireLive(stop) {
  byId('res-live-scroller').addEventListener('scroll', onScroll, { passive: true });
  byId('res-live-stop').addEventListener('click', stop);
}
