import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, hostCalls, eventually, visibleToasts } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request } from '../../support/page/workspace.js';

let page;
const shared = shareOneApp({}, {}, (app) => {
  page = app.page;
});
beforeEach(async () => {
  await page.evaluate(() => {
    window.__fake.calls.length = 0;
    Object.assign(window.__fake.config, { holdSends: false, sendAnswer: undefined, sendError: undefined });
  });
});

const basicDefault = { type: 'basic', token: '', user: 'ana', pass: 'pw', key: '', value: '' };

function shop(auth, colAuth = basicDefault) {
  return [{ id: 'c', name: 'Shop', open: true, baseUrl: '', colAuth, requests: [request('r', 'Orders', { auth })] }];
}

async function openAuthTab(auth, colAuth) {
  await resetWorkspace(page, shop(auth, colAuth));
  await page.click('.req-item[data-req="r"]');
  await page.click('#tabs-row .tab[data-tab="auth"]');
}

function authView() {
  return page.evaluate(() => ({
    active: document.querySelector('.auth-type-item.active')?.dataset.type,
    banner: document.querySelector('.auth-inherited-banner')?.textContent ?? null,
    hint: [...document.querySelectorAll('.auth-hint-line')].map((line) => line.textContent),
    mode: document.querySelector('.oauth-mode-toggle .toggle-btn.active')?.textContent ?? null,
    token: document.querySelector('.auth-bearer-token')?.value ?? null,
    oauth: Boolean(document.querySelector('.oauth-fields')),
  }));
}

function previewAuth() {
  return page.evaluate(() => ({
    pill: [...document.querySelectorAll('.computed-label')].at(-1)?.querySelector('.computed-pill').textContent,
    row: [...document.querySelectorAll('.computed-row.auth')].map((row) => `${row.querySelector('.computed-key').textContent}: ${row.querySelector('.computed-val').textContent}`),
  }));
}

// Each type's icon drawn alone in the list's font on a canvas, in a text colour no emoji uses:
// a colour emoji keeps its own colours, a text glyph takes the text colour.
test('auth panel: every type\'s icon is drawn in its own colours, as a colour emoji', async () => {
  await openAuthTab({ type: 'none' });
  const icons = await page.$$eval('.auth-type-item', (items) => items.map((item) => {
    const icon = item.textContent.trim().split(' ')[0];
    const canvas = document.createElement('canvas');
    canvas.width = 48;
    canvas.height = 48;
    const context = canvas.getContext('2d');
    context.font = `32px ${getComputedStyle(item).fontFamily}`;
    context.fillStyle = '#ff00ff';
    context.textBaseline = 'top';
    context.fillText(icon, 4, 4);
    const pixels = context.getImageData(0, 0, 48, 48).data;
    let inked = 0;
    let ownColour = 0;
    for (let at = 0; at < pixels.length; at += 4) {
      if (pixels[at + 3] < 200) continue;
      inked += 1;
      const [red, green, blue] = [pixels[at], pixels[at + 1], pixels[at + 2]];
      if (!(red > 200 && blue > 200 && green < 80)) ownColour += 1;
    }
    return [item.dataset.type, inked > 0 && ownColour / inked > 0.5];
  }));
  assert.deepEqual(icons, [['inherit', true], ['none', true], ['bearer', true], ['basic', true], ['apikey', true]]);
});

test('auth panel: inherited banner, Override to Bearer, the hints, and the preview\'s auth row', async () => {
  await openAuthTab({ type: 'inherit' });
  assert.deepEqual(await authView(), { active: 'inherit', banner: '🔗Inheriting Basic Auth from collection ShopOverride', hint: [], mode: null, token: null, oauth: false });
  await page.click('#tabs-row .tab[data-tab="headers"]');
  assert.deepEqual(await previewAuth(), { pill: 'inherited from collection', row: ['Authorization: Basic ********'] });
  await page.click('#tabs-row .tab[data-tab="auth"]');
  await page.click('.auth-override-btn');
  assert.deepEqual(await authView(), { active: 'bearer', banner: null, hint: [], mode: 'Manual', token: '', oauth: false });
  await page.fill('.auth-bearer-token', 'secret-token');
  await page.click('#tabs-row .tab[data-tab="headers"]');
  assert.deepEqual(await previewAuth(), { pill: 'from Auth tab', row: ['Authorization: Bearer ********'] });
  await page.click('#tabs-row .tab[data-tab="auth"]');
  await page.click('.auth-type-item[data-type="none"]');
  assert.deepEqual((await authView()).hint, ['No authentication will be sent.', 'This overrides any collection auth.']);
  await openAuthTab({ type: 'inherit' }, { type: 'none' });
  assert.deepEqual((await authView()).hint, ['No collection auth set.', 'Set a default auth on the collection, or choose a different type.']);
  await openAuthTab({ type: 'apikey', key: 'X-API-Key', value: '{{k}}' });
  await page.click('#tabs-row .tab[data-tab="headers"]');
  assert.deepEqual(await previewAuth(), { pill: 'from Auth tab', row: ['X-API-Key: ********'] });
});

