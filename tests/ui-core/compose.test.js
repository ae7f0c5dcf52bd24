import { test } from 'node:test';
import assert from 'node:assert/strict';
import { composeSend, secretVariables, variableHint, credentialVariableNames } from '../../ui/js/core/compose.js';
import { resolveVars, createVarTracker, variableTokens, variableNamesMatching } from '../../ui/js/core/variables.js';
import { resolveEffectiveAuth, authHeader } from '../../ui/js/core/auth.js';

const MASK = '********';
const FIXED = { 'User-Agent': 'Korvane/1.0', Accept: '*/*', Connection: 'keep-alive' };

function env(vars, name = 'Local') {
  return { id: 'e', name, vars: Object.entries(vars).map(([k, v]) => ({ k, v })) };
}

// What a send of a request with the given members takes, from a collection with the given base URL.
function sendInputs({ request = {}, url = request.url ?? '', baseUrl = '', collection = true, auth, environment = null } = {}) {
  const req = { name: 'R', method: 'GET', url, headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' }, ...request };
  const col = collection ? { id: 'c', name: 'Shop', baseUrl, colAuth: { type: 'none' }, requests: [req] } : null;
  return { request: req, urlText: url, collection: col, auth: auth ?? resolveEffectiveAuth(req.auth, col), env: environment };
}

const send = (members) => composeSend(sendInputs(members));

const urlCases = [
  { name: 'base with a slash + relative path', baseUrl: 'https://api.test/v1/', url: 'users/1', sent: 'https://api.test/v1/users/1' },
  { name: 'base with a slash + rooted path', baseUrl: 'https://api.test/v1/', url: '/users/1', sent: 'https://api.test/v1/users/1' },
  { name: 'base + empty URL', baseUrl: 'https://api.test/v1/', url: '', sent: 'https://api.test/v1' },
  { name: 'absolute URL ignores the base', baseUrl: 'https://api.test', url: 'http://other.test/x', sent: 'http://other.test/x' },
  { name: 'a capital scheme counts as relative', baseUrl: 'https://api.test', url: 'HTTP://other.test/x', sent: 'https://api.test/HTTP://other.test/x' },
  { name: 'both trimmed', baseUrl: '  https://api.test/  ', url: '  /ping  ', sent: 'https://api.test/ping' },
  { name: 'path variable encoded', url: 'https://a.test/users/:id', request: { pathParams: [{ k: 'id', v: 'a b/c' }] }, sent: 'https://a.test/users/a%20b%2Fc' },
  { name: 'empty path variable', url: 'https://a.test/users/:id', request: { pathParams: [{ k: 'id', v: '' }] }, sent: 'https://a.test/users/' },
  { name: ':idx untouched by id; query and fragment filled', url: 'https://a.test/:idx/:id?x=:id#:id', request: { pathParams: [{ k: 'id', v: '7' }] }, sent: 'https://a.test/:idx/7?x=7#7' },
  { name: 'a path variable value is never substituted', url: 'https://a.test/:id', request: { pathParams: [{ k: 'id', v: '{{t}}' }] }, environment: env({ t: 'x' }), sent: 'https://a.test/%7B%7Bt%7D%7D' },
  { name: 'variable values go in unencoded', url: '{{host}}/q?s={{q}}', environment: env({ host: 'https://h.test', q: 'a b&c' }), sent: 'https://h.test/q?s=a b&c' },
];

test('the URL sent: base URL joins, path variables, substitution', () => {
  for (const { name, sent, ...inputs } of urlCases) {
    assert.equal(send(inputs).opts.url, sent, name);
  }
  assert.equal(send({ url: '   ' }), null, 'nothing to send without a URL');
  assert.equal(send({ url: '', collection: false }), null);
});

test('the base URL\'s variables are recorded even when an absolute URL leaves it unused', () => {
  const { vars } = send({ url: 'https://abs.test/{{p}}', baseUrl: '{{base}}', environment: env({ base: 'https://b.test', p: 'x' }) });
  assert.deepEqual(vars, [
    { key: 'p', raw: '{{p}}', resolved: 'x' },
    { key: 'base', raw: '{{base}}', resolved: 'https://b.test' },
  ]);
});

test('headers: the fixed three first, enabled rows in order, names compared exactly', () => {
  const { opts, request } = send({
    url: 'https://a.test',
    request: { headers: [{ k: 'X-A', v: '1' }, { k: 'X-Off', v: '2', enabled: false }, { k: '', v: 'nameless' }, { k: 'x-a', v: '3' }, { k: 'User-Agent', v: 'mine' }] },
  });
  assert.deepEqual(Object.entries(opts.headers), [['User-Agent', 'mine'], ['Accept', '*/*'], ['Connection', 'keep-alive'], ['X-A', '1'], ['x-a', '3']]);
  assert.deepEqual(request.resolvedHeaders, { 'X-A': '1', 'x-a': '3' }, 'User-Agent is sent, never logged');
});

// Body kind, method, rows and what goes out: body, Content-Type, logged kind and size.
const bodyCases = [
  { name: 'POST json', request: { method: 'POST', body: '{"a":1}' }, body: '{"a":1}', type: 'application/json', kind: 'json', size: '7B' },
  { name: 'GET json sends nothing', request: { method: 'GET', body: '{"a":1}' }, body: null, type: undefined, kind: 'json', size: null },
  { name: 'post (lower case) sends nothing', request: { method: 'post', body: 'x' }, body: null, type: undefined, kind: 'json', size: null },
  { name: 'PUT xml', request: { method: 'PUT', bodyType: 'xml', body: '<a/>' }, body: '<a/>', type: 'application/xml', kind: 'xml', size: '4B' },
  { name: 'PATCH text, size in bytes', request: { method: 'PATCH', bodyType: 'text', body: 'é✓' }, body: 'é✓', type: 'text/plain', kind: 'text', size: '5B' },
  { name: 'empty body', request: { method: 'POST', body: '' }, body: null, type: undefined, kind: 'json', size: null },
  { name: 'absent kind is none', request: { method: 'POST', bodyType: undefined, body: 'x' }, body: null, type: undefined, kind: null, size: null },
  {
    name: 'form rows encoded, disabled and nameless left out',
    request: { method: 'POST', bodyType: 'form', formData: [{ k: 'a b', v: 'c&d*é' }, { k: 'off', v: '1', enabled: false }, { k: '', v: 'x' }, { k: 'z', v: '' }] },
    body: 'a+b=c%26d*%C3%A9&z=', type: 'application/x-www-form-urlencoded', kind: 'form', size: '19B',
  },
  {
    name: 'form with every row disabled: no body, but the type and 0B',
    request: { method: 'POST', bodyType: 'form', formData: [{ k: 'a', v: '1', enabled: false }] },
    body: null, type: 'application/x-www-form-urlencoded', kind: 'form', size: '0B',
  },
  { name: 'a content-type row suppresses the default', request: { method: 'POST', body: 'x', headers: [{ k: 'content-type', v: 'text/csv' }] }, body: 'x', type: undefined, lower: 'text/csv', kind: 'json', size: '1B' },
  { name: 'a CONTENT-TYPE row does not', request: { method: 'POST', body: 'x', headers: [{ k: 'CONTENT-TYPE', v: 'text/csv' }] }, body: 'x', type: 'application/json', kind: 'json', size: '1B' },
];

test('body: built by kind for POST, PUT and PATCH only, with its default Content-Type', () => {
  for (const { name, request, body, type, lower, kind, size } of bodyCases) {
    const sent = send({ url: 'https://a.test', request });
    assert.equal(sent.opts.body, body, name);
    assert.equal(sent.opts.headers['Content-Type'], type, name);
    if (lower) assert.equal(sent.opts.headers['content-type'], lower, name);
    assert.deepEqual([sent.request.bodyType, sent.request.bodySize], [kind, size], name);
  }
});

test('authentication: added after the rows; Authorization replaced, authorization kept; credentials masked in the log', () => {
  const environment = env({ tok: 's3cret', user: 'ana', pw: 'pä' });
  const rows = [{ k: 'Authorization', v: 'Bearer row' }, { k: 'authorization', v: 'Token {{tok}}' }];
  const bearer = send({ url: 'https://a.test', environment, request: { headers: rows, auth: { type: 'bearer', token: '{{tok}}' } } });
  assert.equal(bearer.opts.headers.Authorization, 'Bearer s3cret');
  assert.equal(bearer.opts.headers.authorization, 'Token s3cret');
  assert.deepEqual(Object.keys(bearer.opts.headers).slice(3), ['Authorization', 'authorization'], 'the replaced row keeps its place');
  assert.deepEqual(bearer.request.resolvedHeaders, { Authorization: MASK, authorization: MASK });
  assert.deepEqual(bearer.vars, [{ key: 'tok', raw: '{{tok}}', resolved: MASK }]);
  assert.equal(bearer.request.authType, 'bearer');

  const basic = send({ url: 'https://a.test', environment, request: { auth: { type: 'basic', user: '{{user}}', pass: '{{pw}}' } } });
  assert.equal(basic.opts.headers.Authorization, `Basic ${Buffer.from('ana:pä', 'latin1').toString('base64')}`);
  assert.deepEqual(basic.vars.map(({ key, resolved }) => [key, resolved]), [['user', MASK], ['pw', MASK]]);

  const apikey = send({ url: 'https://a.test', environment, request: { auth: { type: 'apikey', key: 'X-API-Key', value: 'k-{{tok}}' } } });
  assert.deepEqual([apikey.opts.headers['X-API-Key'], apikey.request.resolvedHeaders['X-API-Key']], ['k-s3cret', MASK]);
  assert.doesNotMatch(JSON.stringify([bearer.request, bearer.vars, basic.request, basic.vars, apikey.request, apikey.vars]), /s3cret|YW5h/);
});

// Sends carrying a secret in each place the log could show it: what the log record holds in its
// place, and the texts it hands on for masking a failure's message.
const secretCases = [
  {
    name: 'a masked variable also substituted into the URL',
    url: 'https://a.test/items?key={{apikey}}', request: { auth: { type: 'bearer', token: '{{apikey}}' } },
    environment: env({ apikey: 'k-5ecret' }),
    loggedUrl: `https://a.test/items?key=${MASK}`, headers: { Authorization: MASK }, vars: [['apikey', MASK]], secrets: ['k-5ecret'],
  },
  {
    name: 'a password in the URL\'s user-info',
    url: 'http://bob:5ecret@a.test/', loggedUrl: `http://bob:${MASK}@a.test/`, headers: {}, vars: [], secrets: ['5ecret'],
  },
  {
    name: 'the user-info password from a variable',
    url: 'http://bob:{{pw}}@a.test/{{pw}}', environment: env({ pw: '5ecret' }),
    loggedUrl: `http://bob:${MASK}@a.test/${MASK}`, headers: {}, vars: [['pw', MASK]], secrets: ['5ecret'],
  },
  {
    name: 'a base URL variable that holds a password',
    url: '/x', baseUrl: '{{base}}', environment: env({ base: 'https://bob:5ecret@a.test' }),
    loggedUrl: `https://bob:${MASK}@a.test/x`, headers: {}, vars: [['base', `https://bob:${MASK}@a.test`]], secrets: ['5ecret'],
  },
  {
    name: 'Cookie and Proxy-Authorization typed by hand, in any case',
    url: 'https://a.test/', environment: env({ sid: '5ecret' }),
    request: { headers: [{ k: 'Cookie', v: 'session={{sid}}' }, { k: 'proxy-authorization', v: 'Basic 5ecretToo' }, { k: 'X-Plain', v: 'shown' }] },
    loggedUrl: 'https://a.test/', headers: { Cookie: MASK, 'proxy-authorization': MASK, 'X-Plain': 'shown' }, vars: [['sid', MASK]], secrets: ['5ecret'],
  },
  {
    name: 'the API key\'s header, and a row of that name in another case',
    url: 'https://a.test/', environment: env({ key: '5ecret' }),
    request: { headers: [{ k: 'x-api-key', v: 'typed-5ecret' }], auth: { type: 'apikey', key: 'X-Api-Key', value: '{{key}}' } },
    loggedUrl: 'https://a.test/', headers: { 'x-api-key': MASK, 'X-Api-Key': MASK }, vars: [['key', MASK]], secrets: ['5ecret'],
  },
  {
    name: 'a row the authentication replaces: its variables are masked too',
    url: 'https://a.test/', environment: env({ old: '5ecret', tok: 't0ken' }),
    request: { headers: [{ k: 'Authorization', v: 'Bearer {{old}}' }], auth: { type: 'bearer', token: '{{tok}}' } },
    loggedUrl: 'https://a.test/', headers: { Authorization: MASK }, vars: [['old', MASK], ['tok', MASK]], secrets: ['5ecret', 't0ken'],
  },
  {
    name: 'a masked user name: only where it was substituted, not where the URL says the same',
    url: 'https://a.test/admin/{{user}}', environment: env({ user: 'admin', pw: '5ecret' }),
    request: { auth: { type: 'basic', user: '{{user}}', pass: '{{pw}}' } },
    loggedUrl: `https://a.test/admin/${MASK}`, headers: { Authorization: MASK }, vars: [['user', MASK], ['pw', MASK]], secrets: ['admin', '5ecret'],
  },
];

test('secrets never reach the log record: masked in the URL, the headers and the variables', () => {
  for (const { name, loggedUrl, headers, vars, secrets, ...inputs } of secretCases) {
    const sent = send(inputs);
    assert.equal(sent.request.url, loggedUrl, name);
    assert.deepEqual(sent.request.resolvedHeaders, headers, name);
    assert.deepEqual(sent.vars.map(({ key, resolved }) => [key, resolved]), vars, name);
    assert.deepEqual(sent.secrets, secrets, name);
    assert.doesNotMatch(JSON.stringify([sent.request, sent.vars]), /5ecret|t0ken/, name);
  }
  const plain = send({ url: 'https://a.test/{{unknown}}?q={{q}}', environment: env({ q: 'open' }) });
  assert.deepEqual([plain.opts.url, plain.request.url, plain.secrets], ['https://a.test/{{unknown}}?q=open', 'https://a.test/{{unknown}}?q=open', []]);
});

test('a variable\'s hint shows the value the log shows for it: a secret masked, a URL\'s password hidden', () => {
  for (const { name, vars, ...members } of secretCases) {
    const inputs = sendInputs(members);
    const secrets = secretVariables(inputs);
    const hinted = vars.map(([key]) => [key, variableHint(key, inputs.env, secrets).value]);
    assert.deepEqual(hinted, vars, name);
  }
  const inputs = sendInputs({ url: 'https://a.test/{{q}}', environment: env({ q: 'open', spare: '' }, 'Stage') });
  const secrets = secretVariables(inputs);
  assert.deepEqual(
    ['q', 'spare', 'missing'].map((key) => variableHint(key, inputs.env, secrets)),
    [
      { defined: true, value: 'open', source: 'From the environment “Stage”' },
      { defined: true, value: '', source: 'From the environment “Stage”' },
      { defined: false, value: null, source: 'Not defined in the environment “Stage”' },
    ]);
  assert.equal(variableHint('q', null, new Set()).defined, false, 'no environment: nothing resolves');
  assert.equal(resolveVars('{{spare}}{{missing}}', inputs.env), '{{missing}}', 'the substitution agrees on both');
});

test('authentication in force: own type, inherited default, nothing', () => {
  const colAuth = { type: 'basic', user: 'u', pass: 'p' };
  const col = { colAuth };
  const cases = [
    [{ type: 'inherit' }, col, { auth: colAuth, inherited: true }],
    [undefined, col, { auth: colAuth, inherited: true }],
    [{ type: 'none' }, col, { auth: { type: 'none' }, inherited: false }],
    [{ type: 'bearer', token: '' }, col, { auth: { type: 'bearer', token: '' }, inherited: false }],
    [{ type: 'inherit' }, { colAuth: { type: 'none' } }, { auth: { type: 'none' }, inherited: false }],
    [{ type: 'inherit' }, null, { auth: { type: 'none' }, inherited: false }],
  ];
  for (const [auth, collection, expected] of cases) assert.deepEqual(resolveEffectiveAuth(auth, collection), expected);
  const inherited = send({ url: 'https://a.test', request: { auth: { type: 'inherit' } }, auth: resolveEffectiveAuth({ type: 'inherit' }, col) });
  assert.deepEqual([inherited.request.authType, inherited.request.authSource], ['basic', 'collection']);
  assert.equal(authHeader({ type: 'basic', user: 'ana' }).value, `Basic ${btoa('ana:')}`);
  assert.equal(authHeader({ type: 'basic', user: 'Ω', pass: '' }).value, `Basic ${Buffer.from('Ω:').toString('base64')}`, 'beyond U+00FF: UTF-8');
  assert.equal(authHeader({ type: 'bearer', token: '' }), null);
  assert.equal(authHeader({ type: 'apikey', key: '', value: 'v' }), null);
});

test('the log record: members in order, names of collection and environment', () => {
  const sent = send({ url: 'https://a.test/{{x}}', environment: env({}, 'Staging'), request: { method: 'POST', body: '{}' } });
  assert.deepEqual(Object.keys(sent.request), ['name', 'method', 'url', 'collection', 'env', 'authType', 'authSource', 'bodyType', 'bodySize', 'resolvedHeaders']);
  assert.deepEqual([sent.request.collection, sent.request.env, sent.request.url], ['Shop', 'Staging', 'https://a.test/{{x}}']);
  assert.deepEqual(sent.vars, [{ key: 'x', raw: '{{x}}', resolved: '{{x}}' }], 'unknown: recorded with its token');
  const noEnv = send({ url: 'https://a.test/{{x}}', collection: false });
  assert.deepEqual([noEnv.vars, noEnv.request.collection, noEnv.request.env], [[], null, null]);
});

// Text, variables, and the substituted text.
const tokenCases = [
  ['{{api-key}}', { 'api-key': 'K' }, 'K'],
  ['{{ name }}', { name: 'N' }, '{{ name }}'],
  ['{{{x}}}', { x: 'V' }, '{V}'],
  ['{{a}}', { a: '{{b}}', b: 'no' }, '{{b}}'],
  ['{{A}}{{a}}', { a: 'low' }, '{{A}}low'],
  ['{{e}}!', { e: '' }, '!'],
  ['{{é}} {{a.b}}', { 'é': 'x', 'a.b': 'y' }, '{{é}} {{a.b}}'],
];

test('variable tokens: one pass, exact names, values inserted as they are', () => {
  for (const [text, vars, expected] of tokenCases) assert.equal(resolveVars(text, env(vars)), expected, text);
  assert.equal(resolveVars('{{a}}', null), '{{a}}');
  assert.equal(resolveVars(undefined, env({})), '');
  const disabled = { vars: [{ k: 'd', v: 'on', enabled: false }, { k: 'd', v: 'second' }] };
  assert.equal(resolveVars('{{d}}', disabled), 'on', 'a disabled row takes part; the first row wins');
  const tracker = createVarTracker(env({ a: '1' }));
  tracker.resolve('{{a}}{{b}}{{a}}');
  tracker.resolve('{{b}}');
  assert.deepEqual(tracker.resolutions, [{ key: 'a', raw: '{{a}}', resolved: '1' }, { key: 'b', raw: '{{b}}', resolved: '{{b}}' }]);
});

test('the tokens a field draws are the ones substituted, at their places', () => {
  for (const [text, vars, expected] of tokenCases) {
    // Drawn tokens replaced by their values, right to left, give the substituted text.
    let replaced = text;
    for (const { from, to, name } of variableTokens(text).reverse()) {
      replaced = `${replaced.slice(0, from)}${vars[name] ?? replaced.slice(from, to)}${replaced.slice(to)}`;
    }
    assert.equal(replaced, expected, text);
  }
  assert.deepEqual(variableTokens('a{{x}}b{{y-1}}'), [{ from: 1, to: 6, name: 'x' }, { from: 7, to: 14, name: 'y-1' }]);
});

test('names offered for a token being typed: the environment\'s, those starting so first, once each', () => {
  const vars = { baseUrl: '', token: '', apiToken: '', 'user-id': '', 'bad name': '' };
  const withRepeat = { vars: [...env(vars).vars, { k: 'token', v: 'again' }, { v: 'no name' }, null] };
  const cases = [
    ['', ['baseUrl', 'token', 'apiToken', 'user-id']],
    ['to', ['token', 'apiToken']],
    ['TO', ['token', 'apiToken']],
    ['user-', ['user-id']],
    ['zz', []],
  ];
  for (const [typed, names] of cases) assert.deepEqual(variableNamesMatching(withRepeat, typed), names, typed);
  assert.deepEqual(variableNamesMatching(null, ''), []);
});

test('the credential variables of a collection: those in credential headers and URL passwords of requests that send', () => {
  const req = (id, extra) => ({ id, name: id, method: 'GET', url: `http://h/${id}`, params: [], headers: [], body: '', bodyType: 'none', formData: [], ...extra });
  const collection = {
    id: 'c', name: 'C', baseUrl: '', colAuth: { type: 'basic', user: '{{user}}', pass: '{{pass}}' },
    requests: [
      req('bearer', { auth: { type: 'bearer', token: 'Bearer-{{token}}' }, headers: [{ k: 'X-Trace', v: '{{trace}}', enabled: true }] }),
      req('inherits', { auth: { type: 'inherit' } }),
      req('apikey', { auth: { type: 'apikey', key: 'X-Key', value: '{{key}}' } }),
      req('header', { auth: { type: 'none' }, headers: [{ k: 'Authorization', v: 'Token {{raw}}', enabled: true }] }),
      req('password', { auth: { type: 'none' }, url: 'http://me:{{pw}}@h/x' }),
      req('no-url', { auth: { type: 'bearer', token: '{{ghost}}' }, url: '' }),
    ],
  };
  assert.deepEqual([...credentialVariableNames(collection)].sort(), ['key', 'pass', 'pw', 'raw', 'token', 'user']);
  assert.deepEqual([...credentialVariableNames(null)], []);
});
