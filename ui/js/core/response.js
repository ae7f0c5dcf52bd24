// How an answer is shown: the status class, the record a tab keeps, and the waterfall of its
// timings. The body's display is core/body-lines.js, for bodies of any size.
import { sizeLabel, byteSizeLabel } from './text-size.js';

export function statusClass(status) {
  if (status < 300) return 'res-2xx';
  if (status < 500) return 'res-4xx';
  return 'res-5xx';
}

// Every header field as the Headers tab lists it: each field of its own, in arrival order,
// when the host sent the full list; else one per name.
function headerRows(headers, headerList) {
  if (Array.isArray(headerList)) return headerList.map(([key, val]) => ({ key, val }));
  return Object.entries(headers ?? {}).map(([key, val]) => ({ key, val }));
}

// The bytes that came, when the body was compressed on the wire and undone on arrival.
function wireSizeOf(headers, wireBytes, decompressed) {
  if (!decompressed || !Number.isInteger(wireBytes) || !headers?.['content-encoding']) return null;
  return byteSizeLabel(wireBytes);
}

// The record a tab keeps of an answer (RequestResponse of the host). The body is kept once, as
// text: its display is made from it when it is shown. `sent` tells how it was asked for:
// whether the certificate went unchecked and whether compressed bodies were undone.
export function responseRecord({ status, status_text: statusText, headers, header_list: headerList, body, elapsed_ms: elapsed, timings, http_version: httpVersion, wire_bytes: wireBytes }, sent = {}) {
  return {
    visible: true,
    text: body,
    statusHtml: `${status} ${statusText}`,
    statusClass: statusClass(status),
    time: `${elapsed}ms`,
    size: sizeLabel(body),
    wireSize: wireSizeOf(headers, wireBytes, sent.decompress === true),
    unverified: sent.verify === false,
    hdrs: headerRows(headers, headerList),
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

// The size as the response bar shows it: "12.3 KB (2.1 KB on the wire)" for a body undone.
export function sizeText(record) {
  return record.wireSize ? `${record.size} (${record.wireSize} on the wire)` : record.size;
}
