// Log entries: one record is both a console row and a line of the day's log file. Members
// keep a fixed order, since the line is written in the order the object holds them.
import { CREDENTIAL_MASK } from './credentials.js';
import { statusClass } from './response.js';
import { DEFAULT_HEADERS } from './headers.js';

export { CREDENTIAL_MASK };

// The console keeps at most this many entries; a newer one drops the oldest.
export const CONSOLE_MAX = 500;

// The automatic headers every send carries are noise in a log; they are never listed.
const UNLISTED_HEADERS = Object.keys(DEFAULT_HEADERS);

// The full entry: the moment first (ISO 8601 UTC with milliseconds), then the members as given.
export function logEntry(members, now = new Date()) {
  const entry = { ts: now.toISOString() };
  for (const [key, value] of Object.entries(members ?? {})) {
    if (key !== 'ts') entry[key] = value;
  }
  return entry;
}

// The entry as one line of the log file: compact JSON, members in the entry's order.
export function logLine(entry) {
  return JSON.stringify(entry);
}

// The day's log file is chosen by the UTC date of the entry's moment.
export function logDate(entry) {
  return entry.ts.slice(0, 10);
}

// Every kept entry, one line each, with no line feed after the last.
export function consoleText(entries) {
  return entries.map(logLine).join('\n');
}

// Headers whose value is a credential whoever set it, by name in any letter case.
const CREDENTIAL_HEADERS = ['authorization', 'proxy-authorization', 'cookie'];

// True for a header that the log shows only as the mask: a credential header by its name, or
// one named as the header the authentication sets (an API key's), added or typed by hand.
export function isCredentialHeader(name, authHeaderName = null) {
  const lower = String(name).toLowerCase();
  return CREDENTIAL_HEADERS.includes(lower) || (Boolean(authHeaderName) && lower === String(authHeaderName).toLowerCase());
}

