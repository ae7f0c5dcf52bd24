#!/usr/bin/env node
// Screenshots of the page in Chromium, for looking at, not for comparing: every region with a
// populated workspace, the theme picker, dialogs, toasts, the editor tabs and the suggestion
// lists, the console, the environment picker and modal, in several themes. Written to
// build/screenshots/. Run: node scripts/ui-screenshots.mjs
import { startHarness, openApp, saveScreenshot, callInPage, SCREENSHOT_DIR } from '../support/page/app.js';
import { resetWorkspace, request } from '../support/page/workspace.js';

const harness = await startHarness();

async function withApp(host, run) {
  const app = await openApp(harness, host);
  try {
    await run(app.page);
  } finally {
    await app.context.close();
  }
}

const showcase = JSON.stringify({
  collections: [
    { id: 'a', name: 'Payments service', open: true, baseUrl: '{{baseUrl}}/v2', requests: [
      { id: 'p1', name: 'List charges', method: 'GET', url: '/charges?limit=20', headers: [] },
      { id: 'p2', name: 'Create charge', method: 'POST', url: '/charges', headers: [] },
      { id: 'p3', name: 'Update charge metadata', method: 'PATCH', url: '/charges/:id', headers: [] },
      { id: 'p4', name: 'Refund', method: 'DELETE', url: '/charges/:id', headers: [] },
      { id: 'p5', name: 'Replace customer', method: 'PUT', url: '/customers/:id', headers: [] },
      { id: 'p6', name: 'Ping', method: 'HEAD', url: '/', headers: [] },
      { id: 'p7', name: 'CORS preflight', method: 'OPTIONS', url: '/', headers: [] },
    ] },
    { id: 'b', name: 'Identity', open: false, baseUrl: '', requests: [] },
    { id: 'c', name: 'Example API', open: true, baseUrl: '', requests: [{ id: 'q', name: 'List users', method: 'GET', url: 'https://jsonplaceholder.typicode.com/users', headers: [] }] },
  ],
  environments: [{ id: 'e', name: 'Staging', vars: [] }],
  activeEnvId: 'e',
}, null, 2);

async function shellViews() {
  const host = { storage: { lapi_data_path: '/home/ana/payments.json' }, files: { '/home/ana/payments.json': showcase } };
  await withApp(host, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    await page.click('.req-item[data-req="p1"]');
    await page.click('.req-item[data-req="p3"]');
    await saveScreenshot(page, 'midnight');
    await page.click('#theme-picker-btn');
    await page.waitForTimeout(400);
    await saveScreenshot(page, 'midnight-theme-picker');
    await page.click('.theme-option[data-theme="light"]');
    await saveScreenshot(page, 'light');
    await callInPage(page, '/js/view/widgets/dialogs.js', 'dlgPrompt', ['New collection', '', 'Enter a name for the collection']);
    await page.evaluate(async () => (await import('/js/view/widgets/toasts.js')).showToast('Saved', 'success', 60000));
    await page.waitForTimeout(600);
    await saveScreenshot(page, 'light-dialog');
    await page.click('#dialog-cancel');
    await page.click('#theme-picker-btn');
    await page.click('.theme-option[data-theme="dracula"]');
    await callInPage(page, '/js/view/widgets/dialogs.js', 'dlgConfirm', ['Delete collection', 'Delete "Payments service" and all its requests? This cannot be undone.', true]);
    await page.waitForTimeout(600);
    await saveScreenshot(page, 'dracula-dialog');
    await page.click('#dialog-cancel');
  });
  await withApp({}, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    await saveScreenshot(page, 'midnight-first-start');
  });
}

