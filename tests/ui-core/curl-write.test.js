import { test } from 'node:test';
import assert from 'node:assert/strict';
import { curlCommand, bashQuote, cmdQuote } from '../../ui/js/core/curl/write.js';
import { sentRequest, wireUrl } from '../../ui/js/core/curl/sent.js';
import { splitWords } from '../../ui/js/core/curl/shell-words.js';
import { composeSend } from '../../ui/js/core/compose.js';
import { CODE_FORMATS } from '../../ui/js/core/curl/snippets.js';

const NASTY = [
  "it's", '"', '\\', '\\"', 'a\\\\', 'end\\', '%PATH%', '100%', '%^', '^&|<>()!', '$HOME ${X} $(ls)', '`ls`', '#!',
  'Zürich ✓ 😀', 'a\nb', 'tab\there', ' lead and trail ', '', '*?[a]{b,c}~', "''", '""', '\\\\"\\\\',
];

test('every text survives quoting and splitting, in bash and in cmd', () => {
  for (const text of NASTY) {
    assert.deepEqual(splitWords(`curl ${bashQuote(text)}`, 'bash'), ['curl', text], `bash: ${text}`);
    assert.deepEqual(splitWords(`curl ${cmdQuote(text)}`, 'cmd'), ['curl', text], `cmd: ${text}`);
  }
  assert.deepEqual(splitWords(`curl ${cmdQuote('a\r\nb')}`, 'cmd'), ['curl', 'a\nb'], 'cmd cannot pass a carriage return');
});

test('bash quoting: single quotes, line breaks and all, and $\'…\' once another control character is in the text', () => {
  assert.equal(bashQuote("it's $x"), "'it'\\''s $x'");
  assert.equal(bashQuote('{\n  "a": 1\n}'), '\'{\n  "a": 1\n}\'');
  assert.equal(bashQuote('a\nb\t\r\x01!\'\\'), "$'a\\nb\\t\\r\\x01\\x21\\'\\\\'");
});

test('cmd quoting: ^" around, carets before cmd\'s own characters, %^ before a name, backslashes doubled only before a quote', () => {
  assert.equal(cmdQuote('a & b | "c" %PATH% 50% C:\\dir\\'), '^"a ^& b ^| \\^"c\\^" %^PATH% 50% C:\\dir\\\\^"');
  assert.equal(cmdQuote('x\ny'), '^"x^\n\ny^"');
});

const SENT = {
  method: 'POST',
  url: 'https://api.test/orders?x=1',
  headers: { 'User-Agent': 'Korvane/1.0', 'X-Empty': '', Authorization: `Basic ${btoa('ann:p w')}`, 'Content-Type': 'application/json' },
  body: '{"a":"it\'s"}',
};

test('the command: the URL first, one option a line, -u for a Basic credential curl encodes the same', () => {
  assert.equal(curlCommand(SENT), [
    "curl 'https://api.test/orders?x=1' \\",
    "  -H 'User-Agent: Korvane/1.0' \\",
    "  -H 'X-Empty;' \\",
    "  -u 'ann:p w' \\",
    "  -H 'Content-Type: application/json' \\",
    "  --data-raw '{\"a\":\"it'\\''s\"}'",
  ].join('\n'));
  assert.equal(curlCommand(SENT, { dialect: 'cmd' }), [
    'curl ^"https://api.test/orders?x=1^" ^',
    '  -H ^"User-Agent: Korvane/1.0^" ^',
    '  -H ^"X-Empty;^" ^',
    '  -u ^"ann:p w^" ^',
    '  -H ^"Content-Type: application/json^" ^',
    '  --data-raw ^"{\\^"a\\^":\\^"it\'s\\^"}^"',
  ].join('\n'));
});

// The first line of the command for a method, with or without a body.
const methodCases = [
  { method: 'GET', body: null, first: "curl 'https://a.test/'" },
  { method: 'POST', body: 'x', first: "curl 'https://a.test/'" },
  { method: 'POST', body: null, first: "curl 'https://a.test/' -X POST" },
  { method: 'PUT', body: 'x', first: "curl 'https://a.test/' -X PUT" },
  { method: 'HEAD', body: null, first: "curl 'https://a.test/' --head" },
  { method: 'GET', body: 'x', first: "curl 'https://a.test/' -X GET" },
  { method: 'M-SEARCH', body: null, first: "curl 'https://a.test/' -X M-SEARCH" },
];

test('-X only where curl would use another method; HEAD as --head, which expects no body', () => {
  for (const { method, body, first } of methodCases) {
    const command = curlCommand({ method, url: 'https://a.test/', headers: { 'Content-Type': 'text/plain' }, body });
    assert.equal(command.split(' \\\n')[0], first, `${method} ${body}`);
  }
});

