// The variable token, {{name}}, and its substitution from the active environment.

// Global, so use it only with replace, matchAll and search, which do not depend on its lastIndex.
export const VARIABLE_TOKEN = /\{\{([A-Za-z0-9_-]+)\}\}/g;

// The value of the first variable of that name, undefined when there is none; every row takes
// part, enabled or not. The one rule of what a token resolves to.
export function variableValue(env, name) {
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

// Each token of a text with its place: { from, to, name }.
export function variableTokens(text) {
  return [...String(text ?? '').matchAll(VARIABLE_TOKEN)].map((match) => ({ from: match.index, to: match.index + match[0].length, name: match[1] }));
}

// The names a token being typed may complete to: the environment's named variables, once each,
// those starting with the typed text first, then those holding it, case ignored.
export function variableNamesMatching(env, typed) {
  const wanted = String(typed ?? '').toLowerCase();
  const names = [...new Set((env?.vars ?? []).map((row) => row?.k).filter((name) => typeof name === 'string' && /^[A-Za-z0-9_-]+$/.test(name)))];
  const starting = names.filter((name) => name.toLowerCase().startsWith(wanted));
  const holding = names.filter((name) => !starting.includes(name) && name.toLowerCase().includes(wanted));
  return [...starting, ...holding];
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
