// One send, composed: from the working copy, the URL field's text, the collection, the
// authentication in force and the active environment, what goes to the host and what the log
// records. Pure: every sender (the Send button, and later a runner or a copy as cURL) uses it.
import { createVarTracker, tokenNames } from './variables.js';
import { authHeader } from './auth.js';
import { rowIsOn } from './rows.js';
import { bodySizeLabel } from './text-size.js';
import { CREDENTIAL_MASK } from './credentials.js';
import { DEFAULT_HEADERS, BODY_CONTENT_TYPES, BODY_METHODS } from './headers.js';
import { escapeForPattern } from './escape.js';

const ABSOLUTE = /^https?:\/\//;

function joinBaseUrl(url, base) {
  if (!base) return url;
  const stem = base.endsWith('/') ? base.slice(0, -1) : base;
  if (url === '') return stem;
  if (ABSOLUTE.test(url)) return url;
  return `${stem}/${url.startsWith('/') ? url.slice(1) : url}`;
}

// Each ":name" followed by "/", "?", "#" or the end takes its row's value, URI-encoded.
function fillPathVariables(url, rows) {
  let filled = url;
  for (const { k, v } of rows ?? []) {
    if (!k) continue;
    const value = encodeURIComponent(String(v ?? '').toWellFormed());
    filled = filled.replace(new RegExp(`:${escapeForPattern(k)}(?=[/?#]|$)`, 'g'), () => value);
  }
  return filled;
}

// Header names to values in insertion order; a name set again keeps its place. Each entry also
// keeps the texts its value was made from, to know which variables a masked value holds.
function headerMap() {
  const entries = [];
  return {
    entries,
    set(name, value, fields) {
      const found = entries.find((entry) => entry.name === name);
      if (found) Object.assign(found, { value, fields });
      else entries.push({ name, value, fields });
    },
    has: (name) => entries.some((entry) => entry.name === name),
  };
}

function buildBody(request, resolve) {
  const kind = request.bodyType || 'none';
  if (!BODY_METHODS.includes(request.method)) return { kind, text: null };
  if (['json', 'xml', 'text'].includes(kind) && request.body) return { kind, text: resolve(request.body) };
  if (kind === 'form' && Array.isArray(request.formData) && request.formData.length > 0) {
    const pairs = request.formData
      .filter((row) => row.k && rowIsOn(row))
      .map((row) => [resolve(row.k), resolve(row.v ?? '')]);
    return { kind, text: new URLSearchParams(pairs).toString() };
  }
  return { kind, text: null };
}

// The fixed headers are on every request; the log leaves them out as noise.
const NOT_LOGGED = Object.keys(DEFAULT_HEADERS);

function isCredentialHeader(entry, auth) {
  return entry.name.toLowerCase() === 'authorization' || (auth?.type === 'apikey' && Boolean(auth.key) && entry.name === auth.key);
}

// inputs: { request (the working copy), urlText, collection, auth: { auth, inherited }, env }.
// Returns null when there is no URL to send; else { opts, request, vars, maskedHeaders } — the
// host's RequestOptions, the log entry's request record and variable resolutions, and the
// headers of opts with the credentials masked.
export function composeSend({ request, urlText, collection, auth: effective, env }) {
  const tracker = createVarTracker(env);
  const { resolve } = tracker;

  let url = resolve(String(urlText ?? '').trim());
  const base = collection?.baseUrl ? resolve(collection.baseUrl.trim()) : '';
  url = joinBaseUrl(url, base);
  if (url === '') return null;
  url = fillPathVariables(url, request.pathParams);

  const headers = headerMap();
  for (const [name, value] of Object.entries(DEFAULT_HEADERS)) headers.set(name, value, []);
  for (const row of request.headers ?? []) {
    if (!row.k || !rowIsOn(row)) continue;
    const name = resolve(row.k);
    headers.set(name, resolve(row.v ?? ''), [row.v ?? '']);
  }
  const authAdded = authHeader(effective.auth, resolve);
  if (authAdded) headers.set(authAdded.name, authAdded.value, authAdded.fields);

  const body = buildBody(request, resolve);
  if (body.text !== null && !headers.has('Content-Type') && !headers.has('content-type')) {
    headers.set('Content-Type', BODY_CONTENT_TYPES[body.kind], []);
  }

  const masked = headers.entries.filter((entry) => isCredentialHeader(entry, effective.auth));
  const secretNames = new Set(masked.flatMap((entry) => entry.fields.flatMap(tokenNames)));
  const vars = tracker.resolutions.map((resolution) => (
    secretNames.has(resolution.key) && resolution.resolved !== resolution.raw
      ? { ...resolution, resolved: CREDENTIAL_MASK } : resolution));

  // Every header as sent, credentials masked: what a log entry or a copy shown by default may
  // hold. Built from entries, so that a header named __proto__ stays a member like any other.
  const maskedEntries = headers.entries.map((entry) => [entry.name, masked.includes(entry) ? CREDENTIAL_MASK : entry.value]);
  const resolvedHeaders = Object.fromEntries(maskedEntries.filter(([name]) => !NOT_LOGGED.includes(name)));

  return {
    opts: {
      method: request.method,
      url,
      headers: Object.fromEntries(headers.entries.map((entry) => [entry.name, entry.value])),
      body: body.text || null,
    },
    request: {
      name: request.name,
      method: request.method,
      url,
      collection: collection?.name ?? null,
      env: env?.name ?? null,
      authType: effective.auth?.type ?? 'none',
      authSource: effective.inherited ? 'collection' : 'request',
      bodyType: body.kind === 'none' ? null : body.kind,
      bodySize: body.text === null ? null : bodySizeLabel(body.text),
      resolvedHeaders,
    },
    vars,
    maskedHeaders: Object.fromEntries(maskedEntries),
  };
}
