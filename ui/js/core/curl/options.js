// curl's command-line options: the ones that say what the request is, and the ones that only
// change how curl connects, waits or prints, which a request record has no place for. Each is
// known by its long name, and some by a letter too; `value` says whether it takes one.

// The options that shape the request, read by the parser.
const REQUEST_OPTIONS = [
  ['request', 'X', true], ['header', 'H', true], ['data', 'd', true], ['data-ascii', '', true],
  ['data-binary', '', true], ['data-raw', '', true], ['data-urlencode', '', true], ['json', '', true],
  ['form', 'F', true], ['form-string', '', true], ['user', 'u', true], ['oauth2-bearer', '', true],
  ['get', 'G', false], ['head', 'I', false], ['cookie', 'b', true], ['user-agent', 'A', true],
  ['referer', 'e', true], ['compressed', '', false], ['range', 'r', true], ['url', '', true],
  ['url-query', '', true], ['upload-file', 'T', true], ['globoff', 'g', false], ['basic', '', false],
  ['digest', '', false], ['ntlm', '', false], ['ntlm-wb', '', false], ['negotiate', '', false],
  ['anyauth', '', false], ['config', 'K', true], ['next', ':', false], ['request-target', '', true],
];

// Options of the connection, the output and curl itself, left out with a note.
const TRANSPORT_WITH_VALUE = [
  'abstract-unix-socket', 'alt-svc', 'aws-sigv4', 'cacert', 'capath', 'cert:E', 'cert-type', 'ciphers',
  'connect-timeout', 'connect-to', 'continue-at:C', 'cookie-jar:c', 'create-file-mode', 'crlfile',
  'curves', 'delegation', 'dns-interface', 'dns-ipv4-addr', 'dns-ipv6-addr', 'dns-servers', 'doh-url',
  'dump-header:D', 'egd-file', 'engine', 'etag-compare', 'etag-save', 'expect100-timeout', 'ftp-account',
  'ftp-alternative-to-user', 'ftp-method', 'ftp-port:P', 'ftp-ssl-ccc-mode', 'happy-eyeballs-timeout-ms',
  'haproxy-clientip', 'hostpubmd5', 'hostpubsha256', 'hsts', 'interface', 'ipfs-gateway', 'keepalive-time',
  'key', 'key-type', 'krb', 'libcurl', 'limit-rate', 'local-port', 'login-options', 'mail-auth',
  'mail-from', 'mail-rcpt', 'max-filesize', 'max-redirs', 'max-time:m', 'netrc-file', 'noproxy', 'output:o',
  'output-dir', 'parallel-max', 'pass', 'pinnedpubkey', 'preproxy', 'proto', 'proto-default',
  'proto-redir', 'proxy:x', 'proxy-cacert', 'proxy-capath', 'proxy-cert', 'proxy-cert-type',
  'proxy-ciphers', 'proxy-crlfile', 'proxy-header', 'proxy-key', 'proxy-key-type', 'proxy-pass',
  'proxy-pinnedpubkey', 'proxy-service-name', 'proxy-tls13-ciphers', 'proxy-tlsauthtype',
  'proxy-tlspassword', 'proxy-tlsuser', 'proxy-user:U', 'proxy1.0', 'pubkey', 'quote:Q', 'random-file',
  'rate', 'resolve', 'retry', 'retry-delay', 'retry-max-time', 'sasl-authzid', 'service-name', 'socks4',
  'socks4a', 'socks5', 'socks5-gssapi-service', 'socks5-hostname', 'speed-limit:Y', 'speed-time:y',
  'ssl-sessions', 'stderr', 'telnet-option:t', 'tftp-blksize', 'time-cond:z', 'tls-max', 'tls13-ciphers',
  'tlsauthtype', 'tlspassword', 'tlsuser', 'trace', 'trace-ascii', 'trace-config', 'unix-socket',
  'variable', 'write-out:w',
];

const TRANSPORT_FLAGS = [
  'append:a', 'cert-status', 'compressed-ssh', 'create-dirs', 'crlf', 'disable:q', 'disable-eprt',
  'disable-epsv', 'disallow-username-in-url', 'doh-cert-status', 'doh-insecure', 'fail:f', 'fail-early',
  'fail-with-body', 'false-start', 'ftp-create-dirs', 'ftp-pasv', 'ftp-pret', 'ftp-skip-pasv-ip',
  'ftp-ssl-ccc', 'ftp-ssl-control', 'haproxy-protocol', 'help:h', 'http0.9', 'http1.0:0', 'http1.1',
  'http2', 'http2-prior-knowledge', 'http3', 'http3-only', 'ignore-content-length', 'include:i',
  'insecure:k', 'ipv4:4', 'ipv6:6', 'junk-session-cookies:j', 'list-only:l', 'location:L',
  'location-trusted', 'manual:M', 'metalink', 'mptcp', 'netrc:n', 'netrc-optional', 'no-alpn',
  'no-buffer:N', 'no-keepalive', 'no-npn', 'no-progress-meter', 'no-sessionid', 'parallel:Z',
  'parallel-immediate', 'path-as-is', 'post301', 'post302', 'post303', 'progress-bar:#', 'proxy-anyauth',
  'proxy-basic', 'proxy-digest', 'proxy-http2', 'proxy-insecure', 'proxy-negotiate', 'proxy-ntlm',
  'proxy-ssl-allow-beast', 'proxy-ssl-auto-client-cert', 'proxytunnel:p', 'raw', 'remote-header-name:J',
  'remote-name:O', 'remote-name-all', 'remote-time:R', 'retry-all-errors', 'retry-connrefused',
  'sasl-ir', 'show-error:S', 'silent:s', 'ssl', 'ssl-allow-beast', 'ssl-auto-client-cert', 'ssl-no-revoke',
  'ssl-reqd', 'ssl-revoke-best-effort', 'sslv2:2', 'sslv3:3', 'styled-output', 'suppress-connect-headers',
  'tcp-fastopen', 'tcp-nodelay', 'tlsv1:1', 'tlsv1.0', 'tlsv1.1', 'tlsv1.2', 'tlsv1.3', 'tr-encoding',
  'use-ascii:B', 'verbose:v', 'version:V', 'xattr',
];

function transportEntries(list, value) {
  return list.map((entry) => {
    const [name, letter = ''] = entry.split(':');
    return [name, letter, value];
  });
}

const ALL_OPTIONS = [
  ...REQUEST_OPTIONS.map((entry) => [...entry, true]),
  ...transportEntries(TRANSPORT_WITH_VALUE, true).map((entry) => [...entry, false]),
  ...transportEntries(TRANSPORT_FLAGS, false).map((entry) => [...entry, false]),
];

const BY_NAME = new Map();
const BY_LETTER = new Map();
for (const [name, letter, value, shapesRequest] of ALL_OPTIONS) {
  const option = Object.freeze({ name, letter, value, shapesRequest });
  BY_NAME.set(name, option);
  if (letter) BY_LETTER.set(letter, option);
}

// The option a long name ("--header", without the dashes) stands for; "--no-" before a flag
// turns it off, which leaves the request as it is.
export function optionByName(name) {
  if (BY_NAME.has(name)) return BY_NAME.get(name);
  const negated = name.startsWith('no-') ? BY_NAME.get(name.slice(3)) : undefined;
  if (negated && !negated.value) return { ...negated, name, shapesRequest: false };
  return null;
}

export function optionByLetter(letter) {
  return BY_LETTER.get(letter) ?? null;
}
