// The results of running a collection: the tally, the summary line, and the two files they are
// exported as (JSON, and JUnit XML that CI servers read). Pure and free of the page, so that a
// command-line runner writes the same files.
//
// run: { collection, startedAt (ISO 8601 UTC), iterations, ended ('completed', 'stopped' at a
// failed check, 'cancelled'), durationMs, results: [{ iteration, requestId, name, method, url,
// status (null after a failed send), statusText, elapsed_ms, size, error (null or the message),
// checks: [{ name, passed, actual }], captures: [{ variable, value }] }] }. Values come masked.

// A result fails when its send failed or any of its checks did.
export function resultFailed(result) {
  return Boolean(result.error) || (result.checks ?? []).some((check) => !check.passed);
}

export function runTally(run) {
  const results = run.results ?? [];
  const checks = results.flatMap((result) => result.checks ?? []);
  return {
    requests: results.length,
    errors: results.filter((result) => result.error).length,
    failed: results.filter(resultFailed).length,
    checks: checks.length,
    checksPassed: checks.filter((check) => check.passed).length,
  };
}

const ENDINGS = { completed: 'Completed', stopped: 'Stopped at a failed check', cancelled: 'Cancelled' };

// "Completed: 12 requests, 30/32 checks passed, 1 failed send, in 2.41 s".
export function runSummary(run) {
  const tally = runTally(run);
  const parts = [
    `${tally.requests} ${tally.requests === 1 ? 'request' : 'requests'}`,
    `${tally.checksPassed}/${tally.checks} checks passed`,
  ];
  if (tally.errors > 0) parts.push(`${tally.errors} failed ${tally.errors === 1 ? 'send' : 'sends'}`);
  return `${ENDINGS[run.ended] ?? 'Running'}: ${parts.join(', ')}, in ${seconds(run.durationMs ?? 0)} s`;
}

function seconds(ms) {
  return (Math.max(0, Number(ms) || 0) / 1000).toFixed(3).replace(/\.?0+$/, '') || '0';
}

// --- JSON

export function resultsJson(run) {
  const document = {
    collection: run.collection,
    startedAt: run.startedAt,
    ended: run.ended,
    iterations: run.iterations,
    durationMs: run.durationMs,
    summary: runTally(run),
    results: run.results ?? [],
  };
  return `${JSON.stringify(document, null, 2)}\n`;
}

// --- JUnit XML, valid against Ant's schema and the Jenkins xUnit plugin's junit-10.xsd

// Characters XML 1.0 cannot hold at all (controls, lone surrogates, U+FFFE, U+FFFF) become
// U+FFFD; the five markup characters are escaped.
const NOT_XML = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const MARKUP = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };

function xmlText(value) {
  return String(value ?? '').replace(NOT_XML, '\uFFFD').replace(/[&<>"']/g, (char) => MARKUP[char]);
}

// Line breaks in an attribute would be read back as spaces; they are kept as references.
function xmlAttribute(value) {
  return xmlText(value).replace(/\r/g, '&#13;').replace(/\n/g, '&#10;').replace(/\t/g, '&#9;');
}

// A name for a schema that wants at least one character that is not white space.
function nonEmpty(value, fallback) {
  const text = String(value ?? '').trim();
  return text === '' ? fallback : text;
}

function attributes(pairs) {
  return pairs.map(([name, value]) => ` ${name}="${xmlAttribute(value)}"`).join('');
}

function testcaseName(result, iterations) {
  const name = nonEmpty(result.name, 'Untitled request');
  return iterations > 1 ? `${name} (iteration ${result.iteration})` : name;
}

function testcaseOf(result, run) {
  const open = `    <testcase${attributes([
    ['name', testcaseName(result, run.iterations)],
    ['classname', nonEmpty(run.collection, 'collection')],
    ['time', seconds(result.elapsed_ms ?? 0)],
  ])}`;
  if (result.error) {
    return `${open}>\n      <error${attributes([['type', 'send'], ['message', result.error]])}>${xmlText(`${result.method} ${result.url}\n${result.error}`)}</error>\n    </testcase>`;
  }
  const failed = (result.checks ?? []).filter((check) => !check.passed);
  if (failed.length === 0) return `${open}/>`;
  const total = result.checks.length;
  const lines = failed.map((check) => `✕ ${check.name}: ${check.actual ?? '—'}`).join('\n');
  const message = `${failed.length} of ${total} ${total === 1 ? 'check' : 'checks'} failed`;
  return `${open}>\n      <failure${attributes([['type', 'checks'], ['message', message]])}>${xmlText(lines)}</failure>\n    </testcase>`;
}

function testsuiteOf(run, id, hostname) {
  const tally = runTally(run);
  const suite = nonEmpty(run.collection, 'collection');
  const time = seconds(run.durationMs ?? 0);
  const counts = [['tests', tally.requests], ['failures', tally.failed - tally.errors], ['errors', tally.errors]];
  const results = run.results ?? [];
  return [
    `  <testsuite${attributes([
      ['name', suite], ['package', suite], ['id', String(id)], ['hostname', nonEmpty(hostname, 'localhost')],
      ['timestamp', String(run.startedAt ?? '').slice(0, 19)], ...counts, ['skipped', 0], ['time', time],
    ])}>`,
    '    <properties>',
    `      <property${attributes([['name', 'iterations'], ['value', run.iterations ?? 1]])}/>`,
    `      <property${attributes([['name', 'ended'], ['value', run.ended ?? '']])}/>`,
    '    </properties>',
    ...results.map((result) => testcaseOf(result, run)),
    `    <system-out>${xmlText(runSummary(run))}</system-out>`,
    '    <system-err></system-err>',
    '  </testsuite>',
  ];
}

// One test suite per run (a collection each), numbered from 0 in order.
export function runsJunit(runs, { hostname = 'localhost' } = {}) {
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    // Ant's schema allows no attributes here; each suite carries its counts.
    '<testsuites>',
    ...runs.flatMap((run, id) => testsuiteOf(run, id, hostname)),
    '</testsuites>',
    '',
  ].join('\n');
}

export function resultsJunit(run, { hostname = 'localhost' } = {}) {
  return runsJunit([run], { hostname });
}
