// The host's API object, taken once at load. Null when the page runs without the host's
// bridge (or a part of it), in which case start-up does nothing.
function takeHostApi() {
  const api = globalThis.__KORVANE__;
  if (!api || !api.core || !api.dialog || !api.path) return null;
  return {
    invoke: (command, args) => api.core.invoke(command, args),
    openDialog: (options) => api.dialog.open(options),
    saveDialog: (options) => api.dialog.save(options),
    appDir: () => api.path.appDir(),
  };
}

export const host = takeHostApi();