// scheme://user:password@host…: the user-info runs to the last "@" before the authority ends.
const USER_INFO = /^([A-Za-z][A-Za-z0-9+.-]*:\/\/)([^/?#\\]*)@/;

function passwordSpan(url) {
  const match = USER_INFO.exec(url);
  const colon = match ? match[2].indexOf(':') : -1;
  if (colon < 0) return null;
  const start = match[1].length + colon + 1;
  return { start, end: match[0].length - 1 };
}

// The password of the URL's user-info as written, or '' when it has none.
export function urlPassword(url) {
  const text = String(url ?? '');
  const span = passwordSpan(text);
  return span ? text.slice(span.start, span.end) : '';
}

// The URL with the password of its user-info shown as the mask.
export function maskUrlPassword(url) {
  const text = String(url ?? '');
  const span = passwordSpan(text);
  if (!span || span.start === span.end) return text;
  return `${text.slice(0, span.start)}${CREDENTIAL_MASK}${text.slice(span.end)}`;
}

// The text with every occurrence of each secret shown as the mask; longer secrets first, so
// that a secret inside another leaves nothing of the longer one showing.
export function maskSecrets(text, secrets = []) {
  const ordered = [...new Set(secrets)].filter(Boolean).sort((a, b) => b.length - a.length);
  return ordered.reduce((masked, secret) => masked.split(secret).join(CREDENTIAL_MASK), String(text));
}

// A failure's text as logged. Where it quotes the URL as sent, the URL as logged stands; a
// secret showing anywhere else (a redirect's target, a host name) is masked there.
export function maskFailureText(text, { sentUrl = '', loggedUrl = sentUrl, secrets = [] } = {}) {
  const pieces = sentUrl ? String(text).split(sentUrl) : [String(text)];
  return pieces.map((piece) => maskSecrets(piece, secrets)).join(loggedUrl);
}

// A value taken from an answer (a check's actual value, a captured value) is shown at most this
// long.
export const SHOWN_VALUE_MAX = 200;

// Such a value as shown and logged: the mask where the log would mask it — it belongs to a
// variable put into a credential (`variables` among `secretNames`), or equals a value masked
// (`secrets`) — else cut at SHOWN_VALUE_MAX characters. null (nothing there) stays null.
export function shownValue(value, { variables = [], secretNames = new Set(), secrets = [] } = {}) {
  if (value === null || value === undefined) return null;
  const text = String(value);
  if (variables.some((name) => secretNames.has(name)) || (text !== '' && secrets.includes(text))) return CREDENTIAL_MASK;
  return [...text].length > SHOWN_VALUE_MAX ? `${[...text].slice(0, SHOWN_VALUE_MAX).join('')}…` : text;
}

// A server error is worth a second look; a client error is the caller's business.
export function requestLevel(status) {
  return status >= 500 ? 'warn' : 'info';
}

// A failure as logged, its secrets masked (see maskFailureText): the host rejects with a plain
// message; an exception of the page's own script brings its stack.
function failureOf(error, masking) {
  if (typeof error === 'string') return { message: maskFailureText(error, masking), stack: null };
  const stack = error.stack === undefined || error.stack === null ? null : maskFailureText(error.stack, masking);
  return { message: maskFailureText(shown(error.message), masking), stack };
}

// The members of a send's entry in their written order. With `error` (the host's message, or
// an exception) the send failed; else `response` is { status, statusText, elapsed_ms, size }.
// `request` comes masked from the composition; `sentUrl` (the URL as sent) and `secrets` (the
// texts the composition masked) mask the failure's text the same way. `checks` ({ name, passed,
// actual }) and `captures` ({ variable, value }), already masked, follow the response when the
// request has any; a failed check leaves the level as the status sets it.
export function requestLogMembers({ request, vars = [], response, error, sentUrl = '', secrets = [], checks = [], captures = [] }) {
  if (error !== undefined && error !== null) {
    return { level: 'error', request, vars, error: failureOf(error, { sentUrl, loggedUrl: request?.url, secrets }) };
  }
  return {
    level: requestLevel(response.status), request, vars,
    response: {
      status: response.status,
      statusText: response.statusText ?? '',
      elapsed_ms: response.elapsed_ms,
      size: response.size,
      // Where the time went, when the host measured it; after the members above.
      ...(response.timings ? { timings: response.timings } : {}),
      // A live answer's events and how it ended: 'ended', 'stopped' or 'error' with its text.
      ...(Number.isInteger(response.events) ? { events: response.events, end: response.end } : {}),
      ...(response.endError ? { endError: response.endError } : {}),
    },
    ...(checks.length ? { checks } : {}),
    ...(captures.length ? { captures } : {}),
  };
}

// The members of a token fetch's entry. The token itself never reaches the log; `tokenUrl` is
// the URL as sent, logged with its password and the given secrets (the client secret) masked.
export function oauthLogMembers({ tokenUrl, expiresIn = null, credMethod, error, secrets = [] }) {
  const hidden = [...secrets, urlPassword(tokenUrl)];
  const loggedUrl = typeof tokenUrl === 'string' ? maskSecrets(maskUrlPassword(tokenUrl), hidden) : tokenUrl;
  if (error !== undefined && error !== null) {
    const masking = { sentUrl: tokenUrl, loggedUrl, secrets: hidden };
    return { level: 'error', type: 'oauth', tokenUrl: loggedUrl, error: { message: failureOf(error, masking).message } };
  }
  return { level: 'info', type: 'oauth', tokenUrl: loggedUrl, token: CREDENTIAL_MASK, expiresIn, credMethod };
}

// The badge counts kept entries and turns red while any of them is an error.
export function consoleCount(entries) {
  return { count: entries.length, hasError: entries.some((entry) => entry.level === 'error') };
}

const twoDigits = (value) => String(value).padStart(2, '0');

// The entry's moment on the local clock, HH:MM:SS.
export function localTime(entry) {
  const moment = new Date(entry.ts);
  return [moment.getHours(), moment.getMinutes(), moment.getSeconds()].map(twoDigits).join(':');
}

const NO_URL = '—';

// A missing value shows as empty; anything else as its text.
function shown(value) {
  return value === undefined || value === null ? '' : String(value);
}

function line(key, value, tone = '') {
  return { key, value: shown(value), tone };
}

function section(title, lines) {
  return { title, lines };
}

// The summary after the time and the chevron: parts drawn left to right, each with its role
// (which says how it is drawn), its text, and a status class or tooltip where it has one.
function oauthSummary(entry) {
  const parts = [
    { role: 'badge', text: 'OAuth', method: 'POST' },
    { role: 'url', text: entry.tokenUrl || NO_URL, title: entry.tokenUrl || '' },
  ];
  if (entry.level === 'error') {
    parts.push({ role: 'status', text: '✕ failed', statusClass: 'res-err' });
  } else {
    parts.push({ role: 'status', text: '✓ token', statusClass: 'res-2xx' });
    if (isSet(entry.expiresIn)) parts.push({ role: 'meta', text: `${entry.expiresIn}s` });
  }
  return parts;
}

function eventCountText(count) {
  return `${count} event${count === 1 ? '' : 's'}`;
}

function requestSummary(entry) {
  const request = entry.request ?? {};
  const method = String(request.method || 'GET').toUpperCase();
  const parts = [
    { role: 'badge', text: method, method },
    { role: 'url', text: request.url || NO_URL, title: request.url || '' },
  ];
  if (entry.response) {
    const { status, elapsed_ms: elapsed, size } = entry.response;
    parts.push({ role: 'status', text: shown(status), statusClass: statusClass(status) });
    parts.push({ role: 'meta', text: `${shown(elapsed)}ms` });
    parts.push({ role: 'meta', text: shown(size) });
    if (Number.isInteger(entry.response.events)) parts.push({ role: 'meta', text: eventCountText(entry.response.events) });
  } else if (entry.error) {
    parts.push({ role: 'status', text: '✕ error', statusClass: 'res-err' });
  }
  if (Array.isArray(entry.checks) && entry.checks.length > 0) {
    const passed = entry.checks.filter((check) => check.passed).length;
    parts.push({ role: 'status', text: `${passed}/${entry.checks.length} checks`, statusClass: passed === entry.checks.length ? 'res-2xx' : 'res-err' });
  }
  if (request.collection) parts.push({ role: 'collection', text: request.collection, title: request.collection });
  return parts;
}

function isSet(value) {
  return value !== undefined && value !== null && value !== '';
}

function oauthDetail(entry) {
  const sections = [section('Token URL', [line('url', entry.tokenUrl)])];
  if (entry.level !== 'error' && isSet(entry.token)) {
    const lines = [line('token', entry.token)];
    if (isSet(entry.expiresIn)) lines.push(line('expires_in', `${entry.expiresIn}s`));
    sections.push(section('Result', lines));
  }
  if (entry.error) sections.push(section('Error', [line(null, entry.error.message, 'error')]));
  return sections;
}

function requestLines(request) {
  const lines = [line('name', request.name), line('method', request.method), line('url', request.url)];
  if (isSet(request.collection)) lines.push(line('collection', request.collection));
  if (isSet(request.env)) lines.push(line('environment', request.env));
  if (isSet(request.authType) && request.authType !== 'none') {
    lines.push(line('auth', `${request.authType}${request.authSource === 'collection' ? ' (inherited)' : ''}`));
  }
  if (isSet(request.bodyType)) {
    lines.push(line('body', `${request.bodyType}${isSet(request.bodySize) ? ` · ${request.bodySize}` : ''}`));
  }
  return lines;
}

function variableLines(vars) {
  return vars.map(({ key, raw, resolved }) => {
    const token = `{{${shown(key)}}}`;
    // An unknown variable stays as its token; an empty value is a value.
    if (resolved === (raw ?? token)) return line(token, 'unresolved', 'unresolved');
    return line(token, resolved);
  });
}

function headerLines(headers) {
  return Object.entries(headers ?? {})
    .filter(([name]) => !UNLISTED_HEADERS.includes(name))
    .map(([name, value]) => line(name, value));
}

function requestDetail(entry) {
  const sections = [section('Request', requestLines(entry.request ?? {}))];
  if (Array.isArray(entry.vars) && entry.vars.length > 0) sections.push(section('Variable resolutions', variableLines(entry.vars)));
  const headers = headerLines(entry.request?.resolvedHeaders);
  if (headers.length > 0) sections.push(section('Headers sent', headers));
  if (entry.response) {
    const { status, statusText, elapsed_ms: elapsed, size, events, end, endError } = entry.response;
    const lines = [
      line('status', `${shown(status)} ${shown(statusText)}`),
      line('time', `${shown(elapsed)}ms`),
      line('size', size),
    ];
    if (Number.isInteger(events)) {
      lines.push(line('events', eventCountText(events)));
      lines.push(line('end', endError ? `${shown(end)}: ${endError}` : end, end === 'error' ? 'error' : ''));
    }
    sections.push(section('Response', lines));
  }
  if (Array.isArray(entry.checks) && entry.checks.length > 0) {
    sections.push(section('Checks', entry.checks.map(({ name, passed, actual }) => (
      line(`${passed ? '✓' : '✕'} ${shown(name)}`, actual ?? '—', passed ? '' : 'error')))));
  }
  if (Array.isArray(entry.captures) && entry.captures.length > 0) {
    sections.push(section('Captures', entry.captures.map(({ variable, value }) => (
      value === null || value === undefined ? line(`{{${shown(variable)}}}`, 'nothing found', 'unresolved') : line(`{{${shown(variable)}}}`, value)))));
  }
  if (entry.error) sections.push(section('Error', [line(null, entry.error.message, 'error')]));
  return sections;
}

// Everything a console row shows, as data: its level, local time, summary parts and detail
// sections (each a title and lines of key, value and an optional tone; a line without a key
// is a message of its own).
export function consoleRow(entry) {
  const oauth = entry.type === 'oauth';
  return {
    level: entry.level || 'info',
    time: localTime(entry),
    summary: oauth ? oauthSummary(entry) : requestSummary(entry),
    sections: oauth ? oauthDetail(entry) : requestDetail(entry),
  };
}
