// The page's side of the body formatter. Each body gets a worker of its own, ended as soon as it
// answers: the tens of megabytes it parsed and wrote go with it at once, rather than whenever
// an idle worker would collect them. Where a worker cannot start, the body is formatted on the
// page instead, slower but the same.
import { bodyLines } from '../core/body-lines.js';

let workerFailed = false;

function startWorker() {
  try {
    return new Worker(new URL('./format-body.js', import.meta.url), { type: 'module' });
  } catch {
    workerFailed = true;
    return null;
  }
}

// Copying tens of megabytes into one message holds the page for a tenth of a second: the body
// goes in slices, each copied in a task of its own after the task that drew the answer. All are
// queued at once, as timers set from timers would be slowed down. The worker joins them, so a
// pair of surrogates cut between two slices comes back whole.
const SLICE_CHARS = 8 * 1024 * 1024;

function postInSlices(worker, body) {
  const count = Math.max(1, Math.ceil(body.length / SLICE_CHARS));
  for (let idx = 0; idx < count; idx += 1) {
    setTimeout(() => worker.postMessage({
      slice: body.slice(idx * SLICE_CHARS, (idx + 1) * SLICE_CHARS),
      last: idx === count - 1,
    }));
  }
}

// The body's formatting: `lines` resolves with { text, json, lineStarts }, or with null when
// stop() came first (it ends the worker at once: a formatting nobody will show must not go on
// parsing tens of megabytes beside the next one). onFirstLines(lines), when given, gets the
// first screen's lines as soon as they are known, before the whole.
export function formatBody(body, onFirstLines = () => {}) {
  const worker = workerFailed ? null : startWorker();
  if (!worker) return { lines: Promise.resolve(bodyLines(body)), stop() {} };
  let settle = null;
  const lines = new Promise((resolve) => {
    settle = (result) => {
      worker.terminate();
      resolve(result);
    };
    worker.addEventListener('message', ({ data }) => {
      if (data.first) onFirstLines(data.first);
      else settle(data.all);
    });
    worker.addEventListener('error', () => {
      // A worker that cannot load answers nothing: the body is formatted here instead.
      workerFailed = true;
      settle(bodyLines(body));
    });
    postInSlices(worker, body);
  });
  return { lines, stop: () => settle(null) };
}
