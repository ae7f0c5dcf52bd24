// The lint configuration of the page, fed probe modules placed in each layer: every way of
// reaching a layer it may not (however the import is spelled: relative, absolute, the page's
// own address, dynamic, re-exported) must be reported, and what the table allows must pass.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';

const root = fileURLToPath(new URL('../../', import.meta.url));
const eslint = new ESLint({ cwd: root });

// The rules a probe breaks, by name, in order.
async function broken(file, code) {
  const [result] = await eslint.lintText(code, { filePath: `${root}ui/js/${file}` });
  return result.messages.map(({ ruleId, message }) => ruleId ?? message);
}

const LAYERS = 'page/layers';

const MUST_FAIL = [
  // A feature view reaching another one, spelled every way.
  ['view/sidebar.js', "import { x } from '../view/tab-bar.js';"],
  ['view/sidebar.js', "import { x } from './tab-bar.js';"],
  ['view/sidebar.js', "import { x } from '/js/view/editor/editor.js';"],
  ['view/sidebar.js', "import { x } from 'korvane://app/js/view/console.js';"],
  ['view/editor/editor.js', "import '../../view/sidebar.js';"],
  ['view/editor/editor.js', "import { x } from '../response/response.js';"],
  ['view/editor/editor.js', "import { x } from '../sidebar.js?fresh';"],
  ['view/response/response.js', "const { x } = await import('../editor/editor.js');"],
  ['view/response/response.js', 'export { x } from "../../view/tab-bar.js";'],
  // Views reach the host and the stored preferences through actions.
  ['view/sidebar.js', "import { host } from '../host.js';"],
  ['view/themes.js', "import { readPreference } from '../preferences.js';"],
  ['view/editor/auth-tab.js', "import { host } from '/js/host.js';"],
  // Actions never import views.
  ['actions/tabs.js', "import { x } from './../view/sidebar.js';"],
  ['actions/tabs.js', "import { x } from '../view/widgets/dom.js';"],
  ['actions/send.js', "export * from '../view/response/response.js';"],
  ['actions/send.js', "const view = await import(`../view/console.js`);"],
  ['actions/send.js', "import { x } from '../%2e%2e/js/view/console.js';"],
  ['actions/send.js', "import { start } from '../main.js';"],
  // Core imports only core, however it is reached.
  ['core/url.js', "import { host } from '/js/host.js';"],
  ['core/url.js', "import { store } from '../store.js';"],
  ['core/url.js', "const { store } = await import('../store.js');"],
  ['core/url.js', "export * from '../actions/tabs.js';"],
  ['core/url.js', "import { x } from '../../js/actions/tabs.js';"],
  // Widgets stay generic.
  ['view/widgets/kv-table.js', "import { store } from '../../store.js';"],
  ['view/widgets/kv-table.js', "import { setRow } from '../../actions/draft.js';"],
  ['view/widgets/kv-table.js', "import { x } from '../sidebar.js';"],
  // The bundled third-party code reaches the page only through the shared widgets.
  ['view/editor/body-tab.js', "import { EditorView } from '../../vendor/codemirror.js';"],
  ['core/json-check.js', "import { EditorView } from '/js/vendor/codemirror.js';"],
  ['actions/draft.js', "import { EditorView } from '../vendor/codemirror.js';"],
  // The store, the host and the preferences sit below actions and views.
  ['store.js', "import { loadRequest } from './actions/tabs.js';"],
  ['host.js', "import { store } from './store.js';"],
  ['preferences.js', "import { x } from './view/themes.js';"],
  ['workers/format.js', "import { store } from '../store.js';"],
  // The command-line runner has no page: no store, actions, views or the page's host.
  ['cli/main.js', "import { store } from '../store.js';"],
  ['cli/main.js', "import { startRun } from '../actions/runner.js';"],
  ['cli/main.js', "import { host } from '/js/host.js';"],
  ['cli/options.js', "import { x } from '../view/widgets/dom.js';"],
  // Nothing but the page's own modules, named by path.
  ['view/sidebar.js', "import $ from 'jquery';"],
  ['view/sidebar.js', "import '/vendor/jquery.min.js';"],
  ['view/sidebar.js', "import { x } from 'https://cdn.example/x.js';"],
  ['core/url.js', "import { x } from '../../../tests/x.js';"],
  // A dynamic import the check cannot read.
  ['view/sidebar.js', 'const name = "./tab-bar.js"; await import(name);'],
  ['actions/tabs.js', "await import(`../view/${'x'}.js`);"],
  // A module outside every layer.
  ['helpers.js', 'export const x = 1;'],
  ['util/x.js', 'export const x = 1;'],
];

