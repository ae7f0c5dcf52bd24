// The read-only preview, under the header table, of the headers added to the request without
// a row of its own.
import { computedHeaderRows } from '../core/headers.js';
import { store } from '../store.js';
import { element } from './dom.js';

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

export function buildComputedHeaders() {
  const preview = element('div', 'computed-headers');
  preview.append(sectionLabel('Auto-added headers', 'always sent'));
  for (const { k, v, source } of computedHeaderRows(store.current)) {
    preview.append(previewRow(k, v, source === 'body' ? '(from body type)' : ''));
  }
  return preview;
}
