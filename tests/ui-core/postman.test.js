import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  detectPmFile, parsePmFile, pmBuildUrl, pmBuildParams, pmParseHeaders, pmParseBody, pmParseAuth, pmWalkItems,
  pmParseVars, pmUid, UNKNOWN_FILE_MESSAGE,
} from '../../ui/js/core/postman.js';
import { defaultRequestAuth, blankColAuth } from '../../ui/js/core/model.js';
import { ExactNumber } from '../../ui/js/core/json-text.js';

const collectionJson = (extra = {}) => ({ info: { name: 'C', schema: 'https://schema.example/v2.1.0' }, item: [], ...extra });

test('detectPmFile: the first rule that matches names the kind', () => {
  const cases = [
    ['collection: info with schema, and items', collectionJson(), 'collection'],
    ['an empty item list is present', { info: { schema: 's' }, item: [] }, 'collection'],
    ['the schema is not examined', { info: { schema: 'anything at all' }, item: {} }, 'collection'],
    ['collection wins over environment members', { ...collectionJson(), values: [], name: 'E' }, 'collection'],
    ['schema without items', { info: { schema: 's' } }, 'unknown'],
    ['items without a schema', { info: { name: 'C' }, item: [] }, 'unknown'],
    ['an empty schema is not present', { info: { schema: '' }, item: [] }, 'unknown'],
    ['values and name: environment', { name: 'E', values: [] }, 'environment'],
    ['values and name with the globals scope', { name: 'G', values: [], _postman_variable_scope: 'globals' }, 'globals'],
    ['another scope is an environment', { name: 'E', values: [], _postman_variable_scope: 'environment' }, 'environment'],
    ['the globals scope alone', { _postman_variable_scope: 'globals' }, 'globals'],
    ['values without a name', { values: [] }, 'unknown'],
    ['a name without values', { name: 'E' }, 'unknown'],
    ['an empty name is not present', { name: '', values: [] }, 'unknown'],
    ['an empty object', {}, 'unknown'],
    ['a list', [], 'unknown'],
    ['text', 'collection', 'unknown'],
    ['a number', 7, 'unknown'],
    ['null', null, 'unknown'],
  ];
  for (const [name, json, kind] of cases) assert.equal(detectPmFile(json), kind, name);
});

test('parsePmFile: names, defaults and counts of each kind', () => {
  const cases = [
    ['a collection without requests or variables', collectionJson({ info: { name: 'Empty', schema: 's' } }), 'x.json',
      { type: 'collection', data: { colName: 'Empty', colAuth: blankColAuth(), requests: [], colVars: [] }, stats: { requests: 0, vars: 0 } }],
    ['a collection without a name is named after its file, ".json" cut whatever its case', { info: { schema: 's' }, item: [], variable: [{ key: 'a', value: 1 }] }, 'My API.JSON',
      { type: 'collection', data: { colName: 'My API', colAuth: blankColAuth(), requests: [], colVars: [{ k: 'a', v: '1' }] }, stats: { requests: 0, vars: 1 } }],
    ['only a trailing ".json" is cut', { info: { schema: 's' }, item: [] }, 'a.json.bak',
      { type: 'collection', data: { colName: 'a.json.bak', colAuth: blankColAuth(), requests: [], colVars: [] }, stats: { requests: 0, vars: 0 } }],
    ['an environment with no variables', { name: 'Dev', values: [] }, 'dev.json',
      { type: 'environment', data: { envName: 'Dev', vars: [] }, stats: { vars: 0 } }],
    ['present values win over variable, even when empty', { name: 'Dev', values: [], variable: [{ key: 'a', value: '1' }] }, 'dev.json',
      { type: 'environment', data: { envName: 'Dev', vars: [] }, stats: { vars: 0 } }],
    ['without values the variable list is read', { _postman_variable_scope: 'globals', variable: [{ key: 'a', value: '1' }] }, 'g.json',
      { type: 'globals', data: { envName: 'g', vars: [{ k: 'a', v: '1' }] }, stats: { vars: 1 } }],
    ['globals without a name are named after the file', { _postman_variable_scope: 'globals', values: [{ key: 'r', value: 'eu' }] }, 'team.postman_globals.json',
      { type: 'globals', data: { envName: 'team.postman_globals', vars: [{ k: 'r', v: 'eu' }] }, stats: { vars: 1 } }],
    ['an unknown shape', { hello: 'world' }, 'other.json', { type: 'unknown', error: UNKNOWN_FILE_MESSAGE }],
  ];
  for (const [name, json, filename, expected] of cases) assert.deepEqual(parsePmFile(json, filename), expected, name);
});

