// The Headers editor tab: the header table with suggestions, and under it the read-only
// preview of the headers added to the request without a row of its own.
import { computedHeaderRows } from '../../core/headers.js';
import { store } from '../../store.js';
import { headersEdited } from '../../actions/draft.js';
import { buildKVTable } from '../widgets/kv-table.js';
import { element } from '../widgets/dom.js';

function previewRow(name, value, note) {
  const row = element('div', 'computed-row');
  const valueCell = element('span', 'computed-val', value);
  if (note) valueCell.append(' ', element('span', 'computed-note', note));
  row.append(element('span', 'computed-key', name), valueCell);
  return row;
}

function sectionLabel(text, pill) {
  const label = element('div', 'computed-label', text);
  label.append(element('span', 'computed-pill', pill));
  return label;
}

function buildComputedHeaders() {
  const preview = element('div', 'computed-headers');
  preview.append(sectionLabel('Auto-added headers', 'always sent'));
  for (const { k, v, source } of computedHeaderRows(store.current)) {
    preview.append(previewRow(k, v, source === 'body' ? '(from body type)' : ''));
  }
  return preview;
}

export function buildHeadersTab() {
  return [buildKVTable(store.current.headers, headersEdited, true, false, false), buildComputedHeaders()];
}
