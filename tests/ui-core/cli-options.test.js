import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readRunArguments, RUN_HELP, UsageError } from '../../ui/js/cli/options.js';
import { chosenCollections, applyEnvironment, shardSlices } from '../../ui/js/cli/selection.js';
import { exitStatus, runsJson } from '../../ui/js/cli/main.js';
import { resultsJson } from '../../ui/js/core/run-results.js';

test('the run options are read as given, with their defaults', () => {
  const options = readRunArguments([
    'data.json', '--collection', 'Shop', '--collection=c2', '--env', 'Local', '--var', 'a=b=c', '--iterations', '3',
    '--delay-ms=0', '--timeout-ms', '500', '--bail', '--shard', '2/3', '--reporter', 'cli,junit', '--out-json', 'r.json',
    '--out-junit', 'r.xml', '--no-log',
  ]);
  assert.deepEqual(options, {
    dataFile: 'data.json', collections: ['Shop', 'c2'], env: 'Local', vars: [{ k: 'a', v: 'b=c' }], iterations: 3, delayMs: 0,
    timeoutMs: 500, bail: true, shard: { index: 2, count: 3 }, reporters: ['cli', 'junit'], outJson: 'r.json', outJunit: 'r.xml',
    log: false, help: false,
  });
  assert.deepEqual(readRunArguments(['--help']), { help: true });
  assert.deepEqual(readRunArguments(['d.json', '-h']), { help: true });
});

test('every option is in the help text', () => {
  for (const option of ['--collection', '--env', '--var', '--iterations', '--delay-ms', '--timeout-ms', '--bail', '--shard', '--reporter', '--out-json', '--out-junit', '--no-log', '--help']) {
    assert.match(RUN_HELP, new RegExp(`^  ${option}\\b`, 'm'), option);
  }
});

test('a mistake on the command line is a usage error naming it', () => {
  const cases = [
    [[], /no data file/],
    [['a.json', 'b.json'], /"b.json" is a second one/],
    [['a.json', '--colour'], /unknown option "--colour"/],
    [['a.json', '--bail=yes'], /unknown option "--bail=yes"/],
    [['a.json', '--env'], /--env needs a value/],
    [['a.json', '--var', 'novalue'], /--var wants KEY=VALUE, not "novalue"/],
    [['a.json', '--var', '=x'], /--var wants KEY=VALUE/],
    [['a.json', '--iterations', '0'], /--iterations wants a whole number of at least 1, not "0"/],
    [['a.json', '--iterations', '1.5'], /--iterations/],
    [['a.json', '--delay-ms', '-1'], /--delay-ms/],
    [['a.json', '--timeout-ms', '0'], /--timeout-ms/],
    [['a.json', '--shard', '3/2'], /--shard wants K\/N/],
    [['a.json', '--shard', '0/2'], /--shard/],
    [['a.json', '--shard', '1'], /--shard/],
    [['a.json', '--reporter', 'cli,html'], /--reporter takes cli, json, junit, not "html"/],
    [['a.json', '--reporter', ''], /--reporter/],
  ];
  for (const [args, message] of cases) {
    assert.throws(() => readRunArguments(args), (error) => error instanceof UsageError && message.test(error.message), args.join(' '));
  }
});

function workspace() {
  const req = (id) => ({ id, name: id, method: 'GET', url: `http://x/${id}` });
  return {
    collections: [
      { id: 'c1', name: 'One', requests: [req('a'), req('b'), req('c')] },
      { id: 'c2', name: 'Two', requests: [req('d'), req('e')] },
      { id: 'c3', name: 'Empty', requests: [] },
    ],
    environments: [{ id: 'e1', name: 'Local', vars: [{ k: 'host', v: 'one' }] }, { id: 'e2', name: 'Stage', vars: [] }],
    activeEnvId: 'e1',
  };
}

test('collections are chosen by name or id in the order asked; an unknown one is a usage error', () => {
  const ws = workspace();
  assert.deepEqual(chosenCollections(ws, []).map((c) => c.id), ['c1', 'c2', 'c3']);
  assert.deepEqual(chosenCollections(ws, ['Two', 'c1']).map((c) => c.id), ['c2', 'c1']);
  assert.throws(() => chosenCollections(ws, ['Three']), /no collection "Three"/);
});

