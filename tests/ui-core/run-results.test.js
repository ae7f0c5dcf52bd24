import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultsJunit, resultsJson, runSummary, runTally } from '../../ui/js/core/run-results.js';

const SCHEMAS = ['JUnit.xsd', 'junit-10.xsd'].map((name) => new URL(`../fixtures/junit/${name}`, import.meta.url).pathname);

function result(extra) {
  return {
    iteration: 1, requestId: 'r', name: 'Login', method: 'POST', url: 'http://127.0.0.1/login',
    status: 200, statusText: 'OK', elapsed_ms: 12, size: '20 B', error: null, checks: [], captures: [], ...extra,
  };
}

const run = {
  collection: 'Shop & "Co" <api>',
  startedAt: '2026-12-18T07:40:01.234Z',
  iterations: 2,
  ended: 'completed',
  durationMs: 1234567,
  results: [
    result({ checks: [{ name: 'status in 200-299', passed: true, actual: '200' }] }),
    result({ iteration: 2, name: 'Me\u0001\uD800 <&>', checks: [
      { name: 'json $.id equals 6', passed: false, actual: '5' },
      { name: 'header X exists', passed: false, actual: null },
      { name: 'status eq 200', passed: true, actual: '200' },
    ] }),
    result({ iteration: 2, name: '  ', status: null, error: 'Connection refused\nby "peer" ]]>', elapsed_ms: undefined }),
  ],
};

test('the tally and the summary line count requests, checks and failed sends', () => {
  assert.deepEqual(runTally(run), { requests: 3, errors: 1, failed: 2, checks: 4, checksPassed: 2 });
  assert.equal(runSummary(run), 'Completed: 3 requests, 2/4 checks passed, 1 failed send, in 1234.567 s');
  assert.equal(runSummary({ ended: 'cancelled', results: [result({})], durationMs: 0 }), 'Cancelled: 1 request, 0/0 checks passed, in 0 s');
  const parsed = JSON.parse(resultsJson(run));
  assert.deepEqual([parsed.collection, parsed.summary, parsed.results.length], [run.collection, runTally(run), 3]);
});

test('the JUnit report is valid against Ant\'s schema and the Jenkins one, whatever the names hold', () => {
  const dir = mkdtempSync(join(tmpdir(), 'junit-'));
  try {
    const cases = [
      ['a run with failures, errors and hostile text', run],
      ['an empty run', { ...run, collection: '', results: [] }],
      ['one iteration', { ...run, iterations: 1, results: run.results.slice(0, 1) }],
    ];
    for (const [name, value] of cases) {
      const file = join(dir, 'report.xml');
      writeFileSync(file, resultsJunit(value));
      for (const schema of SCHEMAS) {
        execFileSync('xmllint', ['--noout', '--schema', schema, file], { stdio: 'pipe' });
      }
      assert.ok(true, name);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  const xml = resultsJunit(run);
  assert.match(xml, /<testsuite name="Shop &amp; &quot;Co&quot; &lt;api&gt;" package="[^"]+" id="0" hostname="localhost" timestamp="2026-12-18T07:40:01" tests="3" failures="1" errors="1" skipped="0" time="1234.567">/);
  assert.match(xml, /<testcase name="Me\uFFFD\uFFFD &lt;&amp;&gt; \(iteration 2\)"/);
  assert.match(xml, /<failure type="checks" message="2 of 3 checks failed">✕ json \$.id equals 6: 5\n✕ header X exists: —<\/failure>/);
  assert.match(xml, /<testcase name="Untitled request \(iteration 2\)" classname="[^"]+" time="0">\n {6}<error type="send" message="Connection refused&#10;by &quot;peer&quot; ]]&gt;">/);
});
