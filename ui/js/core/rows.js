// Key-value rows (query parameters, headers, form fields, variables).

// Only an explicit false disables a row; rows from older files have no flag at all.
export function rowIsOn(row) {
  return row.enabled !== false;
}

// What the editor tab badges count: enabled rows with a key (a key of spaces counts).
export function countActiveRows(rows) {
  return (rows ?? []).filter((row) => row.k && rowIsOn(row)).length;
}
