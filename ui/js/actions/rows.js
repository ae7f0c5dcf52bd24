// Edits of a list of key-value rows: query parameters, headers, form fields, variables. Each
// changes the list in place, so that whoever shares it (a committed request, an environment)
// sees the edit and the rows keep the shape the data file gives them; then it runs the caller's
// announcement of an edit of that list, told which kind of edit it was ('field', 'switch',
// 'add' or 'remove'). A position outside the list changes nothing and announces nothing.
// Rows of other shapes (checks, captures) name their own fields and their own blank row.

const TEXT_FIELDS = Object.freeze(['k', 'v']);
const blankKeyValueRow = () => ({ k: '', v: '', enabled: true });

function rowAt(rows, idx) {
  return Number.isInteger(idx) && idx >= 0 && idx < rows.length ? rows[idx] : null;
}

// field: 'k' (the key or name) or 'v' (the value), or one of `fields` for rows of another shape.
function setRowField(rows, idx, field, text, announce, fields = TEXT_FIELDS) {
  const row = rowAt(rows, idx);
  if (!row || !fields.includes(field)) return;
  row[field] = text;
  announce('field');
}

export function switchRow(rows, idx, on, announce) {
  const row = rowAt(rows, idx);
  if (!row) return;
  row.enabled = Boolean(on);
  announce('switch');
}

// A blank row at the end.
function addRow(rows, announce, blank = blankKeyValueRow) {
  rows.push(blank());
  announce('add');
}

function removeRow(rows, idx, announce) {
  if (!rowAt(rows, idx)) return;
  rows.splice(idx, 1);
  announce('remove');
}

// The four edits bound to one announcement, as a table reports them: each takes the list the
// table shows (which an edit of the URL may have replaced since it was drawn) and a position.
// Rows of another shape give the fields that may be set and how a blank row looks.
export function rowEdits(announce, { fields = TEXT_FIELDS, blank = blankKeyValueRow } = {}) {
  return {
    setField: (rows, idx, field, text) => setRowField(rows, idx, field, text, announce, fields),
    switchRow: (rows, idx, on) => switchRow(rows, idx, on, announce),
    add: (rows) => addRow(rows, announce, blank),
    remove: (rows, idx) => removeRow(rows, idx, announce),
  };
}