test('Authorization is written as the header itself unless curl\'s -u gives the very same one', () => {
  const cases = [
    [`Basic ${btoa('ann:pw')}`, "-u 'ann:pw'"],
    [`Basic ${btoa('josé:pw')}`, `-H 'Authorization: Basic ${btoa('josé:pw')}'`],
    [`Basic ${btoa(':pw')}`, `-H 'Authorization: Basic ${btoa(':pw')}'`],
    [`Basic ${btoa('nocolon')}`, `-H 'Authorization: Basic ${btoa('nocolon')}'`],
    ['********', "-H 'Authorization: ********'"],
    ['Bearer t', "-H 'Authorization: Bearer t'"],
  ];
  for (const [value, line] of cases) {
    const command = curlCommand({ method: 'GET', url: 'https://a.test/', headers: { Authorization: value }, body: null });
    assert.equal(command.split(' \\\n  ')[1], line, value);
  }
  const twice = curlCommand({ method: 'GET', url: 'https://a.test/', headers: { Authorization: `Basic ${btoa('a:b')}`, authorization: `Basic ${btoa('c:d')}` }, body: null });
  assert.equal(twice.includes('-u'), false, 'two Authorization headers are both written out');
});

test('what curl would add or read otherwise is said: no Expect for a large body, no Content-Type, no URL patterns', () => {
  const large = curlCommand({ method: 'POST', url: 'https://a.test/', headers: { 'Content-Type': 'text/plain' }, body: 'é'.repeat(513) });
  assert.match(large, /-H 'Expect:'/);
  const small = curlCommand({ method: 'POST', url: 'https://a.test/', headers: { 'Content-Type': 'text/plain' }, body: 'x'.repeat(1024) });
  assert.doesNotMatch(small, /Expect/);
  assert.match(curlCommand({ method: 'POST', url: 'https://a.test/', headers: {}, body: 'x' }), /-H 'Content-Type:'/);
  assert.match(curlCommand({ method: 'GET', url: 'https://a.test/?a[]=1', headers: {}, body: null }).split('\n')[0], / --globoff$/);
});

test('the URL as the host puts it on the wire: path and query percent-encoded as browsers do in upper-case hex, escapes kept as written, no fragment', () => {
  const cases = [
    ['https://a.test/a b/é?q=a b&c="x"&d=\'y\'&e={z}&f=✓#frag', 'https://a.test/a%20b/%C3%A9?q=a%20b&c=%22x%22&d=%27y%27&e={z}&f=%E2%9C%93'],
    ['https://a.test/{x}`<>?ok=1', 'https://a.test/%7Bx%7D%60%3C%3E?ok=1'],
    ['https://a.test/{{nope}}?v={{nope}}', 'https://a.test/%7B%7Bnope%7D%7D?v={{nope}}'],
    ['https://a.test/%7bas%7Dwritten?x=%c3%a9\x01', 'https://a.test/%7bas%7Dwritten?x=%c3%a9%01'],
    ['https://user:pw@a.test:8443', 'https://user:pw@a.test:8443'],
    ['https://a.test/%20already', 'https://a.test/%20already'],
    ['not a url', 'not a url'],
  ];
  for (const [url, wire] of cases) assert.equal(wireUrl(url), wire, url);
});

test('credentials are masked by the rule of the log unless the user asks for them', () => {
  const request = {
    name: 'R', method: 'GET', url: 'https://a.test/', headers: [{ k: 'authorization', v: 'mine' }, { k: 'X-Plain', v: 'p' }],
    body: '', bodyType: 'none', formData: [], auth: { type: 'apikey', key: 'X-Key', value: 'k' },
  };
  const composed = composeSend({ request, urlText: request.url, collection: null, auth: { auth: request.auth, inherited: false }, env: null });
  assert.deepEqual(sentRequest(composed).headers, {
    'User-Agent': 'Korvane/1.0', Accept: '*/*', Connection: 'keep-alive', authorization: '********', 'X-Plain': 'p', 'X-Key': '********',
  });
  assert.equal(sentRequest(composed, { secrets: true }).headers['X-Key'], 'k');
  assert.deepEqual(composed.request.resolvedHeaders, { authorization: '********', 'X-Plain': 'p', 'X-Key': '********' }, 'the log records the same masks');
});

test('the copy shown by default masks what the log masks, wherever it stands: URL, headers and body', () => {
  const request = {
    name: 'R', method: 'POST', url: 'https://ann:pw@a.test/x?key={{tok}}',
    headers: [{ k: 'Cookie', v: 'sid=1' }, { k: 'X-Echo', v: 'is {{tok}}' }], body: 'token={{tok}}', bodyType: 'text', formData: [],
    auth: { type: 'bearer', token: '{{tok}}' },
  };
  const env = { id: 'e', name: 'Local', vars: [{ k: 'tok', v: 'T0K3N' }] };
  const composed = composeSend({ request, urlText: request.url, collection: null, auth: { auth: request.auth, inherited: false }, env });
  const masked = sentRequest(composed);
  assert.deepEqual(masked, {
    method: 'POST',
    url: 'https://ann:********@a.test/x?key=********',
    headers: {
      'User-Agent': 'Korvane/1.0', Accept: '*/*', Connection: 'keep-alive', Cookie: '********', 'X-Echo': 'is ********',
      Authorization: '********', 'Content-Type': 'text/plain',
    },
    body: 'token=********',
  });
  for (const format of CODE_FORMATS) {
    const text = format.write(masked);
    assert.equal(text.includes('T0K3N') || text.includes(':pw@'), false, format.id);
  }
  assert.equal(sentRequest(composed, { secrets: true }).body, 'token=T0K3N');
});