test('parsePmFile: the collection auth is mapped when present', () => {
  const parsed = parsePmFile(collectionJson({ auth: { type: 'bearer', bearer: [{ key: 'token', value: 'T' }] } }), 'c.json');
  assert.deepEqual(parsed.data.colAuth, { ...defaultRequestAuth(), type: 'bearer', token: 'T' });
  const unsupported = parsePmFile(collectionJson({ auth: { type: 'hawk', hawk: [] } }), 'c.json');
  assert.equal(unsupported.data.colAuth.type, 'inherit');
});

test('parsePmFile never throws: a failure inside becomes an error result with its message', () => {
  const failing = { get info() { throw new Error('member unreadable'); } };
  const cases = [
    [null, /null/],
    [undefined, /null/],
    [failing, /^member unreadable$/],
  ];
  for (const [json, message] of cases) {
    const result = parsePmFile(json, 'f.json');
    assert.equal(result.type, 'error');
    assert.match(result.error, message);
    assert.equal(result.data, undefined);
  }
});

test('pmBuildUrl: text, raw, or the URL put together from its parts', () => {
  const cases = [
    ['absent', undefined, ''],
    ['empty text', '', ''],
    ['text as it is', 'https://a.test/x?q={{v}}', 'https://a.test/x?q={{v}}'],
    ['raw wins over the parts', { raw: '{{base}}/x', host: ['other'] }, '{{base}}/x'],
    ['an empty raw counts as absent', { raw: '', protocol: 'https', host: ['api', 'test'], path: ['v1', 'x'] }, 'https://api.test/v1/x'],
    ['all parts', {
      protocol: '{{proto}}', host: ['{{host}}'], port: 8080, path: ['v1', 'users'],
      query: [{ key: 'a', value: '1' }, { key: 'b', value: 'x y', disabled: true }],
    }, '{{proto}}://{{host}}:8080/v1/users?a=1'],
    ['host and path as text', { host: 'api.test', path: '/x/y' }, 'api.test/x/y'],
    ['no protocol, no port for zero', { host: ['h'], port: 0, protocol: '' }, 'h'],
    ['path elements of the object layout', { host: ['h'], path: [{ type: 'string', value: 'users' }, ':id'] }, 'h/users/:id'],
    ['every query item disabled leaves no question mark', { host: ['h'], query: [{ key: 'a', value: '1', disabled: true }] }, 'h'],
    ['an empty query list', { host: ['h'], query: [] }, 'h'],
    ['missing key or value counts as empty', { host: ['h'], query: [{ value: 'v' }, { key: 'k' }, { key: 'n', value: null }] }, 'h?=v&k=&n='],
    ['URI-component encoding of key and value', { host: ['h'], query: [{ key: 'a b&', value: 'é=/?' }, { key: "-_.!~*'()", value: 'ok' }] }, "h?a%20b%26=%C3%A9%3D%2F%3F&-_.!~*'()=ok"],
    ['a number value keeps its digits', { host: ['h'], query: [{ key: 'n', value: 2.5 }] }, 'h?n=2.5'],
    ['a lone surrogate becomes U+FFFD instead of failing', { host: ['h'], query: [{ key: 'x', value: '\uD800' }] }, 'h?x=%EF%BF%BD'],
    ['items that are no objects are skipped', { host: ['h'], query: [null, 3, { key: 'a', value: '1' }] }, 'h?a=1'],
  ];
  for (const [name, url, expected] of cases) assert.equal(pmBuildUrl(url), expected, name);
});

test('pmBuildUrl: a {{token}} in a query built from parts stays a token in the URL text, as in its row', () => {
  const url = { host: ['{{host}}'], query: [{ key: 'access', value: '{{token}}' }, { key: 'q', value: '{{a b}}' }] };
  assert.equal(pmBuildUrl(url), '{{host}}?access={{token}}&q=%7B%7Ba%20b%7D%7D');
  assert.deepEqual(pmBuildParams(url)[0], { k: 'access', v: '{{token}}', enabled: true });
});

