// Postman files read as workspace records: which kind a file is, and the mapping of a
// collection (v2.0 or v2.1) or an environment or globals file. Only the members named here are
// read; folders, scripts, descriptions and saved responses are left behind.
import { uid, newRequestRecord, defaultRequestAuth, blankColAuth } from './model.js';
import { ExactNumber, stringifyJson } from './json-text.js';
import { encodeQueryComponent } from './url.js';
import { errorText } from './error-text.js';

export const UNKNOWN_FILE_MESSAGE = 'Not a recognised Postman file (need Collection v2/v2.1 or Environment).';
const UNTITLED = 'Untitled';
const NULL_FILE_MESSAGE = 'The file holds null, not a Postman collection or environment.';

// A member counts when it is there and is not null, false, zero or the empty text; an empty
// list or object counts.
export function present(value) {
  return Boolean(value);
}

function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) && !(value instanceof ExactNumber);
}

// Every field of a workspace record is text, whatever the file put there: a number keeps the
// digits it was written with, a list or object becomes its JSON text.
function pmText(value) {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (value instanceof ExactNumber) return value.text;
  if (typeof value === 'object') return stringifyJson(value, undefined, { exact: true });
  return String(value);
}

// "i" and eight base-36 digits, so imported records can be told from those made in the app.
export function pmUid() {
  return `i${(uid() + uid()).slice(0, 8)}`;
}

export function detectPmFile(json) {
  if (json === null || typeof json !== 'object') return 'unknown';
  if (present(json.info) && present(json.info.schema) && present(json.item)) return 'collection';
  const globalsScope = json._postman_variable_scope === 'globals';
  if (present(json.values) && present(json.name)) return globalsScope ? 'globals' : 'environment';
  if (globalsScope) return 'globals';
  return 'unknown';
}

// URL text

// A host or path element: text, or (in the older layout) an object holding it as its value.
function segmentText(segment) {
  return isRecord(segment) && 'value' in segment ? pmText(segment.value) : pmText(segment);
}

function joinedParts(parts, separator) {
  return parts.map(segmentText).join(separator);
}

// Percent-encoded as a URI component, except {{name}} tokens, which substitution at send time
// must still find. Lone surrogates would make the encoder throw; they become U+FFFD.
function encodeComponent(value) {
  return encodeQueryComponent(pmText(value).toWellFormed());
}

// Lists of the file may hold anything; only objects are items.
function itemsOf(list) {
  return Array.isArray(list) ? list.filter(isRecord) : [];
}

function queryText(query) {
  return itemsOf(query)
    .filter((item) => !present(item.disabled))
    .map((item) => `${encodeComponent(item.key)}=${encodeComponent(item.value)}`)
    .join('&');
}

export function pmBuildUrl(url) {
  if (!present(url)) return '';
  if (typeof url === 'string') return url;
  if (!isRecord(url)) return '';
  if (present(url.raw)) return pmText(url.raw);
  let text = '';
  if (present(url.protocol)) text += `${pmText(url.protocol)}://`;
  if (Array.isArray(url.host)) text += joinedParts(url.host, '.');
  else if (typeof url.host === 'string') text += url.host;
  if (present(url.port)) text += `:${pmText(url.port)}`;
  if (Array.isArray(url.path)) text += `/${joinedParts(url.path, '/')}`;
  else if (typeof url.path === 'string') text += url.path;
  const query = queryText(url.query);
  return query ? `${text}?${query}` : text;
}

// Switched-off items stay as switched-off rows.
function rowsOf(list, keep = () => true) {
  return itemsOf(list).filter(keep).map((item) => ({
    k: pmText(item.key), v: pmText(item.value), enabled: !present(item.disabled),
  }));
}

export function pmBuildParams(url) {
  return isRecord(url) ? rowsOf(url.query) : [];
}

// Disabled headers are dropped rather than kept switched off.
export function pmParseHeaders(header) {
  return itemsOf(header)
    .filter((item) => present(item.key) && !present(item.disabled))
    .map((item) => ({ k: pmText(item.key), v: pmText(item.value), enabled: true }));
}

