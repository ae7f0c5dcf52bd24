// Files written by Postman's own SDK (tests/fixtures/postman/make-fixtures.mjs), read the way
// the import modal reads a dropped file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { importEntryFromText, variableConflicts } from '../../ui/js/core/import.js';
import { defaultRequestAuth, blankColAuth } from '../../ui/js/core/model.js';

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), '../fixtures/postman');

function read(filename) {
  return importEntryFromText(filename, readFileSync(join(FIXTURES, filename), 'utf8'));
}

const blank = defaultRequestAuth();
const on = (k, v) => ({ k, v, enabled: true });
const off = (k, v) => ({ k, v, enabled: false });

test('a v2.1 collection from the SDK: every request, body mode and auth type mapped', () => {
  const { parsed } = read('shop.postman_collection.json');
  assert.equal(parsed.type, 'collection');
  assert.equal(parsed.data.colName, 'Shop API');
  assert.deepEqual(parsed.data.colAuth, { ...blank, type: 'apikey', key: 'X-Api-Key', value: 'k-123' });
  assert.deepEqual(parsed.data.colVars, [
    { k: 'baseUrl', v: 'https://shop.example.com' }, { k: 'pageSize', v: '25' }, { k: 'legacy', v: 'old' },
  ]);
  assert.deepEqual(parsed.stats, { requests: 15, vars: 3 });

  const catalogAuth = { ...blank, user: 'cat-user', pass: 'cat-pass' };
  const moderationAuth = {
    ...blank, oauthMode: 'oauth2', oauthTokenUrl: 'https://auth.example.com/token', oauthClientId: 'shop-client',
    oauthClientSecret: 'shop-secret', oauthScope: 'reviews:write',
  };
  // name, method, url, bodyType, body, auth
  const expected = [
    ['List products', 'GET', '{{baseUrl}}/products?page=1&size={{pageSize}}', 'none', '', catalogAuth],
    ['Flag review', 'PUT', '{{baseUrl}}/reviews/7/flag', 'xml', '<flag reason="spam"/>', moderationAuth],
    ['Delete review', 'DELETE', '{{baseUrl}}/reviews/7', 'none', '', { ...blank, type: 'bearer', token: 'rev-token' }],
    ['Post review', 'POST', '{{baseUrl}}/reviews', 'form', '', catalogAuth],
    ['Upload image', 'POST', '{{baseUrl}}/images', 'form', '', { type: 'inherit' }],
    ['Search', 'POST', '{{baseUrl}}/graphql', 'none', '', { type: 'inherit' }],
    ['Upload raw', 'POST', '{{baseUrl}}/raw', 'none', '', { type: 'inherit' }],
    ['Health', 'GET', '{{baseUrl}}/health', 'none', '', { ...blank, type: 'none' }],
    ['Digest', 'GET', '{{baseUrl}}/digest', 'none', '', blank],
    ['Notes', 'POST', '{{baseUrl}}/notes', 'text', 'hello', { type: 'inherit' }],
    ['Html list', 'POST', '{{baseUrl}}/html', 'json', '  [1, 2]', { type: 'inherit' }],
    ['Sniffed json', 'POST', '{{baseUrl}}/sniff', 'json', '\n{"a": 1}', { type: 'inherit' }],
    ['Disabled body', 'POST', '{{baseUrl}}/off', 'none', '', { type: 'inherit' }],
    ['Purge cache', 'PURGE', '{{baseUrl}}/cache', 'none', '', { type: 'inherit' }],
    ['From parts', 'GET', '{{proto}}://{{host}}:8080/v1/users?a=1&c={{token}}', 'none', '', { type: 'inherit' }],
  ];
  assert.deepEqual(
    parsed.data.requests.map((req) => [req.name, req.method, req.url, req.bodyType, req.body, req.auth]),
    expected,
  );

  const byName = Object.fromEntries(parsed.data.requests.map((req) => [req.name, req]));
  assert.deepEqual(byName['List products'].params, [on('page', '1'), on('size', '{{pageSize}}'), off('debug', 'true')]);
  assert.deepEqual(byName['List products'].headers, [on('Accept', 'application/json')], 'the disabled header is dropped');
  assert.deepEqual(byName['Post review'].formData, [on('rating', '5'), on('comment', 'Great'), off('draft', 'yes')]);
  assert.deepEqual(byName['Upload image'].formData, [on('caption', 'Front'), off('tag', 'old')], 'the file field is dropped');
  assert.deepEqual(byName['From parts'].params, [on('a', '1'), off('b', 'x y'), on('c', '{{token}}')]);
  assert.equal(new Set(parsed.data.requests.map((req) => req.id)).size, 15);
});

test('a v2.0 collection: three folders deep, auth attributes of the object layout', () => {
  const { parsed } = read('legacy-v2.0.postman_collection.json');
  assert.equal(parsed.type, 'collection');
  assert.equal(parsed.data.colName, 'Legacy API');
  assert.deepEqual(parsed.data.colAuth, blankColAuth());
  assert.deepEqual(parsed.data.colVars, [{ k: 'host', v: 'legacy.example.com' }]);
  assert.deepEqual(parsed.data.requests.map((req) => [req.name, req.method, req.url, req.auth]), [
    ['Deep', 'GET', 'https://legacy.example.com/deep', { ...blank, user: 'old-user', pass: 'old-pass' }],
    ['Token call', 'POST', 'https://legacy.example.com/call', { ...blank, type: 'bearer', token: 'legacy-token' }],
  ]);
});

test('environment and globals exports: names, enabled values, numbers as text', () => {
  const cases = [
    ['staging.postman_environment.json', 'environment', 'Staging', [
      { k: 'baseUrl', v: 'https://staging.example.com' }, { k: 'token', v: 's3cret' }, { k: 'retries', v: '3' },
    ]],
    ['local.postman_environment.json', 'environment', 'Local', [{ k: 'baseUrl', v: 'http://127.0.0.1:3000' }, { k: 'port', v: '3000' }]],
    ['team.postman_globals.json', 'globals', 'team.postman_globals', [{ k: 'region', v: 'eu-west-1' }]],
  ];
  for (const [filename, type, envName, vars] of cases) {
    assert.deepEqual(read(filename).parsed, { type, data: { envName, vars }, stats: { vars: vars.length } }, filename);
  }
});

test('two exported environments that both define baseUrl make one conflict, in file order', () => {
  const entries = ['shop.postman_collection.json', 'staging.postman_environment.json', 'local.postman_environment.json'].map(read);
  assert.deepEqual(variableConflicts(entries), [
    { key: 'baseUrl', files: ['staging.postman_environment.json', 'local.postman_environment.json'] },
  ]);
});
