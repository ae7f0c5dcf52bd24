import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseCurlCommand, parseCurlCommands, looksLikeCurl, formPairs, authFromHeader } from '../../ui/js/core/curl/parse.js';

const on = (k, v) => ({ k, v, enabled: true });

// The record a command gives: what the case does not name is a GET without headers or body.
function record(fields) {
  const method = fields.method ?? 'GET';
  const path = /^\w+:\/\/[^/?#]*([^?#]*)/.exec(fields.url)[1] || '/';
  return {
    name: `${method} ${path}`, method, url: fields.url, params: [], pathParams: [], headers: [],
    bodyType: 'none', body: '', formData: [], auth: null, ...fields,
  };
}

const CHROME_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36';
const FIREFOX_UA = 'Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0';
const BOUNDARY = '----WebKitFormBoundaryx8Yq3kLmN2pQ7rT';
const MULTIPART = `--${BOUNDARY}\r\nContent-Disposition: form-data; name="title"\r\n\r\nHoliday\r\n--${BOUNDARY}\r\nContent-Disposition: form-data; name="photo"; filename="beach.jpg"\r\nContent-Type: image/jpeg\r\n\r\n\r\n--${BOUNDARY}--\r\n`;
const COMPRESSED_NOTE = '--compressed: the Accept-Encoding row is switched off, since answers are shown as they arrive, without decompressing them.';
const ACCEPT_ENCODING_OFF = { k: 'Accept-Encoding', v: 'deflate, gzip, br, zstd', enabled: false };

// "Copy as cURL" of browsers and the samples of API documentation, each with the exact record.
const realWorld = [
  {
    name: 'Chromium, bash: GET with a query, lower-case headers and a cookie',
    text: `curl 'https://api.github.com/repos/octocat/hello-world/issues?state=open&per_page=5' \\
  -H 'accept: application/vnd.github+json' \\
  -H 'accept-language: en-US,en;q=0.9' \\
  -b 'session=abc123; theme=dark' \\
  -H 'sec-ch-ua: "Chromium";v="124", "Not-A.Brand";v="99"' \\
  -H 'user-agent: ${CHROME_UA}' \\
  --compressed`,
    request: record({
      url: 'https://api.github.com/repos/octocat/hello-world/issues?state=open&per_page=5',
      params: [on('state', 'open'), on('per_page', '5')],
      headers: [
        on('Accept', 'application/vnd.github+json'), on('accept-language', 'en-US,en;q=0.9'),
        on('sec-ch-ua', '"Chromium";v="124", "Not-A.Brand";v="99"'), on('User-Agent', CHROME_UA),
        on('Cookie', 'session=abc123; theme=dark'), ACCEPT_ENCODING_OFF,
      ],
    }),
    notes: [COMPRESSED_NOTE],
  },
  {
    name: "Chromium, bash: POST JSON written as $'…' for its quote and !",
    text: `curl 'https://shop.example.com/api/orders' \\
  -H 'accept: application/json' \\
  -H 'content-type: application/json' \\
  -H 'origin: https://shop.example.com' \\
  --data-raw $'{"note":"it\\'s 5\\u0021","qty":2}' \\
  --compressed`,
    request: record({
      method: 'POST', url: 'https://shop.example.com/api/orders',
      headers: [on('Accept', 'application/json'), on('origin', 'https://shop.example.com'), ACCEPT_ENCODING_OFF],
      bodyType: 'json', body: '{"note":"it\'s 5!","qty":2}',
    }),
    notes: [COMPRESSED_NOTE],
  },
  {
    name: 'Chromium, bash: URL-encoded form becomes form rows',
    text: `curl 'https://example.com/login' \\
  -H 'content-type: application/x-www-form-urlencoded' \\
  --data-raw 'user=alice&pass=p%40ss+word&remember=on'`,
    request: record({
      method: 'POST', url: 'https://example.com/login',
      bodyType: 'form', formData: [on('user', 'alice'), on('pass', 'p@ss word'), on('remember', 'on')],
    }),
    notes: [],
  },
  {
    name: "Chromium, bash: multipart body in $'…' with \\r\\n stays the text curl sends",
    text: `curl 'https://example.com/upload' \\
  -H 'content-type: multipart/form-data; boundary=${BOUNDARY}' \\
  --data-raw $'${MULTIPART.replace(/\r/g, '\\r').replace(/\n/g, '\\n').replace(/"/g, '"')}'`,
    request: record({
      method: 'POST', url: 'https://example.com/upload',
      headers: [on('content-type', `multipart/form-data; boundary=${BOUNDARY}`)],
      bodyType: 'text', body: MULTIPART,
    }),
    notes: [],
  },
  {
    name: 'Chromium, cmd: GET with ^ escapes, %^ and continuations',
    text: `curl ^"https://api.example.com/search?q=caf^%^C3^%^A9^&page=2^" ^
  -H ^"accept: application/json^" ^
  -H ^"user-agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64)^" ^
  --compressed`,
    request: record({
      url: 'https://api.example.com/search?q=caf%C3%A9&page=2',
      params: [on('q', 'café'), on('page', '2')],
      headers: [on('Accept', 'application/json'), on('User-Agent', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)'), ACCEPT_ENCODING_OFF],
    }),
    notes: [COMPRESSED_NOTE],
  },
  {
    name: 'Chromium, cmd: POST JSON with \\^" quotes, a percent and a line break',
    text: `curl ^"https://example.com/api/orders^" ^
  -H ^"content-type: application/json^" ^
  --data-raw ^"^{^\\^"note^\\^":^\\^"50^% off^\\^",^\\^"qty^\\^":2^}^

^"`,
    request: record({
      method: 'POST', url: 'https://example.com/api/orders',
      bodyType: 'json', body: '{"note":"50% off","qty":2}\n',
    }),
    notes: [],
  },
  {
    name: 'Chromium, cmd: URL-encoded form with ^& and ^%^ escapes',
    text: `curl ^"https://example.com/login^" ^
  -H ^"content-type: application/x-www-form-urlencoded^" ^
  --data-raw ^"user=alice^&pass=p^%^40ss+word^&remember=on^"`,
    request: record({
      method: 'POST', url: 'https://example.com/login',
      bodyType: 'form', formData: [on('user', 'alice'), on('pass', 'p@ss word'), on('remember', 'on')],
    }),
    notes: [],
  },
  {
    name: 'Chromium, cmd: multipart body, its line breaks written as ^ and two line breaks (cmd passes no carriage return)',
    text: `curl ^"https://example.com/upload^" ^
  -H ^"content-type: multipart/form-data; boundary=${BOUNDARY}^" ^
  --data-raw ^"--${BOUNDARY}^

Content-Disposition: form-data; name=^\\^"title^\\^"^

^

Holiday^

--${BOUNDARY}--^

^"`,
    request: record({
      method: 'POST', url: 'https://example.com/upload',
      headers: [on('content-type', `multipart/form-data; boundary=${BOUNDARY}`)],
      bodyType: 'text', body: `--${BOUNDARY}\nContent-Disposition: form-data; name="title"\n\nHoliday\n--${BOUNDARY}--\n`,
    }),
    notes: [],
  },
  {
    name: 'Firefox: URL-encoded form',
    text: `curl 'https://example.com/login' -X POST -H 'User-Agent: ${FIREFOX_UA}' -H 'Content-Type: application/x-www-form-urlencoded' -H 'Origin: https://example.com' --data-raw 'user=alice&pass=p%40ss+word'`,
    request: record({
      method: 'POST', url: 'https://example.com/login',
      headers: [on('User-Agent', FIREFOX_UA), on('Origin', 'https://example.com')],
      bodyType: 'form', formData: [on('user', 'alice'), on('pass', 'p@ss word')],
    }),
    notes: [],
  },
  {
    name: 'Firefox: POST JSON on one line, -X POST and every header',
    text: `curl 'https://shop.example.com/api/cart' -X POST -H 'User-Agent: ${FIREFOX_UA}' -H 'Accept: */*' -H 'Accept-Language: en-US,en;q=0.5' -H 'Accept-Encoding: gzip, deflate, br' -H 'Content-Type: application/json' -H 'Origin: https://shop.example.com' -H 'Connection: keep-alive' -H 'Referer: https://shop.example.com/cart' -H 'Cookie: sid=abc' -H 'Sec-Fetch-Dest: empty' --data-raw '{"sku":"A-1","qty":2}'`,
    request: record({
      method: 'POST', url: 'https://shop.example.com/api/cart',
      headers: [
        on('User-Agent', FIREFOX_UA), on('Accept-Language', 'en-US,en;q=0.5'), on('Accept-Encoding', 'gzip, deflate, br'),
        on('Origin', 'https://shop.example.com'), on('Referer', 'https://shop.example.com/cart'), on('Cookie', 'sid=abc'),
        on('Sec-Fetch-Dest', 'empty'),
      ],
      bodyType: 'json', body: '{"sku":"A-1","qty":2}',
    }),
    notes: [],
  },
  {
    name: 'Firefox: GET with a Bearer token becomes Bearer auth',
    text: `curl 'https://api.example.com/v1/items?limit=10&cursor=abc%3D%3D' -H 'User-Agent: ${FIREFOX_UA}' -H 'Accept: application/json' -H 'Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.e30.sig' -H 'Connection: keep-alive'`,
    request: record({
      url: 'https://api.example.com/v1/items?limit=10&cursor=abc%3D%3D',
      params: [on('limit', '10'), on('cursor', 'abc==')],
      headers: [on('User-Agent', FIREFOX_UA), on('Accept', 'application/json')],
      auth: { type: 'bearer', token: 'eyJhbGciOiJIUzI1NiJ9.e30.sig' },
    }),
    notes: [],
  },
  {
    name: "Firefox: multipart in $'…' with \\x escapes and --data-binary",
    text: `curl 'https://example.com/upload' -X POST -H 'Content-Type: multipart/form-data; boundary=---------------------------9051914041544843365972754266' --data-binary $'-----------------------------9051914041544843365972754266\\r\\nContent-Disposition: form-data; name="text"\\r\\n\\r\\ncaf\\xc3\\xa9\\r\\n-----------------------------9051914041544843365972754266--\\r\\n'`,
    request: record({
      method: 'POST', url: 'https://example.com/upload',
      headers: [on('Content-Type', 'multipart/form-data; boundary=---------------------------9051914041544843365972754266')],
      bodyType: 'text',
      body: '-----------------------------9051914041544843365972754266\r\nContent-Disposition: form-data; name="text"\r\n\r\ncafé\r\n-----------------------------9051914041544843365972754266--\r\n',
    }),
    notes: [],
  },
  {
    name: 'Stripe-style: -u key: and -d pairs with a quoted value',
    text: `curl https://api.stripe.com/v1/charges \\
  -u sk_test_4eC39HqLyjWDarjtT1zdp7dc: \\
  -d amount=2000 \\
  -d currency=usd \\
  -d description="My First Test Charge (created for API docs)"`,
    request: record({
      method: 'POST', url: 'https://api.stripe.com/v1/charges',
      bodyType: 'form',
      formData: [on('amount', '2000'), on('currency', 'usd'), on('description', 'My First Test Charge (created for API docs)')],
      auth: { type: 'basic', user: 'sk_test_4eC39HqLyjWDarjtT1zdp7dc', pass: '' },
    }),
    notes: [],
  },
  {
    name: "GitHub-style: -L, -H with a token, JSON sent without a Content-Type and '\\'' quoting",
    text: `curl -L \\
  -X POST \\
  -H "Accept: application/vnd.github+json" \\
  -H "Authorization: Bearer <YOUR-TOKEN>" \\
  -H "X-GitHub-Api-Version: 2022-11-28" \\
  https://api.github.com/repos/OWNER/REPO/issues \\
  -d '{"title":"Found a bug","body":"I'\\''m having a problem with this."}'`,
    request: record({
      method: 'POST', url: 'https://api.github.com/repos/OWNER/REPO/issues',
      headers: [
        on('Accept', 'application/vnd.github+json'), on('X-GitHub-Api-Version', '2022-11-28'),
        on('Content-Type', 'application/x-www-form-urlencoded'),
      ],
      bodyType: 'text', body: '{"title":"Found a bug","body":"I\'m having a problem with this."}',
      auth: { type: 'bearer', token: '<YOUR-TOKEN>' },
    }),
    notes: ['Left out, as they change how curl connects or what it prints: -L.'],
  },
  {
    name: 'Twilio-style: --data-urlencode pieces and shell variables in the URL and -u',
    text: `curl -X POST "https://api.twilio.com/2010-04-01/Accounts/$TWILIO_ACCOUNT_SID/Messages.json" \\
--data-urlencode "Body=Hello from Twilio" \\
--data-urlencode "From=+15557122661" \\
--data-urlencode "To=+15558675310" \\
-u $TWILIO_ACCOUNT_SID:$TWILIO_AUTH_TOKEN`,
    request: record({
      method: 'POST', url: 'https://api.twilio.com/2010-04-01/Accounts/{{TWILIO_ACCOUNT_SID}}/Messages.json',
      bodyType: 'form', formData: [on('Body', 'Hello from Twilio'), on('From', '+15557122661'), on('To', '+15558675310')],
      auth: { type: 'basic', user: '{{TWILIO_ACCOUNT_SID}}', pass: '{{TWILIO_AUTH_TOKEN}}' },
    }),
    notes: ['Shell variables became variables of this app: {{TWILIO_ACCOUNT_SID}}, {{TWILIO_AUTH_TOKEN}}. Give them values in an environment.'],
  },
  {
    name: 'PowerShell: curl.exe with backticks, $env: and a JSON body',
    text: `curl.exe -X PATCH "https://api.example.com/v2/users/42" \`
  -H "Authorization: Bearer $env:API_TOKEN" \`
  -H "Content-Type: application/json" \`
  -d '{"name":"Zoë"}'`,
    request: record({
      method: 'PATCH', url: 'https://api.example.com/v2/users/42',
      bodyType: 'json', body: '{"name":"Zoë"}', auth: { type: 'bearer', token: '{{API_TOKEN}}' },
    }),
    notes: ['Shell variables became variables of this app: {{API_TOKEN}}. Give them values in an environment.'],
  },
];

test('"Copy as cURL" of browsers and API documentation samples give the exact request', () => {
  for (const { name, text, request, notes } of realWorld) {
    const parsed = parseCurlCommand(text);
    assert.deepEqual(parsed.request, request, name);
    assert.deepEqual(parsed.notes, notes, name);
  }
});

// Options one by one: the fields of the record they shape (the rest is as record() says).
const optionCases = [
  { text: 'curl -XPOST https://x.test/a', request: { method: 'POST' } },
  { text: "curl -H'X-A: 1' -H 'X-B;' -H 'X-C:  two words  ' https://x.test/a", request: { headers: [on('X-A', '1'), on('X-B', ''), on('X-C', 'two words')] } },
  { text: 'curl -sSLkv https://x.test/a', request: {}, notes: ['Left out, as they change how curl connects or what it prints: -s, -S, -L, -k, -v.'] },
  { text: 'curl -sXPUT https://x.test/a -o out.json --max-time 10 --http2', request: { method: 'PUT' }, notes: ['Left out, as they change how curl connects or what it prints: -s, -o out.json, --max-time 10, --http2.'] },
  { text: 'curl --url https://x.test/a --request delete', request: { method: 'DELETE' } },
  { text: 'curl x.test/a', request: { url: 'http://x.test/a' } },
  { text: 'curl -I https://x.test/a', request: { method: 'HEAD' } },
  { text: 'curl -d a=1 -d b=2 https://x.test/a', request: { method: 'POST', bodyType: 'form', formData: [on('a', '1'), on('b', '2')] } },
  { text: "curl --data-binary 'a b' https://x.test/a", request: { method: 'POST', bodyType: 'text', body: 'a b', headers: [on('Content-Type', 'application/x-www-form-urlencoded')] } },
  { text: 'curl -d @body.json -H "Content-Type: application/json" https://x.test/a', request: { method: 'POST', bodyType: 'json', body: '@body.json' }, notes: ['-d @body.json reads a file; the body holds the text "@body.json" instead.'] },
  { text: 'curl --data-raw @literal https://x.test/a', request: { method: 'POST', bodyType: 'text', body: '@literal', headers: [on('Content-Type', 'application/x-www-form-urlencoded')] } },
  {
    text: "curl --data-urlencode 'q=a b&c' --data-urlencode '=x/y' --data-urlencode 'é~*' --data-urlencode 'f@file.txt' https://x.test/a",
    request: { method: 'POST', bodyType: 'text', body: 'q=a+b%26c&x%2Fy&%C3%A9~%2A&f@file.txt', headers: [on('Content-Type', 'application/x-www-form-urlencoded')] },
    notes: ['--data-urlencode "f@file.txt" reads a file; the text is kept as written.'],
  },
  { text: "curl --json '{\"a\":1}' https://x.test/a", request: { method: 'POST', bodyType: 'json', body: '{"a":1}', headers: [on('Accept', 'application/json')] } },
  { text: "curl --json '{\"a\":1}' -H 'Accept: text/csv' https://x.test/a", request: { method: 'POST', bodyType: 'json', body: '{"a":1}', headers: [on('Accept', 'text/csv')] } },
  { text: "curl -H 'Content-Type: application/xml' -d '<a/>' https://x.test/a", request: { method: 'POST', bodyType: 'xml', body: '<a/>' } },
  { text: "curl -H 'Content-Type: application/json; charset=utf-8' -d '{}' https://x.test/a", request: { method: 'POST', bodyType: 'json', body: '{}', headers: [on('Content-Type', 'application/json; charset=utf-8')] } },
  { text: "curl -H 'Content-Type: text/plain' -d 'hi' https://x.test/a", request: { method: 'POST', bodyType: 'text', body: 'hi' } },
  { text: "curl -H 'content-Type: text/csv' -d 'a,b' https://x.test/a", request: { method: 'POST', bodyType: 'text', body: 'a,b', headers: [on('Content-Type', 'text/csv')] } },
  {
    text: 'curl -F name=Ann -F "note=\\"a;b\\";type=text/plain" -F avatar=@me.png -F "cv=<cv.txt" --form-string "raw=@x;type=y" https://x.test/a',
    request: { method: 'POST', bodyType: 'form', formData: [on('name', 'Ann'), on('note', 'a;b'), on('raw', '@x;type=y')] },
    notes: ['The form field "avatar=@me.png" sends a file; left out.', 'The form field "cv=<cv.txt" sends a file; left out.', 'The form fields are sent URL-encoded, not as multipart/form-data.'],
  },
  { text: 'curl -G -d q=1 --data-urlencode "s=a b" https://x.test/a?z=0', request: { url: 'https://x.test/a?z=0&q=1&s=a+b', params: [on('z', '0'), on('q', '1'), on('s', 'a b')] } },
  { text: "curl --url-query 'c=d e' --url-query '+raw=%41' https://x.test/a", request: { url: 'https://x.test/a?c=d+e&raw=%41', params: [on('c', 'd e'), on('raw', 'A')] } },
  { text: 'curl -b a=1 -b b=2 -b jar.txt -A agent -e "https://ref.test/;auto" -r 0-99 https://x.test/a', request: { headers: [on('User-Agent', 'agent'), on('Referer', 'https://ref.test/'), on('Cookie', 'a=1;b=2'), on('Range', 'bytes=0-99')] }, notes: ['-b jar.txt reads cookies from a file; left out.'] },
  { text: 'curl -A Custom -H "User-Agent: Wins" https://x.test/a', request: { headers: [on('User-Agent', 'Wins')] } },
  { text: 'curl --oauth2-bearer tok https://x.test/a', request: { auth: { type: 'bearer', token: 'tok' } } },
  { text: 'curl -u alice https://x.test/a', request: { auth: { type: 'basic', user: 'alice', pass: '' } }, notes: ['-u alice has no password; curl would ask for one. The password is left empty.'] },
  { text: "curl -u 'a:b:c' --digest https://x.test/a", request: { auth: { type: 'basic', user: 'a', pass: 'b:c' } }, notes: ['--digest is not offered here; the credentials are sent as Basic authentication.'] },
  { text: "curl -u 'jürgen:pw' https://x.test/a", request: { headers: [on('Authorization', `Basic ${Buffer.from('jürgen:pw').toString('base64')}`)] }, notes: ['The credentials hold characters the Auth tab would encode differently; they are kept as the Authorization header curl sends.'] },
  { text: "curl -u '日本:pw' https://x.test/a", request: { auth: { type: 'basic', user: '日本', pass: 'pw' } } },
  { text: `curl -H 'Authorization: Basic ${btoa('u:p')}' https://x.test/a`, request: { auth: { type: 'basic', user: 'u', pass: 'p' } } },
  { text: "curl -H 'Authorization: Token abc' https://x.test/a", request: { headers: [on('Authorization', 'Token abc')] } },
  { text: "curl -H 'Accept:' -H 'X-None:' -H 'Expect:' https://x.test/a", request: {}, notes: ['-H "Accept:" keeps curl from sending its own Accept header; this app always sends one.', '-H "X-None:" only removes a header curl adds itself; left out.'] },
  { text: "curl -H 'Content-Type:' -d x https://x.test/a", request: { method: 'POST', bodyType: 'text', body: 'x' }, notes: ['curl sends this body without a Content-Type; this app always sends one.'] },
  { text: 'curl -X DELETE -d x=1 https://x.test/a', request: { method: 'DELETE', bodyType: 'form', formData: [on('x', '1')] }, notes: ['The body is kept, but this app sends a body only with POST, PUT and PATCH, not with DELETE.'] },
  { text: 'curl -T photo.png https://x.test/a', request: { method: 'PUT' }, notes: ['-T photo.png uploads a file; left out.'] },
  { text: 'curl --frobnicate -9 https://x.test/a https://x.test/b', request: {}, notes: ['Options curl does not know, left out: --frobnicate, -9.', 'Only the first URL was read; left out: https://x.test/b.'] },
  { text: 'curl https://x.test/a --next https://x.test/b -d x', request: {}, notes: ['Only the request before --next was read.'] },
  { text: 'curl -s https://x.test/a | jq .name > name.txt', request: {}, notes: ['Left out, as they change how curl connects or what it prints: -s.', 'Other commands left out: jq.'] },
  { text: 'curl https://x.test/a > out.json 2>&1', request: {}, notes: ['Redirections left out: > out.json, 2>&1.'] },
  { text: 'curl -g "https://x.test/a?f[]=1" --no-progress-meter', request: { url: 'https://x.test/a?f[]=1', params: [on('f[]', '1')] }, notes: ['Left out, as they change how curl connects or what it prints: --no-progress-meter.'] },
  { text: 'curl https://x.test/users/:id?q={{term}}', request: { url: 'https://x.test/users/:id?q={{term}}', name: 'GET /users/:id', params: [on('q', '{{term}}')] } },
];

test('each option shapes the record as curl shapes the request, and what is left out is named', () => {
  for (const { text, request, notes = [] } of optionCases) {
    const parsed = parseCurlCommand(text);
    assert.deepEqual(parsed.request, record({ url: 'https://x.test/a', ...request }), text);
    assert.deepEqual(parsed.notes, notes, text);
  }
});

test('text that is no curl command, or that no shell could split, is a message', () => {
  const cases = [
    ['wget https://x.test', /not a curl command/],
    ['https://x.test/a', /not a curl command/],
    ['curl -s', /no URL/],
    ['curl -Q https://x.test', /no URL/],
    ['curl -H', /-H needs a value/],
    ['curl https://x.test -X', /-X needs a value/],
    ["curl 'https://x.test", /closing quote is missing/],
    ['curl -F a=1 -d b=2 https://x.test', /both -F form fields and -d data/],
  ];
  for (const [text, message] of cases) assert.throws(() => parseCurlCommand(text), message, text);
});

test('a file of commands: every curl command is a request, other commands are named', () => {
  const read = parseCurlCommands(`#!/bin/sh
export TOKEN=abc
# list, then create
curl -s https://x.test/items \\
  -H "Authorization: Bearer $TOKEN"

curl -X POST https://x.test/items --json '{"name":"a"}' -k
echo done
`);
  assert.deepEqual(read.requests.map(({ request }) => `${request.method} ${request.url} ${request.auth?.type ?? 'no auth'}`),
    ['GET https://x.test/items bearer', 'POST https://x.test/items no auth']);
  assert.deepEqual(read.requests.map(({ notes }) => notes), [
    ['Left out, as they change how curl connects or what it prints: -s.'],
    ['Left out, as they change how curl connects or what it prints: -k.'],
  ]);
  assert.deepEqual(read.notes, [
    'Other commands left out: export, echo.',
    'Shell variables became variables of this app: {{TOKEN}}. Give them values in an environment.',
  ]);
  assert.throws(() => parseCurlCommands('echo hello\nls'), /No curl command/);
});

test('text is taken for a curl command when its first word is curl', () => {
  const yes = ['curl https://x', 'C:\\tools\\curl.exe -s x', '  curl -X POST x', 'curl.exe x', '& curl.exe x', '/usr/bin/curl x', '# note\ncurl x', 'CURL x'];
  const no = ['curl', 'curly https://x', '{"curl": 1}', 'https://x/curl y', 'wget x', ''];
  for (const text of yes) assert.equal(looksLikeCurl(text), true, text);
  for (const text of no) assert.equal(looksLikeCurl(text), false, text);
});

test('data is read as form rows only when it is nothing but decodable name=value pairs', () => {
  assert.deepEqual(formPairs('a=1&b=x+y%21&c='), [on('a', '1'), on('b', 'x y!'), on('c', '')]);
  for (const text of ['{"a":"b=c"}', '[1]', '<a>=</a>', 'a=1&&b=2', 'a', '=1', 'a=%zz', 'a=%C3', 'a b=1', 'a=1\n2', '']) {
    assert.equal(formPairs(text), null, text);
  }
});

test('an Authorization value becomes auth only when the Auth tab sends the same text', () => {
  assert.deepEqual(authFromHeader('Bearer a b'), { type: 'bearer', token: 'a b' });
  assert.deepEqual(authFromHeader(`Basic ${btoa('u:')}`), { type: 'basic', user: 'u', pass: '' });
  assert.deepEqual(authFromHeader(`basic ${btoa('é:x')}`), { type: 'basic', user: 'é', pass: 'x' }, 'one byte per character, as the Auth tab encodes it');
  for (const value of ['Bearer ', 'Basic !!', `Basic ${btoa('nocolon')}`, `Basic ${btoa(':p')}`, `Basic ${Buffer.from('é:x').toString('base64')}`, 'Digest x']) {
    assert.equal(authFromHeader(value), null, value);
  }
});
