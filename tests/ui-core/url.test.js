import { test } from 'node:test';
import assert from 'node:assert/strict';
import { urlToParams, urlWithQuery, encodeQueryComponent, extractPathParams, alignPathParams } from '../../ui/js/core/url.js';

const rows = (pairs) => pairs.map(([k, v]) => ({ k, v }));

// The URL field's text and the rows it gives.
const readCases = [
  ['absolute URL, repeated names, escapes decoded', 'https://api.test/x?a=1&b=two%20words&a=3', [['a', '1'], ['b', 'two words'], ['a', '3']]],
  ['plus is a space', '/search?q=a+b', [['q', 'a b']]],
  ['relative path', '/users?page=2', [['page', '2']]],
  ['bare query', '?page=2', [['page', '2']]],
  ['path without a leading slash, piece without =', 'users?x', [['x', '']]],
  ['host without a scheme', 'api.test/x?q=1', [['q', '1']]],
  ['host without a scheme that begins with http is taken as absolute and fails', 'httpbin.org/get?a=1', []],
  ['empty pieces skipped, name split at the first =', '?a&&b==c', [['a', ''], ['b', '=c']]],
  ['UTF-8 escapes and raw non-ASCII', '/x?n=%C3%A9t%C3%A9&m=été', [['n', 'été'], ['m', 'été']]],
  ['fragment is not query', '/x?a=1#b=2', [['a', '1']]],
  ['a fragment before the ? holds no query', '/x#top?a=1', []],
  ['no query', 'https://api.test/x', []],
  ['unparsable absolute URL', 'http://[bad/x?a=1', []],
  ['empty', '', []],
  // {{name}} tokens are kept as written and do not have to make a valid URL.
  ['tokens in the query are kept as written', '{{baseUrl}}/x?a={{v}}&{{k}}=2', [['a', '{{v}}'], ['{{k}}', '2']]],
  ['tokens in host and port do not stop the query', 'https://{{host}}:{{port}}/x?q=a+b&t=x%20{{tok}}', [['q', 'a b'], ['t', 'x {{tok}}']]],
  ['a token only in the fragment', '{{base}}/x?a=1#{{frag}}', [['a', '1']]],
  ['braces that are no token are plain text', '/x?a={b}&c={{d e}}', [['a', '{b}'], ['c', '{{d e}}']]],
];

for (const [name, url, pairs] of readCases) {
  test(`urlToParams: ${name}`, () => assert.deepEqual(urlToParams(url), rows(pairs)));
}

const on = (k, v) => ({ k, v, enabled: true });

// The URL field's text, the rows, and the text the rows make of it.
const writeCases = [
  ['a space is %20, never +', '/search?q=a+b', [on('q', 'a b')], '/search?q=a%20b'],
  ['reserved characters in key and value', '/x', [on('a&b', 'c=d')], '/x?a%26b=c%3Dd'],
  ['unreserved marks stay', '/x', [on("-_.!~*'()", 'é/?')], "/x?-_.!~*'()=%C3%A9%2F%3F"],
  ['disabled rows and blank keys are left out; the key is not trimmed', '/x?old=1', [on('a', '1'), { k: 'b', v: '2', enabled: false }, on('   ', 'x'), on(' c', '3')], '/x?a=1&%20c=3'],
  ['a row without the flag counts as enabled', '/x', [{ k: 'a', v: '1' }], '/x?a=1'],
  ['no row left drops the question mark', '/x?a=1', [{ k: 'a', v: '1', enabled: false }], '/x'],
  ['the fragment after the query is lost', '/x?a=1#top', [on('a', '2')], '/x?a=2'],
  ['a fragment without a query is cut too, so the query stays a query', '/x#top', [on('a', '1')], '/x?a=1'],
  ['text before the ? is never touched', 'HTTP://Host:80/a b/:id?z', [on('a', '1')], 'HTTP://Host:80/a b/:id?a=1'],
  ['tokens reach the URL as written', '{{base}}/x', [on('{{k}}', 'a {{v}} b')], '{{base}}/x?{{k}}=a%20{{v}}%20b'],
];

for (const [name, url, given, expected] of writeCases) {
  test(`urlWithQuery: ${name}`, () => assert.equal(urlWithQuery(url, given), expected));
}

test('a query with tokens survives a read and a write unchanged', () => {
  const url = '{{base}}/x?a={{v}}&b=two%20words&{{k}}=%7B%7D';
  assert.equal(urlWithQuery(url, urlToParams(url)), url);
});

test('encodeQueryComponent: only whole tokens pass unencoded', () => {
  assert.equal(encodeQueryComponent('{{a}}{b}{{c-d_1}}{{ e }}'), '{{a}}%7Bb%7D{{c-d_1}}%7B%7B%20e%20%7D%7D');
});

const pathCases = [
  ['names in order of first appearance; the query is not searched', '/users/:id/posts/:postId?sort=:id', ['id', 'postId']],
  ['a name used twice is listed once', '/a/:id/b/:id', ['id']],
  ['a port is no variable', 'http://localhost:8080/items', []],
  ['a name stops at the first other character', '/:user-name/:a.b', ['user', 'a']],
  ['a colon at the very start counts', ':tenant/items', ['tenant']],
  ['a colon inside a segment does not', '/a:b/c', []],
  ['an empty name is no variable', '/a/:/b', []],
];

for (const [name, url, names] of pathCases) {
  test(`extractPathParams: ${name}`, () => assert.deepEqual(extractPathParams(url), names));
}

test('alignPathParams: kept values follow their names, renamed ones start empty, others go', () => {
  const stored = [{ k: 'id', v: '7' }, { k: 'org', v: 'acme' }, { k: 'gone', v: 'x' }];
  assert.deepEqual(alignPathParams(stored, ['org', 'userId', 'id']), [
    { k: 'org', v: 'acme' }, { k: 'userId', v: '' }, { k: 'id', v: '7' },
  ]);
});
