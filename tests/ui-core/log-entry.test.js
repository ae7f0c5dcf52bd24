import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CREDENTIAL_MASK, CONSOLE_MAX, logEntry, logLine, logDate, consoleText, requestLevel, requestLogMembers,
  oauthLogMembers, consoleCount, consoleRow, isCredentialHeader, urlPassword, maskUrlPassword, maskSecrets,
  maskFailureText,
} from '../../ui/js/core/log-entry.js';

const MOMENT = new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 678));

function sentRequest(extra = {}) {
  return {
    name: 'Get user', method: 'GET', url: 'https://api.test/users/1', collection: 'Users', env: 'Staging',
    authType: 'none', authSource: 'request', bodyType: null, bodySize: null, resolvedHeaders: {}, ...extra,
  };
}

test('the mask and the cap', () => {
  assert.equal(CREDENTIAL_MASK, '********');
  assert.equal(CONSOLE_MAX, 500);
});

test('an entry starts with its moment in ISO UTC with milliseconds, then the members in the order given', () => {
  const entry = logEntry({ level: 'info', request: { b: 1, a: 2 }, vars: [], response: { status: 200 } }, MOMENT);
  assert.equal(entry.ts, '2026-01-02T03:04:05.678Z');
  assert.equal(entry.ts.length, 24);
  assert.deepEqual(Object.keys(entry), ['ts', 'level', 'request', 'vars', 'response']);
  assert.equal(logDate(entry), '2026-01-02');
  assert.deepEqual(Object.keys(logEntry({ level: 'info', ts: 'given' }, MOMENT)), ['ts', 'level'], 'a given ts is replaced, not moved');
  assert.equal(logEntry({ ts: 'given' }, MOMENT).ts, '2026-01-02T03:04:05.678Z');
});

test('a line is compact JSON in member order, strings escaped as the data file escapes them', () => {
  const entry = logEntry(requestLogMembers({
    request: sentRequest({ name: 'Quote " back\\slash\nnew line\ttab \u0001 é ✓', resolvedHeaders: { 'X-B': '2', 'X-A': '1' } }),
    vars: [{ key: 'id', raw: '{{id}}', resolved: '7' }],
    response: { size: '12 B', elapsed_ms: 31, statusText: 'OK', status: 200 },
  }), MOMENT);
  const line = logLine(entry);
  assert.equal(line, '{"ts":"2026-01-02T03:04:05.678Z","level":"info","request":{"name":"Quote \\" back\\\\slash\\nnew line\\ttab \\u0001 é ✓",'
    + '"method":"GET","url":"https://api.test/users/1","collection":"Users","env":"Staging","authType":"none",'
    + '"authSource":"request","bodyType":null,"bodySize":null,"resolvedHeaders":{"X-B":"2","X-A":"1"}},'
    + '"vars":[{"key":"id","raw":"{{id}}","resolved":"7"}],'
    + '"response":{"status":200,"statusText":"OK","elapsed_ms":31,"size":"12 B"}}');
  assert.deepEqual(JSON.parse(line), entry);
});

test('a failed send logs its message, and a stack only for an exception of the page', () => {
  const fromHost = requestLogMembers({ request: sentRequest(), vars: [], error: 'Connection refused (os error 111)' });
  assert.deepEqual(Object.keys(fromHost), ['level', 'request', 'vars', 'error']);
  assert.deepEqual(fromHost.error, { message: 'Connection refused (os error 111)', stack: null });
  assert.equal(fromHost.level, 'error');
  const thrown = new TypeError('x is not a function');
  const fromScript = requestLogMembers({ request: sentRequest(), error: thrown });
  assert.deepEqual(fromScript.error, { message: 'x is not a function', stack: thrown.stack });
  assert.match(fromScript.error.stack, /TypeError/);
});

test('the level of an answered send follows its status', () => {
  const cases = [[200, 'info'], [204, 'info'], [301, 'info'], [404, 'info'], [499, 'info'], [500, 'warn'], [503, 'warn'], [599, 'warn']];
  for (const [status, level] of cases) {
    assert.equal(requestLevel(status), level, `${status}`);
    assert.equal(requestLogMembers({ request: sentRequest(), response: { status } }).level, level, `${status} in the entry`);
  }
});

