import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runChecks, runCaptures, checkAnswer, checksTally, outcomeLogMembers, checkName } from '../../ui/js/core/checks.js';
import { credentialVariableNames } from '../../ui/js/core/compose.js';
import { SHOWN_VALUE_MAX } from '../../ui/js/core/log-entry.js';

const MASK = '********';

const ANSWER = {
  status: 201,
  elapsed_ms: 87,
  headers: { 'Content-Type': 'application/json; charset=utf-8', 'X-Request-Id': 'abc-123', Location: '/users/7' },
  body: JSON.stringify({
    id: 7, name: 'Ada', admin: false, score: 9.5, nothing: null, tags: ['a', 'b'],
    items: [{ id: 1, price: 5 }, { id: 2, price: 15 }], profile: { city: 'Oslo' },
  }).replace('"id":7', '"id":7,"big":12345678901234567890'),
};

const env = { id: 'e', name: 'Local', vars: [{ k: 'expected', v: 'Ada' }, { k: 'low', v: '200' }] };

function verdict(row, answer = ANSWER) {
  const [result] = runChecks([{ enabled: true, target: '', value: '', all: false, ...row }], answer, env);
  return result;
}

// Each row: the check, and whether it passes on ANSWER.
const operatorCases = [
  [{ on: 'status', op: 'eq', value: '201' }, true],
  [{ on: 'status', op: 'eq', value: '200' }, false],
  [{ on: 'status', op: 'ne', value: '200' }, true],
  [{ on: 'status', op: 'in', value: '200-299' }, true],
  [{ on: 'status', op: 'in', value: '300-399' }, false],
  [{ on: 'status', op: 'in', value: '200, 201, 204' }, true],
  [{ on: 'status', op: 'in', value: '200,204' }, false],
  [{ on: 'status', op: 'ge', value: '{{low}}' }, true],
  [{ on: 'status', op: 'lt', value: '201' }, false],
  [{ on: 'status', op: 'le', value: '201' }, true],
  [{ on: 'time', op: 'lt', value: '100' }, true],
  [{ on: 'time', op: 'lt', value: '87' }, false],
  [{ on: 'time', op: 'gt', value: 'fast' }, false],
  [{ on: 'header', target: 'x-request-id', op: 'exists' }, true],
  [{ on: 'header', target: 'X-Missing', op: 'exists' }, false],
  [{ on: 'header', target: 'X-Missing', op: 'absent' }, true],
  [{ on: 'header', target: 'Location', op: 'absent' }, false],
  [{ on: 'header', target: 'location', op: 'eq', value: '/users/7' }, true],
  [{ on: 'header', target: 'content-type', op: 'contains', value: 'json' }, true],
  [{ on: 'header', target: 'content-type', op: 'matches', value: '^application/json;' }, true],
  [{ on: 'header', target: 'content-type', op: 'matches', value: '^text/' }, false],
  [{ on: 'header', target: 'X-Missing', op: 'eq', value: '' }, false],
  [{ on: 'body', op: 'contains', value: '"name":"Ada"' }, true],
  [{ on: 'body', op: 'contains', value: 'Grace' }, false],
  [{ on: 'body', op: 'matches', value: '"id":\\d+' }, true],
  [{ on: 'body', op: 'matches', value: '([' }, false],
  [{ on: 'json', target: '$.name', op: 'eq', value: 'Ada' }, true],
  [{ on: 'json', target: '$.name', op: 'eq', value: '{{expected}}' }, true],
  [{ on: 'json', target: '$.name', op: 'ne', value: '{{expected}}' }, false],
  [{ on: 'json', target: '$.name', op: 'eq', value: '{{unknown}}' }, false],
  [{ on: 'json', target: '$.id', op: 'eq', value: '7' }, true],
  [{ on: 'json', target: '$.id', op: 'eq', value: '7.0' }, true],
  [{ on: 'json', target: '$.id', op: 'eq', value: '7e0' }, true],
  [{ on: 'json', target: '$.id', op: 'eq', value: '07x' }, false],
  [{ on: 'json', target: '$.score', op: 'gt', value: '9.25' }, true],
  [{ on: 'json', target: '$.score', op: 'lt', value: '-1' }, false],
  [{ on: 'json', target: '$.big', op: 'eq', value: '12345678901234567890' }, true],
  [{ on: 'json', target: '$.big', op: 'eq', value: '12345678901234567891' }, false],
  [{ on: 'json', target: '$.big', op: 'gt', value: '12345678901234567889' }, true],
  [{ on: 'json', target: '$.big', op: 'lt', value: '12345678901234567890' }, false],
  [{ on: 'json', target: '$.admin', op: 'eq', value: 'false' }, true],
  [{ on: 'json', target: '$.nothing', op: 'exists' }, true],
  [{ on: 'json', target: '$.nothing', op: 'type', value: 'null' }, true],
  [{ on: 'json', target: '$.missing', op: 'exists' }, false],
  [{ on: 'json', target: '$.missing', op: 'absent' }, true],
  [{ on: 'json', target: '$.missing', op: 'ne', value: 'x' }, false],
  [{ on: 'json', target: '$.tags', op: 'type', value: 'array' }, true],
  [{ on: 'json', target: '$.profile', op: 'type', value: 'object' }, true],
  [{ on: 'json', target: '$.big', op: 'type', value: 'number' }, true],
  [{ on: 'json', target: '$.name', op: 'type', value: 'number' }, false],
  [{ on: 'json', target: '$.tags', op: 'contains', value: 'b' }, true],
  [{ on: 'json', target: '$.tags', op: 'contains', value: 'c' }, false],
  [{ on: 'json', target: '$.profile', op: 'contains', value: 'city' }, true],
  [{ on: 'json', target: '$.name', op: 'contains', value: 'd' }, true],
  [{ on: 'json', target: '$.tags', op: 'length', value: '2' }, true],
  [{ on: 'json', target: '$.name', op: 'length', value: '3' }, true],
  [{ on: 'json', target: '$.id', op: 'length', value: '1' }, false],
  [{ on: 'json', target: '$.profile', op: 'length', value: '1' }, true],
  [{ on: 'json', target: '$.id', op: 'in', value: '1-9' }, true],
  [{ on: 'json', target: '$.name', op: 'in', value: 'Ada, Grace' }, true],
  [{ on: 'json', target: '$.name', op: 'matches', value: '^A' }, true],
  [{ on: 'json', target: '$.items[*].price', op: 'gt', value: '10' }, true, 'any match passes'],
  [{ on: 'json', target: '$.items[*].price', op: 'gt', value: '10', all: true }, false, 'all must pass'],
  [{ on: 'json', target: '$.items[*].price', op: 'gt', value: '1', all: true }, true],
  [{ on: 'json', target: '$.none[*].price', op: 'gt', value: '1', all: true }, false, 'no match is no pass'],
  [{ on: 'json', target: '$.none[*]', op: 'absent' }, true],
  [{ on: 'json', target: 'name', op: 'exists' }, false, 'a bad path fails'],
  [{ on: 'cookie', target: 'x', op: 'exists' }, false, 'unknown source'],
  [{ on: 'status', op: 'around', value: '200' }, false, 'unknown operator'],
];