test('pmBuildParams: every query item is a row, disabled ones switched off', () => {
  const cases = [
    ['a URL as text gives no rows', 'https://a.test/?a=1', []],
    ['no query', { raw: 'x' }, []],
    ['query not a list', { query: 'a=1' }, []],
    ['rows with raw present too', { raw: 'x?a=1&b=2', query: [{ key: 'a', value: '1' }, { key: 'b', value: '2', disabled: true }] },
      [{ k: 'a', v: '1', enabled: true }, { k: 'b', v: '2', enabled: false }]],
    ['missing key and value are empty', { query: [{}, { key: 'k', value: null, disabled: false }] },
      [{ k: '', v: '', enabled: true }, { k: 'k', v: '', enabled: true }]],
    ['values as written, tokens and spaces unencoded', { query: [{ key: 'q', value: 'x y {{t}}' }] }, [{ k: 'q', v: 'x y {{t}}', enabled: true }]],
  ];
  for (const [name, url, rows] of cases) assert.deepEqual(pmBuildParams(url), rows, name);
});

test('pmParseHeaders: enabled headers with a key; disabled ones are dropped', () => {
  const cases = [
    ['text block', 'Accept: */*', []],
    ['absent', undefined, []],
    ['disabled dropped, missing or empty key dropped, missing value empty', [
      { key: 'Accept', value: 'application/json' },
      { key: 'X-Off', value: '1', disabled: true },
      { value: 'no key' },
      { key: '', value: 'empty key' },
      { key: 'X-Empty' },
      { key: 'X-Num', value: 5 },
      null,
    ], [
      { k: 'Accept', v: 'application/json', enabled: true },
      { k: 'X-Empty', v: '', enabled: true },
      { k: 'X-Num', v: '5', enabled: true },
    ]],
  ];
  for (const [name, header, rows] of cases) assert.deepEqual(pmParseHeaders(header), rows, name);
});

test('pmParseBody: each mode and language gives its body type', () => {
  const none = { body: '', bodyType: 'none', formData: [] };
  const raw = (text, language) => ({ mode: 'raw', raw: text, ...(language !== undefined && { options: { raw: { language } } }) });
  const cases = [
    ['absent', undefined, none],
    ['disabled, even with text', { ...raw('{"a":1}', 'json'), disabled: true }, none],
    ['raw json', raw('{"a":1}', 'json'), { body: '{"a":1}', bodyType: 'json', formData: [] }],
    ['raw json without text', { mode: 'raw', options: { raw: { language: 'json' } } }, { body: '', bodyType: 'json', formData: [] }],
    ['raw xml', raw('<a/>', 'xml'), { body: '<a/>', bodyType: 'xml', formData: [] }],
    ['the language is compared exactly', raw('<a/>', 'XML'), { body: '<a/>', bodyType: 'text', formData: [] }],
    ['html beginning with [ is json', raw('[1]', 'html'), { body: '[1]', bodyType: 'json', formData: [] }],
    ['no language, an object after white space', raw('\n  {"a": 1}'), { body: '\n  {"a": 1}', bodyType: 'json', formData: [] }],
    ['plain text', raw('hello', 'text'), { body: 'hello', bodyType: 'text', formData: [] }],
    ['urlencoded rows', { mode: 'urlencoded', urlencoded: [{ key: 'a', value: '1' }, { key: 'b', disabled: true }, {}] },
      { body: '', bodyType: 'form', formData: [{ k: 'a', v: '1', enabled: true }, { k: 'b', v: '', enabled: false }, { k: '', v: '', enabled: true }] }],
    ['form-data without its file fields', { mode: 'formdata', formdata: [{ key: 'f', type: 'file', src: '/x' }, { key: 't', value: 'v', type: 'text' }, { key: 'off', value: 'x', disabled: true }] },
      { body: '', bodyType: 'form', formData: [{ k: 't', v: 'v', enabled: true }, { k: 'off', v: 'x', enabled: false }] }],
    ['urlencoded that is no list', { mode: 'urlencoded', urlencoded: 'a=1' }, { body: '', bodyType: 'form', formData: [] }],
    ['file mode', { mode: 'file', file: { src: '/x' } }, none],
    ['GraphQL', { mode: 'graphql', graphql: { query: '{a}' } }, none],
    ['mode none', { mode: 'none' }, none],
    ['no mode', { raw: 'x' }, none],
  ];
  for (const [name, body, expected] of cases) assert.deepEqual(pmParseBody(body), expected, name);
});

