// The data file's text: the workspace as two-space JSON, member order as held, no trailing
// newline, plus the layout marker that tells a later read how to interpret auth type "none".
// Numbers a double cannot hold are kept exactly, both ways.
import { LAYOUT_VERSION, migrateState } from './model.js';
import { parseJson, stringifyJson, holdsExactNumbers } from './json-text.js';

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

// Why a parsed file is not a workspace, or null when it is one: an object whose collections
// (and environments, when present) are lists of objects, each collection with a list of
// request objects.
export function workspaceProblem(value) {
  if (!isObject(value)) return `the file holds ${kindOf(value)}, not a workspace object`;
  if (!('collections' in value)) return 'the file has no "collections"';
  const problem = listProblem(value.collections, '"collections"', 'item')
    ?? ('environments' in value ? listProblem(value.environments, '"environments"', 'item') : null);
  if (problem) return problem;
  for (const [idx, col] of value.collections.entries()) {
    const where = `"requests" of collection ${idx + 1}`;
    if (!('requests' in col)) return `collection ${idx + 1} has no "requests"`;
    const requestProblem = listProblem(col.requests, where, 'item');
    if (requestProblem) return requestProblem;
  }
  return null;
}

// Parse, check and migrate; throws the parser's error for text that is not JSON and an error
// naming what is wrong for JSON that is no workspace.
export function readDataFileText(text) {
  const value = parseJson(text);
  const problem = workspaceProblem(value);
  if (problem) throw new Error(`Not a workspace file: ${problem}.`);
  return migrateState(value);
}

export function fileNameOf(path) {
  const parts = String(path).split(/[\\/]/);
  return parts[parts.length - 1];
}

export const DATA_FILE_NAME = 'korvane-data.json';
