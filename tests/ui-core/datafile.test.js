import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dataFileText, readDataFileText, fileNameOf, MAX_DATA_FILE_DEPTH } from '../../ui/js/core/datafile.js';
import { seedWorkspace } from '../../ui/js/core/model.js';

// Each case: a workspace and the exact text of its data file.
const textCases = [
  {
    name: 'empty lists and objects, null, booleans, the marker last',
    workspace: { collections: [], environments: [], activeEnvId: null, flags: { on: true, off: false }, none: {} },
    text: '{\n  "collections": [],\n  "environments": [],\n  "activeEnvId": null,\n  "flags": {\n    "on": true,\n    "off": false\n  },\n  "none": {},\n  "layoutVersion": 2\n}',
  },
  {
    name: 'characters below U+0020 escaped, short forms where they exist, lower-case hex',
    workspace: { s: 'q"b\\\b\t\n\f\r\u0000\u001f\u000b' },
    text: '{\n  "s": "q\\"b\\\\\\b\\t\\n\\f\\r\\u0000\\u001f\\u000b",\n  "layoutVersion": 2\n}',
  },
  {
    name: 'non-ASCII, DEL, the slash and line separators written as themselves',
    workspace: { s: 'é ü ✓ 日本 😀 \u007f / \u2028' },
    text: '{\n  "s": "é ü ✓ 日本 😀 \u007f / \u2028",\n  "layoutVersion": 2\n}',
  },
  {
    name: 'nested arrays of objects, indented two spaces per level',
    workspace: { environments: [{ id: 'e', vars: [{ k: 'a', v: '1' }] }] },
    text: '{\n  "environments": [\n    {\n      "id": "e",\n      "vars": [\n        {\n          "k": "a",\n          "v": "1"\n        }\n      ]\n    }\n  ],\n  "layoutVersion": 2\n}',
  },
  {
    name: 'a marker read from the file keeps its place',
    workspace: { layoutVersion: 2, collections: [] },
    text: '{\n  "layoutVersion": 2,\n  "collections": []\n}',
  },
];

for (const { name, workspace, text } of textCases) {
  test(`data file text: ${name}`, () => {
    assert.equal(dataFileText(workspace), text);
  });
}

test('data file text: no trailing newline, no byte-order mark, nothing added to the workspace', () => {
  const seed = seedWorkspace();
  const text = dataFileText(seed);
  assert.ok(text.endsWith('}'));
  assert.notEqual(text.charCodeAt(0), 0xfeff);
  assert.equal('layoutVersion' in seed, false);
});

test('data file text: the seed has no pathParams or enabled members', () => {
  const text = dataFileText(seedWorkspace());
  assert.doesNotMatch(text, /"pathParams"|"enabled"/);
  assert.match(text, /"headers": \[\n {12}\{\n {14}"k": "Content-Type",\n {14}"v": "application\/json"\n {12}\}\n {10}\]/);
});

test('unknown members, top-level and inside a request, survive a read and a write in place', () => {
  const original = '{\n  "collections": [\n    {\n      "id": "c",\n      "name": "C",\n      "open": false,\n      "baseUrl": "",\n      "colAuth": {\n        "type": "none",\n        "token": "",\n        "user": "",\n        "pass": "",\n        "key": "",\n        "value": ""\n      },\n      "requests": [\n        {\n          "id": "r",\n          "custom": [\n            1,\n            2.5\n          ],\n          "name": "R",\n          "headers": [],\n          "auth": {\n            "type": "bearer",\n            "token": "t",\n            "oauthTokenUrl": "",\n            "oauthClientId": "",\n            "oauthClientSecret": "",\n            "oauthScope": "",\n            "oauthGrantType": "client_credentials",\n            "oauthTokenField": "access_token",\n            "oauthMode": "manual",\n            "oauthCredMethod": "body"\n          }\n        }\n      ]\n    }\n  ],\n  "mine": "kept",\n  "environments": [],\n  "activeEnvId": null,\n  "layoutVersion": 2\n}';
  assert.equal(dataFileText(readDataFileText(original)), original);
});