test('pmParseAuth: each Postman type from the blank request auth', () => {
  const blank = defaultRequestAuth();
  const list = (pairs) => Object.entries(pairs).map(([key, value]) => ({ key, value, type: 'string' }));
  const cases = [
    ['no auth object', undefined, { ...blank, type: 'none' }],
    ['noauth', { type: 'noauth' }, { ...blank, type: 'none' }],
    ['bearer', { type: 'bearer', bearer: list({ token: 'T' }) }, { ...blank, type: 'bearer', token: 'T' }],
    ['basic', { type: 'basic', basic: list({ password: 'p', username: 'u' }) }, { ...blank, type: 'basic', user: 'u', pass: 'p' }],
    ['apikey, where it is sent is not read', { type: 'apikey', apikey: list({ key: 'X-Key', value: 'v', in: 'query' }) },
      { ...blank, type: 'apikey', key: 'X-Key', value: 'v' }],
    ['oauth2 becomes a bearer fetched by OAuth2', {
      type: 'oauth2',
      oauth2: list({ accessTokenUrl: 'https://t', clientId: 'id', clientSecret: 'sec', scope: 'a b', grant_type: 'password', tokenName: 'x' }),
    }, {
      ...blank, type: 'bearer', oauthMode: 'oauth2', oauthTokenUrl: 'https://t', oauthClientId: 'id', oauthClientSecret: 'sec', oauthScope: 'a b',
    }],
    ['an unsupported type inherits', { type: 'digest', digest: list({ username: 'u' }) }, blank],
    ['no attribute list', { type: 'bearer' }, { ...blank, type: 'bearer' }],
    ['the first item of a key wins; a missing value is empty', { type: 'basic', basic: [{ key: 'username', value: 'first' }, { key: 'username', value: 'second' }, { key: 'password' }] },
      { ...blank, type: 'basic', user: 'first' }],
    ['the v2.0 object layout is read by member name', { type: 'basic', basic: { username: 'u', password: 'p' } }, { ...blank, type: 'basic', user: 'u', pass: 'p' }],
    ['only members of its own, not of the object prototype', { type: 'bearer', bearer: {} }, { ...blank, type: 'bearer' }],
  ];
  for (const [name, auth, expected] of cases) assert.deepEqual(pmParseAuth(auth), expected, name);
});

const ID = /^i[0-9a-z]{8}$/;

function walk(items, inherited = { type: 'inherit' }) {
  const requests = pmWalkItems(items, inherited);
  for (const req of requests) assert.match(req.id, ID);
  return requests;
}

test('pmWalkItems: folders of any depth flatten to one list in file order, names only', () => {
  const items = [
    { name: 'A', request: {} },
    { name: 'L1', item: [{ name: 'B', request: {} }, { name: 'L2', item: [{ name: 'L3', item: [{ name: 'C', request: {} }] }, { name: 'D', request: {} }] }] },
    { name: 'E', request: {} },
    { name: 'no items', item: {} },
  ];
  assert.deepEqual(walk(items).map((req) => req.name), ['A', 'B', 'C', 'D', 'E']);
  for (const notList of [undefined, null, {}, 'x']) assert.deepEqual(pmWalkItems(notList, { type: 'inherit' }), []);
});