test('a token fetch logs the mask in place of the token; a failed one its message alone', () => {
  const success = oauthLogMembers({ tokenUrl: 'https://auth.test/token', expiresIn: 3600, credMethod: 'body' });
  assert.equal(logLine(logEntry(success, MOMENT)),
    '{"ts":"2026-01-02T03:04:05.678Z","level":"info","type":"oauth","tokenUrl":"https://auth.test/token","token":"********","expiresIn":3600,"credMethod":"body"}');
  assert.equal(oauthLogMembers({ tokenUrl: 'u', credMethod: 'header' }).expiresIn, null);
  const failure = oauthLogMembers({ tokenUrl: 'https://auth.test/token', error: new Error('HTTP 401') });
  assert.equal(logLine(logEntry(failure, MOMENT)),
    '{"ts":"2026-01-02T03:04:05.678Z","level":"error","type":"oauth","tokenUrl":"https://auth.test/token","error":{"message":"HTTP 401"}}');
});

// Masked entries as the send pipeline hands them over: the mask stays where it was put, in the
// line and in the row's detail.
const maskedCases = [
  ['bearer', { Authorization: CREDENTIAL_MASK }, [{ key: 'token', raw: '{{token}}', resolved: CREDENTIAL_MASK }]],
  ['basic', { authorization: CREDENTIAL_MASK }, [{ key: 'user', raw: '{{user}}', resolved: CREDENTIAL_MASK }, { key: 'pass', raw: '{{pass}}', resolved: CREDENTIAL_MASK }]],
  ['apikey', { 'X-Api-Key': CREDENTIAL_MASK, 'X-Other': 'plain' }, [{ key: 'key', raw: '{{key}}', resolved: CREDENTIAL_MASK }]],
];

for (const [authType, resolvedHeaders, vars] of maskedCases) {
  test(`a ${authType} entry keeps the mask in its line and its detail`, () => {
    const entry = logEntry(requestLogMembers({
      request: sentRequest({ authType, authSource: 'collection', resolvedHeaders }), vars,
      response: { status: 200, statusText: 'OK', elapsed_ms: 5, size: '2 B' },
    }), MOMENT);
    const line = logLine(entry);
    const masked = Object.keys(resolvedHeaders).filter((name) => name !== 'X-Other');
    for (const name of masked) assert.ok(line.includes(`"${name}":"${CREDENTIAL_MASK}"`), name);
    const lines = consoleRow(entry).sections.flatMap((section) => section.lines);
    for (const name of masked) assert.deepEqual(lines.find((row) => row.key === name)?.value, CREDENTIAL_MASK);
    assert.ok(lines.filter((row) => row.key.startsWith('{{')).every((row) => row.value === CREDENTIAL_MASK));
  });
}

test('credential headers: by name in any case, and the header the authentication sets', () => {
  const cases = [
    ['Authorization', null, true],
    ['PROXY-AUTHORIZATION', null, true],
    ['proxy-authorization', null, true],
    ['Cookie', null, true],
    ['cookie', 'X-Api-Key', true],
    ['X-Api-Key', 'X-Api-Key', true],
    ['x-api-key', 'X-Api-Key', true],
    ['X-Api-Key', null, false],
    ['Set-Cookie', null, false],
    ['Proxy-Connection', null, false],
    ['Authorization-Hint', null, false],
  ];
  for (const [name, authHeaderName, expected] of cases) {
    assert.equal(isCredentialHeader(name, authHeaderName), expected, `${name} with ${authHeaderName}`);
  }
});

