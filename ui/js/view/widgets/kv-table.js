// The key-value table: query parameters, headers, form fields and environment variables.
// It draws a list of rows and reports each edit the user makes to its caller's actions.
import { rowIsOn } from '../../core/rows.js';
import { element, textField } from './dom.js';
import { attachKeyAC, attachValueAC } from './autocomplete.js';
import { showVariables, redrawVariables } from './variable-field.js';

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

// rows: the list shown; edits: { setField(rows, idx, field, text), switchRow(rows, idx, on),
// add(rows), remove(rows, idx) }, which make the change the user asked for (the table itself
// never writes a row). checks: the enable checkbox (parameters, headers, form rows);
// suggestions: header name and value suggestions on the fields; variables: the `{{name}}`
// tokens of both fields shown (see variable-field.js).
export function buildKVTable(rows, edits, { checks = false, suggestions = false, variables = null } = {}) {
  let shown = rows;
  const body = element('tbody');
  // A row's position in the list is its position among the drawn rows.
  const positionOf = (node) => node.closest('tr').sectionRowIndex;

  const drawRow = (row) => {
    const tr = element('tr', checks && !rowIsOn(row) ? 'kv-row kv-row-disabled' : 'kv-row');
    if (checks) {
      const check = element('input', 'kv-check');
      check.type = 'checkbox';
      check.checked = rowIsOn(row);
      tr.append(cell('kv-check-cell', check));
    }
    const keyInput = textField('kv-input kv-key', row.k, 'key');
    const valueInput = textField('kv-input kv-value', row.v, 'value', row.secret ? 'password' : 'text');
    const remove = element('button', 'kv-del', '✕');
    remove.title = 'Delete row';
    const shownKey = variables ? showVariables(keyInput, variables) : keyInput;
    const shownValue = variables ? showVariables(valueInput, variables) : valueInput;
    tr.append(cell('', shownKey), cell('', shownValue), cell('kv-del-cell', remove));
    if (suggestions) {
      const chooseValue = (value) => edits.setField(shown, positionOf(tr), 'v', value);
      attachKeyAC(keyInput, valueInput, (name) => {
        edits.setField(shown, positionOf(tr), 'k', name);
        attachValueAC(valueInput, name, chooseValue);
      });
      if (row.k) attachValueAC(valueInput, row.k, chooseValue);
    }
    return tr;
  };

  const drawRows = () => body.replaceChildren(...shown.map(drawRow));
  drawRows();

  // One set of handlers for all rows.
  $(body).on('input', '.kv-key, .kv-value', (event) => {
    const field = event.target.classList.contains('kv-key') ? 'k' : 'v';
    edits.setField(shown, positionOf(event.target), field, event.target.value);
  });
  $(body).on('change', '.kv-check', (event) => {
    event.target.closest('tr').classList.toggle('kv-row-disabled', !event.target.checked);
    edits.switchRow(shown, positionOf(event.target), event.target.checked);
  });
  $(body).on('click', '.kv-del', (event) => {
    edits.remove(shown, positionOf(event.target));
    drawRows();
  });

  const table = element('table', checks ? 'kv-table with-check' : 'kv-table');
  const head = element('thead');
  head.append(headRow(checks));
  table.append(head, body);

  const add = element('button', 'kv-add', '+ Add row');
  $(add).on('click', () => {
    edits.add(shown);
    drawRows();
    body.lastChild?.querySelector('.kv-key')?.focus();
  });

  const block = element('div', 'kv-block');
  block.append(table, add);

  refills.set(block, (next) => {
    shown = next;
    const drawn = body.children;
    while (drawn.length > shown.length) body.lastChild.remove();
    shown.forEach((row, idx) => {
      if (idx >= drawn.length) {
        body.append(drawRow(row));
        return;
      }
      const tr = drawn[idx];
      const fields = tr.querySelectorAll('.kv-input');
      if (fields[0].value !== row.k) {
        fields[0].value = row.k;
        redrawVariables(fields[0]);
      }
      if (fields[1].value !== row.v) {
        fields[1].value = row.v;
        redrawVariables(fields[1]);
      }
      if (checks) {
        tr.querySelector('.kv-check').checked = rowIsOn(row);
        tr.classList.toggle('kv-row-disabled', !rowIsOn(row));
      }
    });
  });
  return block;
}

// Shows the parameter rows rebuilt from the URL in the parameter table already drawn, changing
// only the fields whose text changed: redrawing every field of a table with dozens of rows
// costs more than a frame. False when the block is no key-value table.
export function refillKVTable(block, rows) {
  const refill = refills.get(block);
  refill?.(rows);
  return Boolean(refill);
}
