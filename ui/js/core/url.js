// The URL field's rules: its query string against the parameter rows, in both directions, and
// the path variables (":name") of its path.
import { rowIsOn } from './rows.js';
import { VARIABLE_TOKEN as TOKEN } from './variables.js';
const DUMMY_BASE = 'http://x';

// Private-use characters: they survive the URL parser and the form decoding unchanged, so a
// token can stand aside while the rest of the query is decoded.
const STAND_IN_OPEN = '\uE000';
const STAND_IN_CLOSE = '\uE001';
const STAND_IN = /\uE000(\d+)\uE001/g;

function parseTypedUrl(text) {
  if (text.startsWith('http')) return new URL(text);
  return new URL(text.startsWith('/') ? text : `/${text}`, DUMMY_BASE);
}

function pairsOf(text) {
  return [...parseTypedUrl(text).searchParams].map(([k, v]) => ({ k, v }));
}

// The query of text as the URL parser sees it: from the first "?" to the first "#", when the
// "?" comes first.
function rawQueryOf(text) {
  const question = text.indexOf('?');
  if (question < 0) return null;
  const hash = text.indexOf('#');
  if (hash >= 0 && hash < question) return null;
  return text.slice(question, hash < 0 ? undefined : hash);
}

// A URL holding {{name}} tokens may only become a URL after substitution (a token for the host
// or the port), so only its query is read, with each token kept exactly as written.
function tokenPairsOf(text) {
  const query = rawQueryOf(text);
  if (query === null) return [];
  const tokens = [];
  const guarded = query.replace(TOKEN, (token) => `${STAND_IN_OPEN}${tokens.push(token) - 1}${STAND_IN_CLOSE}`);
  const restore = (value) => value.replace(STAND_IN, (_, index) => tokens[Number(index)]);
  return pairsOf(guarded).map(({ k, v }) => ({ k: restore(k), v: restore(v) }));
}

// Rows of {k, v} in query order, duplicates kept; [] for text that is no URL.
export function urlToParams(url) {
  const text = String(url ?? '');
  try {
    return text.search(TOKEN) >= 0 ? tokenPairsOf(text) : pairsOf(text);
  } catch {
    return [];
  }
}

// The parameter rows a URL stands for, each enabled.
export function paramRowsFromUrl(url) {
  return urlToParams(url).map((row) => ({ ...row, enabled: true }));
}

// URI-component encoding, except that {{name}} tokens pass as written so that substitution at
// send time still finds them.
export function encodeQueryComponent(text) {
  let out = '';
  let last = 0;
  for (const match of text.matchAll(TOKEN)) {
    out += encodeURIComponent(text.slice(last, match.index)) + match[0];
    last = match.index + match[0].length;
  }
  return out + encodeURIComponent(text.slice(last));
}

// The URL with its query (and anything after it) replaced by the enabled rows that have a key.
// The cut is made at a "#" too when it comes before any "?": a query written after a fragment
// would be read back as part of the fragment.
export function urlWithQuery(url, rows) {
  const text = String(url ?? '');
  const cut = text.search(/[?#]/);
  const base = cut < 0 ? text : text.slice(0, cut);
  const pairs = rows
    .filter((row) => rowIsOn(row) && String(row.k ?? '').trim() !== '')
    .map((row) => `${encodeQueryComponent(String(row.k))}=${encodeQueryComponent(String(row.v ?? ''))}`);
  return pairs.length === 0 ? base : `${base}?${pairs.join('&')}`;
}

const PATH_VARIABLE = /(?:^|\/):([A-Za-z0-9_]+)/g;

// Distinct names of the ":name" path variables before the query, in order of first appearance.
export function extractPathParams(url) {
  const text = String(url ?? '');
  const question = text.indexOf('?');
  const path = question < 0 ? text : text.slice(0, question);
  return [...new Set([...path.matchAll(PATH_VARIABLE)].map((match) => match[1]))];
}

export function samePathNames(rows, names) {
  return Array.isArray(rows) && rows.length === names.length && rows.every((row, idx) => row.k === names[idx]);
}

// One row per name, in the names' order, each keeping the value it had.
export function alignPathParams(rows, names) {
  const values = new Map((rows ?? []).map((row) => [row.k, row.v]));
  return names.map((k) => ({ k, v: values.get(k) ?? '' }));
}