test('a URL\'s user-info password: found as written, shown as the mask', () => {
  const cases = [
    ['http://bob:secret@host/', 'secret', `http://bob:${CREDENTIAL_MASK}@host/`],
    ['https://bob:p%40ss:w@host:8443/a?b#c', 'p%40ss:w', `https://bob:${CREDENTIAL_MASK}@host:8443/a?b#c`],
    ['http://bob:pa@ss@host/x@y', 'pa@ss', `http://bob:${CREDENTIAL_MASK}@host/x@y`],
    ['http://:secret@host', 'secret', `http://:${CREDENTIAL_MASK}@host`],
    ['HTTP://bob:s@host?q=a:b@c', 's', `HTTP://bob:${CREDENTIAL_MASK}@host?q=a:b@c`],
    ['http://bob:@host/', '', 'http://bob:@host/'],
    ['http://bob@host/', '', 'http://bob@host/'],
    ['http://host/path?to=a:b@c', '', 'http://host/path?to=a:b@c'],
    ['http://host/p#x:y@z', '', 'http://host/p#x:y@z'],
    ['mailto:bob:x@host', '', 'mailto:bob:x@host'],
    ['/relative:x@y', '', '/relative:x@y'],
    ['', '', ''],
  ];
  for (const [url, password, masked] of cases) {
    assert.equal(urlPassword(url), password, url);
    assert.equal(maskUrlPassword(url), masked, url);
  }
});

test('secrets in a text: every occurrence masked, the longer first; a failure quoting the URL shows the logged one', () => {
  const cases = [
    ['key=abc&again=abc', ['abc'], `key=${CREDENTIAL_MASK}&again=${CREDENTIAL_MASK}`],
    ['token-long', ['token', 'token-long'], CREDENTIAL_MASK],
    ['nothing here', ['', 'absent'], 'nothing here'],
    ['a.b*c', ['.b*'], `a${CREDENTIAL_MASK}c`],
  ];
  for (const [text, secrets, masked] of cases) assert.equal(maskSecrets(text, secrets), masked, text);

  const sentUrl = 'http://admin:pw@127.0.0.1:9/admin?key=k3y';
  const loggedUrl = `http://admin:${CREDENTIAL_MASK}@127.0.0.1:9/admin?key=${CREDENTIAL_MASK}`;
  const failureCases = [
    [`error sending request for url (${sentUrl}): Connection refused`, `error sending request for url (${loggedUrl}): Connection refused`],
    [`error following redirect for url (http://next/?key=k3y&pw=pw): too many redirects`,
      `error following redirect for url (http://next/?key=${CREDENTIAL_MASK}&${CREDENTIAL_MASK}=${CREDENTIAL_MASK}): too many redirects`],
    ['invalid HTTP method', 'invalid HTTP method'],
  ];
  for (const [text, masked] of failureCases) {
    assert.equal(maskFailureText(text, { sentUrl, loggedUrl, secrets: ['k3y', 'pw'] }), masked, text);
  }
  assert.equal(maskFailureText('plain k3y', { secrets: ['k3y'] }), `plain ${CREDENTIAL_MASK}`, 'without a URL');
});

test('a failed send\'s entry masks its message and stack as the request record is masked', () => {
  const sentUrl = 'http://bob:s3cret@127.0.0.1:9/?key=k3y';
  const request = sentRequest({ url: `http://bob:${CREDENTIAL_MASK}@127.0.0.1:9/?key=${CREDENTIAL_MASK}` });
  const fromHost = requestLogMembers({ request, error: `error sending request for url (${sentUrl}): refused`, sentUrl, secrets: ['s3cret', 'k3y'] });
  assert.equal(fromHost.error.message, `error sending request for url (${request.url}): refused`);
  const thrown = new Error(`bad k3y in ${sentUrl}`);
  const fromScript = requestLogMembers({ request, error: thrown, sentUrl, secrets: ['s3cret', 'k3y'] });
  assert.equal(fromScript.error.message, `bad ${CREDENTIAL_MASK} in ${request.url}`);
  assert.doesNotMatch(JSON.stringify([fromHost, fromScript]), /s3cret|k3y/);
});

test('a token fetch\'s entry masks the URL\'s password and the client secret wherever they show', () => {
  const tokenUrl = 'https://app:pw0rd@idp.test/token?client_secret=cl1ent';
  const loggedUrl = `https://app:${CREDENTIAL_MASK}@idp.test/token?client_secret=${CREDENTIAL_MASK}`;
  const success = oauthLogMembers({ tokenUrl, expiresIn: 60, credMethod: 'body', secrets: ['cl1ent'] });
  assert.equal(success.tokenUrl, loggedUrl);
  const failure = oauthLogMembers({ tokenUrl, secrets: ['cl1ent'], error: `error sending request for url (${tokenUrl}): refused; echo cl1ent` });
  assert.deepEqual([failure.tokenUrl, failure.error.message],
    [loggedUrl, `error sending request for url (${loggedUrl}): refused; echo ${CREDENTIAL_MASK}`]);
  assert.doesNotMatch(JSON.stringify([success, failure]), /pw0rd|cl1ent/);
});

