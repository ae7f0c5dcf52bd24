// The key-value table: query parameters, headers, form fields and environment variables.
// It edits its list in place; every edit ends in the row change of its variant.
import { rowIsOn } from '../../core/rows.js';
import { element, textField } from './dom.js';
import { attachKeyAC, attachValueAC } from './autocomplete.js';

const $ = window.jQuery;

// Each drawn table's refill, for refillKVTable.
const refills = new WeakMap();

function headRow(withCheck) {
  const row = element('tr');
  if (withCheck) row.append(element('th', 'kv-check-col'));
  row.append(element('th', '', 'key'), element('th', '', 'value'), element('th', 'kv-del-col'));
  return row;
}

function cell(className, child) {
  const td = element('td', className);
  td.append(child);
  return td;
}

// arr: the rows; onChange: the change notification, run after every edit of a row (the
// parameter table's also rewrites the URL's query). The flags choose the variant: headers,
// parameters and form rows have the enable checkbox; headers get name and value suggestions.
export function buildKVTable(arr, onChange, isHeaders = false, isParams = false, isForm = false) {
  const withCheck = isHeaders || isParams || isForm;
  const rowChange = onChange ?? (() => {});
  let rows = arr;

  const drawRow = (row) => {
    if (withCheck && row.enabled === undefined) row.enabled = true;
    const tr = element('tr', withCheck && !rowIsOn(row) ? 'kv-row kv-row-disabled' : 'kv-row');
    if (withCheck) {
      const check = element('input', 'kv-check');
      check.type = 'checkbox';
      check.checked = rowIsOn(row);
      tr.append(cell('kv-check-cell', check));
    }
    const keyInput = textField('kv-input kv-key', row.k, 'key');
    const valueInput = textField('kv-input kv-value', row.v, 'value', row.secret ? 'password' : 'text');
    const remove = element('button', 'kv-del', '✕');
    remove.title = 'Delete row';
    tr.append(cell('', keyInput), cell('', valueInput), cell('kv-del-cell', remove));
    if (isHeaders) {
      attachKeyAC(keyInput, valueInput, row, rowChange);
      if (row.k) attachValueAC(valueInput, row.k, row, rowChange);
    }
    return tr;
  };

  const body = element('tbody');
  const drawRows = () => body.replaceChildren(...rows.map(drawRow));
  drawRows();

  // One set of handlers for all rows; a row is found by its position, which the drawing keeps
  // equal to its position in the list.
  const rowOf = (event) => rows[event.target.closest('tr').sectionRowIndex];
  $(body).on('input', '.kv-key, .kv-value', (event) => {
    rowOf(event)[event.target.classList.contains('kv-key') ? 'k' : 'v'] = event.target.value;
    rowChange();
  });
  $(body).on('change', '.kv-check', (event) => {
    rowOf(event).enabled = event.target.checked;
    event.target.closest('tr').classList.toggle('kv-row-disabled', !event.target.checked);
    rowChange();
  });
  $(body).on('click', '.kv-del', (event) => {
    rows.splice(rows.indexOf(rowOf(event)), 1);
    drawRows();
    rowChange();
  });

  const table = element('table', withCheck ? 'kv-table with-check' : 'kv-table');
  const head = element('thead');
  head.append(headRow(withCheck));
  table.append(head, body);

  const add = element('button', 'kv-add', '+ Add row');
  $(add).on('click', () => {
    rows.push({ k: '', v: '', enabled: true });
    drawRows();
    body.lastChild?.querySelector('.kv-key')?.focus();
  });

  const block = element('div', 'kv-block');
  block.append(table, add);

  if (isParams) refills.set(block, (next) => {
    rows = next;
    const drawn = body.children;
    while (drawn.length > rows.length) body.lastChild.remove();
    rows.forEach((row, idx) => {
      if (idx >= drawn.length) {
        body.append(drawRow(row));
        return;
      }
      if (withCheck && row.enabled === undefined) row.enabled = true;
      const tr = drawn[idx];
      const fields = tr.querySelectorAll('.kv-input');
      if (fields[0].value !== row.k) fields[0].value = row.k;
      if (fields[1].value !== row.v) fields[1].value = row.v;
      if (withCheck) {
        tr.querySelector('.kv-check').checked = rowIsOn(row);
        tr.classList.toggle('kv-row-disabled', !rowIsOn(row));
      }
    });
  });
  return block;
}

// Shows the parameter rows rebuilt from the URL in the parameter table already drawn, changing
// only the fields whose text changed: redrawing every field of a table with dozens of rows
// costs more than a frame. False when the block is no parameter table.
export function refillKVTable(block, rows) {
  const refill = refills.get(block);
  refill?.(rows);
  return Boolean(refill);
}
