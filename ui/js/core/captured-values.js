// Where captured values go: each assignment of a check outcome is set in its environment, the
// active one or the one named after the collection with " vars" (made when missing, as an
// import of its variables would make it). Shared by every sender of a request: the Send button,
// the in-app runner and the command-line runner.
import { getEnv, uid } from './model.js';
import { checkAnswer } from './checks.js';
import { credentialVariableNames } from './compose.js';
import { collectionVarsEnvName } from './import.js';
import { newEnvironmentRecord } from './environments.js';

const NO_ACTIVE_ENVIRONMENT = 'no active environment: nothing set';

function environmentFor(workspace, scope, collection) {
  if (scope !== 'collection') return getEnv(workspace);
  if (!collection) return null;
  const name = collectionVarsEnvName(collection.name);
  if (!Array.isArray(workspace.environments)) workspace.environments = [];
  let env = workspace.environments.find((candidate) => candidate.name === name);
  if (!env) {
    env = newEnvironmentRecord(uid(), name);
    workspace.environments.push(env);
  }
  return env;
}

// Sets the variable's first row of that name, or adds one; false when there is nowhere to set.
function setVariable(workspace, assignment, collection) {
  const env = environmentFor(workspace, assignment.scope, collection);
  if (!env) return false;
  if (!Array.isArray(env.vars)) env.vars = [];
  const row = env.vars.find((candidate) => candidate.k === assignment.var);
  if (row) row.v = assignment.value;
  else env.vars.push({ k: assignment.var, v: assignment.value });
  return true;
}

// Runs the request's checks and captures on the answer and sets what was captured in the
// workspace (in place). composed: the send's composition (for what its log masked);
// credentialNames: the collection's credential variables, when the caller has them already.
// Returns { outcome, set }: the outcome of checkAnswer, each capture that could not be set
// carrying why (null when the request has neither checks nor captures), and how many values
// were set.
export function checkAndCapture(workspace, { request, collection, composed, answer, credentialNames = null }) {
  if (!request?.checks?.length && !request?.captures?.length) return { outcome: null, set: 0 };
  const secretNames = new Set([...(credentialNames ?? credentialVariableNames(collection)), ...(composed?.secretNames ?? [])]);
  const outcome = checkAnswer({ request, answer, env: getEnv(workspace), secretNames, secrets: composed?.secrets ?? [] });
  const unset = outcome.assignments.filter((assignment) => !setVariable(workspace, assignment, collection));
  for (const capture of outcome.captures) {
    if (unset.some((assignment) => assignment.var === capture.var && assignment.scope === capture.scope)) {
      Object.assign(capture, { problem: NO_ACTIVE_ENVIRONMENT, unset: true });
    }
  }
  return { outcome, set: outcome.assignments.length - unset.length };
}
