// The WHATWG URL parser (the web view's rules) for the page's core, which the bare context
// lacks. It is loaded at its first use: its tables cost more than the rest of the script, and a
// run that sends nothing never needs them.
let parser = null;

function loaded() {
  // The bundler resolves it at build time.
  parser ??= require('whatwg-url');
  return parser;
}

for (const name of ['URL', 'URLSearchParams']) {
  if (globalThis[name] !== undefined) continue;
  Object.defineProperty(globalThis, name, {
    configurable: true,
    get() {
      const value = loaded()[name];
      Object.defineProperty(globalThis, name, { configurable: true, writable: true, value });
      return value;
    },
  });
}
