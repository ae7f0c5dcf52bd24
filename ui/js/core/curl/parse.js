// A curl command read into a request record: method, URL and its query rows, headers, body and
// body kind, authentication, with a note for everything the record cannot hold. The record
// sends what curl sends, as far as this app can send it: the notes say where it cannot.
import { splitCommands, ShellSyntaxError } from './shell-words.js';
import { optionByName, optionByLetter } from './options.js';
import { paramRowsFromUrl } from '../url.js';
import { BODY_CONTENT_TYPES, BODY_METHODS, DEFAULT_HEADERS } from '../headers.js';
import { base64OfCredentials } from '../auth.js';

export class CurlParseError extends Error {}

// What curl asks for with --compressed (Debian's curl, with brotli and zstd).
const CURL_ACCEPT_ENCODING = 'deflate, gzip, br, zstd';
const CURL_FORM_TYPE = 'application/x-www-form-urlencoded';

// curl, curl.exe, or a file path ending in either (/usr/bin/curl, C:\tools\curl.exe).
const CURL_PROGRAM = String.raw`(?:(?:[A-Za-z]:)?[^\s:]*[\\/])?curl(?:\.exe)?`;

function isCurlProgram(word) {
  return new RegExp(`^${CURL_PROGRAM}$`, 'i').test(String(word ?? ''));
}

// A paste into the URL field is read as a command only when it starts with "curl " (or
// "curl.exe "); anything else is pasted as text.
export function isCurlPaste(text) {
  return /^\s*curl(\.exe)?\s/.test(String(text ?? ''));
}

