import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  HEADER_KEYS, HEADER_SUGGESTIONS, matchHeaderNames, matchHeaderValues, hasHeaderValues, highlightParts,
  computedHeaderRows,
} from '../../ui/js/core/headers.js';
import { countActiveRows } from '../../ui/js/core/rows.js';

test('the suggestion table: 25 names in list order, Content-Type before Content-Encoding', () => {
  assert.equal(HEADER_KEYS.length, 25);
  assert.deepEqual(HEADER_KEYS.slice(0, 10), ['Accept', 'Accept-Encoding', 'Accept-Language', 'Authorization',
    'Cache-Control', 'Connection', 'Content-Type', 'Content-Encoding', 'Cookie', 'Host']);
  assert.equal(HEADER_KEYS.at(-1), 'X-Request-ID');
  assert.ok(HEADER_SUGGESTIONS.Authorization.values.every(({ value }) => value.endsWith(' ')));
});

// Typed text and the names offered, in order.
const nameCases = [
  ['con', ['Cache-Control', 'Connection', 'Content-Type', 'Content-Encoding', 'X-Content-Type-Options']],
  ['x-', ['X-API-Key', 'X-Auth-Token', 'X-Content-Type-Options', 'X-Correlation-ID', 'X-Forwarded-For',
    'X-Forwarded-Proto', 'X-RateLimit-Limit', 'X-Request-ID']],
  ['', HEADER_KEYS.slice(0, 10)],
  ['ACCEPT-', ['Accept-Encoding', 'Accept-Language']],
  ['e', HEADER_KEYS.filter((name) => name.toLowerCase().includes('e')).slice(0, 10)],
  ['zzz', []],
];

for (const [query, names] of nameCases) {
  test(`header names for "${query}"`, () => {
    const found = matchHeaderNames(query);
    assert.deepEqual(found.map(({ value }) => value), names);
    if (found.length) assert.equal(found[0].desc, HEADER_SUGGESTIONS[names[0]].desc);
  });
}

// Header name, typed text, and the values offered.
const valueCases = [
  ['Accept', 'bin', ['application/octet-stream']],
  ['Content-Type', '', ['application/json', 'application/x-www-form-urlencoded', 'multipart/form-data', 'text/plain',
    'text/xml', 'application/xml', 'application/octet-stream', 'application/graphql']],
  ['Content-Type', 'XML', ['text/xml', 'application/xml']],
  ['Accept-Language', 'chinese', ['zh-CN']],
  ['content-type', '', []],
  ['Host', '', []],
  ['constructor', '', []],
];

for (const [name, query, expected] of valueCases) {
  test(`values of ${name} for "${query}"`, () => {
    assert.deepEqual(matchHeaderValues(name, query).map(({ value }) => value), expected);
  });
}

test('only names with values, looked up exactly, have value suggestions', () => {
  assert.deepEqual(['Accept', 'accept', 'Host', 'toString'].map(hasHeaderValues), [true, false, false, false]);
});

const highlightCases = [
  ['Cache-Control', 'con', [['Cache-', false], ['Con', true], ['trol', false]]],
  ['Connection', 'CON', [['Con', true], ['nection', false]]],
  ['application/octet-stream', 'bin', [['application/octet-stream', false]]],
  ['Accept', '', [['Accept', false]]],
  ['a<b>', '<b>', [['a', false], ['<b>', true]]],
];

for (const [text, query, pieces] of highlightCases) {
  test(`highlightParts(${text}, ${query})`, () => {
    assert.deepEqual(highlightParts(text, query), pieces.map(([piece, match]) => ({ text: piece, match })));
  });
}

const fixed = ['User-Agent: Korvane/1.0', 'Accept: */*', 'Connection: keep-alive'];

// A request's method, body kind and header rows, and the preview rows.
const computedCases = [
  ['POST with JSON adds the body type', { method: 'POST', bodyType: 'json', headers: [] }, [...fixed, 'Content-Type: application/json (body)']],
  ['PUT with form', { method: 'PUT', bodyType: 'form', headers: [] }, [...fixed, 'Content-Type: application/x-www-form-urlencoded (body)']],
  ['PATCH with XML', { method: 'PATCH', bodyType: 'xml', headers: [] }, [...fixed, 'Content-Type: application/xml (body)']],
  ['POST with text', { method: 'POST', bodyType: 'text', headers: [] }, [...fixed, 'Content-Type: text/plain (body)']],
  ['a GET never', { method: 'GET', bodyType: 'json', headers: [] }, fixed],
  ['body kind none implies none', { method: 'POST', bodyType: 'none', headers: [] }, fixed],
  ['no body kind implies none', { method: 'POST', headers: [] }, fixed],
  ['an enabled row of any case replaces it', { method: 'POST', bodyType: 'json', headers: [{ k: 'content-TYPE', v: 'x' }] }, fixed],
  ['a disabled row does not', { method: 'POST', bodyType: 'json', headers: [{ k: 'Content-Type', v: 'x', enabled: false }] }, [...fixed, 'Content-Type: application/json (body)']],
  ['fixed headers stay whatever the rows hold', { method: 'GET', headers: [{ k: 'Accept', v: 'text/html' }] }, fixed],
];

for (const [name, request, expected] of computedCases) {
  test(`computed headers: ${name}`, () => {
    const shown = computedHeaderRows(request).map(({ k, v, source }) => `${k}: ${v}${source === 'body' ? ' (body)' : ''}`);
    assert.deepEqual(shown, expected);
  });
}

const countCases = [
  ['enabled rows with a key', [{ k: 'a' }, { k: 'b', enabled: true }], 2],
  ['disabled and keyless rows are not counted; a key of spaces is', [{ k: 'a', enabled: false }, { k: '' }, { k: '  ' }], 1],
  ['no list', undefined, 0],
];

for (const [name, list, count] of countCases) {
  test(`countActiveRows: ${name}`, () => assert.equal(countActiveRows(list), count));
}
