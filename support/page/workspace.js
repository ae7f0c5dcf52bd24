// Puts a workspace into a page that is already open, with no tab open, as a data file load
// would after the tabs were closed. With `linked`, later writes go to DATA_PATH in the fake host.
export const DATA_PATH = '/data/work.json';

export function request(id, name, extra = {}) {
  return {
    id, name, method: 'GET', url: `https://api.test/${id}`, params: [], headers: [], body: '', bodyType: 'json',
    formData: [], auth: { type: 'inherit' }, ...extra,
  };
}

// collections: null for the seed workspace.
export function resetWorkspace(page, collections = null, { linked = false } = {}) {
  return page.evaluate(async ({ collections, linked, path }) => {
    const { store, notify } = await import('/js/store.js');
    const { seedWorkspace } = await import('/js/core/model.js');
    const { replaceWorkspace } = await import('/js/actions/datafile.js');
    const { closeTabsOf } = await import('/js/actions/tabs.js');
    const { closeAC } = await import('/js/view/widgets/autocomplete.js');
    const { closeAllMenus } = await import('/js/view/sidebar.js');
    closeAC();
    closeAllMenus();
    document.activeElement?.blur();
    const workspace = collections ? { collections, environments: [], activeEnvId: null } : seedWorkspace();
    store.dataFilePath = linked ? path : null;
    notify('file');
    closeTabsOf(store.tabs.map((tab) => tab.reqId));
    replaceWorkspace(workspace);
  }, { collections, linked, path: DATA_PATH });
}