// True for text whose first word (after comment lines) names curl, with something after it.
export function looksLikeCurl(text) {
  const command = String(text ?? '').replace(/^(\s*#[^\n]*\n)+/, '');
  return new RegExp(`^\\s*(?:&\\s*)?${CURL_PROGRAM}\\s+\\S`, 'i').test(command);
}

// The state of one command while its options are read.
function newReading() {
  return {
    method: null, head: false, get: false, urls: [], headers: [], data: [], form: [],
    user: null, bearer: null, cookies: [], userAgent: null, referer: null, compressed: false,
    range: null, urlQueries: [], upload: null, authScheme: null, removed: [],
    leftOut: [], unknown: [], notes: [],
  };
}

function quoted(text) {
  return `"${text}"`;
}

// --data-urlencode and --url-query: "content", "=content", "name=content", "@file" or
// "name@file". curl writes a space as "+" and every byte but letters, digits and -._~ as %XX.
function curlUrlEncode(text) {
  return encodeURIComponent(text).replace(/[!'()*]/g, (char) => `%${char.charCodeAt(0).toString(16).toUpperCase()}`).replace(/%20/g, '+');
}

function urlEncodedPiece(argument, reading, option) {
  const equals = argument.indexOf('=');
  const at = equals < 0 ? argument.indexOf('@') : -1;
  if (at >= 0) {
    reading.notes.push(`${option} ${quoted(argument)} reads a file; the text is kept as written.`);
    return argument;
  }
  const name = equals < 0 ? '' : argument.slice(0, equals);
  const content = curlUrlEncode(equals < 0 ? argument : argument.slice(equals + 1));
  return name ? `${name}=${content}` : content;
}

function readHeader(value, reading) {
  if (value.startsWith('@')) {
    reading.notes.push(`-H ${value} reads headers from a file; left out.`);
    return;
  }
  const empty = /^([^:;\s]+);\s*$/.exec(value);
  if (empty) {
    reading.headers.push({ k: empty[1], v: '' });
    return;
  }
  const colon = value.indexOf(':');
  if (colon <= 0) {
    reading.notes.push(`-H ${quoted(value)} is no header (it has no colon); left out.`);
    return;
  }
  const name = value.slice(0, colon).trim();
  const headerValue = value.slice(colon + 1).replace(/^[ \t]+|[ \t]+$/g, '');
  if (headerValue === '') {
    reading.removed.push(name);
    return;
  }
  reading.headers.push({ k: name, v: headerValue });
}

// A -F field: name=value, name=@file or name=<file, with ;type= and the like after it.
function readFormField(value, reading, literal) {
  const equals = value.indexOf('=');
  if (equals <= 0) {
    reading.notes.push(`-F ${quoted(value)} is no form field; left out.`);
    return;
  }
  const name = value.slice(0, equals);
  let content = value.slice(equals + 1);
  if (!literal && (content.startsWith('@') || content.startsWith('<'))) {
    reading.notes.push(`The form field ${quoted(value)} sends a file; left out.`);
    return;
  }
  if (!literal && content.startsWith('"')) {
    const match = /^"((?:[^"\\]|\\.)*)"/.exec(content);
    if (match) content = match[1].replace(/\\(.)/g, '$1');
  } else if (!literal) {
    content = content.replace(/;\s*(type|filename|headers|encoder)=.*$/s, '');
  }
  reading.form.push({ k: name, v: content, enabled: true });
}

function readCookie(value, reading) {
  if (value.includes('=')) reading.cookies.push(value);
  else reading.notes.push(`-b ${value} reads cookies from a file; left out.`);
}

const DATA_KINDS = {
  data: 'data', 'data-ascii': 'data', 'data-binary': 'binary', 'data-raw': 'raw', 'data-urlencode': 'urlencode', json: 'json',
};

// What each option that shapes the request does with its value.
const APPLY = {
  request: (reading, value) => { reading.method = value; },
  header: (reading, value) => readHeader(value, reading),
  form: (reading, value) => readFormField(value, reading, false),
  'form-string': (reading, value) => readFormField(value, reading, true),
  user: (reading, value) => { reading.user = value; },
  'oauth2-bearer': (reading, value) => { reading.bearer = value; },
  get: (reading) => { reading.get = true; },
  head: (reading) => { reading.head = true; },
  cookie: (reading, value) => readCookie(value, reading),
  'user-agent': (reading, value) => { reading.userAgent = value; },
  referer: (reading, value) => { reading.referer = value.replace(/;auto$/, ''); },
  compressed: (reading) => { reading.compressed = true; },
  range: (reading, value) => { reading.range = value; },
  url: (reading, value) => { reading.urls.push(value); },
  'url-query': (reading, value) => { reading.urlQueries.push(value); },
  'upload-file': (reading, value) => {
    reading.upload = value;
    reading.notes.push(`-T ${value} uploads a file; left out.`);
  },
  globoff: () => {},
  basic: () => {},
  config: (reading, value) => reading.notes.push(`-K ${value} reads options from a file; left out.`),
  'request-target': (reading, value) => reading.notes.push(`--request-target ${value} is left out: the path of the URL is sent.`),
};

function applyOption(option, value, reading, spelled) {
  if (!option.shapesRequest) {
    reading.leftOut.push(option.value ? `${spelled} ${value}` : spelled);
  } else if (Object.hasOwn(DATA_KINDS, option.name)) {
    reading.data.push({ kind: DATA_KINDS[option.name], text: value, option: spelled });
  } else if (['digest', 'ntlm', 'ntlm-wb', 'negotiate', 'anyauth'].includes(option.name)) {
    reading.authScheme = spelled;
  } else {
    APPLY[option.name](reading, value);
  }
}

function needsValue(spelled) {
  return new CurlParseError(`The option ${spelled} needs a value after it.`);
}

// The words after "curl" as curl reads them, one at a time: { option, value, spelled },
// { unknown } or { url }. Letters may be bundled (-sSL), and a letter's value may follow it in
// the same word (-XPOST).
function* readArguments(words) {
  for (let idx = 0; idx < words.length; idx += 1) {
    const word = words[idx];
    const nextWord = (spelled) => {
      if (idx + 1 >= words.length) throw needsValue(spelled);
      idx += 1;
      return words[idx];
    };
    if (word.startsWith('--') && word.length > 2) {
      const option = optionByName(word.slice(2));
      if (option) yield { option, spelled: word, value: option.value ? nextWord(word) : '' };
      else yield { unknown: word };
    } else if (word.startsWith('-') && word.length > 1) {
      for (let at = 1; at < word.length; at += 1) {
        const option = optionByLetter(word[at]);
        const spelled = `-${word[at]}`;
        if (!option) {
          yield { unknown: spelled };
        } else if (!option.value) {
          yield { option, spelled, value: '' };
        } else {
          yield { option, spelled, value: word.slice(at + 1) || nextWord(spelled) };
          break;
        }
      }
    } else {
      yield { url: word };
    }
  }
}

// Reads the words after "curl" into a reading; --next ends the first request.
function readWords(words, reading) {
  for (const argument of readArguments(words)) {
    if (argument.url !== undefined) {
      reading.urls.push(argument.url);
    } else if (argument.unknown) {
      reading.unknown.push(argument.unknown);
    } else if (argument.option.name === 'next') {
      reading.notes.push('Only the request before --next was read.');
      break;
    } else {
      applyOption(argument.option, argument.value, reading, argument.spelled);
    }
  }
  return reading;
}

// Names this app gives a meaning of its own are written the way it recognises them; letter case
// means nothing to a server.
const CANONICAL_NAMES = new Map([...Object.keys(DEFAULT_HEADERS), 'Content-Type'].map((name) => [name.toLowerCase(), name]));

function canonicalName(name) {
  const canonical = CANONICAL_NAMES.get(name.toLowerCase());
  if (!canonical || name === canonical || name === 'content-type') return name;
  return canonical;
}

function isNamed(row, name) {
  return row.k.toLowerCase() === name.toLowerCase();
}

function withScheme(url) {
  return /^[A-Za-z][A-Za-z0-9+.-]*:\/\//.test(url) ? url : `http://${url}`;
}

function appendQuery(url, query) {
  if (!query) return url;
  const hash = url.indexOf('#');
  const head = hash < 0 ? url : url.slice(0, hash);
  const tail = hash < 0 ? '' : url.slice(hash);
  const joiner = !head.includes('?') ? '?' : /[?&]$/.test(head) ? '' : '&';
  return `${head}${joiner}${query}${tail}`;
}

function dataPieceText(piece, reading) {
  if (piece.kind === 'urlencode') return urlEncodedPiece(piece.text, reading, piece.option);
  if (piece.kind !== 'raw' && piece.kind !== 'json' && piece.text.startsWith('@')) {
    reading.notes.push(`${piece.option} ${piece.text} reads a file; the body holds the text ${quoted(piece.text)} instead.`);
  }
  return piece.text;
}

// The data pieces as curl joins them: with "&", except that --json pieces follow each other.
function joinedData(reading) {
  let text = '';
  reading.data.forEach((piece, idx) => {
    const separator = idx === 0 || piece.kind === 'json' ? '' : '&';
    text += separator + dataPieceText(piece, reading);
  });
  return text;
}

function urlQueryText(reading) {
  return reading.urlQueries.map((argument) => (argument.startsWith('+') ? argument.slice(1) : urlEncodedPiece(argument, reading, '--url-query'))).join('&');
}

// Decoded k=v pairs when the text is nothing but such pairs, else null.
export function formPairs(text) {
  if (!text || /^\s*[[{<]/.test(text)) return null;
  const decode = (piece) => {
    try {
      return decodeURIComponent(piece.replace(/\+/g, ' '));
    } catch {
      return null;
    }
  };
  const rows = [];
  for (const piece of text.split('&')) {
    const equals = piece.indexOf('=');
    if (equals <= 0) return null;
    const name = piece.slice(0, equals);
    const value = piece.slice(equals + 1);
    if (/[\s"{}<>]/.test(name) || /[\r\n]/.test(value)) return null;
    const k = decode(name);
    const v = decode(value);
    if (k === null || v === null) return null;
    rows.push({ k, v, enabled: true });
  }
  return rows;
}

// The body kind a Content-Type asks for.
function kindForType(contentType, text) {
  const essence = contentType.split(';')[0].trim().toLowerCase();
  if (essence === 'application/json' || essence.endsWith('+json')) return 'json';
  if (essence === 'application/xml' || essence === 'text/xml' || essence.endsWith('+xml')) return 'xml';
  if (essence === CURL_FORM_TYPE && formPairs(text)) return 'form';
  return 'text';
}

// The body, its kind and the Content-Type row: a row the kind implies anyway is dropped, and
// curl's own form type becomes a row when the kind would imply another one.
function buildBody(text, reading, headers) {
  const typeRow = headers.find((row) => isNamed(row, 'Content-Type'));
  const typeRemoved = reading.removed.some((name) => name.toLowerCase() === 'content-type');
  const contentType = typeRow?.v ?? (reading.data.some((piece) => piece.kind === 'json') ? 'application/json' : CURL_FORM_TYPE);
  const kind = typeRemoved && !typeRow ? 'text' : kindForType(contentType, text);
  const implied = BODY_CONTENT_TYPES[kind];
  if (typeRow && typeRow.v === implied) headers.splice(headers.indexOf(typeRow), 1);
  if (!typeRow && !typeRemoved && contentType !== implied) headers.push({ k: 'Content-Type', v: contentType, enabled: true });
  if (kind === 'form') return { bodyType: 'form', body: '', formData: formPairs(text) };
  return { bodyType: kind, body: text, formData: [] };
}

function formBody(reading, headers) {
  const typeRow = headers.find((row) => isNamed(row, 'Content-Type'));
  if (typeRow && /^multipart\//i.test(typeRow.v)) headers.splice(headers.indexOf(typeRow), 1);
  reading.notes.push('The form fields are sent URL-encoded, not as multipart/form-data.');
  return { bodyType: 'form', body: '', formData: reading.form };
}

function bytesOf(text) {
  return String.fromCharCode(...new TextEncoder().encode(text));
}

// Basic credentials as this app encodes them, when that gives the bytes curl sends (UTF-8).
function basicAuthFor(credentials) {
  return base64OfCredentials(credentials) === btoa(bytesOf(credentials));
}

function splitCredentials(credentials) {
  const colon = credentials.indexOf(':');
  return colon < 0 ? { user: credentials, pass: '' } : { user: credentials.slice(0, colon), pass: credentials.slice(colon + 1) };
}

// Credentials from -u, --oauth2-bearer or an Authorization header the Auth tab can make again.
function readAuth(reading, headers) {
  if (reading.user !== null) {
    if (!reading.user.includes(':')) reading.notes.push(`-u ${reading.user} has no password; curl would ask for one. The password is left empty.`);
    if (reading.authScheme) reading.notes.push(`${reading.authScheme} is not offered here; the credentials are sent as Basic authentication.`);
    const credentials = reading.user.includes(':') ? reading.user : `${reading.user}:`;
    const { user, pass } = splitCredentials(credentials);
    if (user && basicAuthFor(credentials)) return { type: 'basic', user, pass };
    if (user) {
      headers.push({ k: 'Authorization', v: `Basic ${btoa(bytesOf(credentials))}`, enabled: true });
      reading.notes.push('The credentials hold characters the Auth tab would encode differently; they are kept as the Authorization header curl sends.');
    }
    return null;
  }
  if (reading.bearer !== null) return { type: 'bearer', token: reading.bearer };
  const rows = headers.filter((row) => isNamed(row, 'Authorization'));
  if (rows.length !== 1) return null;
  const auth = authFromHeader(rows[0].v);
  if (auth) headers.splice(headers.indexOf(rows[0]), 1);
  return auth;
}

function decodedBasic(encoded) {
  let bytes;
  try {
    bytes = atob(encoded);
  } catch {
    return null;
  }
  const array = Uint8Array.from(bytes, (char) => char.charCodeAt(0));
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(array);
  } catch {
    return bytes;
  }
}

// An Authorization value the Auth tab makes the same: "Bearer token", or "Basic" and Base64
// that decodes to user:password and encodes back to the same text.
export function authFromHeader(value) {
  const bearer = /^Bearer (\S.*)$/i.exec(value);
  if (bearer) return { type: 'bearer', token: bearer[1] };
  const basic = /^Basic ([A-Za-z0-9+/]+={0,2})$/i.exec(value);
  if (!basic) return null;
  const credentials = decodedBasic(basic[1]);
  if (credentials === null || !credentials.includes(':')) return null;
  const { user, pass } = splitCredentials(credentials);
  if (!user || base64OfCredentials(credentials) !== basic[1]) return null;
  return { type: 'basic', user, pass };
}

// The headers curl makes from options of their own, after the -H rows; a -H row of the same
// name is what curl sends in their place.
function derivedHeaders(reading, headers) {
  const add = (k, v, enabled = true) => {
    if (!headers.some((row) => isNamed(row, k))) headers.push({ k, v, enabled });
  };
  if (reading.userAgent !== null) add('User-Agent', reading.userAgent);
  if (reading.referer) add('Referer', reading.referer);
  if (reading.cookies.length > 0) headers.push({ k: 'Cookie', v: reading.cookies.join(';'), enabled: true });
  if (reading.range !== null) add('Range', `bytes=${reading.range}`);
  if (reading.data.some((piece) => piece.kind === 'json')) add('Accept', 'application/json');
  if (reading.compressed) {
    add('Accept-Encoding', CURL_ACCEPT_ENCODING, false);
    reading.notes.push('--compressed: the Accept-Encoding row is switched off, since answers are shown as they arrive, without decompressing them.');
  }
}

// "-H Name:" keeps curl from sending a header of its own. The app never asks the server to
// expect a body (Expect), and always sends its fixed headers and a body's Content-Type.
function removalNotes(reading, hasBody) {
  for (const name of reading.removed) {
    const lower = name.toLowerCase();
    if (lower === 'expect' || (lower === 'content-type' && !hasBody)) continue;
    if (lower === 'content-type') reading.notes.push('curl sends this body without a Content-Type; this app always sends one.');
    else if (CANONICAL_NAMES.has(lower)) reading.notes.push(`-H ${quoted(`${name}:`)} keeps curl from sending its own ${name} header; this app always sends one.`);
    else reading.notes.push(`-H ${quoted(`${name}:`)} only removes a header curl adds itself; left out.`);
  }
}

function methodOf(reading, hasBody) {
  if (reading.method) return reading.method.toUpperCase();
  if (reading.head) return 'HEAD';
  if (reading.get) return 'GET';
  if (hasBody) return 'POST';
  return reading.upload ? 'PUT' : 'GET';
}

// A name for a request made from a command: its method and the path of its URL.
function requestNameFor(method, url) {
  const path = /^[A-Za-z][A-Za-z0-9+.-]*:\/\/[^/?#]*([^?#]*)/.exec(url)?.[1] || '/';
  return `${method} ${path}`;
}

function summaryNotes(reading) {
  const notes = [];
  if (reading.leftOut.length > 0) notes.push(`Left out, as they change how curl connects or what it prints: ${reading.leftOut.join(', ')}.`);
  if (reading.unknown.length > 0) notes.push(`Options curl does not know, left out: ${reading.unknown.join(', ')}.`);
  return notes;
}

function buildRecord(reading) {
  if (reading.urls.length === 0) throw new CurlParseError('The curl command has no URL.');
  if (reading.form.length > 0 && reading.data.length > 0) throw new CurlParseError('The command sends both -F form fields and -d data; curl refuses that too.');
  if (reading.urls.length > 1) reading.notes.push(`Only the first URL was read; left out: ${reading.urls.slice(1).join(', ')}.`);
  // A row that repeats what the app sends on every request anyway is left out.
  const headers = reading.headers
    .map((row) => ({ k: canonicalName(row.k), v: row.v, enabled: true }))
    .filter((row) => DEFAULT_HEADERS[row.k] !== row.v || !Object.hasOwn(DEFAULT_HEADERS, row.k));
  let url = withScheme(reading.urls[0]);
  const data = reading.data.length > 0 ? joinedData(reading) : null;
  let body = { bodyType: 'none', body: '', formData: [] };
  if (data !== null && reading.get) url = appendQuery(url, data);
  else if (data !== null) body = buildBody(data, reading, headers);
  else if (reading.form.length > 0) body = formBody(reading, headers);
  url = appendQuery(url, urlQueryText(reading));
  derivedHeaders(reading, headers);
  const auth = readAuth(reading, headers);
  const method = methodOf(reading, body.bodyType !== 'none');
  removalNotes(reading, body.bodyType !== 'none');
  if (body.bodyType !== 'none' && !BODY_METHODS.includes(method)) {
    reading.notes.push(`The body is kept, but this app sends a body only with POST, PUT and PATCH, not with ${method}.`);
  }
  return {
    request: {
      name: requestNameFor(method, url), method, url, params: paramRowsFromUrl(url), pathParams: [],
      headers, ...body, auth,
    },
    notes: [...summaryNotes(reading), ...reading.notes],
  };
}

function shellNotes(command, others, variables) {
  const notes = [];
  if (command.redirects.length > 0) notes.push(`Redirections left out: ${command.redirects.join(', ')}.`);
  if (others.length > 0) notes.push(`Other commands left out: ${others.map((other) => other.words[0]).join(', ')}.`);
  if (variables.length > 0) {
    notes.push(`Shell variables became variables of this app: ${variables.map((name) => `{{${name}}}`).join(', ')}. Give them values in an environment.`);
  }
  return notes;
}

function split(text, dialect) {
  try {
    return splitCommands(text, dialect);
  } catch (error) {
    if (error instanceof ShellSyntaxError) throw new CurlParseError(error.message);
    throw error;
  }
}

// The request of one curl command ({ request, notes }), from text that may hold other commands
// around it (a pipe, an echo). Throws a CurlParseError with a message for the user.
export function parseCurlCommand(text, dialect) {
  const { commands, variables } = split(text, dialect);
  const curlCommands = commands.filter((command) => isCurlProgram(command.words[0]));
  if (curlCommands.length === 0) throw new CurlParseError('This is not a curl command: it does not start with curl.');
  const [command] = curlCommands;
  const others = commands.filter((other) => other !== command);
  const parsed = buildRecord(readWords(command.words.slice(1), newReading()));
  return { request: parsed.request, notes: [...parsed.notes, ...shellNotes(command, others, variables)] };
}

// Every curl command of a text (a file of them): { requests: [{ request, notes }], notes }.
// The commands that are not curl are named in the notes.
export function parseCurlCommands(text, dialect) {
  const { commands, variables } = split(text, dialect);
  const curlCommands = commands.filter((command) => isCurlProgram(command.words[0]));
  if (curlCommands.length === 0) throw new CurlParseError('No curl command was found.');
  const requests = curlCommands.map((command) => {
    const parsed = buildRecord(readWords(command.words.slice(1), newReading()));
    return { request: parsed.request, notes: [...parsed.notes, ...shellNotes(command, [], [])] };
  });
  const others = commands.filter((command) => !curlCommands.includes(command));
  return { requests, notes: shellNotes({ redirects: [], op: '' }, others, variables) };
}
