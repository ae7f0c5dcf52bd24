// A cookie jar as a browser keeps one (RFC 6265): which cookies a Set-Cookie field may set,
// which of them go back with a request, in what order. Pure: the jar is a list of plain
// records, every function answers a new list; `now` is milliseconds since the epoch.
//
// A cookie: { name, value, domain, hostOnly, path, expires (ms, or null for the session),
//             secure, httpOnly, created }

const IPV4 = /^\d{1,3}(\.\d{1,3}){3}$/;

function urlParts(url) {
  try {
    const parsed = new URL(url);
    return { host: parsed.hostname.toLowerCase(), path: parsed.pathname || '/', secure: parsed.protocol === 'https:' };
  } catch {
    return null;
  }
}

const isAddress = (host) => IPV4.test(host) || host.startsWith('[');

// The host lies within the domain: equal, or a name ending in "." and the domain.
export function domainMatches(host, domain) {
  if (host === domain) return true;
  return !isAddress(host) && host.endsWith(`.${domain}`);
}

// The request path lies within the cookie path.
export function pathMatches(requestPath, cookiePath) {
  if (requestPath === cookiePath) return true;
  if (!requestPath.startsWith(cookiePath)) return false;
  return cookiePath.endsWith('/') || requestPath[cookiePath.length] === '/';
}

// The directory of the request's path: where a cookie without a Path applies.
function defaultPath(path) {
  if (!path.startsWith('/')) return '/';
  const lastSlash = path.lastIndexOf('/');
  return lastSlash <= 0 ? '/' : path.slice(0, lastSlash);
}

function trimmed(text) {
  return text.replace(/^[ \t]+|[ \t]+$/g, '');
}

// The Domain attribute of a Set-Cookie field, lower case and without a leading dot; '' when
// it has none.
function domainAttribute(attributes) {
  let domain = '';
  for (const attribute of attributes) {
    const split = attribute.indexOf('=');
    if (split < 0 || trimmed(attribute.slice(0, split)).toLowerCase() !== 'domain') continue;
    domain = trimmed(attribute.slice(split + 1)).replace(/^\./, '').toLowerCase();
  }
  return domain;
}

// The Set-Cookie fields of an answer to a send to `url`, each with the URL whose answer set it:
// those of the redirects followed on the way, then the last answer's.
export function answerCookies(answer, url) {
  return [
    ...(answer?.redirect_cookies ?? []).map(([from, field]) => ({ url: from, field })),
    ...setCookieFields(answer?.header_list).map((field) => ({ url: answer.final_url ?? url, field })),
  ];
}

// The parent domains that the fields of answerCookies name: before they are kept, the host is
// asked which of them are public suffixes.
export function parentDomainsNamed(sets) {
  const named = new Set();
  for (const { url, field } of sets) {
    const target = urlParts(url);
    const domain = domainAttribute(String(field).split(';').slice(1));
    if (target && domain !== '' && domain !== target.host && domainMatches(target.host, domain)) named.add(domain);
  }
  return [...named];
}

// Which of the domains are public suffixes, as `lookup` (the host's list) answers; when it
// cannot tell, every one is taken for one: a cookie is then kept for its own host or not at all.
export async function publicSuffixesAmong(domains, lookup) {
  if (domains.length === 0) return new Set();
  try {
    return new Set((await lookup(domains)).map((domain) => String(domain).toLowerCase()));
  } catch {
    return new Set(domains);
  }
}

// A Set-Cookie field as sent to `url`, or null when it sets nothing (no name-value pair, a
// Domain the host does not lie within, or a parent Domain among `publicSuffixes`, which would
// hand the cookie to every site under it).
export function parseSetCookie(field, url, now, publicSuffixes = new Set()) {
  const target = urlParts(url);
  if (!target) return null;
  const [pair, ...attributes] = String(field).split(';');
  const equals = pair.indexOf('=');
  if (equals < 0) return null;
  const name = trimmed(pair.slice(0, equals));
  const value = trimmed(pair.slice(equals + 1));
  if (name === '') return null;

  const cookie = {
    name, value, domain: target.host, hostOnly: true, path: defaultPath(target.path),
    expires: null, secure: false, httpOnly: false, created: now,
  };
  let maxAge = null;
  for (const attribute of attributes) {
    const split = attribute.indexOf('=');
    const key = trimmed(split < 0 ? attribute : attribute.slice(0, split)).toLowerCase();
    const text = split < 0 ? '' : trimmed(attribute.slice(split + 1));
    if (key === 'expires') {
      const when = Date.parse(text);
      if (!Number.isNaN(when)) cookie.expires = when;
    } else if (key === 'max-age') {
      if (/^-?\d+$/.test(text)) maxAge = Number(text);
    } else if (key === 'domain') {
      const domain = text.replace(/^\./, '').toLowerCase();
      if (domain !== '') {
        if (!domainMatches(target.host, domain)) return null;
        if (domain !== target.host) {
          if (publicSuffixes.has(domain)) return null;
          Object.assign(cookie, { domain, hostOnly: false });
        }
      }
    } else if (key === 'path') {
      if (text.startsWith('/')) cookie.path = text;
    } else if (key === 'secure') {
      cookie.secure = true;
    } else if (key === 'httponly') {
      cookie.httpOnly = true;
    }
  }
  // Max-Age wins over Expires; zero or less means already gone.
  if (maxAge !== null) cookie.expires = maxAge <= 0 ? 0 : now + maxAge * 1000;
  // Only a secure exchange may set a Secure cookie.
  if (cookie.secure && !target.secure) return null;
  return cookie;
}