test('pmWalkItems: a request without auth inherits, with its folder\'s values filled in', () => {
  const basic = { type: 'basic', basic: [{ key: 'username', value: 'u' }, { key: 'password', value: 'p' }] };
  const bearer = { type: 'bearer', bearer: [{ key: 'token', value: 'own' }] };
  const [inFolder, deeper, own, outside] = walk([
    { name: 'F', auth: basic, item: [{ name: 'in folder' }, { name: 'G', item: [{ name: 'deeper' }] }, { name: 'own', request: { auth: bearer } }] },
    { name: 'outside' },
  ]);
  assert.deepEqual(inFolder.auth, { ...defaultRequestAuth(), user: 'u', pass: 'p' });
  assert.deepEqual(deeper.auth, inFolder.auth, 'an inner folder without auth passes the outer one on');
  assert.deepEqual(own.auth, { ...defaultRequestAuth(), type: 'bearer', token: 'own' });
  assert.deepEqual(outside.auth, { type: 'inherit' }, 'without any folder auth only the type is there');
  assert.notEqual(inFolder.auth, deeper.auth, 'each request has its own copy');
});

test('pmWalkItems: the request record and its defaults', () => {
  const cases = [
    ['an item without request', { name: 'Bare' }, { name: 'Bare', method: 'GET', url: '', params: [], headers: [], body: '', bodyType: 'none', formData: [] }],
    ['an item without name', { request: { method: 'delete', url: 'https://a.test/x' } }, { name: 'Untitled', method: 'DELETE', url: 'https://a.test/x' }],
    ['a method outside the selector stays as written, upper case', { name: 'P', request: { method: 'purge' } }, { method: 'PURGE' }],
    ['a request given as a plain URL is a GET of that URL', { name: 'S', request: 'https://a.test/s?x=1' }, { method: 'GET', url: 'https://a.test/s?x=1', params: [] }],
    ['everything mapped', {
      name: 'Full',
      request: {
        method: 'post',
        url: { raw: 'https://a.test/x?a=1', query: [{ key: 'a', value: '1' }] },
        header: [{ key: 'H', value: 'v' }],
        body: { mode: 'raw', raw: '{}', options: { raw: { language: 'json' } } },
      },
    }, {
      method: 'POST', url: 'https://a.test/x?a=1', params: [{ k: 'a', v: '1', enabled: true }], headers: [{ k: 'H', v: 'v', enabled: true }], body: '{}', bodyType: 'json',
    }],
  ];
  for (const [name, item, expected] of cases) {
    const [req] = walk([item]);
    for (const [member, value] of Object.entries(expected)) assert.deepEqual(req[member], value, `${name}: ${member}`);
  }
  const [req] = walk([{ name: 'Order' }]);
  assert.deepEqual(Object.keys(req), ['id', 'name', 'method', 'url', 'params', 'pathParams', 'headers', 'body', 'bodyType', 'formData', 'auth']);
});

test('pmWalkItems: folders nested far deeper than any call stack are walked', () => {
  let items = [{ name: 'bottom', request: {} }];
  for (let depth = 0; depth < 100_000; depth += 1) items = [{ name: `f${depth}`, item: items }];
  assert.deepEqual(walk(items).map((req) => req.name), ['bottom']);
});

test('pmParseVars: enabled variables with a key, in order, duplicates kept', () => {
  const cases = [
    ['not a list', { a: 1 }, []],
    ['the rules', [
      { key: 'a', value: '1' },
      { key: 'off', value: 'x', enabled: false },
      { key: 'on', value: 'y', enabled: true },
      { key: 'legacy', value: 'z', disabled: true },
      { key: '', value: 'no key' },
      { value: 'no key' },
      { key: 'a', value: '2' },
      { key: 'n', value: 25, type: 'number' },
      { key: 'b', value: false },
      { key: 'big', value: new ExactNumber('12345678901234567890') },
      { key: 'empty' },
      'text',
    ], [
      { k: 'a', v: '1' }, { k: 'on', v: 'y' }, { k: 'legacy', v: 'z' }, { k: 'a', v: '2' }, { k: 'n', v: '25' }, { k: 'b', v: 'false' },
      { k: 'big', v: '12345678901234567890' }, { k: 'empty', v: '' },
    ]],
  ];
  for (const [name, list, vars] of cases) assert.deepEqual(pmParseVars(list), vars, name);
});

test('pmUid: "i" and eight base-36 digits, fresh each time', () => {
  const ids = new Set();
  for (let count = 0; count < 2000; count += 1) {
    const id = pmUid();
    assert.match(id, ID);
    ids.add(id);
  }
  assert.equal(ids.size, 2000);
});