test('each operator on each source, with {{variables}} in expected values', () => {
  for (const [row, passes, note = ''] of operatorCases) {
    assert.equal(verdict(row).passed, passes, `${checkName(row)} ${note}`);
  }
});

test('a verdict carries the actual value, or why there is none', () => {
  const cases = [
    [{ on: 'status', op: 'eq', value: '200' }, { actual: '201' }],
    [{ on: 'json', target: '$.big', op: 'eq', value: '1' }, { actual: '12345678901234567890' }],
    [{ on: 'json', target: '$.profile', op: 'eq', value: '1' }, { actual: '{"city":"Oslo"}' }],
    [{ on: 'json', target: '$.items[*].id', op: 'eq', value: '3' }, { actual: '1, 2' }],
    [{ on: 'json', target: '$.missing', op: 'eq', value: '1' }, { actual: null, problem: 'nothing there' }],
    [{ on: 'json', target: 'name', op: 'eq', value: '1' }, { actual: null, problem: 'bad path: a path starts with $' }],
    [{ on: 'time', op: 'lt', value: 'soon' }, { actual: '87', problem: 'not a number' }],
    [{ on: 'cookie', op: 'exists' }, { actual: null, problem: 'not understood', understood: false }],
  ];
  for (const [row, expected] of cases) {
    const { actual, problem, understood } = verdict(row);
    assert.deepEqual({ actual, problem, understood }, { problem: undefined, understood: undefined, ...expected }, checkName(row));
  }
  assert.equal(verdict({ on: 'json', target: '$.a', op: 'exists' }, { ...ANSWER, body: '<html>' }).problem, 'the body is not JSON');
});

test('disabled rows do not run; enabled absent counts as on; the tally counts what ran', () => {
  const rows = [
    { on: 'status', op: 'eq', value: '201' },
    { enabled: false, on: 'status', op: 'eq', value: '500' },
    { enabled: true, on: 'status', op: 'eq', value: '500' },
  ];
  const results = runChecks(rows, ANSWER);
  assert.deepEqual(results.map((r) => [r.index, r.passed]), [[0, true], [2, false]]);
  assert.equal(checksTally(results), '1/2');
  assert.equal(checksTally([]), '');
});