// The layout marker in both directions: what a file says about "none" and what we write back.
const layoutCases = [
  { name: 'a file of the earlier layout', marker: {}, readsAs: 'inherit' },
  { name: 'a file this program wrote', marker: { layoutVersion: 2 }, readsAs: 'none' },
];

for (const { name, marker, readsAs } of layoutCases) {
  test(`layout marker: auth "none" in ${name} reads as ${readsAs} and is written back with the marker`, () => {
    const file = JSON.stringify({
      collections: [{ id: 'c', name: 'C', requests: [{ id: 'r', name: 'R', headers: [], auth: { type: 'none' } }] }],
      environments: [], activeEnvId: null, ...marker,
    }, null, 2);
    const workspace = readDataFileText(file);
    assert.equal(workspace.collections[0].requests[0].auth.type, readsAs);

    const again = readDataFileText(dataFileText(workspace));
    assert.equal(again.collections[0].requests[0].auth.type, readsAs, 'a second read changes nothing');
    assert.equal(again.layoutVersion, 2);
  });
}

test('a file starting with a byte-order mark reads as without it, and is written back without it', () => {
  const text = dataFileText(seedWorkspace());
  const workspace = readDataFileText(`\uFEFF${text}`);
  assert.deepEqual(workspace, readDataFileText(text));
  assert.equal(dataFileText(workspace), text);
  assert.throws(() => readDataFileText(`\uFEFF\uFEFF${text}`), SyntaxError, 'only one mark, at the start');
});

test('a text that is not JSON throws the parser\'s error', () => {
  assert.throws(() => readDataFileText('{ nope'), SyntaxError);
});

// JSON that is no workspace, and what the refusal says is wrong.
const notWorkspaceCases = [
  ['null', 'the file holds null, not a workspace object'],
  ['[]', 'the file holds a list, not a workspace object'],
  ['42', 'the file holds a number, not a workspace object'],
  ['"hello"', 'the file holds a string, not a workspace object'],
  ['{}', 'the file has no "collections"'],
  ['{"collections":{}}', '"collections" is an object, not a list'],
  ['{"collections":[null]}', 'item 1 of "collections" is null, not an object'],
  ['{"collections":[],"environments":"x"}', '"environments" is a string, not a list'],
  ['{"collections":[{"id":"c","name":"C"}]}', 'collection 1 has no "requests"'],
  ['{"collections":[{"requests":[]},{"requests":[{},[]]}]}', 'item 2 of "requests" of collection 2 is a list, not an object'],
  ['{"collections":[{"requests":[{"headers":[{"key":"a"},null]}]}]}', 'item 2 of "headers" of request 1 of collection 1 is null, not an object'],
  ['{"collections":[{"requests":[{},{"params":["a"]}]}]}', 'item 1 of "params" of request 2 of collection 1 is a string, not an object'],
  ['{"collections":[{"requests":[{"formData":[5]}]}]}', 'item 1 of "formData" of request 1 of collection 1 is a number, not an object'],
  ['{"collections":[{"requests":[{"headers":"x"}]}]}', '"headers" of request 1 of collection 1 is a string, not a list'],
  ['{"collections":[{"requests":[{"auth":"bearer"}]}]}', '"auth" of request 1 of collection 1 is a string, not an object'],
  ['{"collections":[{"colAuth":[],"requests":[]}]}', '"colAuth" of collection 1 is a list, not an object'],
  ['{"collections":[],"environments":[{"vars":[{"k":"a","v":"1"}]},{"vars":[null]}]}', 'item 1 of "vars" of environment 2 is null, not an object'],
];

