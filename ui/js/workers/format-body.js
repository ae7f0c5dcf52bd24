// Makes the pretty form of a large body off the page's thread: parsing and writing out tens of
// megabytes of JSON would hold the page for seconds. The body comes in slices, each copied into
// its message in a short task of the page's own; the first screen's lines go back ahead of the
// rest, so the page can show them while the line starts are found and the whole text travels.
import { prettyBody, leadingLines, lineStartsOf } from '../core/body-lines.js';

const FIRST_LINES = 500;
const slices = [];

self.addEventListener('message', ({ data: { slice, last } }) => {
  slices.push(slice);
  if (!last) return;
  const body = slices.join('');
  // The slices go before the parse, which needs room for several times the body.
  slices.length = 0;
  const pretty = prettyBody(body);
  self.postMessage({ first: leadingLines(pretty, FIRST_LINES) });
  const lineStarts = lineStartsOf(pretty.text);
  self.postMessage({ all: { ...pretty, lineStarts } }, [lineStarts.buffer]);
});