test('auth panel: a revealed secret is masked again after another editor tab', async () => {
  await openAuthTab({ type: 'basic', user: 'u', pass: 'p' });
  await page.click('.auth-eye');
  assert.equal(await page.getAttribute('.auth-bearer-token', 'type'), 'text');
  await page.click('#tabs-row .tab[data-tab="params"]');
  await page.click('#tabs-row .tab[data-tab="auth"]');
  assert.equal(await page.getAttribute('.auth-bearer-token', 'type'), 'password');
});

const oauthAuth = (extra = {}) => ({
  type: 'bearer', token: 'old', oauthMode: 'oauth2', oauthTokenUrl: 'https://auth.test/oauth/token',
  oauthClientId: 'client', oauthClientSecret: 's3cret-value', oauthScope: '', ...extra,
});

async function toasts() {
  return (await visibleToasts(page)).map((toast) => toast.text);
}

test('request token: required settings are checked in order and nothing is sent', async () => {
  await openAuthTab(oauthAuth({ oauthTokenUrl: '', oauthClientSecret: '' }));
  await page.click('.oauth-request-btn');
  await eventually(async () => assert.ok((await toasts()).includes('Token URL is required')));
  assert.equal((await toasts()).includes('Client Secret is required'), false);
  await page.fill('.oauth-fields input[type="url"]', 'https://auth.test/token');
  await page.click('.oauth-request-btn');
  await eventually(async () => assert.ok((await toasts()).includes('Client Secret is required')));
  assert.deepEqual(await hostCalls(page, 'send_request'), []);
});

test('request token: the form goes out in order, the token lands in the field, a failure is shown, nothing secret is logged', async () => {
  await openAuthTab(oauthAuth({ oauthScope: 'read:api write:api' }));
  await page.evaluate(() => { window.__fake.config.holdSends = true; });
  await page.click('.oauth-request-btn');
  assert.equal(await page.textContent('.oauth-request-btn'), '⟳ Requesting…');
  const [sent] = await hostCalls(page, 'send_request');
  assert.deepEqual(sent.args.opts, {
    method: 'POST', url: 'https://auth.test/oauth/token',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', Accept: 'application/json' },
    body: 'grant_type=client_credentials&scope=read%3Aapi+write%3Aapi&client_id=client&client_secret=s3cret-value',
  });
  await page.evaluate(() => window.__fake.answerSend({ status: 200, status_text: 'OK', headers: {}, body: '{"access_token":"fresh-token","token_type":"bearer"}', elapsed_ms: 5 }));
  await eventually(async () => assert.equal(await page.inputValue('.auth-bearer-token'), 'fresh-token'));
  assert.equal(await page.textContent('.oauth-token-status'), '✓ Token applied');
  assert.equal(await page.textContent('.oauth-request-btn'), '🔑 Request Token');
  await eventually(async () => assert.ok((await toasts()).includes('Token applied successfully')));

  await page.click('.cred-via-toggle .toggle-btn:text-is("Header (Basic Auth)")');
  await page.click('.oauth-request-btn');
  const header = (await hostCalls(page, 'send_request'))[1].args.opts;
  assert.equal(header.body, 'grant_type=client_credentials&scope=read%3Aapi+write%3Aapi');
  assert.equal(header.headers.Authorization, `Basic ${Buffer.from('client:s3cret-value').toString('base64')}`);
  await page.evaluate(() => window.__fake.answerSend({ status: 401, status_text: 'Unauthorized', headers: {}, body: '{"error":"invalid_client"}', elapsed_ms: 5 }));
  await eventually(async () => assert.equal(await page.textContent('.oauth-token-status'), '✕ invalid_client'));
  assert.equal(await page.inputValue('.auth-bearer-token'), 'fresh-token', 'a failure leaves the token');

  const lines = (await hostCalls(page, 'append_log')).map((call) => call.args.line);
  assert.deepEqual(lines.map((line) => JSON.parse(line)).map(({ level, type, token, credMethod, error }) => ({ level, type, token, credMethod, error })), [
    { level: 'info', type: 'oauth', token: '********', credMethod: 'body', error: undefined },
    { level: 'error', type: 'oauth', token: undefined, credMethod: undefined, error: { message: 'invalid_client' } },
  ]);
  assert.doesNotMatch(lines.join('\n'), /s3cret-value|fresh-token/);
});

