// The import of Postman files: new collections and environments are appended; nothing already
// in the workspace is changed, replaced or merged, and no imported request is opened.
import { buildImport } from '../core/import.js';
import { store, notify } from '../store.js';

// Takes the entries of a selection (failed ones are skipped) and returns the counts the toast
// reports. The first environment created becomes the active one.
export function pmDoImport(entries) {
  const { collections, environments, requests } = buildImport(entries);
  store.state.collections.push(...collections);
  if (environments.length > 0) {
    if (!Array.isArray(store.state.environments)) store.state.environments = [];
    store.state.environments.push(...environments);
    store.state.activeEnvId = environments[0].id;
    notify('environments', { change: 'imported', envId: environments[0].id });
  }
  notify('workspace', { persist: true });
  return { collections: collections.length, environments: environments.length, requests };
}
