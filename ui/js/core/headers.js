// Header vocabulary: the suggestions offered while typing a header, the headers every request
// carries, and the preview of what is added to a request without a row of its own.
import { rowIsOn } from './rows.js';

function values(...pairs) {
  return pairs.map(([value, desc]) => ({ value, desc }));
}

// In the order the suggestion list shows them, which is not alphabetical.
export const HEADER_SUGGESTIONS = Object.freeze({
  Accept: { desc: 'Media types the client can process', values: values(
    ['application/json', 'JSON'], ['application/xml', 'XML'], ['text/html', 'HTML'], ['text/plain', 'Plain text'],
    ['multipart/form-data', 'Form data'], ['*/*', 'Any type'], ['application/octet-stream', 'Binary stream']) },
  'Accept-Encoding': { desc: 'Acceptable content encodings', values: values(
    ['gzip', 'Gzip compression'], ['br', 'Brotli compression'], ['deflate', 'Deflate compression'],
    ['gzip, deflate, br', 'All common encodings'], ['identity', 'No encoding']) },
  'Accept-Language': { desc: 'Preferred response language', values: values(
    ['en-US,en;q=0.9', 'English (US)'], ['en-GB', 'English (GB)'], ['fr-FR', 'French'], ['de-DE', 'German'],
    ['ja-JP', 'Japanese'], ['zh-CN', 'Chinese (Simplified)'], ['*', 'Any language']) },
  Authorization: { desc: 'Credentials for authentication', values: values(
    ['Bearer ', 'Bearer token (append token)'], ['Basic ', 'Basic auth (append base64)'],
    ['Digest ', 'Digest authentication'], ['ApiKey ', 'API key (append key)'], ['Token ', 'Token auth']) },
  'Cache-Control': { desc: 'Caching directives', values: values(
    ['no-cache', 'Revalidate with server'], ['no-store', 'Do not cache at all'], ['max-age=3600', 'Cache for 1 hour'],
    ['max-age=86400', 'Cache for 1 day'], ['must-revalidate', 'Must revalidate stale'], ['public', 'Publicly cacheable'],
    ['private', 'Private (user-specific)']) },
  Connection: { desc: 'Connection management', values: values(
    ['keep-alive', 'Persist connection'], ['close', 'Close after response']) },
  'Content-Type': { desc: 'Media type of the request body', values: values(
    ['application/json', 'JSON body'], ['application/x-www-form-urlencoded', 'URL-encoded form'],
    ['multipart/form-data', 'Multipart form / file upload'], ['text/plain', 'Plain text'], ['text/xml', 'XML (text)'],
    ['application/xml', 'XML (application)'], ['application/octet-stream', 'Binary data'],
    ['application/graphql', 'GraphQL query']) },
  'Content-Encoding': { desc: 'Encoding applied to body', values: values(
    ['gzip', 'Gzip compressed'], ['br', 'Brotli compressed'], ['deflate', 'Deflate compressed'], ['identity', 'No encoding']) },
  Cookie: { desc: 'HTTP cookies (name=value pairs)', values: values(
    ['session_id=', 'Session cookie'], ['token=', 'Auth token cookie']) },
  Host: { desc: 'Target host and port', values: [] },
  'If-Modified-Since': { desc: 'Return only if modified after this date', values: [] },
  'If-None-Match': { desc: 'Return only if ETag does not match', values: values(['*', 'Match any ETag']) },
  Origin: { desc: 'Origin of the cross-site request', values: values(
    ['http://localhost:3000', 'Local dev (3000)'], ['http://localhost:8080', 'Local dev (8080)'],
    ['https://example.com', 'Example origin']) },
  Pragma: { desc: 'Implementation-specific directives', values: values(['no-cache', 'HTTP/1.0 no-cache']) },
  Referer: { desc: 'Address of the previous page', values: [] },
  'Transfer-Encoding': { desc: 'Encoding for transfer to client', values: values(
    ['chunked', 'Chunked transfer'], ['compress', 'Compress'], ['deflate', 'Deflate'], ['gzip', 'Gzip'],
    ['identity', 'No transform']) },
  'User-Agent': { desc: 'Client software identifier', values: values(
    ['Korvane/1.0', 'This app'], ['Mozilla/5.0', 'Generic browser'], ['curl/7.88.1', 'curl'],
    ['PostmanRuntime/7.36', 'Postman'], ['axios/1.6.0', 'Axios']) },
  'X-API-Key': { desc: 'Custom API key header', values: [] },
  'X-Auth-Token': { desc: 'Custom auth token header', values: [] },
  'X-Content-Type-Options': { desc: 'Prevent MIME sniffing', values: values(['nosniff', 'Disable MIME sniffing']) },
  'X-Correlation-ID': { desc: 'Unique ID for tracing a request', values: [] },
  'X-Forwarded-For': { desc: 'Originating IP (proxy chains)', values: [] },
  'X-Forwarded-Proto': { desc: 'Protocol used by client', values: values(['https', 'HTTPS'], ['http', 'HTTP']) },
  'X-RateLimit-Limit': { desc: 'Request rate limit ceiling', values: [] },
  'X-Request-ID': { desc: 'Unique identifier for this request', values: [] },
});

