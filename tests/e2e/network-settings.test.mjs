import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { createServer } from 'node:http';
import { createServer as createTlsServer } from 'node:https';
import { connect } from 'node:net';
import { gzipSync } from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { eventually, openDataFile } from './support/eventually.mjs';
import { startDesktop, binary } from '../../support/app/app.mjs';

let desktop;
let app;
let proxy;
let tlsServer;
let certServer;
let site;
let loginSite;
let tlsProxy;
const tlsProxied = [];
const loginRequests = [];
const proxied = [];
const siteRequests = [];
const listen = (server) => new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const portOf = (server) => server.address().port;

// A private CA and a certificate it signed for 127.0.0.1, made by openssl for this run.
function makePrivateCa(folder) {
  const run = (...args) => execFileSync('openssl', args, { cwd: folder, stdio: 'ignore' });
  run('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-days', '1',
    '-subj', '/CN=Test Private CA', '-keyout', 'ca.key', '-out', 'ca.pem');
  run('req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-subj', '/CN=127.0.0.1',
    '-keyout', 'server.key', '-out', 'server.csr');
  execFileSync('sh', ['-c', 'printf "subjectAltName=IP:127.0.0.1\\n" > san.ext'], { cwd: folder });
  run('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '1',
    '-extfile', 'san.ext', '-out', 'server.pem');
}

