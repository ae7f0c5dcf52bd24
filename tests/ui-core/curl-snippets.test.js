import { test } from 'node:test';
import assert from 'node:assert/strict';
import { composeSend } from '../../ui/js/core/compose.js';
import { resolveEffectiveAuth } from '../../ui/js/core/auth.js';
import { sentRequest } from '../../ui/js/core/curl/sent.js';
import { stringLiteral, fetchSnippet, pythonSnippet, goSnippet, codeFor, CODE_FORMATS } from '../../ui/js/core/curl/snippets.js';
import { curlCommand } from '../../ui/js/core/curl/write.js';
import { roundTripRequests } from '../fixtures/curl/requests.js';

function sentOf({ request, collection = null, env = null }, secrets = true) {
  const composed = composeSend({ request, urlText: request.url, collection, auth: resolveEffectiveAuth(request.auth, collection), env });
  return sentRequest(composed, { secrets });
}

test('a string literal reads back as the same text in JavaScript', () => {
  for (const text of ['plain', 'it\'s "q" \\ $x ${y} `z`', 'a\nb\r\tc\x00\x1b\x7f', 'é ✓ 😀', '\u2028\u2029', '</script>']) {
    assert.equal(new Function(`return ${stringLiteral(text)};`)(), text, JSON.stringify(text));
  }
  assert.equal(stringLiteral('a\ud800b'), '"a\ufffdb"', 'a lone surrogate goes as the host sends it');
});

// Each snippet carries the method, the URL, every header with its value and the exact body,
// each as a literal: Python writes text beyond ASCII as UTF-8 bytes.
const writers = [
  { name: 'fetch', write: fetchSnippet, value: (text) => (/^[\x00-\x7f]*$/.test(text) ? stringLiteral(text) : `utf8(${stringLiteral(text)})`), body: (text) => `  body: ${stringLiteral(text)},` },
  { name: 'python', write: pythonSnippet, value: (text) => (/^[\x00-\x7f]*$/.test(text) ? stringLiteral(text) : `${stringLiteral(text)}.encode("utf-8")`), body: (text) => `    data=${stringLiteral(text)}.encode("utf-8"),` },
  { name: 'go', write: goSnippet, value: stringLiteral, body: (text) => `strings.NewReader(${stringLiteral(text)})`, noBody: ', nil)' },
];

test('every snippet holds the method, the URL, each header and the exact body of the composed request', () => {
  for (const testCase of roundTripRequests()) {
    const sent = sentOf(testCase);
    for (const { name, write, value, body, noBody } of writers) {
      const snippet = write(sent);
      const label = `${name}: ${testCase.name}\n${snippet}`;
      assert.ok(snippet.includes(stringLiteral(sent.method)), label);
      assert.ok(snippet.includes(stringLiteral(sent.url)), label);
      for (const [header, headerValue] of Object.entries(sent.headers)) {
        if (name === 'go' && header.toLowerCase() === 'host') continue;
        assert.ok(snippet.includes(`${stringLiteral(header)}, ${value(headerValue)})`) || snippet.includes(`${stringLiteral(header)}: ${value(headerValue)},`), `${label}\n${header}`);
      }
      if (sent.body !== null) assert.ok(snippet.includes(body(sent.body)), label);
      else if (noBody) assert.ok(snippet.includes(noBody), label);
      else assert.ok(!snippet.includes(body('').slice(0, 9)), label);
    }
  }
});

test('the Code panel offers curl for bash and cmd and three languages, each from the same request', () => {
  const sent = sentOf(roundTripRequests()[1], false);
  assert.deepEqual(CODE_FORMATS.map((format) => format.id), ['curl-bash', 'curl-cmd', 'fetch', 'python', 'go']);
  assert.equal(codeFor('curl-bash', sent), curlCommand(sent));
  assert.equal(codeFor('curl-cmd', sent), curlCommand(sent, { dialect: 'cmd' }));
  assert.equal(codeFor('python', sent), pythonSnippet(sent));
  assert.equal(codeFor('nonsense', sent), curlCommand(sent));
  assert.ok(codeFor('go', sent).includes('req.Header.Set("Authorization", "********")'), 'masked unless asked');
});

test('Go sends a Host header through req.Host', () => {
  const snippet = goSnippet({ method: 'GET', url: 'https://a.test/', headers: { Host: 'b.test' }, body: null });
  assert.match(snippet, /\treq\.Host = "b\.test"/);
  assert.doesNotMatch(snippet, /Header\.Set\("Host"/);
  assert.doesNotMatch(snippet, /strings/, 'no body, no strings import');
});
