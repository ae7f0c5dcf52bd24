// The data file's text: the workspace as two-space JSON, member order as held, no trailing
// newline, plus the layout marker that tells a later read how to interpret auth type "none".
import { LAYOUT_VERSION, migrateState } from './model.js';

export function dataFileText(workspace) {
  // Spreading keeps the workspace's own member order; a marker read from the file stays where
  // it was, a missing one goes after everything else.
  return JSON.stringify({ ...workspace, layoutVersion: LAYOUT_VERSION }, null, 2);
}

// Parse and migrate; throws the parser's error for text that is not JSON.
export function readDataFileText(text) {
  return migrateState(JSON.parse(text));
}

export function fileNameOf(path) {
  const parts = String(path).split(/[\\/]/);
  return parts[parts.length - 1];
}

export const DATA_FILE_NAME = 'korvane-data.json';
