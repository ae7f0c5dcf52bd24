// What the editor's fields show of a `{{variable}}`: whether it resolves, the value a send of
// the active tab's request would use and where it comes from, and the names to offer while one
// is typed. The same substitution and masking as the send and the log.
import { getEnv } from '../core/model.js';
import { secretVariables, variableHint } from '../core/compose.js';
import { variableNamesMatching } from '../core/variables.js';
import { store } from '../store.js';
import { compositionInputs } from './send.js';

function secretsOfActiveRequest(env) {
  const tab = store.activeTabRecord;
  if (!tab?.current) return new Set();
  return secretVariables(compositionInputs(tab, env));
}

// { defined, value, source } for a token of that name in the active tab's request.
export function variableHintOf(name) {
  const env = getEnv(store.state);
  return variableHint(name, env, env ? secretsOfActiveRequest(env) : new Set());
}

// Whether a token of that name resolves in the active environment: cheaper than the hint, for
// drawing every token.
export function variableDefined(name) {
  return variableHint(name, getEnv(store.state), new Set()).defined;
}

export function variableNamesFor(typed) {
  return variableNamesMatching(getEnv(store.state), typed);
}

// The three together, as the fields take them.
export const activeVariables = Object.freeze({ hint: variableHintOf, defined: variableDefined, names: variableNamesFor });
