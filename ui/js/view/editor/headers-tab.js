// The Headers editor tab: the header table with suggestions, and under it the read-only
// preview of the headers added to the request without a row of its own.
import { computedHeaderRows } from '../../core/headers.js';
import { getColForReq } from '../../core/model.js';
import { resolveEffectiveAuth, authPreviewHeader } from '../../core/auth.js';
import { CREDENTIAL_MASK } from '../../core/credentials.js';
import { store } from '../../store.js';
import { headerRowEdits } from '../../actions/draft.js';
import { activeVariables } from '../../actions/variables.js';
import { buildKVTable } from '../widgets/kv-table.js';
import { element } from '../widgets/dom.js';

function previewRow(name, value, { note = '', className = 'computed-row' } = {}) {
  const row = element('div', className);
  const valueCell = element('span', 'computed-val', value);
  if (note) valueCell.append(' ', element('span', 'computed-note', note));
  row.append(element('span', 'computed-key', name), valueCell);
  return row;
}

function sectionLabel(text, pill, className = 'computed-label') {
  const label = element('div', className, text);
  label.append(element('span', 'computed-pill', pill));
  return label;
}

// The auth in force, as a header with its credential masked; nothing when it adds none.
function authRows() {
  const current = store.current;
  const { auth, inherited } = resolveEffectiveAuth(current.auth, getColForReq(store.state, store.activeReqId));
  const header = authPreviewHeader(auth, CREDENTIAL_MASK);
  if (!header) return [];
  return [
    sectionLabel('Auth header', inherited ? 'inherited from collection' : 'from Auth tab'),
    previewRow(header.name, header.value, { className: 'computed-row auth' }),
  ];
}

function buildComputedHeaders() {
  const preview = element('div', 'computed-headers');
  preview.append(sectionLabel('Auto-added headers', 'always sent'));
  for (const { k, v, source } of computedHeaderRows(store.current)) {
    preview.append(previewRow(k, v, { note: source === 'body' ? '(from body type)' : '' }));
  }
  preview.append(...authRows());
  return preview;
}

// After an auth edit or a token fetch, while the Headers tab is shown.
export function refreshComputedPreview() {
  document.querySelector('#tab-content .computed-headers')?.replaceWith(buildComputedHeaders());
}

export function buildHeadersTab() {
  return [buildKVTable(store.current.headers, headerRowEdits, { checks: true, suggestions: true, variables: activeVariables }), buildComputedHeaders()];
}
