// Request tab rules: the working copy a tab edits and which tab is active after a close.
import { paramRowsFromUrl, extractPathParams, alignPathParams, samePathNames } from './url.js';
import { copyJson } from './json-text.js';

// A deep copy of the stored request; a request without parameter rows gets them from its URL.
export function workingCopyOf(req) {
  const copy = copyJson(req);
  if (!Array.isArray(copy.params) || copy.params.length === 0) copy.params = paramRowsFromUrl(copy.url);
  return copy;
}

export function newTabRecord(req) {
  return { reqId: req.id, current: workingCopyOf(req), editorTab: 'params', response: null };
}

// The position of the tab to activate once the tab at closedIdx is gone, counted in the list
// without it; -1 when no tab is left. Positions before the close decide: a tab closed left of
// the active one shifts it, the active one closed gives way to its right neighbour (or the new
// last tab), a tab closed right of it changes nothing.
export function activeIndexAfterClose(activeIdx, closedIdx, remaining) {
  if (remaining === 0) return -1;
  if (closedIdx < activeIdx) return activeIdx - 1;
  if (closedIdx === activeIdx) return Math.min(closedIdx, remaining - 1);
  return activeIdx;
}

// Brings the working copy's path-variable rows in line with its URL, in place: one row per
// name, values kept by name. A URL without path variables leaves the rows as they are, and
// rows already in line stay the same objects, so fields drawn for them go on editing them.
export function alignPathVariables(current) {
  if (!Array.isArray(current.pathParams)) current.pathParams = [];
  const names = extractPathParams(current.url);
  if (names.length === 0 || samePathNames(current.pathParams, names)) return;
  current.pathParams = alignPathParams(current.pathParams, names);
}
