// The workspace's network settings as the data file keeps them, and the `network` option of
// send_request made from them. Every exchange (a send, a token fetch, a later runner) takes its
// option from here, so none of them sees different settings. Secrets never live in the
// settings: the caller hands them in.

export const DEFAULT_SETTINGS = Object.freeze({
  proxy: Object.freeze({ mode: 'system', url: '', user: '', noProxy: '' }),
  tls: Object.freeze({ verify: true, caFiles: Object.freeze([]), clientCerts: Object.freeze([]) }),
  timeoutMs: null,
  followRedirects: true,
  cookies: Object.freeze({ enabled: false }),
  decompress: false,
});

const PROXY_MODES = ['system', 'none', 'manual'];
const PROXY_SCHEMES = /^(https?|socks5h?):\/\/[^/]/i;

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const text = (value, fallback = '') => (typeof value === 'string' ? value : fallback);
const flag = (value, fallback) => (typeof value === 'boolean' ? value : fallback);

function readClientCert(entry) {
  return {
    host: text(entry.host).trim(),
    cert: text(entry.cert),
    key: text(entry.key),
    pfx: text(entry.pfx),
  };
}

// The settings with every member filled: absent or unreadable members take the defaults, so an
// older file, or one edited by hand, sends as it always did.
export function readSettings(raw) {
  const source = isObject(raw) ? raw : {};
  const proxy = isObject(source.proxy) ? source.proxy : {};
  const tls = isObject(source.tls) ? source.tls : {};
  const timeout = source.timeoutMs;
  return {
    proxy: {
      mode: PROXY_MODES.includes(proxy.mode) ? proxy.mode : 'system',
      url: text(proxy.url).trim(),
      user: text(proxy.user),
      noProxy: text(proxy.noProxy).trim(),
    },
    tls: {
      verify: flag(tls.verify, true),
      caFiles: Array.isArray(tls.caFiles) ? tls.caFiles.filter((file) => typeof file === 'string' && file !== '') : [],
      clientCerts: Array.isArray(tls.clientCerts) ? tls.clientCerts.filter(isObject).map(readClientCert) : [],
    },
    timeoutMs: Number.isInteger(timeout) && timeout > 0 ? timeout : null,
    followRedirects: flag(source.followRedirects, true),
    cookies: { enabled: flag(isObject(source.cookies) ? source.cookies.enabled : undefined, false) },
    decompress: flag(source.decompress, false),
  };
}

// Why a value typed into the settings panel cannot be kept, or null.
export function settingProblem(name, value) {
  if (name === 'timeoutMs') {
    if (value.trim() === '') return null;
    return /^\d+$/.test(value.trim()) && Number(value) > 0 && Number(value) <= 2147483647
      ? null : 'The time-out is a whole number of milliseconds above 0, or empty for none.';
  }
  if (name === 'proxyUrl') {
    return PROXY_SCHEMES.test(value.trim())
      ? null : 'A proxy URL begins with http://, https://, socks5:// or socks5h:// and names a host.';
  }
  return null;
}

const DEFAULT_PORTS = { http: 80, https: 443 };

// Host and port of an absolute URL, or null.
function hostAndPort(url) {
  try {
    const parsed = new URL(url);
    const scheme = parsed.protocol.slice(0, -1);
    return { host: parsed.hostname.toLowerCase(), port: Number(parsed.port || DEFAULT_PORTS[scheme] || 0) };
  } catch {
    return null;
  }
}

// "api.example.com:443", "*.example.com:8443", or a host alone for port 443. A star stands for
// one or more labels in front of the rest of the name.
function patternMatches(pattern, target) {
  const match = /^(.*?)(?::(\d+))?$/.exec(pattern.trim().toLowerCase());
  const host = match[1];
  const port = Number(match[2] ?? 443);
  if (port !== target.port || host === '') return false;
  if (host.startsWith('*.')) return target.host.endsWith(host.slice(1)) && target.host.length > host.length - 1;
  return host === target.host;
}

// The client certificate whose pattern names the URL's host and port, the first listed when
// several do; null when none does or the URL is not https.
export function clientCertFor(settings, url) {
  if (!/^https:/i.test(url)) return null;
  const target = hostAndPort(url);
  if (!target) return null;
  return settings.tls.clientCerts.find((entry) => (entry.cert || entry.pfx) && patternMatches(entry.host, target)) ?? null;
}

// Whether the answer to this request is checked against trusted certificates.
export function verifiesTls(settings, request) {
  return settings.tls.verify && request?.verifyTls !== false;
}

// Whether cookies are kept and sent for this request.
export function usesCookies(settings, request) {
  return settings.cookies.enabled && request?.cookies !== false;
}

// The ids secrets are kept under: the proxy's password by user and proxy, a passphrase by file.
export const proxySecretId = (proxy) => `proxy:${proxy.user}@${proxy.url}`;
export const pfxSecretId = (path) => `pfx:${path}`;

// The secrets a send to `url` needs, each with the id it is kept under and the words the user
// is asked with: the proxy's password when a manual proxy has a user, and the passphrase of
// the PKCS#12 file chosen for the host.
export function secretsNeeded(settings, url) {
  const needed = [];
  const { proxy } = settings;
  if (proxy.mode === 'manual' && proxy.user !== '') {
    needed.push({ id: proxySecretId(proxy), kind: 'proxy', label: `Password of ${proxy.user} for the proxy ${proxy.url}` });
  }
  const clientCert = clientCertFor(settings, url);
  if (clientCert?.pfx) {
    needed.push({ id: pfxSecretId(clientCert.pfx), kind: 'certificate', path: clientCert.pfx, label: `Passphrase of the certificate file ${clientCert.pfx}` });
  }
  return needed;
}

// send_request's `network` option for a request to `url`, or undefined when the workspace has
// no settings and the request opts out of nothing: the host then behaves as it always has.
// The ids of the secrets an exchange to `url` showed to be wrong: the proxy's password when the
// proxy answered 407, the certificate file's passphrase when the host could not open the file.
export function refusedSecrets(settings, url, { status = null, error = null } = {}) {
  const text = typeof error === 'string' ? error : '';
  return secretsNeeded(settings, url)
    .filter((need) => (need.kind === 'proxy' ? status === 407 : text.includes(`the client certificate ${need.path} cannot be opened`)))
    .map((need) => need.id);
}

// `secrets` maps the ids of secretsNeeded to their values.
export function networkOption({ rawSettings, request, url, secrets = {} }) {
  if (rawSettings === undefined && request?.verifyTls !== false) return undefined;
  const settings = readSettings(rawSettings);
  const { proxy } = settings;
  const option = {
    proxy: proxy.mode === 'manual'
      ? { mode: 'manual', url: proxy.url, user: proxy.user, password: secrets[proxySecretId(proxy)] ?? '', noProxy: proxy.noProxy }
      : { mode: proxy.mode },
    tls: { verify: verifiesTls(settings, request), caFiles: [...settings.tls.caFiles] },
    followRedirects: settings.followRedirects,
    decompress: settings.decompress,
  };
  const clientCert = clientCertFor(settings, url);
  if (clientCert?.pfx) option.tls.clientCert = { pfx: clientCert.pfx, passphrase: secrets[pfxSecretId(clientCert.pfx)] ?? '' };
  else if (clientCert) option.tls.clientCert = { cert: clientCert.cert, key: clientCert.key };
  if (settings.timeoutMs !== null) option.timeoutMs = settings.timeoutMs;
  return option;
}
