import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { eventually, openDataFile } from './support/eventually.mjs';
import { shareOneApp } from './support/shared-app.mjs';

// The app's own engine reads data files that other engines read without trouble: its pattern
// matching gave up on a string of a megabyte, and its writer on nesting some thousands deep.

const shared = shareOneApp();

const text = (selector) => shared.app.execute('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);

function workspaceText(name, extra = '') {
  return `{"collections":[{"id":"c","name":${JSON.stringify(name)},"open":true,"requests":[]}],"environments":[],"activeEnvId":null${extra}}`;
}

// Each file opens and shows its collection, and the next write stores it as the app writes.
const opened = [
  { name: 'a string of a megabyte beside a number of seventeen digits', file: 'long.json',
    bytes: Buffer.from(workspaceText('Long string', `,"blob":"${'x'.repeat(1_000_000)}","n":12345678901234567`)),
    keeps: /"n": 12345678901234567,\n/ },
  { name: 'a byte-order mark before its UTF-8 text', file: 'marked.json',
    bytes: Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(workspaceText('Marked é'))]),
    keeps: /^\{\n {2}"collections"/ },
];

for (const { name, file, bytes, keeps } of opened) {
  test(`a data file holding ${name} opens, and its next write keeps what it held`, async () => {
    const path = join(shared.desktop.home, file);
    await writeFile(path, bytes);
    await openDataFile(shared.desktop, shared.app, path);
    const collection = JSON.parse(bytes.toString('utf8').replace(/^\uFEFF/, '')).collections[0].name;
    await eventually(async () => (await text('#collections-list')).includes(collection), 'the collection shown');
    await shared.app.execute('document.querySelector("#save-btn").click();');
    await eventually(async () => (await readFile(path, 'utf8')).includes('"layoutVersion"'), 'the write');
    const written = await readFile(path, 'utf8');
    assert.match(written, keeps);
    assert.equal(JSON.parse(written).collections[0].name, collection);
  });
}

test('a data file nesting thousands of levels deep is refused with its depth named, and left as it was', async () => {
  const path = join(shared.desktop.home, 'deep.json');
  const deep = workspaceText('Deep', `,"x":${'['.repeat(8000)}${']'.repeat(8000)}`);
  await writeFile(path, deep);
  await shared.desktop.queueDialogAnswers([path]);
  await shared.app.execute('document.querySelector("#open-file-btn").click();');
  await eventually(async () => (await text('#dialog-title')) === 'Could not read file'
    && await shared.app.execute('return getComputedStyle(document.querySelector("#dialog-overlay")).display !== "none";'), 'the alert');
  assert.match(await text('#dialog-msg'), /^The file nests values 8001 levels deep; at most 512 levels/);
  await shared.app.execute('document.querySelector("#dialog-confirm").click();');
  assert.notEqual(await text('#file-status'), 'deep.json');
  assert.equal(await readFile(path, 'utf8'), deep);
});