export const HEADER_KEYS = Object.freeze(Object.keys(HEADER_SUGGESTIONS));

const MAX_SUGGESTIONS = 10;

// Put first on every request, in this order.
export const DEFAULT_HEADERS = Object.freeze({
  'User-Agent': 'Korvane/1.0',
  Accept: '*/*',
  Connection: 'keep-alive',
});

// The Content-Type a body kind implies; "none" implies none.
export const BODY_CONTENT_TYPES = Object.freeze({
  json: 'application/json',
  xml: 'application/xml',
  text: 'text/plain',
  form: 'application/x-www-form-urlencoded',
});

export const BODY_METHODS = Object.freeze(['POST', 'PUT', 'PATCH']);

// Header names containing the query anywhere, case-insensitive, at most ten.
export function matchHeaderNames(query) {
  const wanted = String(query).toLowerCase();
  return HEADER_KEYS
    .filter((name) => name.toLowerCase().includes(wanted))
    .slice(0, MAX_SUGGESTIONS)
    .map((name) => ({ value: name, desc: HEADER_SUGGESTIONS[name].desc }));
}

// True when the name (exactly as written) has suggested values.
export function hasHeaderValues(name) {
  return Object.hasOwn(HEADER_SUGGESTIONS, name) && HEADER_SUGGESTIONS[name].values.length > 0;
}

// A header's suggested values whose value or description contains the query, at most ten.
export function matchHeaderValues(name, query) {
  if (!hasHeaderValues(name)) return [];
  const wanted = String(query).toLowerCase();
  return HEADER_SUGGESTIONS[name].values
    .filter(({ value, desc }) => value.toLowerCase().includes(wanted) || desc.toLowerCase().includes(wanted))
    .slice(0, MAX_SUGGESTIONS);
}

// The text cut around its first case-insensitive occurrence of the query:
// [{ text, match }] pieces, one piece when there is nothing to mark.
export function highlightParts(text, query) {
  const source = String(text);
  const at = query ? source.toLowerCase().indexOf(String(query).toLowerCase()) : -1;
  if (at < 0) return [{ text: source, match: false }];
  const end = at + String(query).length;
  return [
    { text: source.slice(0, at), match: false },
    { text: source.slice(at, end), match: true },
    { text: source.slice(end), match: false },
  ].filter((piece) => piece.text !== '');
}

function hasEnabledContentType(headers) {
  return (headers ?? []).some((row) => rowIsOn(row) && String(row.k ?? '').toLowerCase() === 'content-type');
}

// The rows of the computed headers preview for a request: the fixed headers, then the
// Content-Type its body kind implies when no enabled row sets one.
export function computedHeaderRows(request) {
  const rows = Object.entries(DEFAULT_HEADERS).map(([k, v]) => ({ k, v, source: 'default' }));
  const implied = BODY_CONTENT_TYPES[request.bodyType];
  if (BODY_METHODS.includes(request.method) && implied && !hasEnabledContentType(request.headers)) {
    rows.push({ k: 'Content-Type', v: implied, source: 'body' });
  }
  return rows;
}
