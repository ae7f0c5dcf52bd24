import { test } from 'node:test';
import assert from 'node:assert/strict';
import { escHtml, escAttr } from '../../ui/js/core/escape.js';
import { urlToParams } from '../../ui/js/core/url.js';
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

const queryCases = [
  ['absolute URL with repeated names', 'https://api.test/x?a=1&b=two%20words&a=3', [['a', '1'], ['b', 'two words'], ['a', '3']]],
  ['relative path', '/users?page=2', [['page', '2']]],
  ['host without a scheme', 'api.test/x?q=a+b', [['q', 'a b']]],
  ['bare query, empty pieces skipped, piece without =', '?a&&b=', [['a', ''], ['b', '']]],
  ['fragment is not query', '/x?a=1#b=2', [['a', '1']]],
  ['no query', 'https://api.test/x', []],
  ['placeholder in the URL', '{{baseUrl}}/x?a=1', []],
  ['unparsable absolute URL', 'http://[bad/x?a=1', []],
  ['empty', '', []],
];

for (const [name, url, pairs] of queryCases) {
  test(`urlToParams: ${name}`, () => {
    assert.deepEqual(urlToParams(url), pairs.map(([k, v]) => ({ k, v })));
  });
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