test('copied text: one line per entry, no line feed after the last', () => {
  const entries = [1, 2, 3].map((status) => logEntry({ level: 'info', n: status }, MOMENT));
  const text = consoleText(entries);
  assert.equal(text.split('\n').length, 3);
  assert.ok(!text.endsWith('\n'));
  assert.deepEqual(text.split('\n').map((line) => JSON.parse(line).n), [1, 2, 3]);
  assert.equal(consoleText([]), '');
});

test('the count badge turns red while any kept entry is an error', () => {
  const of = (...levels) => consoleCount(levels.map((level) => ({ level })));
  assert.deepEqual(of(), { count: 0, hasError: false });
  assert.deepEqual(of('info', 'warn'), { count: 2, hasError: false });
  assert.deepEqual(of('info', 'error', 'warn'), { count: 3, hasError: true });
});

const parts = (row) => row.summary.map(({ role, text, statusClass: cls, method, title }) => ({ role, text, ...(cls && { cls }), ...(method && { method }), ...(title !== undefined && { title }) }));
const sections = (row) => Object.fromEntries(row.sections.map(({ title, lines }) => [title, lines.map(({ key, value, tone }) => [key, value, ...(tone ? [tone] : [])])]));

test('a request row: summary parts and detail sections', () => {
  const entry = logEntry(requestLogMembers({
    request: sentRequest({
      method: 'post', authType: 'bearer', authSource: 'collection', bodyType: 'json', bodySize: '57B',
      resolvedHeaders: { Authorization: CREDENTIAL_MASK, 'Content-Type': 'application/json' },
    }),
    vars: [
      { key: 'host', raw: '{{host}}', resolved: 'api.test' },
      { key: 'missing', raw: '{{missing}}', resolved: '{{missing}}' },
      { key: 'empty', raw: '{{empty}}', resolved: '' },
    ],
    response: { status: 503, statusText: 'Service Unavailable', elapsed_ms: 120, size: '1.2 KB' },
  }), MOMENT);
  const row = consoleRow(entry);
  assert.equal(row.level, 'warn');
  assert.deepEqual(parts(row), [
    { role: 'badge', text: 'POST', method: 'POST' },
    { role: 'url', text: 'https://api.test/users/1', title: 'https://api.test/users/1' },
    { role: 'status', text: '503', cls: 'res-5xx' },
    { role: 'meta', text: '120ms' },
    { role: 'meta', text: '1.2 KB' },
    { role: 'collection', text: 'Users', title: 'Users' },
  ]);
  assert.deepEqual(sections(row), {
    Request: [['name', 'Get user'], ['method', 'post'], ['url', 'https://api.test/users/1'], ['collection', 'Users'],
      ['environment', 'Staging'], ['auth', 'bearer (inherited)'], ['body', 'json · 57B']],
    'Variable resolutions': [['{{host}}', 'api.test'], ['{{missing}}', 'unresolved', 'unresolved'], ['{{empty}}', '']],
    'Headers sent': [['Authorization', CREDENTIAL_MASK], ['Content-Type', 'application/json']],
    Response: [['status', '503 Service Unavailable'], ['time', '120ms'], ['size', '1.2 KB']],
  });
});

test('a failed send with little known: no optional lines, an error status and section', () => {
  const entry = logEntry(requestLogMembers({
    request: sentRequest({ method: undefined, url: '', collection: null, env: null, authType: 'none', resolvedHeaders: { 'User-Agent': 'x', Accept: '*/*', Connection: 'close' } }),
    vars: [],
    error: 'Could not resolve host: nowhere.test',
  }), MOMENT);
  const row = consoleRow(entry);
  assert.equal(row.level, 'error');
  assert.deepEqual(parts(row), [
    { role: 'badge', text: 'GET', method: 'GET' },
    { role: 'url', text: '—', title: '' },
    { role: 'status', text: '✕ error', cls: 'res-err' },
  ]);
  assert.deepEqual(sections(row), {
    Request: [['name', 'Get user'], ['method', ''], ['url', '']],
    Error: [[null, 'Could not resolve host: nowhere.test', 'error']],
  });
});

