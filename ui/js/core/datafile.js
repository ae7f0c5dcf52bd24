// The data file's text: the workspace as two-space JSON, member order as held, no trailing
// newline, plus the layout marker that tells a later read how to interpret auth type "none".
// Numbers a double cannot hold are kept exactly, both ways.
import { LAYOUT_VERSION, migrateState, makeIdsUnique } from './model.js';
import { parseJson, stringifyJson, holdsExactNumbers } from './json-text.js';
import { nestingDepth } from './json-tokens.js';

export function dataFileText(workspace) {
  // Spreading keeps the workspace's own member order; a marker read from the file stays where
  // it was, a missing one goes after everything else.
  const text = { ...workspace, layoutVersion: LAYOUT_VERSION };
  return stringifyJson(text, 2, { exact: holdsExactNumbers(workspace) });
}

function kindOf(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'a list';
  return typeof value === 'object' ? 'an object' : `a ${typeof value}`;
}

const isObject = (value) => kindOf(value) === 'an object';

// What keeps a list from being a list of objects, or null.
function listProblem(list, what, itemName) {
  if (!Array.isArray(list)) return `${what} is ${kindOf(list)}, not a list`;
  const bad = list.findIndex((item) => !isObject(item));
  return bad < 0 ? null : `${itemName} ${bad + 1} of ${what} is ${kindOf(list[bad])}, not an object`;
}

// The lists of rows a request or an environment may hold; where present, each must be a list of
// objects, or drawing the table would fail.
const REQUEST_ROWS = ['params', 'headers', 'formData'];
const ENVIRONMENT_ROWS = ['vars'];

// What keeps an owner's row lists, where present, from being drawn, or null.
function rowsProblem(owner, rowLists, where) {
  for (const name of rowLists) {
    if (owner[name] == null) continue;
    const problem = listProblem(owner[name], `"${name}" of ${where}`, 'item');
    if (problem) return problem;
  }
  return null;
}

// What keeps an auth member, when present, from being read as one, or null.
function authProblem(owner, member, where) {
  const auth = owner[member];
  return auth == null || isObject(auth) ? null : `"${member}" of ${where} is ${kindOf(auth)}, not an object`;
}

function requestProblem(req, where) {
  return rowsProblem(req, REQUEST_ROWS, where) ?? authProblem(req, 'auth', where);
}

// Why a parsed file is not a workspace, or null when it is one: an object whose collections
// (and environments, when present) are lists of objects, each collection with a list of
// request objects; the rows of requests and environments, and their auth, are objects too.
function workspaceProblem(value) {
  if (!isObject(value)) return `the file holds ${kindOf(value)}, not a workspace object`;
  if (!('collections' in value)) return 'the file has no "collections"';
  const problem = listProblem(value.collections, '"collections"', 'item')
    ?? ('environments' in value ? listProblem(value.environments, '"environments"', 'item') : null);
  if (problem) return problem;
  for (const [idx, col] of value.collections.entries()) {
    const where = `"requests" of collection ${idx + 1}`;
    if (!('requests' in col)) return `collection ${idx + 1} has no "requests"`;
    const colProblem = listProblem(col.requests, where, 'item')
      ?? authProblem(col, 'colAuth', `collection ${idx + 1}`)
      ?? col.requests.reduce((found, req, reqIdx) => found ?? requestProblem(req, `request ${reqIdx + 1} of collection ${idx + 1}`), null);
    if (colProblem) return colProblem;
  }
  for (const [idx, env] of (value.environments ?? []).entries()) {
    const envProblem = rowsProblem(env, ENVIRONMENT_ROWS, `environment ${idx + 1}`);
    if (envProblem) return envProblem;
  }
  return null;
}

// The host hands over a file's text as stored. Editors on some systems start UTF-8 with a
// byte-order mark, which is no part of the JSON; it is dropped, and never written back.
const BYTE_ORDER_MARK = '\uFEFF';

function withoutByteOrderMark(text) {
  return text.startsWith(BYTE_ORDER_MARK) ? text.slice(BYTE_ORDER_MARK.length) : text;
}

// How deep a data file may nest its objects and arrays. A workspace nests seven levels and an
// unknown member may add some; far deeper nesting cannot be saved back sensibly, as the
// written indentation grows with the square of the depth (8,000 levels write 128 MB) and the
// engine's writer fails altogether some way beyond.
export const MAX_DATA_FILE_DEPTH = 512;

// Parse, check, migrate and give every record an id of its own; throws the parser's error for text that is not JSON and an error
// naming what is wrong for JSON that is no workspace or nests too deep.
export function readDataFileText(fileText) {
  const text = withoutByteOrderMark(fileText);
  const depth = nestingDepth(text);
  if (depth > MAX_DATA_FILE_DEPTH) {
    throw new Error(`The file nests values ${depth} levels deep; at most ${MAX_DATA_FILE_DEPTH} levels can be saved back, so it is not opened.`);
  }
  const value = parseJson(text);
  const problem = workspaceProblem(value);
  if (problem) throw new Error(`Not a workspace file: ${problem}.`);
  return makeIdsUnique(migrateState(value));
}

export function fileNameOf(path) {
  const parts = String(path).split(/[\\/]/);
  return parts[parts.length - 1];
}

export const DATA_FILE_NAME = 'korvane-data.json';
