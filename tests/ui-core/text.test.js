import { test } from 'node:test';
import assert from 'node:assert/strict';
import { escHtml, escAttr } from '../../ui/js/core/escape.js';
import { THEMES, themeBodyClasses } from '../../ui/js/core/themes.js';

const escapeCases = [
  [escHtml, '<b a="1">&\'', '&lt;b a=&quot;1&quot;&gt;&amp;\''],
  [escHtml, 42, '42'],
  [escAttr, 'it\'s "x" <b>&', 'it&#39;s &quot;x&quot; <b>&'],
  [escAttr, null, ''],
  [escAttr, undefined, ''],
];

for (const [escape, input, expected] of escapeCases) {
  test(`${escape.name}(${JSON.stringify(input)})`, () => assert.equal(escape(input), expected));
}

const themeCases = [
  ['midnight', []],
  ['dracula', ['theme-dracula']],
  ['light', ['theme-light', 'theme-light-badges']],
  ['light-warm', ['theme-light-warm', 'theme-light-badges']],
  ['unknown', ['theme-unknown']],
];

for (const [id, classes] of themeCases) {
  test(`theme ${id} adds ${classes.join(', ') || 'no class'}`, () => {
    const { remove, add } = themeBodyClasses(id);
    assert.deepEqual(add, classes);
    assert.equal(remove.length, THEMES.length + 1);
  });
}
