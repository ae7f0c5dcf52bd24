// After an answer: its checks and captures, and the captured values set in their environments.
// The Send button and the runner both end each exchange here.
import { getEnv, uid } from '../core/model.js';
import { checkAnswer } from '../core/checks.js';
import { credentialVariableNames } from '../core/compose.js';
import { collectionVarsEnvName } from '../core/import.js';
import { newEnvironmentRecord } from '../core/environments.js';
import { store, notify } from '../store.js';

const NO_ACTIVE_ENVIRONMENT = 'no active environment: nothing set';

// The environment a capture of that scope writes to: the active one, or the one named after
// the collection with " vars" (made when missing, as an import of its variables would make
// it). null when there is none to write to.
function environmentFor(scope, collection) {
  if (scope !== 'collection') return getEnv(store.state);
  if (!collection) return null;
  const name = collectionVarsEnvName(collection.name);
  if (!Array.isArray(store.state.environments)) store.state.environments = [];
  let env = store.state.environments.find((candidate) => candidate.name === name);
  if (!env) {
    env = newEnvironmentRecord(uid(), name);
    store.state.environments.push(env);
  }
  return env;
}

// Sets the variable's first row of that name, or adds one; false when there is nowhere to set.
function setVariable(assignment, collection) {
  const env = environmentFor(assignment.scope, collection);
  if (!env) return false;
  if (!Array.isArray(env.vars)) env.vars = [];
  const row = env.vars.find((candidate) => candidate.k === assignment.var);
  if (row) row.v = assignment.value;
  else env.vars.push({ k: assignment.var, v: assignment.value });
  return true;
}

// Runs the request's checks and captures on the answer and sets what was captured. composed:
// the send's composition (for what its log masked); credentialNames: the collection's
// credential variables, when the caller has them already (a run works them out once). Returns
// the outcome of checkAnswer, each capture that could not be set carrying why; null when the
// request has neither.
export function checkSentAnswer({ request, collection, composed, answer, credentialNames = null }) {
  if (!request?.checks?.length && !request?.captures?.length) return null;
  const secretNames = new Set([...(credentialNames ?? credentialVariableNames(collection)), ...(composed?.secretNames ?? [])]);
  const outcome = checkAnswer({ request, answer, env: getEnv(store.state), secretNames, secrets: composed?.secrets ?? [] });
  const unset = outcome.assignments.filter((assignment) => !setVariable(assignment, collection));
  for (const capture of outcome.captures) {
    if (unset.some((assignment) => assignment.var === capture.var && assignment.scope === capture.scope)) {
      Object.assign(capture, { problem: NO_ACTIVE_ENVIRONMENT, unset: true });
    }
  }
  if (outcome.assignments.length > unset.length) {
    notify('environments', { change: 'captured' });
    notify('workspace', { persist: true, redraw: false });
  }
  return outcome;
}