const captureCases = [
  [{ from: 'json', target: '$.name' }, 'Ada'],
  [{ from: 'json', target: '$.items[1].id' }, '2'],
  [{ from: 'json', target: '$.items[*].id' }, '1', 'the first of many'],
  [{ from: 'json', target: '$.big' }, '12345678901234567890'],
  [{ from: 'json', target: '$.profile' }, '{"city":"Oslo"}'],
  [{ from: 'json', target: '$.nothing' }, 'null'],
  [{ from: 'json', target: '$.missing' }, null, 'nothing at $.missing'],
  [{ from: 'json', target: 'bad' }, null, 'bad path: a path starts with $'],
  [{ from: 'header', target: 'x-request-id' }, 'abc-123'],
  [{ from: 'header', target: 'X-Nope' }, null, 'no header X-Nope'],
  [{ from: 'regex', target: '"name":"(\\w+)"' }, 'Ada'],
  [{ from: 'regex', target: '"admin":\\w+' }, '"admin":false', 'no group: the whole match'],
  [{ from: 'regex', target: 'absent(\\d)' }, null, 'no match'],
  [{ from: 'regex', target: '(' }, null, /^bad regular expression/],
  [{ from: 'cookie', target: 'sid' }, null, 'not understood'],
];

test('captures from a JSON path, a header and a regular expression, or nothing found', () => {
  for (const [row, value, problem] of captureCases) {
    const [found] = runCaptures([{ var: 'v', scope: 'environment', ...row }], ANSWER);
    assert.equal(found.value, value, `${row.from} ${row.target}`);
    if (value === null) assert.match(found.problem, problem instanceof RegExp ? problem : new RegExp(`^${problem.replace(/[$()[\]\\.*]/g, '\\$&')}$`));
  }
  const rows = [{ var: '', from: 'json', target: '$.id' }, { enabled: false, var: 'x', from: 'json', target: '$.id' }, { var: ' id ', from: 'json', target: '$.id', scope: 'elsewhere' }];
  assert.deepEqual(runCaptures(rows, ANSWER).map(({ index, var: name, scope, value }) => ({ index, name, scope, value })), [{ index: 2, name: 'id', scope: 'environment', value: '7' }]);
});

// A collection whose second request sends the captured token as a bearer token.
const collection = {
  id: 'c', name: 'Shop', baseUrl: '', colAuth: { type: 'none' },
  requests: [
    { id: 'login', name: 'Login', method: 'POST', url: 'http://h/login', headers: [], auth: { type: 'none' } },
    { id: 'me', name: 'Me', method: 'GET', url: 'http://h/me', headers: [{ k: 'X-Api-Key', v: '{{key}}' }], auth: { type: 'bearer', token: '{{token}}' } },
  ],
};

test('values are masked where the log would mask them, and cut at the limit elsewhere', () => {
  const secretNames = credentialVariableNames(collection);
  assert.deepEqual([...secretNames].sort(), ['token']);
  const long = 'x'.repeat(SHOWN_VALUE_MAX + 50);
  const answer = { status: 200, elapsed_ms: 1, headers: { 'X-Echo': 's3cret' }, body: JSON.stringify({ token: 'tok-1', long, user: 'ada' }) };
  const request = {
    checks: [
      { on: 'json', target: '$.token', op: 'eq', value: '{{token}}' },
      { on: 'json', target: '$.long', op: 'exists' },
      { on: 'header', target: 'X-Echo', op: 'exists' },
      { on: 'json', target: '$.user', op: 'eq', value: 'ada' },
    ],
    captures: [
      { var: 'token', from: 'json', target: '$.token', scope: 'environment' },
      { var: 'user', from: 'json', target: '$.user', scope: 'collection' },
      { var: 'gone', from: 'json', target: '$.gone' },
    ],
  };
  const outcome = checkAnswer({ request, answer, env: { vars: [{ k: 'token', v: 'old' }] }, secretNames, secrets: ['s3cret'] });
  assert.deepEqual(outcome.checks.map((c) => [c.passed, c.actual]), [
    [false, MASK], [true, `${'x'.repeat(SHOWN_VALUE_MAX)}…`], [true, MASK], [true, 'ada'],
  ]);
  assert.deepEqual(outcomeLogMembers(outcome), {
    checks: outcome.checks.map(({ name, passed, actual }) => ({ name, passed, actual })),
    captures: [{ variable: 'token', value: MASK }, { variable: 'user', value: 'ada' }, { variable: 'gone', value: null }],
  });
  assert.deepEqual(outcome.assignments, [{ var: 'token', scope: 'environment', value: 'tok-1' }, { var: 'user', scope: 'collection', value: 'ada' }]);
  const failing = checkAnswer({ request, answer: { ...answer, status: 401 }, secretNames });
  assert.deepEqual([failing.captures, failing.assignments], [[], []], 'an answer of 400 or more captures nothing');
});

test('a capture from an unknown source counts as a failed check, whatever the answer', () => {
  const request = { checks: [{ on: 'status', op: 'eq', value: '200' }], captures: [{ var: 'sid', from: 'cookie', target: 'sid' }, { enabled: false, var: 'x', from: 'cookie' }] };
  for (const status of [200, 500]) {
    const outcome = checkAnswer({ request, answer: { status, headers: {}, body: '', elapsed_ms: 1 } });
    assert.deepEqual(outcome.checks.slice(1).map(({ name, passed, problem }) => ({ name, passed, problem })), [
      { name: 'capture sid from cookie', passed: false, problem: 'not understood' },
    ], String(status));
  }
});