// A workspace that shows every method badge, a base URL, a folded collection and enough tabs
// to need the scroll buttons.
function populatedWorkspace() {
  const payments = { id: 'p', name: 'Payments API', open: true, baseUrl: 'https://api.payments.example.com/v2', requests: [
    request('p1', 'List charges', { url: '/charges?limit=20&status=succeeded&created[gte]={{since}}' }),
    request('p2', 'Create charge', {
      method: 'POST', url: '/charges', body: '{\n  "amount": 1999,\n  "currency": "eur"\n}',
      headers: [{ k: 'Content-Type', v: 'application/json' }, { k: 'Idempotency-Key', v: '{{uuid}}' }, { k: 'X-Debug', v: '1', enabled: false }],
    }),
    request('p3', 'Refund a charge', { method: 'PUT', url: '/charges/:chargeId/refund', pathParams: [{ k: 'chargeId', v: 'ch_3Nx' }] }),
    request('p4', 'Delete customer', { method: 'DELETE', url: '/customers/:id' }),
    request('p5', 'Update customer email address for billing', { method: 'PATCH', url: '/customers/:id' }),
    request('p6', 'Health', { method: 'HEAD', url: '/health' }),
    request('p7', 'CORS preflight', { method: 'OPTIONS', url: '/charges' }),
  ] };
  const example = { id: 'e', name: 'Example API', open: true, baseUrl: '', requests: [request('e1', 'List users'), request('e2', 'Get post')] };
  const folded = { id: 't', name: 'Internal tools', open: false, baseUrl: '', requests: [request('t1', 'Ping')] };
  return [payments, example, folded];
}

async function editorViews() {
  const page = (await openApp(harness)).page;
  const editorTab = (id) => page.click(`#tabs-row .tab[data-tab="${id}"]`);
  const settle = () => page.waitForTimeout(400);
  for (const theme of ['midnight', 'light']) {
    await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
    await resetWorkspace(page, populatedWorkspace());
    await page.evaluate(async () => {
      const { loadRequest } = await import('/js/actions/tabs.js');
      ['p1', 'p2', 'p3', 'p4', 'p5', 'p6', 'p7', 'e1'].forEach(loadRequest);
    });
    await page.click('.req-item[data-req="p1"]');
    await page.hover('.col-header[data-col="p"]');
    await page.click('.col-header[data-col="p"] .col-dots-btn');
    await settle();
    await saveScreenshot(page, `${theme}-sidebar-menu-params`);
    await page.click('#topbar', { position: { x: 2, y: 2 } });
    await page.click('.req-item[data-req="p2"]');
    await editorTab('headers');
    await page.click('.kv-add');
    await page.keyboard.type('con');
    await page.keyboard.press('ArrowDown');
    await settle();
    await saveScreenshot(page, `${theme}-header-suggestions`);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await settle();
    await saveScreenshot(page, `${theme}-value-suggestions`);
    await page.keyboard.press('Escape');
    await editorTab('body');
    await settle();
    await saveScreenshot(page, `${theme}-body`);
    await page.click('.req-item[data-req="p3"]');
    await page.click('.req-tab-pill[data-idx="7"]');
    await page.click('.req-tab-pill[data-idx="2"]');
    await settle();
    await saveScreenshot(page, `${theme}-tabs-path-variables`);
  }
  await page.evaluate(async () => (await import('/js/view/themes.js')).applyTheme('midnight'));
}

// A JSON answer in the response panel, and its headers, in a dark and a light theme.
async function responseViews() {
  const answer = {
    status: 200, status_text: 'OK', elapsed_ms: 137,
    headers: { 'content-type': 'application/json; charset=utf-8', 'x-request-id': 'req_8f2a', 'cache-control': 'no-store' },
    body: JSON.stringify({ id: 'ch_3Nx', amount: 1999, currency: 'eur', captured: true, refunded: null, metadata: { order: 'A-1042', tags: ['gift', 'priority'] } }),
  };
  await withApp({ sendAnswer: answer }, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    await page.click('.req-item[data-req="r3"]');
    for (const theme of ['midnight', 'light']) {
      await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
      await page.click('#send-btn');
      await page.waitForSelector('#res-status-pill.res-2xx');
      await page.click('.res-tab[data-restab="body"]');
      await saveScreenshot(page, `${theme}-response`);
      await page.click('.res-tab[data-restab="headers"]');
      await saveScreenshot(page, `${theme}-response-headers`);
    }
  });
}