test('the environment asked for becomes the active one and --var values go into it', () => {
  const cases = [
    { env: null, vars: [{ k: 'host', v: 'two' }], active: 'e1', vars1: [{ k: 'host', v: 'two' }] },
    { env: 'Stage', vars: [{ k: 'x', v: '1' }], active: 'e2', vars1: [{ k: 'host', v: 'one' }] },
    { env: 'e2', vars: [], active: 'e2', vars1: [{ k: 'host', v: 'one' }] },
  ];
  for (const { env, vars, active, vars1 } of cases) {
    const ws = workspace();
    applyEnvironment(ws, env, vars);
    assert.equal(ws.activeEnvId, active);
    assert.deepEqual(ws.environments[0].vars, vars1);
    if (active === 'e2') assert.deepEqual(ws.environments[1].vars, vars);
  }
  assert.throws(() => applyEnvironment(workspace(), 'Prod', []), /no environment "Prod"/);
  const bare = { collections: [], environments: [], activeEnvId: null };
  applyEnvironment(bare, null, [{ k: 'a', v: '1' }]);
  assert.deepEqual(bare.environments.map((env) => [env.id === bare.activeEnvId, env.vars]), [[true, [{ k: 'a', v: '1' }]]]);
});

test('shards are contiguous slices of the selected requests across collections, covering each request once', () => {
  const collections = workspace().collections;
  const sliceIds = (shard) => shardSlices(collections, shard).map(({ collection, ids }) => `${collection.id}:${ids.join('')}`);
  assert.deepEqual(sliceIds(null), ['c1:abc', 'c2:de', 'c3:']);
  assert.deepEqual([1, 2].map((index) => sliceIds({ index, count: 2 })), [['c1:abc'], ['c2:de']]);
  assert.deepEqual([1, 2, 3].map((index) => sliceIds({ index, count: 3 })), [['c1:ab'], ['c1:c', 'c2:d'], ['c2:e']]);
  assert.deepEqual([1, 2, 3, 4, 5, 6].map((index) => sliceIds({ index, count: 6 }).join()), ['c1:a', 'c1:b', 'c1:c', 'c2:d', 'c2:e', '']);
});

test('the exit status: a failed send outweighs a failed check, which outweighs success', () => {
  const ok = { error: null, checks: [{ passed: true }] };
  const failedCheck = { error: null, checks: [{ passed: false }] };
  const failedSend = { error: 'refused', checks: [] };
  const cases = [[[], 0], [[ok], 0], [[ok, failedCheck], 1], [[failedCheck, failedSend], 2], [[failedSend], 2]];
  for (const [results, status] of cases) {
    assert.equal(exitStatus([{ results: [] }, { results }]), status, JSON.stringify(results));
  }
});

test('the JSON results of one collection are the app\'s document; of several, a list of them', () => {
  const run = (name) => ({ collection: name, startedAt: '2026-01-01T00:00:00.000Z', ended: 'completed', iterations: 1, durationMs: 5, results: [] });
  assert.equal(runsJson([run('A')]), resultsJson(run('A')));
  assert.deepEqual(JSON.parse(runsJson([run('A'), run('B')])), [JSON.parse(resultsJson(run('A'))), JSON.parse(resultsJson(run('B')))]);
  assert.equal(runsJson([]), '[]\n');
});

test('colours only on a terminal without NO_COLOR, and never in the plain lines', async () => {
  const { wantsColor, painter, resultLines } = await import('../../ui/js/cli/terminal-report.js');
  const cases = [
    [{ isTerminal: true, noColor: null }, true],
    [{ isTerminal: true, noColor: '' }, true],
    [{ isTerminal: true, noColor: '1' }, false],
    [{ isTerminal: false, noColor: null }, false],
  ];
  for (const [input, expected] of cases) assert.equal(wantsColor(input), expected, JSON.stringify(input));
  const failed = { iteration: 1, name: 'Orders', method: 'GET', status: 200, statusText: 'OK', elapsed_ms: 4, size: '13 B', error: null,
    checks: [{ name: 'json $.count equals 2', passed: false, actual: '3' }] };
  assert.deepEqual(resultLines(failed, painter(false)), ['✕ GET     Orders                       200 OK           4 ms      13 B       0/1 checks', '    ✕ json $.count equals 2: 3']);
  assert.match(resultLines(failed, painter(true))[0], /^\u001b\[31m✕\u001b\[0m GET/);
  const refused = { ...failed, status: null, size: '', error: 'could not connect', checks: [] };
  assert.deepEqual(resultLines(refused, painter(false)), ['✕ GET     Orders                       ERROR', '    could not connect']);
});
