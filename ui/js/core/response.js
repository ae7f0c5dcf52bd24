// How an answer is shown: the status class, the record a tab keeps, and the waterfall of its
// timings. The body's display is core/body-lines.js, for bodies of any size.
import { sizeLabel } from './text-size.js';

export function statusClass(status) {
  if (status < 300) return 'res-2xx';
  if (status < 500) return 'res-4xx';
  return 'res-5xx';
}

// The record a tab keeps of an answer (RequestResponse of the host). The body is kept once, as
// text: its display is made from it when it is shown.
export function responseRecord({ status, status_text: statusText, headers, body, elapsed_ms: elapsed, timings, http_version: httpVersion }) {
  return {
    visible: true,
    text: body,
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