// The Checks editor tab with checks and captures (one row not understood), and the response's
// Checks tab after a send, in a dark and a light theme.
async function checksViews() {
  const answer = {
    status: 200, status_text: 'OK', elapsed_ms: 84,
    headers: { 'content-type': 'application/json', 'x-request-id': 'req_8f2a' },
    body: JSON.stringify({ access_token: 'eyJhbGciOi', user: { id: 42, roles: ['admin', 'billing'] }, items: [{ price: 5 }, { price: 25 }] }),
  };
  const login = request('l1', 'Log in', {
    method: 'POST', url: 'https://auth.example.com/login',
    checks: [
      { enabled: true, on: 'status', target: '', op: 'in', value: '200-299', all: false },
      { enabled: true, on: 'time', target: '', op: 'lt', value: '500', all: false },
      { enabled: true, on: 'header', target: 'Content-Type', op: 'contains', value: 'json', all: false },
      { enabled: true, on: 'json', target: '$.user.id', op: 'eq', value: '{{userId}}', all: false },
      { enabled: true, on: 'json', target: '$.items[*].price', op: 'gt', value: '10', all: true },
      { enabled: false, on: 'body', target: '', op: 'contains', value: 'error', all: false },
      { enabled: true, on: 'cookie', target: 'sid', op: 'exists', value: '', all: false },
    ],
    captures: [
      { enabled: true, var: 'token', from: 'json', target: '$.access_token', scope: 'environment' },
      { enabled: true, var: 'requestId', from: 'header', target: 'X-Request-Id', scope: 'collection' },
      { enabled: true, var: 'session', from: 'regex', target: 'session=(\\w+)', scope: 'environment' },
    ],
  });
  await withApp({ sendAnswer: answer }, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    await resetWorkspace(page, [{ id: 'a', name: 'Auth', open: true, baseUrl: '', requests: [login] }]);
    await page.evaluate(async () => {
      const { store } = await import('/js/store.js');
      store.state.environments = [{ id: 'e', name: 'Local', vars: [{ k: 'userId', v: '42' }] }];
      store.state.activeEnvId = 'e';
    });
    await page.click('.req-item[data-req="l1"]');
    for (const theme of ['midnight', 'light']) {
      await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
      await page.click('#tabs-row .tab[data-tab="checks"]');
      await saveScreenshot(page, `${theme}-checks-editor`);
      await page.click('#send-btn');
      await page.waitForSelector('#res-status-pill.res-2xx');
      await page.click('.res-tab[data-restab="checks"]');
      await saveScreenshot(page, `${theme}-response-checks`);
    }
  });
}

// The runner panel after a run of two iterations, one check failing.
async function runnerViews() {
  const answer = { status: 200, status_text: 'OK', elapsed_ms: 31, headers: { 'content-type': 'application/json' }, body: '{"id":7,"items":[1,2,3]}' };
  const requests = [
    request('r1', 'Log in', { method: 'POST', url: '/login', captures: [{ var: 'token', from: 'json', target: '$.id', scope: 'collection' }] }),
    request('r2', 'List orders', { url: '/orders', checks: [{ on: 'status', op: 'eq', value: '200' }, { on: 'json', target: '$.items', op: 'length', value: '3' }] }),
    request('r3', 'Get order', { url: '/orders/7', checks: [{ on: 'json', target: '$.id', op: 'eq', value: '8' }] }),
    request('r4', 'Health', { method: 'HEAD', url: '/health' }),
  ];
  await withApp({ sendAnswer: answer }, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    await resetWorkspace(page, [{ id: 'a', name: 'Orders API', open: true, baseUrl: 'https://orders.example.com', requests }]);
    for (const theme of ['midnight', 'light']) {
      await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
      await page.hover('.col-header[data-col="a"]');
      await page.click('.col-header[data-col="a"] .col-dots-btn');
      await page.click('.col-menu-item:has-text("Run")');
      await page.uncheck('.runner-tick[value="r4"]');
      await page.fill('#runner-iterations', '2');
      await page.click('#runner-start');
      await page.waitForFunction(() => document.querySelector('#runner-summary').textContent.startsWith('Completed'));
      await page.waitForTimeout(400);
      await saveScreenshot(page, `${theme}-runner`);
      await page.click('#runner-close');
      await page.waitForTimeout(400);
    }
  });
}

