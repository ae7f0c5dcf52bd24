// The Checks editor tab: the checks run on every answer, and the captures that set variables
// from it. Rows are edited like the other tables; values may hold {{variables}}.
import { CHECK_SOURCES, OPERATORS_OF, OPERATOR_LABELS, CHECK_OPERATORS, CAPTURE_SOURCES, JSON_TYPES } from '../../core/checks.js';
import { store } from '../../store.js';
import { checkRowEdits, captureRowEdits } from '../../actions/draft.js';
import { buildRowTable } from '../widgets/row-table.js';
import { element } from '../widgets/dom.js';

const SOURCE_LABELS = { status: 'Status', time: 'Time (ms)', header: 'Header', body: 'Body', json: 'JSON value' };
const CAPTURE_LABELS = { json: 'JSON path', header: 'Header', regex: 'Regex group' };
const SCOPE_LABELS = { environment: 'active environment', collection: 'collection vars' };

const choices = (values, labels) => values.map((value) => ({ value, label: labels[value] ?? value }));

// The operators the row's source offers; an unknown source offers them all.
function operatorChoices(row) {
  return choices(OPERATORS_OF[row.on] ?? CHECK_OPERATORS, OPERATOR_LABELS);
}

function targetPlaceholder(row) {
  if (row.on === 'json') return '$.items[0].id';
  if (row.on === 'header') return 'Content-Type';
  return '';
}

function valuePlaceholder(row) {
  if (row.op === 'exists' || row.op === 'absent') return '';
  if (row.op === 'in') return '200-299 or 200,201';
  if (row.op === 'type') return JSON_TYPES.join(' | ');
  if (row.on === 'time') return 'ms';
  return 'value or {{variable}}';
}

const CHECK_COLUMNS = [
  { field: 'on', kind: 'choice', heading: 'on', options: () => choices(CHECK_SOURCES, SOURCE_LABELS) },
  { field: 'target', kind: 'text', heading: 'header or path', placeholder: targetPlaceholder, disabled: (row) => !['header', 'json'].includes(row.on) && !row.target },
  { field: 'op', kind: 'choice', heading: 'check', options: operatorChoices },
  { field: 'value', kind: 'text', heading: 'expected', placeholder: valuePlaceholder, disabled: (row) => (row.op === 'exists' || row.op === 'absent') && !row.value },
  { field: 'all', kind: 'flag', heading: '', label: 'all', title: 'With a [*] path: every match must pass, not just one' },
];

const CAPTURE_COLUMNS = [
  { field: 'var', kind: 'text', heading: 'variable', placeholder: () => 'token' },
  { field: 'from', kind: 'choice', heading: 'from', options: () => choices(CAPTURE_SOURCES, CAPTURE_LABELS) },
  {
    field: 'target', kind: 'text', heading: 'path, header or regex',
    placeholder: (row) => ({ json: '$.access_token', header: 'X-Request-Id', regex: 'id=(\\d+)' })[row.from] ?? '',
  },
  { field: 'scope', kind: 'choice', heading: 'set in', options: () => choices(['environment', 'collection'], SCOPE_LABELS) },
];

function heading(title, note) {
  const node = element('div', 'checks-heading', title);
  node.append(element('span', 'checks-note', note));
  return node;
}

export function buildChecksTab() {
  const checks = buildRowTable({
    rows: () => store.current?.checks ?? [],
    columns: CHECK_COLUMNS,
    edits: checkRowEdits,
    addLabel: '+ Add check',
    className: 'checks-table',
  });
  const captures = buildRowTable({
    rows: () => store.current?.captures ?? [],
    columns: CAPTURE_COLUMNS,
    edits: captureRowEdits,
    addLabel: '+ Add capture',
    className: 'captures-table',
  });
  return [
    heading('Checks', 'run on every answer · paths: $.a.b  $.items[0].id  $[\'odd key\']  $.items[*].id'),
    checks,
    heading('Captures', 'after an answer below 400, set a variable from it'),
    captures,
  ];
}