test('imports a layer may not make are reported, however they are spelled', async () => {
  for (const [file, code] of MUST_FAIL) {
    assert.deepEqual(await broken(file, code), [LAYERS], `${file}: ${code}`);
  }
});

test('the message names the layer, what it may import, and what the import is', async () => {
  const [result] = await eslint.lintText("import { x } from './../view/sidebar.js';", { filePath: `${root}ui/js/actions/tabs.js` });
  assert.equal(result.messages[0].message,
    "actions may import only actions, the core, the store, the host, the stored preferences: './../view/sidebar.js' is the feature view 'sidebar'");
});

const DOM_AND_HOST = [
  ['document.title = "x";', 'no-restricted-globals'],
  ['localStorage.getItem("k");', 'no-restricted-globals'],
  ['fetch("/x");', 'no-restricted-globals'],
  ['jQuery("#x");', 'no-restricted-globals'],
  ['window.innerWidth;', 'no-restricted-globals'],
  ['globalThis.document.title;', 'no-restricted-properties'],
  ['self.document.title;', 'no-restricted-properties'],
  ['globalThis.localStorage.clear();', 'no-restricted-properties'],
  ['globalThis.fetch("/x");', 'no-restricted-properties'],
  ['const { document: page } = globalThis;', 'no-restricted-properties'],
];

test('core and actions reach neither the document nor storage nor the network', async () => {
  for (const file of ['core/url.js', 'actions/tabs.js']) {
    for (const [code, rule] of DOM_AND_HOST) {
      const rules = await broken(file, code);
      assert.ok(rules.includes(rule), `${file}: ${code} gave ${rules}`);
    }
    // window.jQuery is the global window already, and named as a member too.
    assert.deepEqual(await broken(file, 'window.jQuery("#x");'), ['no-restricted-globals', 'no-restricted-properties'], file);
  }
});

const MUST_PASS = [
  ['view/editor/editor.js', "import { x } from './auth-tab.js'; import { y } from '../widgets/dom.js';"],
  ['view/editor/editor.js', "import { x } from '../editor/params-tab.js'; import { y } from '/js/view/editor/body-tab.js';"],
  ['view/response/response.js', "import { a } from '../../actions/send.js'; import { b } from '../../core/response.js'; import { store } from '../../store.js';"],
  ['view/sidebar.js', "import { x } from './widgets/dom.js'; const { loadRequest } = await import('../actions/tabs.js');"],
  ['view/sidebar.js', "import { x } from 'korvane://app/js/core/model.js?v=2#top';"],
  ['view/widgets/kv-table.js', "import { x } from './dom.js'; import { y } from '../../core/rows.js';"],
  ['view/widgets/code-editor.js', "import { EditorView } from '../../vendor/codemirror.js';"],
  ['actions/send.js', "import { host } from '../host.js'; import { store } from '../store.js'; import { w } from '../preferences.js'; import { t } from './tabs.js'; import { c } from '../core/compose.js';"],
  ['actions/send.js', "export { x } from './tabs.js'; export * from '../core/url.js'; const m = await import(`../core/url.js`);"],
  ['core/url.js', "import { x } from './variables.js'; import { y } from '/js/core/rows.js'; export * from './escape.js';"],
  ['store.js', "import { x } from './core/model.js'; import { y } from './preferences.js';"],
  ['workers/format.js', "import { x } from '../core/json-lines.js';"],
  ['main.js', "import { a } from './view/sidebar.js'; import { b } from './actions/tabs.js'; import { host } from './host.js'; import { c } from './view/widgets/dom.js';"],
  ['core/url.js', 'export const uid = () => globalThis.crypto.randomUUID(); const clone = globalThis.structuredClone;'],
];

test('what the layer table allows passes', async () => {
  for (const [file, code] of MUST_PASS) assert.deepEqual(await broken(file, code), [], `${file}: ${code}`);
});
