// The page's layers, kept by a check. Every import is resolved to the file it loads and checked
// against the layer table of scripts/lint/page-layers.js: core (pure rules) imports only core;
// actions (changes of state) import the store, the host, the stored preferences, the core and
// other actions; a feature view imports its own feature, the shared widgets, actions, the core
// and the store; widgets stay generic; the command-line runner (cli) imports the core. Core,
// actions and the runner never reach the page's document, its storage or the network but
// through the host.
import pageLayers from './scripts/lint/page-layers.js';

const PAGE_GLOBALS = { window: 'readonly', document: 'readonly', console: 'readonly' };

const DOM_FREE = 'this layer is DOM-free: announce the change and let a view draw it';
const HOST_ONLY = 'this layer reaches storage and the network only through the host and the stored preferences';

const restrictedGlobals = (names, message) => names.map((name) => ({ name, message }));

// The same globals reached as members of the global object.
const restrictedMembers = (objects, names, message) => objects.flatMap((object) => names.map((property) => ({ object, property, message })));

export default [
  { ignores: ['node_modules/**', 'build/**', 'build-sanitizer/**'] },
  {
    files: ['ui/js/**/*.js'],
    languageOptions: { ecmaVersion: 2024, sourceType: 'module', globals: PAGE_GLOBALS },
    plugins: { page: pageLayers },
    rules: { 'page/layers': ['error', { pageRoot: 'ui' }] },
  },
  {
    // The host API object: run by the shell as the body of a function of hostSettings, before
    // any page script, outside the page's modules.
    files: ['src/shell/host_api.js'],
    languageOptions: {
      ecmaVersion: 2024,
      sourceType: 'script',
      globals: { window: 'readonly', hostSettings: 'readonly', JSON: 'readonly', Object: 'readonly', Promise: 'readonly', String: 'readonly' },
    },
    rules: { 'no-undef': 'error', 'no-unused-vars': 'error', 'prefer-const': 'error', strict: ['error', 'global'] },
  },
  {
    files: ['ui/js/core/**/*.js', 'ui/js/actions/**/*.js', 'ui/js/cli/**/*.js'],
    rules: {
      'no-restricted-globals': ['error',
        ...restrictedGlobals(['window', 'document', 'jQuery', '$'], DOM_FREE),
        ...restrictedGlobals(['localStorage', 'fetch'], HOST_ONLY)],
      'no-restricted-properties': ['error',
        ...restrictedMembers(['globalThis', 'self', 'window'], ['document', 'jQuery', '$'], DOM_FREE),
        ...restrictedMembers(['globalThis', 'self', 'window'], ['localStorage', 'fetch'], HOST_ONLY)],
    },
  },
  {
    files: ['ui/js/store.js', 'ui/js/host.js', 'ui/js/preferences.js'],
    rules: {
      'no-restricted-globals': ['error', ...restrictedGlobals(['document', 'jQuery', '$'], 'the store, host and preferences sit below the views')],
    },
  },
];
