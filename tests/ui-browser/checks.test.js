import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, fakeFile } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request, DATA_PATH } from '../../support/page/workspace.js';

let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});
beforeEach(async () => {
  await page.evaluate(() => {
    window.__fake.calls.length = 0;
    Object.assign(window.__fake.config, { holdSends: false, sendAnswer: undefined, sendError: undefined });
  });
});

const ANSWER = {
  status: 200, status_text: 'OK', elapsed_ms: 12, headers: { 'content-type': 'application/json', 'x-trace': 'tr-9' },
  body: '{"token":"abc","user":{"id":5},"items":[{"n":1},{"n":7}]}',
};

const storedChecks = () => page.evaluate(async () => {
  const { store } = await import('/js/store.js');
  return store.state.collections[0].requests[0].checks ?? null;
});

// What the Checks editor tab draws: per row its switch, its choices and texts as shown.
const drawnRows = (table) => page.$$eval(`.${table} tbody tr`, (rows) => rows.map((tr) => ({
  on: tr.querySelector('.kv-check').checked,
  fields: [...tr.querySelectorAll('.rt-input')].map((field) => (field.tagName === 'SELECT' ? field.selectedOptions[0].textContent : field.value)),
})));

const rowField = (table, idx, field) => `.${table} tbody tr:nth-child(${idx + 1}) [data-field="${field}"]`;

async function openChecksTab(extra = {}) {
  await resetWorkspace(page, [{ id: 'c', name: 'Auth', open: true, baseUrl: '', requests: [request('r', 'Login', { method: 'POST', url: 'https://auth.test/login', ...extra })] }], { linked: true });
  await page.click('.req-item[data-req="r"]');
  await page.click('#tabs-row .tab[data-tab="checks"]');
}

test('checks are added and edited as rows; each edit reaches the data file; the badge counts enabled checks', async () => {
  await openChecksTab();
  assert.deepEqual(await drawnRows('checks-table'), []);
  assert.equal(await storedChecks(), null, 'looking at the tab adds nothing to the request');

  await page.click('.checks-table + .kv-add');
  await page.selectOption(rowField('checks-table', 0, 'on'), 'time');
  await page.fill(rowField('checks-table', 0, 'value'), '300');
  await page.click('.checks-table + .kv-add');
  await page.selectOption(rowField('checks-table', 1, 'on'), 'json');
  await page.fill(rowField('checks-table', 1, 'target'), '$.items[*].n');
  await page.selectOption(rowField('checks-table', 1, 'op'), 'gt');
  await page.fill(rowField('checks-table', 1, 'value'), '{{min}}');
  await page.check(rowField('checks-table', 1, 'all'));
  await page.click('.checks-table + .kv-add');
  await page.uncheck('.checks-table tbody tr:nth-child(3) .kv-check');

  const expected = [
    { enabled: true, on: 'time', target: '', op: 'lt', value: '300', all: false },
    { enabled: true, on: 'json', target: '$.items[*].n', op: 'gt', value: '{{min}}', all: true },
    { enabled: false, on: 'status', target: '', op: 'eq', value: '200', all: false },
  ];
  assert.deepEqual(await storedChecks(), expected, 'a source without the operator gives it one it offers');
  assert.equal(await page.textContent('#cnt-checks'), '2');
  await eventually(async () => assert.deepEqual(JSON.parse(await fakeFile(page, DATA_PATH)).collections[0].requests[0].checks, expected));

  await page.click('.checks-table tbody tr:nth-child(1) .kv-del');
  assert.deepEqual(await storedChecks(), expected.slice(1));
  assert.equal(await page.textContent('#cnt-checks'), '1');
});

test('rows the program does not understand are shown as such and kept as they are through edits', async () => {
  const future = { enabled: true, on: 'cookie', target: 'sid', op: 'near', value: 'x', all: false, extra: 1 };
  const captures = [{ enabled: true, var: 'token', from: 'jwt', target: 'sub', scope: 'environment' }];
  await openChecksTab({ checks: [future], captures });
  assert.deepEqual(await drawnRows('checks-table'), [{ on: true, fields: ['cookie (not understood)', 'sid', 'near (not understood)', 'x'] }]);
  assert.deepEqual(await drawnRows('captures-table'), [{ on: true, fields: ['token', 'jwt (not understood)', 'sub', 'active environment'] }]);
  await page.fill(rowField('captures-table', 0, 'var'), 'tok');
  await eventually(async () => {
    const stored = JSON.parse(await fakeFile(page, DATA_PATH)).collections[0].requests[0];
    assert.deepEqual([stored.checks, stored.captures], [[future], [{ ...captures[0], var: 'tok' }]]);
  });
});

const responseChecks = () => page.evaluate(() => ({
  tab: getComputedStyle(document.querySelector('#res-checks-tab')).display !== 'none',
  tally: document.querySelector('#res-checks-count').textContent,
  rows: [...document.querySelectorAll('#res-checks-panel .rc-row')].map((row) => [...row.children].map((part) => part.textContent).join(' | ')),
}));

test('after a send the response\'s Checks tab shows each verdict with its actual value, and keeps it with the tab', async () => {
  await page.evaluate((answer) => Object.assign(window.__fake.config, { sendAnswer: answer }), ANSWER);
  await resetWorkspace(page, [{ id: 'c', name: 'Auth', open: true, baseUrl: '', requests: [
    request('r', 'Login', {
      checks: [
        { on: 'status', op: 'in', value: '200-299' },
        { on: 'json', target: '$.items[*].n', op: 'gt', value: '5', all: true },
        { on: 'header', target: 'X-Trace', op: 'matches', value: '^tr-' },
      ],
      captures: [{ var: 'uid', from: 'json', target: '$.user.id', scope: 'collection' }, { var: 'sid', from: 'header', target: 'Set-Cookie', scope: 'collection' }],
    }),
    request('plain', 'Plain'),
  ] }]);
  await page.click('.req-item[data-req="r"]');
  await page.click('#send-btn');
  await page.waitForSelector('#res-status-pill.res-2xx');
  await page.click('.res-tab[data-restab="checks"]');
  const shown = {
    tab: true,
    tally: '2/3',
    rows: [
      '✓ | status in 200-299 | 200',
      '✕ | json $.items[*].n greater than 5 (all) | 1, 7',
      '✓ | header X-Trace matches ^tr- | tr-9',
      '← | {{uid}} | 5',
      '∅ | {{sid}} | left as it was | no header Set-Cookie',
    ],
  };
  assert.deepEqual(await responseChecks(), shown);
  assert.deepEqual(await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    return store.state.environments.map((env) => [env.name, env.vars]);
  }), [['Auth vars', [{ k: 'uid', v: '5' }]]]);

  await page.click('.req-item[data-req="plain"]');
  await page.click('#send-btn');
  await page.waitForSelector('#res-status-pill.res-2xx');
  assert.equal((await responseChecks()).tab, false, 'a request without checks has no Checks tab');
  await page.click('.req-tab-pill[data-idx="0"]');
  assert.deepEqual(await responseChecks(), shown);
});