test('an authorisation of the request itself and a body without size', () => {
  const row = consoleRow(logEntry(requestLogMembers({
    request: sentRequest({ authType: 'basic', authSource: 'request', bodyType: 'form', bodySize: null }),
    response: { status: 200, statusText: '', elapsed_ms: 0, size: '0 B' },
  }), MOMENT));
  const request = sections(row).Request;
  assert.deepEqual(request.slice(-2), [['auth', 'basic'], ['body', 'form']]);
  assert.deepEqual(sections(row).Response[0], ['status', '200 ']);
});

test('token rows: success with and without expiry, failure', () => {
  const success = consoleRow(logEntry(oauthLogMembers({ tokenUrl: 'https://auth.test/token', expiresIn: 3600, credMethod: 'body' }), MOMENT));
  assert.equal(success.level, 'info');
  assert.deepEqual(parts(success), [
    { role: 'badge', text: 'OAuth', method: 'POST' },
    { role: 'url', text: 'https://auth.test/token', title: 'https://auth.test/token' },
    { role: 'status', text: '✓ token', cls: 'res-2xx' },
    { role: 'meta', text: '3600s' },
  ]);
  assert.deepEqual(sections(success), {
    'Token URL': [['url', 'https://auth.test/token']],
    Result: [['token', CREDENTIAL_MASK], ['expires_in', '3600s']],
  });
  const noExpiry = consoleRow(logEntry(oauthLogMembers({ tokenUrl: '', credMethod: 'header' }), MOMENT));
  assert.deepEqual(parts(noExpiry).map(({ text }) => text), ['OAuth', '—', '✓ token']);
  assert.deepEqual(sections(noExpiry).Result, [['token', CREDENTIAL_MASK]]);
  const failure = consoleRow(logEntry(oauthLogMembers({ tokenUrl: 'https://auth.test/token', error: 'invalid_client' }), MOMENT));
  assert.equal(failure.level, 'error');
  assert.deepEqual(parts(failure).map(({ text, cls }) => [text, cls]), [['OAuth', undefined], ['https://auth.test/token', undefined], ['✕ failed', 'res-err']]);
  assert.deepEqual(sections(failure), { 'Token URL': [['url', 'https://auth.test/token']], Error: [[null, 'invalid_client', 'error']] });
});

test('an entry without a level is drawn as info', () => {
  assert.equal(consoleRow(logEntry({ request: sentRequest() }, MOMENT)).level, 'info');
});

test('a live answer\'s entry: its event count in the summary and how it ended in the detail', () => {
  const cases = [
    { events: 1, end: 'ended', endError: undefined, count: '1 event', endLine: ['end', 'ended'] },
    { events: 10_500, end: 'stopped', endError: undefined, count: '10500 events', endLine: ['end', 'stopped'] },
    { events: 0, end: 'error', endError: 'request or response body error', count: '0 events', endLine: ['end', 'error: request or response body error', 'error'] },
  ];
  for (const { events, end, endError, count, endLine } of cases) {
    const members = requestLogMembers({ request: sentRequest(), response: { status: 200, statusText: 'OK', elapsed_ms: 4, size: '2 B', events, end, endError } });
    assert.deepEqual(Object.keys(members.response), ['status', 'statusText', 'elapsed_ms', 'size', 'events', 'end', ...(endError ? ['endError'] : [])], end);
    const row = consoleRow(logEntry(members, MOMENT));
    assert.equal(row.level, 'info', end);
    assert.deepEqual(parts(row).filter((part) => part.role === 'meta').map((part) => part.text), ['4ms', '2 B', count], end);
    assert.deepEqual(sections(row).Response.slice(3), [['events', count], endLine], end);
  }
  const plain = requestLogMembers({ request: sentRequest(), response: { status: 200, statusText: 'OK', elapsed_ms: 4, size: '2 B' } });
  assert.deepEqual(Object.keys(plain.response), ['status', 'statusText', 'elapsed_ms', 'size'], 'other answers log no event members');
});
