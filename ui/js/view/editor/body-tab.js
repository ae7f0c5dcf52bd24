// The Body editor tab: the kind toolbar and the editor of the chosen kind.
import { BODY_KINDS } from '../../core/body.js';
import { store } from '../../store.js';
import { setBodyKind, setBodyText, formRowEdits } from '../../actions/draft.js';
import { buildKVTable } from '../widgets/kv-table.js';
import { element } from '../widgets/dom.js';

const $ = window.jQuery;

const BODY_PLACEHOLDERS = Object.freeze({
  json: '{\n  "key": "value"\n}',
  xml: '<?xml version="1.0"?>\n<root>\n  <key>value</key>\n</root>',
  text: 'Plain text body...',
});

function buildBodyToolbar(kind) {
  const bar = element('div', 'body-toolbar');
  bar.append(element('span', 'section-label', 'Body'));
  for (const { id, label } of BODY_KINDS) {
    const button = element('button', id === kind ? 'body-type-btn active' : 'body-type-btn', label);
    button.dataset.bodyType = id;
    $(button).on('click', () => setBodyKind(id));
    bar.append(button);
  }
  return bar;
}

function buildBodyEditor(kind) {
  const current = store.current;
  if (kind === 'none') return element('div', 'body-none', 'No body will be sent with this request.');
  if (kind === 'form') return buildKVTable(current.formData, formRowEdits, { checks: true });
  const editor = element('textarea');
  editor.id = 'body-editor';
  editor.spellcheck = false;
  editor.placeholder = BODY_PLACEHOLDERS[kind] ?? '';
  editor.value = current.body ?? '';
  $(editor).on('input', () => setBodyText(editor.value));
  return editor;
}

export function buildBodyTab() {
  const kind = store.current.bodyType;
  return [buildBodyToolbar(kind), buildBodyEditor(kind)];
}
