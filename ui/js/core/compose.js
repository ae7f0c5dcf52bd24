// One send, composed: from the working copy, the URL field's text, the collection, the
// authentication in force and the active environment, what goes to the host and what the log
// records. Pure: every sender (the Send button, and later a runner or a copy as cURL) uses it.
import { createVarTracker, resolveVars, tokenNames, variableValue } from './variables.js';
import { authHeader, resolveEffectiveAuth } from './auth.js';
import { rowIsOn } from './rows.js';
import { bodySizeLabel } from './text-size.js';
import { CREDENTIAL_MASK } from './credentials.js';
import { isCredentialHeader, maskUrlPassword, urlPassword } from './log-entry.js';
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

// The URL field's text resolved, joined to the collection's base URL, path variables filled in;
// '' when there is nothing to send.
function composeUrl(urlText, collection, pathParams, resolve) {
  const url = resolve(String(urlText ?? '').trim());
  const base = collection?.baseUrl ? resolve(collection.baseUrl.trim()) : '';
  const joined = joinBaseUrl(url, base);
  return joined === '' ? '' : fillPathVariables(joined, pathParams);
}

// Header names to values in insertion order; a name set again keeps its place. Each entry also
// keeps the texts its values were made from, to know which variables a masked value holds
// (a replaced value's too: its variables were resolved for a credential all the same).
function headerMap() {
  const entries = [];
  return {
    entries,
    set(name, value, fields) {
      const found = entries.find((entry) => entry.name === name);
      if (found) Object.assign(found, { value, fields: [...found.fields, ...fields] });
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

// Variables whose values are secrets: those in the value of a credential header, and those in
// the password of the URL or of the base URL as typed.
function secretVariableNames(credentialEntries, urlText, collection) {
  return new Set([
    ...credentialEntries.flatMap((entry) => entry.fields.flatMap(tokenNames)),
    ...tokenNames(urlPassword(String(urlText ?? '').trim())),
    ...tokenNames(urlPassword(String(collection?.baseUrl ?? '').trim())),
  ]);
}

// The environment as the log sees it: each secret variable's value is the mask.
function maskedEnvironment(env, secretNames) {
  if (!env) return env;
  const vars = (env.vars ?? []).map((row) => (secretNames.has(row.k) ? { ...row, v: CREDENTIAL_MASK } : row));
  return { ...env, vars };
}

// A resolution as logged: a secret variable's value is the mask, and any value keeps the
// password of a URL it holds to itself. An unknown variable stays as its token.
function loggedResolution(resolution, secretNames) {
  if (resolution.resolved === resolution.raw) return resolution;
  if (secretNames.has(resolution.key)) return { ...resolution, resolved: CREDENTIAL_MASK };
  const resolved = maskUrlPassword(resolution.resolved);
  return resolved === resolution.resolved ? resolution : { ...resolution, resolved };
}

// What the log shows of a send, every credential masked: the values of credential headers, of
// the variables they hold and of those in the URL's password, and the password itself. Also the
// texts masked (`secrets`), for masking a failure's message the same way.
function maskedForLog({ headers, authName, tracker, env, url, urlText, collection, pathParams }) {
  const masked = headers.entries.filter((entry) => isCredentialHeader(entry.name, authName));
  const secretNames = secretVariableNames(masked, urlText, collection);
  const secrets = [...new Set([
    ...tracker.resolutions
      .filter((resolution) => secretNames.has(resolution.key) && resolution.resolved !== resolution.raw)
      .map((resolution) => resolution.resolved),
    urlPassword(url),
  ])].filter(Boolean);
  const maskedEnv = maskedEnvironment(env, secretNames);
  // Built from entries, so that a header named __proto__ stays a member like any other.
  const maskedHeaders = headers.entries.map((entry) => [entry.name, masked.includes(entry) ? CREDENTIAL_MASK : entry.value]);
  return {
    url: maskUrlPassword(composeUrl(urlText, collection, pathParams, (text) => resolveVars(text, maskedEnv))),
    headers: Object.fromEntries(maskedHeaders),
    resolvedHeaders: Object.fromEntries(maskedHeaders.filter(([name]) => !NOT_LOGGED.includes(name))),
    vars: tracker.resolutions.map((resolution) => loggedResolution(resolution, secretNames)),
    secrets,
    secretNames: [...secretNames],
  };
}

// The request's headers with the fixed ones first and the authentication's last.
function composeHeaders(request, effective, resolve) {
  const headers = headerMap();
  for (const [name, value] of Object.entries(DEFAULT_HEADERS)) headers.set(name, value, []);
  for (const row of request.headers ?? []) {
    if (!row.k || !rowIsOn(row)) continue;
    const name = resolve(row.k);
    headers.set(name, resolve(row.v ?? ''), [row.v ?? '']);
  }
  const authAdded = authHeader(effective.auth, resolve);
  if (authAdded) headers.set(authAdded.name, authAdded.value, authAdded.fields);
  return { headers, authAdded };
}

// The names of the variables whose values a send of the request would mask as secrets.
export function secretVariables({ request, urlText, collection, auth: effective, env }) {
  const { headers, authAdded } = composeHeaders(request, effective, (text) => resolveVars(text, env));
  const credentials = headers.entries.filter((entry) => isCredentialHeader(entry.name, authAdded?.name));
  return secretVariableNames(credentials, urlText, collection);
}

// What a token of that name stands for: { defined, value, source }. The value is the one a send
// would use, shown as the log shows it (a secret as the mask, a URL's password hidden).
export function variableHint(name, env, secretNames) {
  if (!env) return { defined: false, value: null, source: 'No environment is active' };
  const value = variableValue(env, name);
  if (value === undefined) return { defined: false, value: null, source: `Not defined in the environment “${env.name}”` };
  const shown = loggedResolution({ key: name, raw: `{{${name}}}`, resolved: value }, secretNames);
  return { defined: true, value: shown.resolved, source: `From the environment “${env.name}”` };
}

// inputs: { request (the working copy), urlText, collection, auth: { auth, inherited }, env }.
// Returns null when there is no URL to send; else { opts, request, vars, secrets, secretNames,
// maskedHeaders } — the host's RequestOptions, the log entry's request record and variable
// resolutions with every credential masked, the texts masked there (to mask them in a failure's
// text too), the variables whose values were masked, and every header of opts as the log would
// show it (the fixed ones too), for copies of the send.
export function composeSend({ request, urlText, collection, auth: effective, env }) {
  const tracker = createVarTracker(env);
  const { resolve } = tracker;

  const url = composeUrl(urlText, collection, request.pathParams, resolve);
  if (url === '') return null;

  const { headers, authAdded } = composeHeaders(request, effective, resolve);

  const body = buildBody(request, resolve);
  if (body.text !== null && !headers.has('Content-Type') && !headers.has('content-type')) {
    headers.set('Content-Type', BODY_CONTENT_TYPES[body.kind], []);
  }

  const logged = maskedForLog({ headers, authName: authAdded?.name, tracker, env, url, urlText, collection, pathParams: request.pathParams });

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
      url: logged.url,
      collection: collection?.name ?? null,
      env: env?.name ?? null,
      authType: effective.auth?.type ?? 'none',
      authSource: effective.inherited ? 'collection' : 'request',
      bodyType: body.kind === 'none' ? null : body.kind,
      bodySize: body.text === null ? null : bodySizeLabel(body.text),
      resolvedHeaders: logged.resolvedHeaders,
    },
    vars: logged.vars,
    secrets: logged.secrets,
    secretNames: logged.secretNames,
    maskedHeaders: logged.headers,
  };
}

// The variables any request of the collection puts into a credential: a value taken into one
// of them is a secret wherever it shows, whichever request captured it. Names do not depend on
// values, so the requests are read without an environment; a request with no URL to send
// composes nothing and puts none. Only the headers and the URLs are read: a run works this out
// for every request of the collection before its first send.
export function credentialVariableNames(collection) {
  const names = new Set();
  const resolve = (text) => resolveVars(text, null);
  for (const request of collection?.requests ?? []) {
    if (composeUrl(request.url, collection, request.pathParams, resolve) === '') continue;
    const effective = resolveEffectiveAuth(request.auth, collection);
    const { headers, authAdded } = composeHeaders(request, effective, resolve);
    const credentials = headers.entries.filter((entry) => isCredentialHeader(entry.name, authAdded?.name));
    for (const name of secretVariableNames(credentials, request.url, collection)) names.add(name);
  }
  return names;
}
