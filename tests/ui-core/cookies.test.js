import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  parseSetCookie, storeCookies, cookieHeader, domainMatches, pathMatches, setCookieFields, readJar, parentDomainsNamed,
  answerCookies, storeAnswerCookies, publicSuffixesAmong,
} from '../../ui/js/core/cookies.js';

const NOW = Date.UTC(2026, 0, 2, 3, 4, 5);

test('what a Set-Cookie field sets, and what it may not', () => {
  const cases = [
    { field: 'sid=abc', url: 'https://api.shop.test/v1/orders', expect: { name: 'sid', value: 'abc', domain: 'api.shop.test', hostOnly: true, path: '/v1', expires: null, secure: false } },
    { field: ' sid = a=b ; Path=/; Domain=.Shop.test; Secure; HttpOnly', url: 'https://api.shop.test/', expect: { name: 'sid', value: 'a=b', domain: 'shop.test', hostOnly: false, path: '/', secure: true, httpOnly: true } },
    { field: 'sid=1; Domain=api.shop.test', url: 'https://api.shop.test/', expect: { domain: 'api.shop.test', hostOnly: true } },
    { field: 'sid=1; Domain=other.test', url: 'https://api.shop.test/', expect: null },
    { field: 'sid=1; Domain=hop.test', url: 'https://api.shop.test/', expect: null },
    { field: 'sid=1; Domain=0.0.1', url: 'http://127.0.0.1/', expect: null },
    { field: 'sid=1; Secure', url: 'http://api.shop.test/', expect: null },
    { field: 'sid=1; Max-Age=60; Expires=Wed, 01 Jan 2031 00:00:00 GMT', url: 'http://a.test/', expect: { expires: NOW + 60000 } },
    { field: 'sid=1; Expires=Wed, 01 Jan 2031 00:00:00 GMT', url: 'http://a.test/', expect: { expires: Date.UTC(2031, 0, 1) } },
    { field: 'sid=1; Max-Age=0', url: 'http://a.test/', expect: { expires: 0 } },
    { field: 'sid=1; Path=relative', url: 'http://a.test/x/y', expect: { path: '/x' } },
    { field: 'noequals', url: 'http://a.test/', expect: null },
    { field: '=value', url: 'http://a.test/', expect: null },
  ];
  for (const { field, url, expect } of cases) {
    const cookie = parseSetCookie(field, url, NOW);
    if (expect === null) assert.equal(cookie, null, field);
    else for (const [key, value] of Object.entries(expect)) assert.equal(cookie?.[key], value, `${field}: ${key}`);
  }
});

test('a parent domain that is a public suffix sets nothing; the host itself may still be named', () => {
  const url = 'https://shop.co.uk/';
  const fields = ['a=1; Domain=co.uk', 'b=2; Domain=.shop.co.uk', 'c=3; domain=UK', 'd=4; Domain=other.uk', 'e=5', 'f=6; Domain=co.uk'];
  assert.deepEqual(parentDomainsNamed(fields.map((field) => ({ url, field }))), ['co.uk', 'uk']);
  assert.deepEqual(parentDomainsNamed([{ url: 'http://api.shop.test/', field: 'a=1; Domain=shop.test' }]), ['shop.test']);
  assert.deepEqual(parentDomainsNamed([{ url: 'not a url', field: 'a=1; Domain=test' }]), []);
  const jar = storeCookies([], fields, url, NOW, new Set(['co.uk', 'uk']));
  assert.deepEqual(jar.map(({ name, domain, hostOnly }) => [name, domain, hostOnly]), [['b', 'shop.co.uk', true], ['e', 'shop.co.uk', true]]);
  // A public suffix that is the host itself (a site on github.io's own name) sets a host-only cookie.
  const own = parseSetCookie('g=7; Domain=github.io', 'https://github.io/', NOW, new Set(['github.io']));
  assert.deepEqual([own.domain, own.hostOnly], ['github.io', true]);
});

