// Puts a workspace into a page that is already open, as a data file load would: every tab is
// dropped and the sidebar redrawn. With `linked`, later writes go to DATA_PATH in the fake host.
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
    const { store } = await import('/js/store.js');
    const { seedWorkspace } = await import('/js/core/model.js');
    const { replaceWorkspace } = await import('/js/view/tabs.js');
    const { renderAll } = await import('/js/view/render.js');
    const { closeAC } = await import('/js/view/autocomplete.js');
    const { closeAllMenus } = await import('/js/view/sidebar.js');
    closeAC();
    closeAllMenus();
    const workspace = collections ? { collections, environments: [], activeEnvId: null } : seedWorkspace();
    replaceWorkspace(workspace);
    store.dataFilePath = linked ? path : null;
    store.activeTab = 'params';
    document.activeElement?.blur();
    renderAll();
  }, { collections, linked, path: DATA_PATH });
}
