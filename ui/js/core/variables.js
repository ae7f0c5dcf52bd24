// The variable token, {{name}}, and its substitution from the active environment.

// Global, so use it only with replace, matchAll and search, which do not depend on its lastIndex.
export const VARIABLE_TOKEN = /\{\{([A-Za-z0-9_-]+)\}\}/g;

// The value of the first variable of that name; every row takes part, enabled or not.
function variableValue(env, name) {
  const row = (env.vars ?? []).find((candidate) => candidate.k === name);
  return row === undefined ? undefined : String(row.v ?? '');
}

// The text with each token replaced by its variable's value in one pass: values are not scanned
// again, and a token with no such variable stays as written. Without an environment, unchanged.
export function resolveVars(text, env) {
  if (!env || !text) return text ?? '';
  return String(text).replace(VARIABLE_TOKEN, (token, name) => variableValue(env, name) ?? token);
}

// The names of the tokens in a text, in order, repeats kept.
export function tokenNames(text) {
  return [...String(text ?? '').matchAll(VARIABLE_TOKEN)].map((match) => match[1]);
}

// Substitution that records, for one send, each variable the first time it is met:
// { key, raw, resolved }, resolved being the token itself when the variable is unknown.
export function createVarTracker(env) {
  const resolutions = [];
  const recorded = new Set();
  const resolve = (text) => {
    if (!env || !text) return text ?? '';
    return String(text).replace(VARIABLE_TOKEN, (token, name) => {
      const value = variableValue(env, name) ?? token;
      if (!recorded.has(name)) {
        recorded.add(name);
        resolutions.push({ key: name, raw: token, resolved: value });
      }
      return value;
    });
  };
  return { resolve, resolutions };
}
