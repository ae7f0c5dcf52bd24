// The page's side of the body formatter: one worker, started on first use. Where a worker cannot
// start, the body is formatted on the page instead, slower but the same.
import { bodyLines } from '../core/body-lines.js';

let worker = null;
let workerFailed = false;
let nextId = 0;
const pending = new Map();

function startWorker() {
  try {
    worker = new Worker(new URL('./format-body.js', import.meta.url), { type: 'module' });
  } catch {
    workerFailed = true;
    return null;
  }
  worker.addEventListener('message', ({ data }) => {
    pending.get(data.id)?.resolve(data);
    pending.delete(data.id);
  });
  worker.addEventListener('error', () => {
    // A worker that cannot load answers nothing: what waits for it is formatted here instead.
    workerFailed = true;
    worker = null;
    for (const [id, { body, resolve }] of pending) {
      pending.delete(id);
      resolve(bodyLines(body));
    }
  });
  return worker;
}

// { text, json, lineStarts } for the body.
export function formatBody(body) {
  if (workerFailed || (!worker && !startWorker())) return Promise.resolve(bodyLines(body));
  nextId += 1;
  const id = nextId;
  return new Promise((resolve) => {
    pending.set(id, { body, resolve });
    worker.postMessage({ id, body });
  });
}
