// Environments: the record of a new one, the rename rule, which card starts open and the
// variable count its card shows.

export function newEnvironmentRecord(id, name) {
  return { id, name, vars: [] };
}

// The name a rename settles on, or null when it changes nothing: the typed text trimmed, kept
// only when it is not empty and differs from the current name.
export function renamedName(currentName, typed) {
  const name = String(typed ?? '').trim();
  return name !== '' && name !== currentName ? name : null;
}

// The active environment's card starts open, and so does the only one.
export function cardStartsOpen(workspace, env) {
  return env.id === workspace.activeEnvId || workspace.environments?.length === 1;
}

// Rows with a name are variables; a row just added (or emptied) is not counted. Rows of a
// hand-edited file may lack a name or be no object at all.
export function namedVarCount(vars) {
  if (!Array.isArray(vars)) return 0;
  return vars.filter((row) => row && row.k !== undefined && row.k !== null && row.k !== '').length;
}

// "1 var", "3 vars"; the empty text when there is nothing to count.
export function varCountLabel(vars) {
  const count = namedVarCount(vars);
  if (count === 0) return '';
  return `${count} ${count === 1 ? 'var' : 'vars'}`;
}
