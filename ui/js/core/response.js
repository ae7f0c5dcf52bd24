// How an answer is shown: the status class, the record a tab keeps, and the body as displayed,
// copied and exported.
import { parseJson, prettyJson } from './json-text.js';
import { highlightJsonText } from './highlight.js';
import { escHtml } from './escape.js';
import { sizeLabel } from './text-size.js';

// Above this many characters a body is shown by a view that draws only the lines in sight, its
// pretty lines made as they are wanted; below, it is drawn whole.
export const LARGE_BODY_CHARS = 512 * 1024;

export function isLargeBody(text) {
  return (text?.length ?? 0) > LARGE_BODY_CHARS;
}

export function statusClass(status) {
  if (status < 300) return 'res-2xx';
  if (status < 500) return 'res-4xx';
  return 'res-5xx';
}

// The body written out as pretty JSON, or null when it is not JSON (an empty body is none) or
// nests deeper than the engine's writer goes.
function prettyBodyText(text) {
  try {
    return prettyJson(parseJson(text));
  } catch {
    return null;
  }
}

// The body display: coloured pretty JSON, or the text itself.
export function bodyHtml(text) {
  const pretty = prettyBodyText(text);
  return pretty === null ? escHtml(text) : highlightJsonText(pretty);
}

// What Copy and Export write: pretty JSON when the body is JSON, else the text unchanged.
export function bodyForExport(text) {
  const pretty = prettyBodyText(text);
  return pretty === null ? { content: text, fileName: 'response.txt' } : { content: pretty, fileName: 'response.json' };
}

// The record a tab keeps of an answer (RequestResponse of the host). A large body is kept once,
// as text: its display is made when it is shown.
export function responseRecord({ status, status_text: statusText, headers, body, elapsed_ms: elapsed, timings, http_version: httpVersion }) {
  return {
    visible: true,
    text: body,
    bodyHtml: isLargeBody(body) ? null : bodyHtml(body),
    statusHtml: `${status} ${statusText}`,
    statusClass: statusClass(status),
    time: `${elapsed}ms`,
    size: sizeLabel(body),
    hdrs: Object.entries(headers ?? {}).map(([key, val]) => ({ key, val })),
    httpVersion: httpVersion ?? null,
    timings: timings ?? null,
  };
}

// The phases of an exchange as the waterfall draws them: each phase's start and length in
// milliseconds, in order, the phases the host did not go through left out.
const PHASES = [
  ['dns_ms', 'DNS lookup'],
  ['connect_ms', 'TCP connect'],
  ['tls_ms', 'TLS handshake'],
  ['first_byte_ms', 'Waiting (first byte)'],
  ['transfer_ms', 'Content download'],
];

export function waterfall(timings) {
  let start = timings.redirect_ms ?? 0;
  const phases = [];
  if (timings.redirects > 0) phases.push({ label: `Redirects (${timings.redirects})`, start: 0, length: timings.redirect_ms ?? 0 });
  for (const [key, label] of PHASES) {
    const length = timings[key] ?? 0;
    if (length > 0 || key === 'first_byte_ms') phases.push({ label, start, length });
    start += length;
  }
  return { phases, total: Math.max(timings.total_ms ?? start, start) };
}
