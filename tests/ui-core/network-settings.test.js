import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEFAULT_SETTINGS, readSettings, networkOption, clientCertFor, secretsNeeded, settingProblem,
  verifiesTls, usesCookies, refusedSecrets,
} from '../../ui/js/core/network-settings.js';

const plain = (value) => JSON.parse(JSON.stringify(value));

test('absent or unreadable members read as the defaults', () => {
  for (const raw of [undefined, null, 'x', [], {}, { proxy: 'none', tls: [], timeoutMs: '100', cookies: true }]) {
    assert.deepEqual(readSettings(raw), plain(DEFAULT_SETTINGS), JSON.stringify(raw));
  }
  const cases = [
    { raw: { proxy: { mode: 'pac' } }, path: ['proxy', 'mode'], value: 'system' },
    { raw: { timeoutMs: 0 }, path: ['timeoutMs'], value: null },
    { raw: { timeoutMs: 2.5 }, path: ['timeoutMs'], value: null },
    { raw: { timeoutMs: 2500 }, path: ['timeoutMs'], value: 2500 },
    { raw: { tls: { caFiles: ['/a.pem', 3, ''] } }, path: ['tls', 'caFiles'], value: ['/a.pem'] },
    { raw: { tls: { verify: 'no' } }, path: ['tls', 'verify'], value: true },
    { raw: { cookies: { enabled: true } }, path: ['cookies', 'enabled'], value: true },
    { raw: { followRedirects: false }, path: ['followRedirects'], value: false },
  ];
  for (const { raw, path, value } of cases) {
    const read = path.reduce((at, key) => at[key], readSettings(raw));
    assert.deepEqual(read, value, JSON.stringify(raw));
  }
});

test('no settings and no opt-out send no option at all', () => {
  assert.equal(networkOption({ rawSettings: undefined, request: {}, url: 'https://a.test/' }), undefined);
  assert.deepEqual(networkOption({ rawSettings: undefined, request: { verifyTls: false }, url: 'https://a.test/' }), {
    proxy: { mode: 'system' }, tls: { verify: false, caFiles: [] }, followRedirects: true, decompress: false,
  });
});

test('the option carries every setting and the secrets handed in', () => {
  const rawSettings = {
    proxy: { mode: 'manual', url: 'socks5h://proxy:1080', user: 'ann', noProxy: 'localhost,.internal' },
    tls: {
      verify: true,
      caFiles: ['/ca.pem'],
      clientCerts: [
        { host: 'api.example.com:443', cert: '/c.pem', key: '/k.pem' },
        { host: '*.bank.test:8443', pfx: '/c.p12' },
      ],
    },
    timeoutMs: 5000,
    followRedirects: false,
    decompress: true,
  };
  const secrets = { 'proxy:ann@socks5h://proxy:1080': 'pw', 'pfx:/c.p12': 'phrase' };
  assert.deepEqual(networkOption({ rawSettings, request: {}, url: 'https://api.example.com/x', secrets }), {
    proxy: { mode: 'manual', url: 'socks5h://proxy:1080', user: 'ann', password: 'pw', noProxy: 'localhost,.internal' },
    tls: { verify: true, caFiles: ['/ca.pem'], clientCert: { cert: '/c.pem', key: '/k.pem' } },
    followRedirects: false,
    decompress: true,
    timeoutMs: 5000,
  });
  const pkcs12 = networkOption({ rawSettings, request: { verifyTls: false }, url: 'https://pay.bank.test:8443/', secrets });
  assert.deepEqual(pkcs12.tls, { verify: false, caFiles: ['/ca.pem'], clientCert: { pfx: '/c.p12', passphrase: 'phrase' } });
  assert.deepEqual(secretsNeeded(readSettings(rawSettings), 'https://pay.bank.test:8443/').map((s) => s.id),
    ['proxy:ann@socks5h://proxy:1080', 'pfx:/c.p12']);
  assert.deepEqual(secretsNeeded(readSettings({ proxy: { mode: 'system', user: 'ann' } }), 'https://x.test/'), []);
});

test('a secret the peer refused is named for forgetting, and only that one', () => {
  const settings = readSettings({
    proxy: { mode: 'manual', url: 'http://proxy:3128', user: 'ann' },
    tls: { clientCerts: [{ host: 'pay.bank.test', pfx: '/c.p12' }] },
  });
  const url = 'https://pay.bank.test/';
  const opened = 'error sending request for url (https://pay.bank.test/): the client certificate /c.p12 cannot be opened: wrong passphrase, or not a PKCS#12 file (x)';
  const cases = [
    [{ status: 407 }, ['proxy:ann@http://proxy:3128']],
    [{ status: 401 }, []],
    [{ error: opened }, ['pfx:/c.p12']],
    [{ error: opened.replaceAll('/c.p12', '/other.p12') }, []],
    [{ error: 'error sending request for url (https://pay.bank.test/): timed out after 5 ms' }, []],
    [{ error: new Error('not a text') }, []],
  ];
  for (const [outcome, ids] of cases) assert.deepEqual(refusedSecrets(settings, url, outcome), ids, JSON.stringify(outcome));
  assert.deepEqual(refusedSecrets(settings, 'https://elsewhere.test/', { error: opened }), [], 'no certificate for that host');
});

test('a client certificate is chosen by host and port', () => {
  const settings = readSettings({ tls: { clientCerts: [
    { host: 'api.example.com:443', cert: '/a.pem' },
    { host: 'api.example.com:8443', cert: '/b.pem' },
    { host: '*.example.com', cert: '/star.pem' },
    { host: 'empty.example.com', cert: '', pfx: '' },
  ] } });
  const cases = [
    ['https://api.example.com/', '/a.pem'],
    ['https://API.example.com:443/', '/a.pem'],
    ['https://api.example.com:8443/x', '/b.pem'],
    ['https://v2.api.example.com/', '/star.pem'],
    ['https://example.com/', null],
    ['https://empty.example.com/', '/star.pem'],
    ['http://api.example.com/', null],
    ['https://api.example.com:9443/', null],
    ['not a url', null],
  ];
  for (const [url, cert] of cases) assert.equal(clientCertFor(settings, url)?.cert ?? null, cert, url);
});

test('per-request opt-outs and the panel\'s checks', () => {
  const on = readSettings({ cookies: { enabled: true } });
  assert.equal(verifiesTls(on, {}), true);
  assert.equal(verifiesTls(on, { verifyTls: false }), false);
  assert.equal(verifiesTls(readSettings({ tls: { verify: false } }), {}), false);
  assert.equal(usesCookies(on, {}), true);
  assert.equal(usesCookies(on, { cookies: false }), false);
  assert.equal(usesCookies(readSettings({}), {}), false);
  const problems = [
    ['timeoutMs', '', false], ['timeoutMs', ' 250 ', false], ['timeoutMs', '0', true], ['timeoutMs', '1.5', true],
    ['timeoutMs', '99999999999', true], ['proxyUrl', 'socks5h://p:1080', false], ['proxyUrl', 'http://', true],
    ['proxyUrl', 'proxy:3128', true],
  ];
  for (const [name, value, bad] of problems) assert.equal(settingProblem(name, value) !== null, bad, `${name} ${value}`);
});