test('an answer\'s cookies: those of the redirects on the way, each for the URL that set it, then the last answer\'s', async () => {
  const answer = {
    redirect_cookies: [['http://login.test/start', 'sid=1; Path=/'], ['http://login.test/start', 'wide=1; Domain=test']],
    final_url: 'http://app.login.test/home',
    header_list: [['content-type', 'text/plain'], ['set-cookie', 'seen=1']],
  };
  const sets = answerCookies(answer, 'http://login.test/start');
  assert.deepEqual(sets.map(({ url }) => url), ['http://login.test/start', 'http://login.test/start', 'http://app.login.test/home']);
  const asked = [];
  const suffixes = await publicSuffixesAmong(parentDomainsNamed(sets), async (domains) => {
    asked.push(...domains);
    return ['TEST'];
  });
  assert.deepEqual(asked, ['test']);
  const jar = storeAnswerCookies([], sets, NOW, suffixes);
  assert.deepEqual(jar.map(({ name, domain }) => [name, domain]), [['sid', 'login.test'], ['seen', 'app.login.test']]);
  // Without redirects the cookies are the answer's own, for the URL sent to.
  assert.deepEqual(answerCookies({ header_list: [['set-cookie', 'a=1']] }, 'http://x.test/'), [{ url: 'http://x.test/', field: 'a=1' }]);
  // A lookup that fails takes every domain asked for a public suffix.
  assert.deepEqual([...await publicSuffixesAmong(['shop.test'], async () => { throw new Error('no host'); })], ['shop.test']);
  assert.deepEqual([...await publicSuffixesAmong([], async () => { throw new Error('not asked'); })], []);
});

test('domain and path matching', () => {
  const domains = [['a.shop.test', 'shop.test', true], ['shop.test', 'shop.test', true], ['badshop.test', 'shop.test', false], ['10.0.0.1', '0.0.1', false]];
  for (const [host, domain, matches] of domains) assert.equal(domainMatches(host, domain), matches, `${host} in ${domain}`);
  const paths = [['/v1/orders', '/v1', true], ['/v1', '/v1', true], ['/v10', '/v1', false], ['/v1/x', '/v1/', true], ['/', '/v1', false]];
  for (const [requestPath, cookiePath, matches] of paths) assert.equal(pathMatches(requestPath, cookiePath), matches, `${requestPath} in ${cookiePath}`);
});

test('cookies go back to the site that set them, as a browser sends them', () => {
  const jar = storeCookies([], [
    'host=1',
    'wide=2; Domain=shop.test; Path=/',
    'deep=3; Path=/v1/orders',
    'safe=4; Secure; Path=/',
    'short=5; Max-Age=10; Path=/',
  ], 'https://api.shop.test/v1/orders', NOW);
  const cases = [
    ['https://api.shop.test/v1/orders/7', NOW, 'deep=3; host=1; wide=2; safe=4; short=5'],
    ['http://api.shop.test/v1/x', NOW, 'host=1; wide=2; short=5'],
    ['https://www.shop.test/', NOW, 'wide=2'],
    ['https://sub.api.shop.test/v1/', NOW, 'wide=2'],
    ['https://api.shop.test/', NOW + 11000, 'wide=2; safe=4'],
    ['https://elsewhere.test/', NOW, ''],
  ];
  for (const [url, when, header] of cases) assert.equal(cookieHeader(jar, url, when), header, url);
});

test('a cookie set again replaces the old one; an expired one is removed', () => {
  const url = 'https://a.test/';
  let jar = storeCookies([], ['sid=1', 'theme=dark'], url, NOW);
  jar = storeCookies(jar, ['sid=2'], url, NOW + 5);
  assert.deepEqual(jar.map((c) => `${c.name}=${c.value}@${c.created}`), ['theme=dark@' + NOW, 'sid=2@' + NOW]);
  jar = storeCookies(jar, ['sid=gone; Max-Age=0', 'theme=x; Expires=Thu, 01 Jan 1970 00:00:00 GMT'], url, NOW + 10);
  assert.deepEqual(jar, []);
});

test('Set-Cookie fields from the full header list; a stored jar read back', () => {
  assert.deepEqual(setCookieFields([['set-cookie', 'a=1'], ['x', 'y'], ['set-cookie', 'b=2']]), ['a=1', 'b=2']);
  assert.deepEqual(setCookieFields(undefined), []);
  const good = { name: 'a', value: '1', domain: 'A.test', hostOnly: true, path: '/', expires: null, secure: false, httpOnly: false, created: 1 };
  assert.deepEqual(readJar([good, { name: 5 }, null, { ...good, expires: 'soon' }]), [{ ...good, domain: 'a.test' }]);
  assert.deepEqual(readJar('nonsense'), []);
});
