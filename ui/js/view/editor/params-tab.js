// The Params editor tab: the parameter table, kept in step with the URL, and the path variables.
import { extractPathParams } from '../../core/url.js';
import { store } from '../../store.js';
import { paramRowEdits, setPathVariable } from '../../actions/draft.js';
import { activeVariables } from '../../actions/variables.js';
import { buildKVTable, refillKVTable } from '../widgets/kv-table.js';
import { element, textField } from '../widgets/dom.js';

const $ = window.jQuery;

// Laid out on the key-value table's columns so that names and values line up with the
// parameter rows above; the outer columns stay empty.
function buildPathVariableTable(rows) {
  const table = element('table', 'kv-table with-check path-vars-table');
  const head = element('tr');
  head.append(element('th', 'kv-check-col'), element('th', '', 'variable'), element('th', '', 'value'), element('th', 'kv-del-col'));
  const thead = element('thead');
  thead.append(head);
  const body = element('tbody');
  for (const row of rows) {
    const input = textField('kv-input path-var-value', row.v, 'value');
    $(input).on('input', () => setPathVariable(row.k, input.value));
    const valueCell = element('td');
    valueCell.append(input);
    const tr = element('tr');
    tr.append(element('td'), element('td', 'path-var-name', row.k), valueCell, element('td'));
    body.append(tr);
  }
  table.append(thead, body);
  return table;
}

// The path variables drawn, to tell whether a URL edit changed them.
let drawnPathNames = [];

function buildPathParamsSection() {
  const names = extractPathParams(store.current.url);
  drawnPathNames = names;
  if (names.length === 0) return null;
  const section = element('div', 'path-vars');
  section.append(element('div', 'section-label', 'Path Variables'), buildPathVariableTable(store.current.pathParams));
  return section;
}

export function buildParamsTab() {
  const nodes = [buildKVTable(store.current.params, paramRowEdits, { checks: true, variables: activeVariables })];
  const pathSection = buildPathParamsSection();
  if (pathSection) nodes.push(pathSection);
  return nodes;
}

function drawnPathNamesMatch(url) {
  const names = extractPathParams(url);
  return names.length === drawnPathNames.length && names.every((name, idx) => name === drawnPathNames[idx]);
}

// A URL edit that leaves the path variables as they are only changes the parameter rows, which
// the drawn table takes over in place. False when the tab must be drawn again.
export function refreshParamsTab() {
  const table = document.querySelector('#tab-content .kv-block');
  return Boolean(table && drawnPathNamesMatch(store.current.url) && refillKVTable(table, store.current.params));
}