test('request token: the answer goes to the request that asked, even after its Auth tab was left', async () => {
  await openAuthTab(oauthAuth());
  await page.evaluate(() => { window.__fake.config.holdSends = true; });
  await page.click('.oauth-request-btn');
  await page.click('#tabs-row .tab[data-tab="headers"]');
  await page.evaluate(() => window.__fake.answerSend({ status: 200, status_text: 'OK', headers: {}, body: '{"access_token":"late","expires_in":60}', elapsed_ms: 5 }));
  await eventually(async () => assert.ok((await toasts()).includes('Token applied successfully')));
  await page.click('#tabs-row .tab[data-tab="auth"]');
  assert.equal(await page.inputValue('.auth-bearer-token'), 'late');
  assert.equal(await page.isVisible('.oauth-token-status'), false, 'a rebuilt panel shows no status line');
});

test('request token: the countdown starts at the expiry and ticks each second', async () => {
  const clocked = await openApp(shared.harness, {}, { clock: true });
  try {
    const { page: timed } = clocked;
    await resetWorkspace(timed, shop(oauthAuth()));
    await timed.click('.req-item[data-req="r"]');
    await timed.click('#tabs-row .tab[data-tab="auth"]');
    await timed.evaluate(() => { window.__fake.config.sendAnswer = { status: 200, status_text: 'OK', headers: {}, body: '{"access_token":"t","expires_in":"3600"}', elapsed_ms: 1 }; });
    await timed.click('.oauth-request-btn');
    await eventually(async () => assert.equal(await timed.textContent('.oauth-expiry'), 'expires in 60m 00s'));
    await timed.clock.runFor(1000);
    assert.equal(await timed.textContent('.oauth-expiry'), 'expires in 59m 59s');
    await timed.clock.runFor(3600 * 1000);
    assert.equal(await timed.textContent('.oauth-token-status'), '⚠ Token expired — click Request Token again');
    assert.deepEqual(clocked.errors, []);
  } finally {
    await clocked.context.close();
  }
});

test('collection settings saved while the Auth tab is shown: the inheritance banner follows at once', async () => {
  await openAuthTab({ type: 'inherit' }, { type: 'none', token: '', user: '', pass: '', key: '', value: '' });
  assert.deepEqual((await authView()).hint, ['No collection auth set.', 'Set a default auth on the collection, or choose a different type.']);
  await page.hover('.col-header[data-col="c"]');
  await page.click('.col-header[data-col="c"] .col-dots-btn');
  await page.click('.col-menu-item:has-text("Edit collection")');
  await page.selectOption('#col-auth-type', 'apikey');
  await page.click('#col-settings-save');
  await eventually(async () => assert.equal((await authView()).banner, '🔗Inheriting API Key from collection ShopOverride'));
});

// Ways to leave the settings without Save: the auth chosen stays, and the banner tells it.
const leaveCases = [
  { name: 'Escape', leave: () => page.keyboard.press('Escape') },
  { name: 'the backdrop', leave: () => page.mouse.click(30, 700) },
  { name: '✕', leave: () => page.click('.col-settings-overlay .modal-close') },
];

test('collection settings left without Save: the banner says what the next send carries, while open and after', async () => {
  const bearerDefault = { type: 'bearer', token: 'old', user: '', pass: '', key: '', value: '' };
  for (const { name, leave } of leaveCases) {
    await openAuthTab({ type: 'inherit' }, bearerDefault);
    assert.equal((await authView()).banner, '🔗Inheriting Bearer Token from collection ShopOverride', name);
    await page.hover('.col-header[data-col="c"]');
    await page.click('.col-header[data-col="c"] .col-dots-btn');
    await page.click('.col-menu-item:has-text("Edit collection")');
    await page.waitForSelector('.col-settings-overlay.visible');
    await page.selectOption('#col-auth-type', 'apikey');
    assert.equal((await authView()).banner, '🔗Inheriting API Key from collection ShopOverride', `${name}: while open`);
    await page.fill('#col-auth-key', 'X-Key');
    await page.fill('#col-auth-value', 'k-1');
    await leave();
    await page.waitForSelector('.col-settings-overlay', { state: 'detached' });
    assert.equal((await authView()).banner, '🔗Inheriting API Key from collection ShopOverride', name);
    await page.click('#send-btn');
    await eventually(async () => assert.equal((await hostCalls(page, 'send_request')).length, 1));
    assert.equal((await hostCalls(page, 'send_request'))[0].args.opts.headers['X-Key'], 'k-1', name);
    await page.evaluate(() => { window.__fake.calls.length = 0; });
  }
});
