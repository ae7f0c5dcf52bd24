// The response's Checks tab: each check passed or failed with the actual value, and what each
// capture set; its title counts the checks passed, "3/4".
import { checksTally } from '../../core/checks.js';
import { element } from '../widgets/dom.js';

const $ = window.jQuery;

function checkLine({ name, passed, actual, problem }) {
  const row = element('div', `rc-row ${passed ? 'rc-pass' : 'rc-fail'}`);
  row.append(
    element('span', 'rc-mark', passed ? '✓' : '✕'),
    element('span', 'rc-name', name),
    element('span', 'rc-actual', actual === null ? '—' : actual),
  );
  if (problem && !passed) row.append(element('span', 'rc-problem', problem));
  return row;
}

function captureLine({ var: name, value, problem }) {
  const set = value !== null && !problem;
  const row = element('div', `rc-row rc-capture ${set ? 'rc-pass' : 'rc-fail'}`);
  row.append(
    element('span', 'rc-mark', set ? '←' : '∅'),
    element('span', 'rc-name', `{{${name}}}`),
    element('span', 'rc-actual', set ? value : 'left as it was'),
  );
  if (problem) row.append(element('span', 'rc-problem', problem));
  return row;
}

// The tab shows only for an answer whose request has checks or captures.
export function showChecks(outcome) {
  const panel = document.getElementById('res-checks-panel');
  const has = Boolean(outcome) && (outcome.checks.length > 0 || outcome.captures.length > 0);
  $('#res-checks-tab').toggle(has);
  const tally = has ? checksTally(outcome.checks) : '';
  const allPassed = has && outcome.checks.every((check) => check.passed);
  $('#res-checks-count').text(tally).toggle(tally !== '').toggleClass('rc-failed', !allPassed);
  if (!has) {
    panel.replaceChildren();
    return;
  }
  const parts = [];
  if (outcome.checks.length) parts.push(element('div', 'rc-heading', 'Checks'), ...outcome.checks.map(checkLine));
  if (outcome.captures.length) parts.push(element('div', 'rc-heading', 'Captures'), ...outcome.captures.map(captureLine));
  panel.replaceChildren(...parts);
}