// A client certificate the private CA issued to ann, as PEM and as PKCS#12 files with the
// passphrase given.
function issueClientCertificate(folder, passphrase) {
  const run = (...args) => execFileSync('openssl', args, { cwd: folder, stdio: 'ignore' });
  run('req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-subj', '/CN=ann',
    '-keyout', 'client.key', '-out', 'client.csr');
  run('x509', '-req', '-in', 'client.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '1', '-out', 'client.pem');
  for (const name of ['client.p12', 'client-copy.p12']) {
    run('pkcs12', '-export', '-inkey', 'client.key', '-in', 'client.pem', '-out', name, '-passout', `pass:${passphrase}`);
  }
}

const PROXY_PASSWORD = 'pr0xy-pa55word';
const PASSPHRASE = 'p12-pa55phrase';

before(async () => {
  // No secret store answers here, so the app asks for each secret, and the user's own store is
  // never touched.
  desktop = await startDesktop({ env: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/dev/null/no-session-bus' } });
  makePrivateCa(desktop.home);
  issueClientCertificate(desktop.home, PASSPHRASE);
  // An HTTP proxy: absolute-form requests are answered here, CONNECT is tunnelled.
  proxy = createServer((request, response) => {
    const authorization = request.headers['proxy-authorization'] ?? null;
    proxied.push({ url: request.url, authorization });
    if (authorization === `Basic ${Buffer.from('ann:wrong').toString('base64')}`) {
      response.writeHead(407, { 'proxy-authenticate': 'Basic realm="test"' });
      response.end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/plain' });
    response.end('via proxy');
  });
  proxy.on('connect', (request, socket) => {
    proxied.push({ url: request.url, authorization: null });
    const [host, port] = request.url.split(':');
    const upstream = connect(Number(port), host, () => {
      socket.write('HTTP/1.1 200 Connection established\r\n\r\n');
      upstream.pipe(socket);
      socket.pipe(upstream);
    });
    // Either end may reset the tunnel when the app drops its connection.
    upstream.on('error', () => socket.destroy());
    socket.on('error', () => upstream.destroy());
  });
  tlsServer = createTlsServer({
    key: await readFile(join(desktop.home, 'server.key')), cert: await readFile(join(desktop.home, 'server.pem')),
  }, (request, response) => response.end('secure hello'));
  // A TLS server that lets in only clients with a certificate of the private CA.
  certServer = createTlsServer({
    key: await readFile(join(desktop.home, 'server.key')), cert: await readFile(join(desktop.home, 'server.pem')),
    ca: await readFile(join(desktop.home, 'ca.pem')), requestCert: true, rejectUnauthorized: true,
  }, (request, response) => response.end(`hello ${request.socket.getPeerCertificate().subject.CN}`));
  // A site that sets three cookies and compresses what it can.
  site = createServer((request, response) => {
    siteRequests.push({ url: request.url, cookie: request.headers.cookie ?? null, acceptEncoding: request.headers['accept-encoding'] ?? null });
    const body = JSON.stringify({ items: Array.from({ length: 300 }, (_, index) => ({ index, name: 'same text again' })) });
    const gzip = (request.headers['accept-encoding'] ?? '').includes('gzip');
    response.setHeader('set-cookie', ['sid=abc; Path=/', 'theme=dark; Path=/; Max-Age=3600', 'gone=1; Path=/; Max-Age=0']);
    response.writeHead(200, { 'content-type': 'application/json', ...(gzip && { 'content-encoding': 'gzip' }) });
    response.end(gzip ? gzipSync(body) : body);
  });
  // A login that sets a session on its redirect, which leads to another host name of the same
  // server that sets a cookie of its own.
  loginSite = createServer((request, response) => {
    loginRequests.push({ host: request.headers.host, url: request.url, cookie: request.headers.cookie ?? null });
    if (request.url === '/login') {
      response.writeHead(302, { location: `http://localhost:${portOf(loginSite)}/home`, 'set-cookie': 'sid=s3ss10n; Path=/' });
      response.end();
      return;
    }
    if (request.url === '/home') response.setHeader('set-cookie', 'seen=home; Path=/');
    // A cookie for the whole of a public suffix, which no site may set, beside one for itself.
    if (request.url === '/wide') response.setHeader('set-cookie', ['every=site; Domain=localhost; Path=/', 'mine=1; Domain=shop.localhost; Path=/']);
    response.end(`at ${request.url}`);
  });
  // An https:// proxy, its certificate signed by the private CA.
  tlsProxy = createTlsServer({
    key: await readFile(join(desktop.home, 'server.key')), cert: await readFile(join(desktop.home, 'server.pem')),
  }, (request, response) => {
    tlsProxied.push(request.url);
    response.end('via the TLS proxy');
  });
  await Promise.all([listen(proxy), listen(tlsServer), listen(certServer), listen(site), listen(loginSite), listen(tlsProxy)]);
  app = await desktop.launch();
});

after(async () => {
  await app?.quit();
  await desktop?.stop();
  for (const server of [proxy, tlsServer, certServer, site, loginSite, tlsProxy]) server?.close();
});

let fileCount = 0;
// Opens a data file holding one request to `url` with these settings (and more requests to
// the URLs of `moreUrls`, with ids r1, r2, …).
async function openWorkspace(url, settings, requestExtra = {}, moreUrls = []) {
  fileCount += 1;
  const path = join(desktop.home, `network-${fileCount}.json`);
  const requestTo = (id, address) => ({ id, name: id, method: 'GET', url: address, params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' } });
  await writeFile(path, JSON.stringify({
    collections: [{
      id: 'c', name: 'Net', open: true, baseUrl: '', colAuth: { type: 'none' },
      requests: [{ ...requestTo('r', url), name: 'Call', ...requestExtra }, ...moreUrls.map((address, index) => requestTo(`r${index + 1}`, address))],
    }],
    environments: [], activeEnvId: null, ...(settings && { settings }),
  }));
  await openDataFile(desktop, app, path);
  await openRequest('r');
  return path;
}

const openRequest = (id) => app.execute(`document.querySelector(".req-item[data-req='${id}']").click();`);

// Sends the open request and answers what the response bar then shows. `secret`: typed into the
// prompt that asks for a password first.
async function send(secret = null) {
  await app.session.click('#send-btn');
  if (secret !== null) {
    await eventually(() => app.execute('return document.activeElement === document.querySelector("#dialog-input");'), 'the password prompt');
    const asked = await app.execute('return document.querySelector("#dialog-msg")?.textContent ?? "";');
    await app.session.type('#dialog-input', `${secret}\uE007`);
    return { asked, ...await send.answer() };
  }
  return send.answer();
}

send.answer = async () => {
  await eventually(() => app.execute('return document.querySelector("#send-btn").textContent === "Send" && document.querySelector("#res-status-pill").textContent !== "";'), 'the answer');
  return app.execute(`return {
    pill: document.querySelector("#res-status-pill").textContent,
    body: document.querySelector("#res-body").textContent,
    size: document.querySelector("#res-size").textContent,
    warning: getComputedStyle(document.querySelector("#res-tls-warning")).display !== "none",
    headers: [...document.querySelectorAll("#res-hdr-tbody tr")].map((tr) => tr.cells[0].textContent + ": " + tr.cells[1].textContent),
  };`);
};

test('a manual HTTP proxy carries plain and TLS requests; its no-proxy list is honoured', async () => {
  const settings = { proxy: { mode: 'manual', url: `http://127.0.0.1:${portOf(proxy)}`, noProxy: '' }, tls: { caFiles: [join(desktop.home, 'ca.pem')] } };
  await openWorkspace('http://api.example.test/orders', settings);
  let shown = await send();
  assert.equal(shown.body, 'via proxy');
  assert.deepEqual(proxied.at(-1), { url: 'http://api.example.test/orders', authorization: null });

  await openWorkspace(`https://127.0.0.1:${portOf(tlsServer)}/`, settings);
  shown = await send();
  assert.equal(shown.body, 'secure hello');
  assert.equal(proxied.at(-1).url, `127.0.0.1:${portOf(tlsServer)}`, 'tunnelled with CONNECT');

  const count = proxied.length;
  await openWorkspace(`http://127.0.0.1:${portOf(site)}/direct`, { ...settings, proxy: { ...settings.proxy, noProxy: '127.0.0.1' } });
  shown = await send();
  assert.equal(shown.pill, '200 OK');
  assert.equal(proxied.length, count, 'the listed host went direct');
});

test('an https:// proxy signed by a private CA is trusted once the CA is added', async () => {
  const proxySettings = { proxy: { mode: 'manual', url: `https://127.0.0.1:${portOf(tlsProxy)}`, noProxy: '' } };
  await openWorkspace('http://api.example.test/through', proxySettings);
  let shown = await send();
  assert.equal(shown.pill, 'Error');
  assert.match(shown.body, /certificate/);
  assert.deepEqual(tlsProxied, []);

  await openWorkspace('http://api.example.test/through', { ...proxySettings, tls: { caFiles: [join(desktop.home, 'ca.pem')] } });
  shown = await send();
  assert.equal(shown.body, 'via the TLS proxy');
  assert.deepEqual(tlsProxied, ['http://api.example.test/through']);
});

test('a private CA: refused by default, trusted once added, and accepted unverified with a warning', async () => {
  const url = `https://127.0.0.1:${portOf(tlsServer)}/`;
  await openWorkspace(url, null);
  let shown = await send();
  assert.equal(shown.pill, 'Error');
  assert.match(shown.body, /^Request failed: error sending request for url \(https:\/\/127\.0\.0\.1:\d+\/\): .*certificate/);

  await openWorkspace(url, { tls: { verify: true, caFiles: [join(desktop.home, 'ca.pem')] } });
  shown = await send();
  assert.deepEqual([shown.body, shown.warning], ['secure hello', false]);

  await openWorkspace(url, null, { verifyTls: false });
  shown = await send();
  assert.deepEqual([shown.body, shown.warning], ['secure hello', true]);
});

test('cookies set by an answer go back with the next send; compressed bodies are undone only when asked', async () => {
  const url = `http://127.0.0.1:${portOf(site)}/items`;
  await openWorkspace(url, { cookies: { enabled: true }, decompress: true });
  let shown = await send();
  assert.deepEqual(shown.headers.filter((row) => row.startsWith('set-cookie')),
    ['set-cookie: sid=abc; Path=/', 'set-cookie: theme=dark; Path=/; Max-Age=3600', 'set-cookie: gone=1; Path=/; Max-Age=0']);
  assert.match(shown.size, /^\d+\.\d KB \(\d+ B on the wire\)$/);
  assert.match(shown.body, /same text again/);
  assert.equal(siteRequests.at(-1).cookie, null);
  assert.match(siteRequests.at(-1).acceptEncoding, /gzip/);
  await send();
  assert.equal(siteRequests.at(-1).cookie, 'sid=abc; theme=dark', 'the expired one is not sent');

  await openWorkspace(url, null);
  shown = await send();
  assert.equal(siteRequests.at(-1).acceptEncoding, null);
  assert.doesNotMatch(shown.size, /on the wire/);
});

test('cookies set on the way through a redirect are kept, each for the host whose answer set it', async () => {
  const checks = ['127.0.0.1', 'localhost'].map((host) => `http://${host}:${portOf(loginSite)}/check`);
  await openWorkspace(`http://127.0.0.1:${portOf(loginSite)}/login`, { cookies: { enabled: true } }, { method: 'POST' }, checks);
  const shown = await send();
  assert.equal(shown.body, 'at /home');
  for (const [index, cookie] of ['sid=s3ss10n', 'seen=home'].entries()) {
    await openRequest(`r${index + 1}`);
    await send();
    assert.deepEqual(loginRequests.at(-1), { host: new URL(checks[index]).host, url: '/check', cookie });
  }
});

test('a cookie for a public suffix is refused; one for the site itself is kept', async () => {
  const port = portOf(loginSite);
  const checks = [`http://shop.localhost:${port}/check`, `http://localhost:${port}/check`];
  await openWorkspace(`http://shop.localhost:${port}/wide`, { cookies: { enabled: true } }, {}, checks);
  await send();
  for (const [index, cookie] of ['mine=1', null].entries()) {
    await openRequest(`r${index + 1}`);
    await send();
    assert.deepEqual(loginRequests.at(-1), { host: new URL(checks[index]).host, url: '/check', cookie });
  }
});

test('a proxy password and a certificate passphrase are asked for once, reach their peers, are asked again when refused, and are kept nowhere', async () => {
  const proxyUrl = `http://127.0.0.1:${portOf(proxy)}`;
  const withUser = { proxy: { mode: 'manual', url: proxyUrl, user: 'ann', noProxy: '' } };
  const dataFiles = [await openWorkspace('http://api.example.test/private', withUser)];
  let shown = await send('wrong');
  assert.equal(shown.asked, `Password of ann for the proxy ${proxyUrl}`);
  assert.equal(proxied.at(-1).authorization, `Basic ${Buffer.from('ann:wrong').toString('base64')}`);
  shown = await send(PROXY_PASSWORD);
  assert.equal(shown.body, 'via proxy', 'the refused password was asked for again');
  assert.equal(proxied.at(-1).authorization, `Basic ${Buffer.from(`ann:${PROXY_PASSWORD}`).toString('base64')}`);
  shown = await send();
  assert.equal(shown.body, 'via proxy', 'asked once this run');

  const host = `127.0.0.1:${portOf(certServer)}`;
  const certSettings = (pfx) => ({ tls: { caFiles: [join(desktop.home, 'ca.pem')], clientCerts: [{ host, pfx: join(desktop.home, pfx) }] } });
  dataFiles.push(await openWorkspace(`https://${host}/`, certSettings('client-copy.p12')));
  shown = await send('not it');
  assert.equal(shown.asked, `Passphrase of the certificate file ${join(desktop.home, 'client-copy.p12')}`);
  assert.equal(shown.pill, 'Error');
  assert.match(shown.body, /the client certificate .*client-copy\.p12 cannot be opened: wrong passphrase/);
  shown = await send(PASSPHRASE);
  assert.equal(shown.body, 'hello ann', 'the refused passphrase was asked for again');

  dataFiles.push(await openWorkspace(`https://${host}/`, certSettings('client.p12')));
  shown = await send(PASSPHRASE);
  assert.equal(shown.body, 'hello ann');

  const logFile = join(dirname(binary), 'logs', `${new Date().toISOString().slice(0, 10)}.log`);
  const kept = [
    ...await Promise.all(dataFiles.map((path) => readFile(path, 'utf8'))),
    await readFile(logFile, 'utf8'),
    await app.execute('return import("/js/store.js").then(({ store }) => JSON.stringify(store.consoleLogs) + document.querySelector("#console-panel")?.textContent + JSON.stringify(localStorage));'),
  ].join('\n');
  for (const secret of [PROXY_PASSWORD, PASSPHRASE, Buffer.from(`ann:${PROXY_PASSWORD}`).toString('base64')]) {
    assert.equal(kept.includes(secret), false, `${secret} is kept nowhere`);
  }
});