test('JSON that is no workspace is refused, naming what is wrong', () => {
  for (const [text, problem] of notWorkspaceCases) {
    assert.throws(() => readDataFileText(text), { message: `Not a workspace file: ${problem}.` }, text);
  }
  const tolerated = ['{"collections":[]}', '{"collections":[{"requests":[]}],"environments":[]}',
    // Lists that are missing or null are drawn empty; a null auth is no auth.
    '{"collections":[{"colAuth":null,"requests":[{"headers":null,"params":null,"auth":null}]}],"environments":[{"vars":null}]}'];
  for (const text of tolerated) {
    assert.doesNotThrow(() => readDataFileText(text), text);
  }
});

// A workspace whose unknown member holds lists nested `levels` deep inside the workspace object.
function nestedFile(levels, inner = '') {
  return `{"collections":[],"environments":[],"deep":${'['.repeat(levels - 1)}${inner}${']'.repeat(levels - 1)}}`;
}

test('nesting deeper than can be saved back is refused, naming the depth; up to the limit reads and writes', () => {
  const limit = MAX_DATA_FILE_DEPTH;
  const refused = [[limit + 1, limit + 1], [50_000, 50_000], [limit, limit + 1, '{"a":1}']];
  for (const [levels, depth, inner] of refused) {
    assert.throws(() => readDataFileText(nestedFile(levels, inner)),
      { message: `The file nests values ${depth} levels deep; at most ${limit} levels can be saved back, so it is not opened.` }, String(levels));
  }
  const brackets = `"${'['.repeat(limit * 2)}\\\\"`;
  // Brackets inside a string, and an escaped backslash before its closing quote, are no nesting.
  for (const text of [nestedFile(limit), nestedFile(limit - 1, brackets)]) {
    assert.deepEqual(JSON.parse(dataFileText(readDataFileText(text))).deep, JSON.parse(text).deep);
  }
});

test('numbers a double cannot hold come back exactly after a read and a write; others as the engine writes them', () => {
  const numbers = '[12345678901234567890, -0.30000000000000000001, 1e400, 1e-400, 1.5, 1.50, 9007199254740993, 0.1]';
  const file = `{\n  "collections": [],\n  "environments": [],\n  "activeEnvId": null,\n  "big": ${numbers},\n  "layoutVersion": 2\n}`;
  const written = dataFileText(readDataFileText(file));
  assert.match(written, /"big": \[\n {4}12345678901234567890,\n {4}-0\.30000000000000000001,\n {4}1e400,\n {4}1e-400,\n {4}1\.5,\n {4}1\.5,\n {4}9007199254740993,\n {4}0\.1\n {2}\]/);
});

test('an exact number inside a request survives the working copy and the commit', async () => {
  const { workingCopyOf } = await import('../../ui/js/core/tabs.js');
  const file = '{"collections":[{"id":"c","name":"C","requests":[{"id":"r","name":"R","headers":[],"seq":98765432109876543210}]}],"environments":[]}';
  const workspace = readDataFileText(file);
  const stored = workspace.collections[0].requests[0];
  Object.assign(stored, workingCopyOf(stored));
  assert.match(dataFileText(workspace), /"seq": 98765432109876543210,/);
});

test('a member named __proto__ stays data on the exact path', () => {
  const workspace = readDataFileText('{"collections":[],"__proto__":{"polluted":true},"n":12345678901234567890}');
  assert.equal(Object.getPrototypeOf(workspace), Object.prototype);
  assert.equal({}.polluted, undefined);
  assert.match(dataFileText(workspace), /"__proto__": \{\n {4}"polluted": true\n {2}\}/);
});

const nameCases = [
  ['/home/ana/work/api.json', 'api.json'],
  ['C:\\Users\\ana\\data\\korvane.json', 'korvane.json'],
  ['D:/mixed\\path/to\\file.json', 'file.json'],
  ['plain.json', 'plain.json'],
];

for (const [path, name] of nameCases) {
  test(`file name of ${path}`, () => assert.equal(fileNameOf(path), name));
}
