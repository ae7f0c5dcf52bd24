// WebSocket requests: a request whose URL is ws:// or wss:// is one (its optional `kind` member
// says so in the data file; older files simply lack it). It is composed like any request (URL,
// query rows, headers, auth, variables); what the handshake sets itself is left out, and a
// Sec-WebSocket-Protocol header becomes the list of subprotocols offered.
import { utf8Length } from './text-size.js';

export const WEBSOCKET_KIND = 'websocket';

// Headers the handshake writes itself, or that belong to an HTTP body the handshake has not.
const HANDSHAKE_HEADERS = ['connection', 'upgrade', 'sec-websocket-key', 'sec-websocket-version', 'sec-websocket-extensions', 'content-type', 'content-length'];
const PROTOCOL_HEADER = 'sec-websocket-protocol';

// The badge a request wears in lists: WS for a WebSocket one, else its method.
export function badgeName(request) {
  return request?.kind === WEBSOCKET_KIND ? 'WS' : request?.method;
}

export function isWebSocketUrl(url) {
  return /^wss?:\/\//i.test(String(url ?? '').trim());
}

export function isWebSocketRequest(request) {
  return request?.kind === WEBSOCKET_KIND || isWebSocketUrl(request?.url);
}

// What ws_connect takes, from a composed send's options (composeSend(...).opts).
export function webSocketOptions(opts, id) {
  const headers = {};
  const protocols = [];
  for (const [name, value] of Object.entries(opts.headers ?? {})) {
    const lower = name.toLowerCase();
    if (lower === PROTOCOL_HEADER) protocols.push(...value.split(',').map((part) => part.trim()).filter(Boolean));
    else if (!HANDSHAKE_HEADERS.includes(lower)) headers[name] = value;
  }
  return { id, url: opts.url, headers, protocols };
}

// A message as the log keeps it: which way it went, its kind, its data and size.
export function messageRecord(direction, { type = 'text', data, at }) {
  const size = type === 'binary' ? Math.floor((data.length * 3) / 4) - (data.endsWith('==') ? 2 : data.endsWith('=') ? 1 : 0) : utf8Length(data);
  return { direction, type, data, at, size };
}

// The close as shown: "1000 (normal closure) · bye" or the failure that ended it.
const CLOSE_NAMES = { 1000: 'normal closure', 1001: 'going away', 1002: 'protocol error', 1003: 'unsupported data', 1005: 'no code', 1006: 'abnormal closure', 1007: 'invalid data', 1008: 'policy violation', 1009: 'message too big', 1011: 'server error' };

export function closeText({ code, reason, error }) {
  const name = CLOSE_NAMES[code];
  const parts = [`${code}${name ? ` (${name})` : ''}`];
  if (reason) parts.push(reason);
  if (error) parts.push(error);
  return parts.join(' · ');
}
