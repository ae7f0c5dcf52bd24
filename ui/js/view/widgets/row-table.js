// A table of rows with fields of their own (checks, captures): the key-value table's manners
// — an enable checkbox, a delete button, "+ Add" — with text fields, choices and flags per
// column. It draws and reports what the user did; its caller's actions change the rows.
import { rowIsOn } from '../../core/rows.js';
import { element, textField } from './dom.js';

const $ = window.jQuery;

// A value the program does not know is kept and shown for what it is.
const notUnderstood = (value) => `${value} (not understood)`;

function choiceField(column, row) {
  const select = element('select', 'rt-input rt-select');
  select.dataset.field = column.field;
  const options = column.options(row);
  const value = row[column.field];
  for (const { value: optionValue, label } of options) {
    const option = element('option', '', label);
    option.value = optionValue;
    select.append(option);
  }
  if (!options.some((option) => option.value === value)) {
    const option = element('option', 'rt-unknown', notUnderstood(value ?? ''));
    option.value = value ?? '';
    select.append(option);
    select.classList.add('rt-not-understood');
  }
  select.value = value ?? '';
  return select;
}

function flagField(column, row) {
  const label = element('label', 'rt-flag');
  const box = element('input', 'rt-flag-box');
  box.type = 'checkbox';
  box.dataset.field = column.field;
  box.checked = Boolean(row[column.field]);
  label.title = column.title ?? '';
  label.append(box, column.label);
  return label;
}

function textColumnField(column, row) {
  const input = textField('kv-input rt-input', row[column.field], column.placeholder?.(row) ?? '');
  input.dataset.field = column.field;
  input.disabled = Boolean(column.disabled?.(row));
  return input;
}

const FIELD_BUILDERS = { text: textColumnField, choice: choiceField, flag: flagField };

// rows(): the list shown, read at each edit (the first row added may make it); columns: [{
// field, kind: 'text' | 'choice' | 'flag', heading, placeholder(row), disabled(row),
// options(row) }]; edits: { setField(idx, field, value), switchRow(idx, on), add(), remove(idx) };
// addLabel: the add button's text; className: the table's own class.
export function buildRowTable({ rows, columns, edits, addLabel, className = '' }) {
  const body = element('tbody');
  const positionOf = (node) => node.closest('tr').sectionRowIndex;

  const drawRow = (row) => {
    const tr = element('tr', rowIsOn(row) ? 'kv-row rt-row' : 'kv-row rt-row kv-row-disabled');
    const check = element('input', 'kv-check');
    check.type = 'checkbox';
    check.checked = rowIsOn(row);
    const checkCell = element('td', 'kv-check-cell');
    checkCell.append(check);
    tr.append(checkCell);
    for (const column of columns) {
      const td = element('td', `rt-cell rt-${column.field}`);
      td.append(FIELD_BUILDERS[column.kind](column, row));
      tr.append(td);
    }
    const remove = element('button', 'kv-del', '✕');
    remove.title = 'Delete row';
    const removeCell = element('td', 'kv-del-cell');
    removeCell.append(remove);
    tr.append(removeCell);
    return tr;
  };

  const drawRows = () => body.replaceChildren(...rows().map(drawRow));
  // A choice may change what the row's other fields offer: the row is drawn again.
  const redrawRow = (tr) => {
    const row = rows()[tr.sectionRowIndex];
    if (row) tr.replaceWith(drawRow(row));
  };
  drawRows();

  $(body).on('input', 'input.rt-input', (event) => {
    edits.setField(positionOf(event.target), event.target.dataset.field, event.target.value);
  });
  $(body).on('change', 'select.rt-input', (event) => {
    const tr = event.target.closest('tr');
    edits.setField(positionOf(event.target), event.target.dataset.field, event.target.value);
    redrawRow(tr);
  });
  $(body).on('change', '.rt-flag-box', (event) => {
    edits.setField(positionOf(event.target), event.target.dataset.field, event.target.checked);
  });
  $(body).on('change', '.kv-check', (event) => {
    event.target.closest('tr').classList.toggle('kv-row-disabled', !event.target.checked);
    edits.switchRow(positionOf(event.target), event.target.checked);
  });
  $(body).on('click', '.kv-del', (event) => {
    edits.remove(positionOf(event.target));
    drawRows();
  });

  const head = element('tr');
  head.append(element('th', 'kv-check-col'), ...columns.map((column) => element('th', '', column.heading ?? '')), element('th', 'kv-del-col'));
  const thead = element('thead');
  thead.append(head);
  const table = element('table', `kv-table with-check rt-table ${className}`.trim());
  table.append(thead, body);

  const add = element('button', 'kv-add', addLabel);
  $(add).on('click', () => {
    edits.add();
    drawRows();
    body.lastChild?.querySelector('input.rt-input, select.rt-input')?.focus();
  });
  const block = element('div', 'kv-block rt-block');
  block.append(table, add);
  return block;
}
