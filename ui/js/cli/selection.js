// What a command-line run sends: the collections asked for, the environment and the variables
// given, and the slice of the requests this shard takes.
import { uid } from '../core/model.js';
import { UsageError } from './options.js';
import { runRequestIds } from '../core/collection-run.js';

function byNameOrId(records, wanted) {
  return records.find((record) => record.id === wanted) ?? records.find((record) => record.name === wanted) ?? null;
}

// The collections to run, in the order asked (every collection, in the file's order, when none
// is named). An unknown name is a usage error.
export function chosenCollections(workspace, wanted) {
  const all = workspace.collections ?? [];
  if (wanted.length === 0) return all;
  return wanted.map((name) => {
    const found = byNameOrId(all, name);
    if (!found) throw new UsageError(`no collection "${name}" in the data file`);
    return found;
  });
}

// Makes the environment asked for the active one (the file's active one stays when none is
// asked), then sets the --var values in it; without any environment the values go into one
// made for this run. Changes the workspace in place.
export function applyEnvironment(workspace, wantedEnv, vars) {
  if (!Array.isArray(workspace.environments)) workspace.environments = [];
  if (wantedEnv !== null) {
    const found = byNameOrId(workspace.environments, wantedEnv);
    if (!found) throw new UsageError(`no environment "${wantedEnv}" in the data file`);
    workspace.activeEnvId = found.id;
  }
  if (vars.length === 0) return;
  let env = workspace.environments.find((candidate) => candidate.id === workspace.activeEnvId);
  if (!env) {
    env = { id: uid(), name: 'Command line', vars: [] };
    workspace.environments.push(env);
    workspace.activeEnvId = env.id;
  }
  if (!Array.isArray(env.vars)) env.vars = [];
  for (const { k, v } of vars) {
    const row = env.vars.find((candidate) => candidate.k === k);
    if (row) row.v = v;
    else env.vars.push({ k, v });
  }
}

// The K-th of N contiguous slices of the requests of the collections, in order, as
// [{ collection, ids }] (collections left with no request of the slice are left out). The
// first slices take one request more when the count does not divide evenly.
export function shardSlices(collections, shard) {
  const all = collections.flatMap((collection) => runRequestIds(collection).map((id) => ({ collection, id })));
  let chosen = all;
  if (shard) {
    const base = Math.floor(all.length / shard.count);
    const extra = all.length % shard.count;
    const start = (shard.index - 1) * base + Math.min(shard.index - 1, extra);
    chosen = all.slice(start, start + base + (shard.index <= extra ? 1 : 0));
  }
  return collections
    .map((collection) => ({ collection, ids: chosen.filter((entry) => entry.collection === collection).map((entry) => entry.id) }))
    // Without a shard an empty collection still runs, and reports that nothing was sent.
    .filter((slice) => slice.ids.length > 0 || (!shard && slice.collection.requests.length === 0));
}