function rawBodyType(raw, language) {
  if (language === 'json') return 'json';
  if (language === 'xml') return 'xml';
  return /^[{[]/.test(raw.trim()) ? 'json' : 'text';
}

// File uploads are not supported, so form-data fields become URL-encoded form rows without
// their file fields.
export function pmParseBody(body) {
  const none = { body: '', bodyType: 'none', formData: [] };
  if (!isRecord(body) || present(body.disabled)) return none;
  switch (body.mode) {
    case 'raw': {
      const raw = pmText(body.raw);
      return { body: raw, bodyType: rawBodyType(raw, body.options?.raw?.language), formData: [] };
    }
    case 'urlencoded':
      return { body: '', bodyType: 'form', formData: rowsOf(body.urlencoded) };
    case 'formdata':
      return { body: '', bodyType: 'form', formData: rowsOf(body.formdata, (item) => item.type !== 'file') };
    default:
      return none;
  }
}

// An attribute of an auth object: in the v2.1 layout the first {key, value} item of the type's
// list with that key; in the v2.0 layout the member of that name of the type's object.
function attribute(list, name) {
  if (Array.isArray(list)) {
    const item = list.find((entry) => isRecord(entry) && entry.key === name);
    return item ? pmText(item.value) : '';
  }
  return isRecord(list) && Object.hasOwn(list, name) ? pmText(list[name]) : '';
}

export function pmParseAuth(auth) {
  const record = defaultRequestAuth();
  if (!isRecord(auth) || auth.type === 'noauth') return { ...record, type: 'none' };
  const read = (name) => attribute(auth[auth.type], name);
  switch (auth.type) {
    case 'bearer':
      return { ...record, type: 'bearer', token: read('token') };
    case 'basic':
      return { ...record, type: 'basic', user: read('username'), pass: read('password') };
    case 'apikey':
      return { ...record, type: 'apikey', key: read('key'), value: read('value') };
    case 'oauth2':
      return {
        ...record,
        type: 'bearer',
        oauthTokenUrl: read('accessTokenUrl'),
        oauthClientId: read('clientId'),
        oauthClientSecret: read('clientSecret'),
        oauthScope: read('scope'),
        oauthMode: 'oauth2',
      };
    default:
      return record;
  }
}

// An item whose request is a plain URL string is a GET of that URL.
function requestRecord(item, inheritedAuth) {
  const source = typeof item.request === 'string' ? { url: item.request } : item.request;
  const request = isRecord(source) ? source : {};
  const record = newRequestRecord(pmUid(), present(item.name) ? pmText(item.name) : UNTITLED);
  record.method = present(request.method) ? pmText(request.method).toUpperCase() : 'GET';
  record.url = pmBuildUrl(request.url);
  record.params = pmBuildParams(request.url);
  record.headers = pmParseHeaders(request.header);
  Object.assign(record, pmParseBody(request.body));
  // Without auth of its own a request inherits at send time; the enclosing folder's values are
  // kept so that they are filled in if the user picks the folder's type.
  record.auth = present(request.auth) ? pmParseAuth(request.auth) : { ...inheritedAuth, type: 'inherit' };
  return record;
}

// Folders flattened depth-first in file order; a folder's auth is inherited by what it holds.
// Walked with a stack of its own, so the depth of the file's folders cannot exhaust the engine's.
export function pmWalkItems(items, inheritedAuth) {
  const requests = [];
  if (!Array.isArray(items)) return requests;
  const open = [{ items, at: 0, auth: inheritedAuth }];
  while (open.length > 0) {
    const folder = open.at(-1);
    if (folder.at >= folder.items.length) {
      open.pop();
      continue;
    }
    const item = folder.items[folder.at];
    folder.at += 1;
    if (!isRecord(item)) continue;
    if (present(item.item)) {
      const folderAuth = present(item.auth) ? pmParseAuth(item.auth) : folder.auth;
      if (Array.isArray(item.item)) open.push({ items: item.item, at: 0, auth: folderAuth });
    } else {
      requests.push(requestRecord(item, folder.auth));
    }
  }
  return requests;
}

// Duplicates stay; a variable switched off with enabled false is left out.
export function pmParseVars(list) {
  return itemsOf(list)
    .filter((entry) => entry.enabled !== false && present(entry.key))
    .map((entry) => ({ k: pmText(entry.key), v: pmText(entry.value) }));
}

function nameFromFile(filename) {
  return pmText(filename).replace(/\.json$/i, '');
}

function parseCollection(json, filename) {
  const requests = pmWalkItems(json.item, { type: 'inherit' });
  const colVars = pmParseVars(json.variable);
  return {
    type: 'collection',
    data: {
      colName: present(json.info.name) ? pmText(json.info.name) : nameFromFile(filename),
      colAuth: present(json.auth) ? pmParseAuth(json.auth) : blankColAuth(),
      requests,
      colVars,
    },
    stats: { requests: requests.length, vars: colVars.length },
  };
}

function parseVariableFile(type, json, filename) {
  const vars = pmParseVars(present(json.values) ? json.values : json.variable);
  return {
    type,
    data: { envName: present(json.name) ? pmText(json.name) : nameFromFile(filename), vars },
    stats: { vars: vars.length },
  };
}

// Never throws: whatever goes wrong inside becomes a result of type "error" with its message.
export function parsePmFile(json, filename) {
  try {
    if (json === null || json === undefined) throw new Error(NULL_FILE_MESSAGE);
    const type = detectPmFile(json);
    if (type === 'collection') return parseCollection(json, filename);
    if (type === 'environment' || type === 'globals') return parseVariableFile(type, json, filename);
    return { type: 'unknown', error: UNKNOWN_FILE_MESSAGE };
  } catch (error) {
    return { type: 'error', error: errorText(error, 'The file could not be read.') };
  }
}