// The console expanded with rows of every kind and one detail open.
async function consoleViews() {
  const page = (await openApp(harness)).page;
  await page.evaluate(() => document.fonts.ready);
  await page.evaluate(async () => {
    const { writeLog } = await import('/js/actions/console.js');
    const { requestLogMembers, oauthLogMembers, CREDENTIAL_MASK } = await import('/js/core/log-entry.js');
    const request = (extra) => ({
      name: 'List charges', method: 'GET', url: 'https://api.payments.example.com/v2/charges?limit=20', collection: 'Payments API',
      env: 'Staging', authType: 'none', authSource: 'request', bodyType: null, bodySize: null, resolvedHeaders: {}, ...extra,
    });
    const ok = { status: 200, statusText: 'OK', elapsed_ms: 84, size: '1.2 KB' };
    await writeLog(requestLogMembers({ request: request(), response: ok }));
    await writeLog(requestLogMembers({
      request: request({
        name: 'Create charge', method: 'POST', url: 'https://api.payments.example.com/v2/charges', authType: 'bearer', authSource: 'collection',
        bodyType: 'json', bodySize: '57B', resolvedHeaders: { 'Content-Type': 'application/json', 'Idempotency-Key': '5b0e6c1e-7f1a', Authorization: CREDENTIAL_MASK },
      }),
      vars: [
        { key: 'baseUrl', raw: '{{baseUrl}}', resolved: 'https://api.payments.example.com' },
        { key: 'token', raw: '{{token}}', resolved: CREDENTIAL_MASK },
        { key: 'uuid', raw: '{{uuid}}', resolved: '{{uuid}}' },
      ],
      response: { status: 503, statusText: 'Service Unavailable', elapsed_ms: 1204, size: '312 B' },
    }));
    await writeLog(requestLogMembers({ request: request({ name: 'Delete customer', method: 'DELETE', url: 'https://api.payments.example.com/v2/customers/cus_9' }), response: { status: 404, statusText: 'Not Found', elapsed_ms: 37, size: '88 B' } }));
    await writeLog(oauthLogMembers({ tokenUrl: 'https://auth.example.com/oauth/token', expiresIn: 3600, credMethod: 'body' }));
    await writeLog(requestLogMembers({ request: request({ name: 'Health', method: 'HEAD', url: 'https://nowhere.invalid/health', collection: 'Internal tools with a long name' }), error: 'Could not resolve host: nowhere.invalid' }));
    await writeLog(oauthLogMembers({ tokenUrl: 'https://auth.example.com/oauth/token', error: 'HTTP 401: invalid_client' }));
    await writeLog(requestLogMembers({ request: request({ method: 'PATCH', url: 'https://api.payments.example.com/v2/customers/cus_9/addresses/billing/primary?expand[]=owner&expand[]=history&include=metadata' }), response: { status: 201, statusText: 'Created', elapsed_ms: 143, size: '2.4 KB' } }));
  });
  await page.click('#console-bar', { position: { x: 200, y: 10 } });
  await page.locator('.clog-row .clog-summary').nth(1).click();
  // The tallest the panel may be, so the open detail and the rows below it show together.
  await page.setViewportSize({ width: 1200, height: 900 });
  await page.evaluate(() => { document.querySelector('#console-panel').style.height = '540px'; });
  for (const theme of ['midnight', 'light', 'dracula', 'solarized']) {
    await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
    await page.waitForTimeout(300);
    await saveScreenshot(page, `${theme}-console`);
  }
  // The failures at the end of a shorter list, one of them open.
  await page.locator('.clog-row .clog-summary').nth(4).click();
  await page.evaluate(() => {
    document.querySelector('#console-panel').style.height = '300px';
    const body = document.querySelector('#console-body');
    body.scrollTop = body.scrollHeight;
  });
  for (const theme of ['midnight', 'light']) {
    await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
    await page.waitForTimeout(300);
    await saveScreenshot(page, `${theme}-console-failures`);
  }
  await page.evaluate(async () => (await import('/js/view/themes.js')).applyTheme('midnight'));
}

