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

// Resolves with { text, json, lineStarts } for the body. onFirstLines(lines), when given, gets
// the first screen's lines as soon as they are known, before the whole.
export function formatBody(body, onFirstLines = () => {}) {
  const worker = workerFailed ? null : startWorker();
  if (!worker) return Promise.resolve(bodyLines(body));
  return new Promise((resolve) => {
    worker.addEventListener('message', ({ data }) => {
      if (data.first) {
        onFirstLines(data.first);
        return;
      }
      worker.terminate();
      resolve(data.all);
    });
    worker.addEventListener('error', () => {
      // A worker that cannot load answers nothing: the body is formatted here instead.
      workerFailed = true;
      worker.terminate();
      resolve(bodyLines(body));
    });
    worker.postMessage({ body });
  });
}
