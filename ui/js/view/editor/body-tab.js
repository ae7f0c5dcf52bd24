// The Body editor tab: the kind toolbar and the editor of the chosen kind. Each request tab
// keeps its code editor's state, so that its undo history outlives a switch to another tab.
import { BODY_KINDS } from '../../core/body.js';
import { formatJsonBody } from '../../core/json-check.js';
import { store } from '../../store.js';
import { setBodyKind, setBodyText, deferBodyText, commitDeferredBody, formRowEdits } from '../../actions/draft.js';
import { activeVariables } from '../../actions/variables.js';
import { buildKVTable } from '../widgets/kv-table.js';
import { element } from '../widgets/dom.js';
import { showToast } from '../widgets/toasts.js';

const $ = window.jQuery;

const BODY_PLACEHOLDERS = Object.freeze({
  json: '{\n  "key": "value"\n}',
  xml: '<?xml version="1.0"?>\n<root>\n  <key>value</key>\n</root>',
  text: 'Plain text body...',
});

// The code editor's module, CodeMirror with it: loaded once start-up is over, off its way.
let codeEditor = null;
let codeEditorLoading = null;

export function loadCodeEditor() {
  codeEditorLoading ??= import('../widgets/code-editor.js').then((module) => {
    codeEditor = module;
  });
  return codeEditorLoading;
}

// Each request tab's editor state, the body text it holds and its body kind, as last shown.
const savedStates = new WeakMap();
// The editor on screen and the request tab it belongs to.
let shown = null;

// Keeps the shown editor's state with its tab and lets the editor go.
function putAwayShownEditor() {
  if (!shown) return;
  savedStates.set(shown.tab, { state: shown.view.state, text: shown.text, kind: shown.kind });
  shown.view.destroy();
  shown = null;
}

// A body this long is committed once typing pauses: building its text on every key costs the
// key its frame. Anything that reads the request meanwhile takes the text from the editor.
const DEFERRED_LENGTH = 100_000;
const COMMIT_PAUSE_MS = 250;
let commitTimer = null;

function onText(readText, length) {
  clearTimeout(commitTimer);
  if (length < DEFERRED_LENGTH) {
    const text = readText();
    if (shown) shown.text = text;
    setBodyText(text);
    return;
  }
  const editor = shown;
  deferBodyText(() => {
    const text = readText();
    if (editor) editor.text = text;
    return text;
  });
  commitTimer = setTimeout(commitDeferredBody, COMMIT_PAUSE_MS);
}

// The tab's own state when it still holds the body (another kind's language put in, which parses
// the text again), else a new one.
function stateFor(tab, kind) {
  const body = store.current.body ?? '';
  const saved = savedStates.get(tab);
  const hint = BODY_PLACEHOLDERS[kind] ?? '';
  if (saved && saved.text === body) return saved.kind === kind ? saved.state : codeEditor.withKind(saved.state, kind, hint);
  return codeEditor.codeEditorState({ text: body, kind, placeholder: hint, onText, variables: activeVariables, attributes: { id: 'body-editor' } });
}

function formatBody() {
  if (!shown) return;
  const result = formatJsonBody(shown.view.state.doc.toString());
  if (result.problem) {
    codeEditor.showPlace(shown.view, result.problem.from);
    showToast(`Not formatted: ${result.problem.message}`, 'error', 3200);
    return;
  }
  if (result.text !== shown.view.state.doc.toString()) codeEditor.replaceText(shown.view, result.text);
}

function buildBodyToolbar(kind) {
  const bar = element('div', 'body-toolbar');
  bar.append(element('span', 'section-label', 'Body'));
  for (const { id, label } of BODY_KINDS) {
    const button = element('button', id === kind ? 'body-type-btn active' : 'body-type-btn', label);
    button.dataset.bodyType = id;
    $(button).on('click', () => setBodyKind(id));
    bar.append(button);
  }
  if (kind === 'json') {
    const format = element('button', 'body-format-btn', 'Format');
    format.title = 'Indent the JSON with two spaces';
    $(format).on('click', formatBody);
    bar.append(format);
  }
  return bar;
}

function buildBodyEditor(kind) {
  const current = store.current;
  if (kind === 'none') return element('div', 'body-none', 'No body will be sent with this request.');
  if (kind === 'form') return buildKVTable(current.formData, formRowEdits, { checks: true, variables: activeVariables });
  const tab = store.activeTabRecord;
  if (codeEditor) return showCodeEditor(tab, kind);
  // Asked for before its module is in: an empty box of the editor's size stands in for it.
  const standIn = element('div', 'code-editor');
  loadCodeEditor().then(() => {
    if (standIn.isConnected && store.activeTabRecord === tab) standIn.replaceWith(showCodeEditor(tab, kind));
  });
  return standIn;
}

function showCodeEditor(tab, kind) {
  const { box, view } = codeEditor.createCodeEditor(stateFor(tab, kind));
  shown = { tab, view, text: store.current.body ?? '', kind };
  return box;
}

export function buildBodyTab() {
  putAwayShownEditor();
  const kind = store.current.bodyType;
  return [buildBodyToolbar(kind), buildBodyEditor(kind)];
}

// The environment or its variables changed: the body's tokens are looked up again.
export function refreshBodyVariables() {
  if (shown?.view.dom.isConnected) codeEditor.refreshVariables(shown.view);
}