// The environment picker and the environments modal: an active card open, collapsed cards
// with their counts, one card being renamed.
async function environmentViews() {
  const workspace = {
    collections: [{ id: 'c', name: 'Payments API', open: true, baseUrl: '{{baseUrl}}', requests: [request('r', 'List charges')] }],
    environments: [
      { id: 'l', name: 'Local', vars: [{ k: 'baseUrl', v: 'http://127.0.0.1:3000' }, { k: 'token', v: 'dev-token' }] },
      { id: 's', name: 'Staging', vars: [{ k: 'baseUrl', v: 'https://staging.payments.example.com' }, { k: 'token', v: '' }, { k: 'tenant', v: 'acme' }] },
      { id: 'p', name: 'Production (read-only replica in eu-west-1)', vars: [{ k: 'baseUrl', v: 'https://api.payments.example.com' }] },
      { id: 'q', name: 'QA', vars: [] },
    ],
    activeEnvId: 's',
  };
  const host = { storage: { lapi_data_path: '/home/ana/payments.json' }, files: { '/home/ana/payments.json': JSON.stringify(workspace) } };
  await withApp(host, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    for (const theme of ['midnight', 'light']) {
      await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
      await page.click('#env-btn');
      await page.waitForTimeout(400);
      await saveScreenshot(page, `${theme}-env-picker`);
      await page.click('#empty-state');
      await page.click('#open-env-btn');
      await page.waitForTimeout(500);
      await page.hover('.env-block[data-env="l"] .env-block-head');
      await saveScreenshot(page, `${theme}-env-modal`);
      await page.click('.env-block[data-env="q"] .env-rename-btn', { force: true });
      await saveScreenshot(page, `${theme}-env-rename`);
      await page.keyboard.press('Escape');
      await page.click('#env-modal-close');
      await page.waitForTimeout(400);
    }
  });
}

// The Auth tab: an inherited default, and Bearer with OAuth2 after a token was fetched.
async function authViews() {
  const oauth = {
    type: 'bearer', token: '', oauthMode: 'oauth2', oauthTokenUrl: 'https://auth.example.com/oauth/token',
    oauthClientId: 'korvane-cli', oauthClientSecret: 'hunter2', oauthScope: 'read:api', oauthGrantType: 'client_credentials',
    oauthTokenField: 'access_token', oauthCredMethod: 'body',
  };
  const answer = { status: 200, status_text: 'OK', headers: {}, body: '{"access_token":"eyJhbGciOi","expires_in":3600}', elapsed_ms: 9 };
  await withApp({ sendAnswer: answer }, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    await resetWorkspace(page, [{ id: 'c', name: 'Payments API', open: true, baseUrl: '',
      colAuth: { type: 'basic', token: '', user: 'ana', pass: 'x', key: '', value: '' },
      requests: [request('i', 'Inherits', { auth: { type: 'inherit' } }), request('o', 'Token', { auth: oauth })] }]);
    for (const theme of ['midnight', 'light']) {
      await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
      await page.click('.req-item[data-req="i"]');
      await page.click('#tabs-row .tab[data-tab="auth"]');
      await saveScreenshot(page, `${theme}-auth-inherited`);
      await page.click('.req-item[data-req="o"]');
      await page.click('#tabs-row .tab[data-tab="auth"]');
      await page.click('.oauth-request-btn');
      await page.waitForSelector('.oauth-expiry');
      await saveScreenshot(page, `${theme}-auth-oauth2`);
    }
  });
}

// The help panel, in a dark and a light theme.
async function helpViews() {
  await withApp({}, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    for (const theme of ['dracula', 'light-warm']) {
      await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
      await page.click('#help-btn');
      await page.waitForTimeout(500);
      await saveScreenshot(page, `${theme}-help`);
      await page.keyboard.press('Escape');
      await page.waitForTimeout(300);
    }
  });
}

