// Makes the pretty form of a large body off the page's thread: parsing and writing out tens of
// megabytes of JSON would hold the page for seconds. The first screen's lines go ahead of the
// rest, so the page can show them while the line starts are found and the whole text travels.
import { prettyBody, leadingLines, lineStartsOf } from '../core/body-lines.js';

const FIRST_LINES = 500;

self.addEventListener('message', ({ data: { body } }) => {
  const pretty = prettyBody(body);
  self.postMessage({ first: leadingLines(pretty, FIRST_LINES) });
  const lineStarts = lineStartsOf(pretty.text);
  self.postMessage({ all: { ...pretty, lineStarts } }, [lineStarts.buffer]);
});