export const sameCookie = (a, b) => a.name === b.name && a.domain === b.domain && a.path === b.path;

export const isExpired = (cookie, now) => cookie.expires !== null && cookie.expires <= now;

// The jar after an answer from `url` with these Set-Cookie fields: new cookies added, the
// same name, domain and path replaced (keeping when it was first made), expired ones removed.
// publicSuffixes: those of the fields' parent domains that are public suffixes.
export function storeCookies(jar, fields, url, now, publicSuffixes = new Set()) {
  let next = jar.filter((cookie) => !isExpired(cookie, now));
  for (const field of fields) {
    const cookie = parseSetCookie(field, url, now, publicSuffixes);
    if (!cookie) continue;
    const old = next.find((kept) => sameCookie(kept, cookie));
    next = next.filter((kept) => !sameCookie(kept, cookie));
    if (!isExpired(cookie, now)) next.push(old ? { ...cookie, created: old.created } : cookie);
  }
  return next;
}

// The cookies that go with a request to `url`, longest path first, then oldest first.
export function cookiesFor(jar, url, now) {
  const target = urlParts(url);
  if (!target) return [];
  return jar
    .filter((cookie) => !isExpired(cookie, now))
    .filter((cookie) => (cookie.hostOnly ? target.host === cookie.domain : domainMatches(target.host, cookie.domain)))
    .filter((cookie) => pathMatches(target.path, cookie.path))
    .filter((cookie) => !cookie.secure || target.secure)
    .sort((a, b) => b.path.length - a.path.length || a.created - b.created);
}

// The jar after the fields of answerCookies, in their order.
export function storeAnswerCookies(jar, sets, now, publicSuffixes = new Set()) {
  return sets.reduce((next, { url, field }) => storeCookies(next, [field], url, now, publicSuffixes), jar);
}

// The Cookie header's value for a request to `url`, or '' when no cookie goes.
export function cookieHeader(jar, url, now) {
  return cookiesFor(jar, url, now).map((cookie) => `${cookie.name}=${cookie.value}`).join('; ');
}

// The Set-Cookie values of an answer's full header list.
export function setCookieFields(headerList) {
  return (headerList ?? []).filter(([name]) => name === 'set-cookie').map(([, value]) => value);
}

// A jar read back from storage: only records of the right shape, so a damaged store costs
// its bad entries and nothing else.
export function readJar(value) {
  if (!Array.isArray(value)) return [];
  return value.filter((cookie) => cookie && typeof cookie.name === 'string' && cookie.name !== ''
    && typeof cookie.value === 'string' && typeof cookie.domain === 'string' && typeof cookie.path === 'string'
    && (cookie.expires === null || Number.isFinite(cookie.expires)))
    .map((cookie) => ({
      name: cookie.name, value: cookie.value, domain: cookie.domain.toLowerCase(), hostOnly: cookie.hostOnly !== false,
      path: cookie.path.startsWith('/') ? cookie.path : '/', expires: cookie.expires, secure: cookie.secure === true,
      httpOnly: cookie.httpOnly === true, created: Number.isFinite(cookie.created) ? cookie.created : 0,
    }));
}

// The request's headers with the jar's Cookie value added (`fromJar`, cookieHeader): after the
// request's own Cookie header, when it has one. Added at the exchange rather than in the
// composition, so the log never records them.
export function withJarCookies(headers, fromJar) {
  if (fromJar === '') return headers;
  const own = Object.keys(headers).find((name) => name.toLowerCase() === 'cookie');
  if (!own) return { ...headers, Cookie: fromJar };
  return { ...headers, [own]: headers[own] === '' ? fromJar : `${headers[own]}; ${fromJar}` };
}
