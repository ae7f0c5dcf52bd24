// Makes the pretty form of a large body off the page's thread: parsing and writing out tens of
// megabytes of JSON would hold the page for seconds.
import { bodyLines } from '../core/body-lines.js';

self.addEventListener('message', ({ data: { body } }) => {
  const lines = bodyLines(body);
  self.postMessage(lines, [lines.lineStarts.buffer]);
});