// The collection settings modal with Basic credentials (a long name cut short), then API Key.
async function collectionSettingsViews() {
  await withApp({}, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    await resetWorkspace(page, [{ id: 'c', name: 'Payments API — production and staging accounts, EU region', open: true,
      baseUrl: '{{baseUrl}}/v2', colAuth: { type: 'basic', token: '', user: 'ana', pass: 'hunter2', key: '', value: '' },
      requests: [request('i', 'List charges', { auth: { type: 'inherit' } })] }]);
    for (const theme of ['midnight', 'light']) {
      await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
      await page.hover('.col-header[data-col="c"]');
      await page.click('.col-header[data-col="c"] .col-dots-btn');
      await page.click('.col-menu-item:has-text("Edit collection")');
      await page.waitForTimeout(500);
      // The type chosen in the theme before stays, as auth edits do.
      await page.selectOption('#col-auth-type', 'basic');
      await page.focus('#col-auth-pass');
      await saveScreenshot(page, `${theme}-collection-settings`);
      await page.selectOption('#col-auth-type', 'apikey');
      await saveScreenshot(page, `${theme}-collection-settings-apikey`);
      await page.keyboard.press('Escape');
      await page.waitForTimeout(300);
    }
  });
}

// The import modal: the drop zone lit by a drag, then the preview of a collection with variables,
// two environments sharing a key, globals and a broken file.
async function importViews() {
  const files = [
    { name: 'payments.postman_collection.json', json: {
      info: { name: 'Payments API — charges, refunds and customers (v2 beta)', schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json' },
      item: [{ name: 'List charges', request: { url: '{{baseUrl}}/charges' } }, { name: 'Refund', request: { method: 'POST', url: '{{baseUrl}}/refunds' } }],
      variable: [{ key: 'baseUrl', value: 'https://api.payments.example.com' }, { key: 'version', value: 'v2' }],
    } },
    { name: 'staging.postman_environment.json', json: { name: 'Staging', values: [{ key: 'baseUrl', value: 'https://staging.example.com' }, { key: 'token', value: '' }] } },
    { name: 'local.postman_environment.json', json: { name: 'Local', values: [{ key: 'baseUrl', value: 'http://127.0.0.1:3000' }] } },
    { name: 'workspace.postman_globals.json', json: { _postman_variable_scope: 'globals', values: [{ key: 'region', value: 'eu-west-1' }] } },
    { name: 'notes.json', text: '{"unfinished": ' },
  ].map(({ name, json, text }) => ({ name, text: text ?? JSON.stringify(json) }));
  const drag = (page, types, withFiles) => page.evaluate(({ types, files }) => {
    const transfer = new DataTransfer();
    for (const { name, text } of files) transfer.items.add(new File([text], name, { type: 'application/json' }));
    for (const type of types) {
      document.querySelector('#import-dropzone').dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
    }
  }, { types, files: withFiles ? files : [] });
  await withApp({}, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    for (const theme of ['midnight', 'light']) {
      await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
      await page.click('#import-btn');
      await page.waitForTimeout(400);
      await saveScreenshot(page, `${theme}-import-dropzone`);
      await drag(page, ['dragenter', 'dragover'], false);
      await page.waitForTimeout(300);
      await saveScreenshot(page, `${theme}-import-drag-over`);
      await drag(page, ['drop'], true);
      await page.waitForSelector('#import-preview', { state: 'visible' });
      await page.waitForTimeout(300);
      await saveScreenshot(page, `${theme}-import-preview`);
      await page.evaluate(() => {
        const list = document.querySelector('#import-preview');
        list.scrollTop = list.scrollHeight;
      });
      await saveScreenshot(page, `${theme}-import-preview-end`);
      await page.click('#import-confirm-btn');
      await page.waitForTimeout(500);
      await saveScreenshot(page, `${theme}-import-done`);
    }
  });
}

