// The key-value table: query parameters, headers, form fields and environment variables.
// It edits its list in place; every edit ends in the row change of its variant.
import { rowIsOn } from '../core/rows.js';
import { element } from './dom.js';
import { attachKeyAC, attachValueAC } from './autocomplete.js';

const $ = window.jQuery;

function field(className, value, placeholder, type = 'text') {
  const input = element('input', `kv-input ${className}`);
  input.type = type;
  input.value = value ?? '';
  input.placeholder = placeholder;
  input.spellcheck = false;
  input.autocomplete = 'off';
  return input;
}

function headRow(withCheck) {
  const row = element('tr');
  if (withCheck) row.append(element('th', 'kv-check-col'));
  row.append(element('th', '', 'key'), element('th', '', 'value'), element('th', 'kv-del-col'));
  return row;
}

// arr: the rows; onChange: the change notification, run after every edit of a row (the
// parameter table's also rewrites the URL's query). The flags choose the variant: headers,
// parameters and form rows have the enable checkbox; headers get name and value suggestions.
export function buildKVTable(arr, onChange, isHeaders = false, isParams = false, isForm = false) {
  const withCheck = isHeaders || isParams || isForm;
  const rowChange = onChange ?? (() => {});

  const body = element('tbody');
  const drawRow = (row, idx) => {
    if (withCheck && row.enabled === undefined) row.enabled = true;
    const tr = element('tr', withCheck && !rowIsOn(row) ? 'kv-row kv-row-disabled' : 'kv-row');
    const keyInput = field('kv-key', row.k, 'key');
    const valueInput = field('kv-value', row.v, 'value', row.secret ? 'password' : 'text');
    const remove = element('button', 'kv-del', '✕');
    remove.title = 'Delete row';
    if (withCheck) {
      const check = element('input', 'kv-check');
      check.type = 'checkbox';
      check.checked = rowIsOn(row);
      $(check).on('change', () => {
        row.enabled = check.checked;
        tr.classList.toggle('kv-row-disabled', !check.checked);
        rowChange();
      });
      tr.append(element('td', 'kv-check-cell'));
      tr.lastChild.append(check);
    }
    $(keyInput).on('input', () => {
      row.k = keyInput.value;
      rowChange();
    });
    $(valueInput).on('input', () => {
      row.v = valueInput.value;
      rowChange();
    });
    $(remove).on('click', () => {
      arr.splice(arr.indexOf(row), 1);
      drawRows();
      rowChange();
    });
    if (isHeaders) {
      attachKeyAC(keyInput, valueInput, row, rowChange);
      if (row.k) attachValueAC(valueInput, row.k, row, rowChange);
    }
    const keyCell = element('td');
    const valueCell = element('td');
    const removeCell = element('td', 'kv-del-cell');
    keyCell.append(keyInput);
    valueCell.append(valueInput);
    removeCell.append(remove);
    tr.append(keyCell, valueCell, removeCell);
    tr.dataset.idx = String(idx);
    return tr;
  };
  const drawRows = () => body.replaceChildren(...arr.map(drawRow));
  drawRows();

  const table = element('table', withCheck ? 'kv-table with-check' : 'kv-table');
  const head = element('thead');
  head.append(headRow(withCheck));
  table.append(head, body);

  const add = element('button', 'kv-add', '+ Add row');
  $(add).on('click', () => {
    arr.push({ k: '', v: '', enabled: true });
    drawRows();
    body.lastChild?.querySelector('.kv-key')?.focus();
  });

  const block = element('div', 'kv-block');
  block.append(table, add);
  return block;
}
