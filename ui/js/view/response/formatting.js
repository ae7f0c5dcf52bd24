// The lines of a body, made and searched in short tasks so the page never holds for long. JSON
// is indexed (in slices of a few milliseconds for a large body) and its pretty lines written
// when wanted (core/json-lines.js): neither parsed values nor a second, pretty copy of the body
// are ever held. Other text is read line by line as it is.
import { TextLines, findInLines, bodyIndex, bodyLines, shownLines, isLargeBody } from '../../core/body-lines.js';

const TASK_MS = 8;
const STEP_CHARS = 64 * 1024;
// The growing lines are reported at most this often while the index is built.
const PROGRESS_MS = 100;
// Lines written at a time while copying or searching the whole.
const CHUNK_LINES = 20_000;
const MAX_MATCHES = 100_000;

// A task of its own, after what is queued: timers set from timers are slowed down.
function nextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// Runs `work` in tasks of a few milliseconds until it answers false, or `stopped()`;
// afterTask() follows each task but the last. True when the work ran to its end.
async function inShortTasks(work, { stopped = () => false, afterTask = () => {} } = {}) {
  for (;;) {
    await nextTask();
    if (stopped()) return false;
    const deadline = performance.now() + TASK_MS;
    let more = work();
    while (more && performance.now() < deadline) more = work();
    if (!more) return true;
    afterTask();
  }
}

// The body's formatting: `lines` resolves with its lines (count, line(idx), lines(from, to),
// json), or with null when stop() came first, which ends the work at once: a formatting
// nobody will show must not go on beside the next one. `found` holds the lines found so far:
// all of a small body's at once; a large body's come to onProgress(lines) as the work goes on,
// the first screen within a few milliseconds, then more.
export function formatBody(body, onProgress = () => {}) {
  if (!isLargeBody(body)) {
    const lines = bodyLines(body);
    return { found: lines, lines: Promise.resolve(lines), stop() {} };
  }
  let stopped = false;
  let settle = null;
  const lines = new Promise((resolve) => {
    settle = resolve;
  });
  const stop = () => {
    stopped = true;
    settle(null);
  };
  (async () => {
    const index = bodyIndex(body);
    let reported = 0;
    const finished = await inShortTasks(() => index.advance(STEP_CHARS) === 'more', {
      stopped: () => stopped,
      afterTask: () => {
        if (performance.now() - reported < PROGRESS_MS) return;
        reported = performance.now();
        onProgress(index);
      },
    });
    return finished ? shownLines(index) : null;
  })().then(settle);
  return { found: null, lines, stop };
}

// All of the lines as one text, written in short tasks.
export async function wholeText(lines) {
  if (lines instanceof TextLines) return lines.text;
  const pieces = [];
  await inShortTasks(() => {
    const from = pieces.length * CHUNK_LINES;
    pieces.push(lines.lines(from, Math.min(lines.count, from + CHUNK_LINES)));
    return from + CHUNK_LINES < lines.count;
  });
  return pieces.join('\n');
}

// Finds the query in the lines in short tasks. onFound({ matches, done, more }) hears of the
// matches found so far ({ line, column, length } each, in order) after each task, and with
// `done` at the end; at most 100,000 are kept, `more` telling there are others. Returns stop().
export function searchLines(lines, query, onFound) {
  let stopped = false;
  let next = 0;
  let more = false;
  const matches = [];
  const searchChunk = () => {
    const to = Math.min(lines.count, next + CHUNK_LINES / 4);
    for (const match of findInLines(lines, query, next, to)) {
      if (matches.length === MAX_MATCHES) {
        more = true;
        break;
      }
      matches.push(match);
    }
    next = to;
    return next < lines.count && !more;
  };
  inShortTasks(searchChunk, {
    stopped: () => stopped,
    afterTask: () => onFound({ matches, done: false, more }),
  }).then((finished) => {
    if (finished) onFound({ matches, done: true, more });
  });
  return () => { stopped = true; };
}