// Every theme on the main screen (a request with its answer, the console open with rows) and
// on each overlay: build/screenshots/tour-<theme>-<view>.png.
async function themeTour() {
  const { THEMES } = await import('../ui/js/core/themes.js');
  const answer = {
    status: 404, status_text: 'Not Found', elapsed_ms: 88, http_version: '1.1',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ error: 'not_found', id: 12345678901234567890, retry: false, detail: null, hint: 'check the id' }),
  };
  await withApp({ sendAnswer: answer }, async (page) => {
    await page.evaluate(() => document.fonts.ready);
    await page.click('.req-item[data-req="r3"]');
    await page.click('#send-btn');
    await page.waitForSelector('#res-status-pill.res-4xx');
    await page.click('#console-bar');
    await page.click('#send-btn');
    await page.waitForSelector('.clog-row:nth-child(2), .clog-run .clog-row + .clog-row');
    await page.click('.clog-row .clog-summary');
    for (const { id } of THEMES) {
      await page.evaluate(async (theme) => (await import('/js/view/themes.js')).applyTheme(theme), id);
      // Colours ease over a few hundred milliseconds after a theme change.
      await page.waitForTimeout(600);
      await saveScreenshot(page, `tour-${id}-main`);
      for (const [open, close, name] of [
        ['#open-env-btn', '#env-modal-close', 'environments'],
        ['#import-btn', '#import-modal-close', 'import'],
        ['#help-btn', '#help-close', 'help'],
      ]) {
        await page.click(open);
        await page.waitForTimeout(450);
        await saveScreenshot(page, `tour-${id}-${name}`);
        await page.click(close);
        await page.waitForTimeout(300);
      }
    }
  });
}

// The body's code editor at a small window: JSON with variable tokens (one the environment
// lacks), a fault underlined with its message, a token's hint in the URL field and the names
// offered after {{, in each kind of theme.
async function codeEditorViews() {
  const app = await openApp(harness, {}, { contextOptions: { viewport: { width: 800, height: 500 } } });
  const { page } = app;
  const editorTab = (id) => page.click(`#tabs-row .tab[data-tab="${id}"]`);
  const settle = () => page.waitForTimeout(450);
  const body = '{\n  "amount": 12345678901234567890,\n  "currency": "{{currency}}",\n  "customer": {{customerId}},\n  "metadata": { "order": "A-1042", "tags": ["gift", "priority"] }\n}';
  await resetWorkspace(page, [{ id: 'p', name: 'Payments API', open: true, baseUrl: '', requests: [
    request('p2', 'Create charge', { method: 'POST', url: '{{baseUrl}}/charges?key={{apiKey}}', body, auth: { type: 'bearer', token: '{{apiKey}}' } }),
  ] }]);
  await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    const { replaceWorkspace } = await import('/js/actions/datafile.js');
    const env = { id: 'e', name: 'Staging', vars: [{ k: 'baseUrl', v: 'https://api.staging.example.com' }, { k: 'apiKey', v: 'sk_live_123' }, { k: 'currency', v: 'eur' }] };
    replaceWorkspace({ ...store.state, environments: [env], activeEnvId: 'e' });
  });
  await page.click('.req-item[data-req="p2"]');
  await editorTab('body');
  for (const theme of ['midnight', 'light', 'nord', 'light-warm']) {
    await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
    await settle();
    await saveScreenshot(page, `${theme}-code-editor`);
  }
  await page.evaluate(async () => (await import('/js/view/themes.js')).applyTheme('midnight'));
  await page.click('.cm-line >> nth=2');
  await page.keyboard.press('End');
  await page.keyboard.press('Backspace');
  await page.waitForSelector('.cm-lintRange-error');
  await page.hover('.cm-lintRange-error');
  await settle();
  await saveScreenshot(page, 'midnight-code-editor-fault');
  await page.keyboard.type(',');
  const token = await page.$eval('#url-input', (input) => {
    const rect = input.parentElement.querySelector('.var-token[data-var="apiKey"]').getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  });
  await page.mouse.move(token.x, token.y);
  await settle();
  await saveScreenshot(page, 'midnight-url-variable-hint');
  await page.mouse.move(1, 1);
  await page.click('.cm-line >> nth=5');
  await page.keyboard.press('End');
  await page.keyboard.type(',\n"note": "{{c');
  await settle();
  await saveScreenshot(page, 'midnight-code-editor-completion');
  await app.context.close();
}

try {
  await codeEditorViews();
  await themeTour();
  await importViews();
  await collectionSettingsViews();
  await helpViews();
  await authViews();
  await shellViews();
  await editorViews();
  await environmentViews();
  await consoleViews();
  await responseViews();
  await checksViews();
  await runnerViews();
  console.log(`screenshots in ${SCREENSHOT_DIR}`);
} finally {
  await harness.close();
}
