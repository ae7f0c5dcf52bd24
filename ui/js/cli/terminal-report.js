// The run as the terminal shows it: a line per request (method, name, status, time, size,
// checks), the failed checks and the send's error under it, and a summary per collection.
// Colours only when asked for (a terminal without NO_COLOR).
import { runSummary, resultFailed } from '../core/run-results.js';

const COLORS = { red: '31', green: '32', yellow: '33', dim: '2', bold: '1' };

export function painter(enabled) {
  return (color, text) => (enabled ? `\u001b[${COLORS[color]}m${text}\u001b[0m` : text);
}

// Whether colours go to the terminal: only a terminal, and never with NO_COLOR set (to anything
// but the empty text).
export function wantsColor({ isTerminal, noColor }) {
  return isTerminal && (noColor === null || noColor === undefined || noColor === '');
}

const pad = (text, width) => (text.length >= width ? text : text + ' '.repeat(width - text.length));

function statusText(result) {
  if (result.error) return 'ERROR';
  return `${result.status}${result.statusText ? ` ${result.statusText}` : ''}`;
}

function checksText(result) {
  const checks = result.checks ?? [];
  if (checks.length === 0) return '';
  return `${checks.filter((check) => check.passed).length}/${checks.length} checks`;
}

// The lines of one result, without line ends.
export function resultLines(result, paint, { iterations = 1 } = {}) {
  const failed = resultFailed(result);
  const mark = failed ? paint('red', '✕') : paint('green', '✓');
  const status = statusText(result);
  const statusColor = result.error || result.status >= 500 ? 'red' : result.status >= 400 ? 'yellow' : 'green';
  const name = iterations > 1 ? `${result.name} (${result.iteration})` : result.name;
  const columns = [
    `${mark} ${pad(result.method ?? '', 7)}`,
    pad(name ?? '', 28),
    paint(statusColor, pad(status, 16)),
    pad(result.error ? '' : `${result.elapsed_ms} ms`, 9),
    pad(result.size ?? '', 10),
    checksText(result),
  ];
  const lines = [columns.join(' ').trimEnd()];
  if (result.error) lines.push(`    ${paint('red', result.error)}`);
  for (const check of (result.checks ?? []).filter((candidate) => !candidate.passed)) {
    lines.push(`    ${paint('red', '✕')} ${check.name}: ${check.actual ?? '—'}`);
  }
  return lines;
}

export function runHeading(run, paint) {
  return paint('bold', `▶ ${run.collection}`);
}

export function runFooter(run, paint) {
  const failed = (run.results ?? []).some(resultFailed);
  return paint(failed ? 'red' : 'green', runSummary(run));
}
