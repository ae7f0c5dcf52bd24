// A composed send as other programs should repeat it: the method, URL, headers and body that
// go on the wire, with credentials masked unless the user asks for them.
import { maskSecrets } from '../log-entry.js';

// The same percent-encoding the host gives a URL's path and query before it sends them (as
// browsers do), so that a program handed the URL sends the same bytes: upper-case hex digits,
// as RFC 3986 asks, while escapes already written stay as written. The fragment is never sent
// and is left out.
const PATH_KEEPS = (byte) => byte > 0x20 && byte < 0x7f && !' "<>`{}'.includes(String.fromCharCode(byte));
const QUERY_KEEPS = (byte) => byte > 0x20 && byte < 0x7f && !' "<>\''.includes(String.fromCharCode(byte));

function percentEncode(text, keeps) {
  let out = '';
  for (const byte of new TextEncoder().encode(text)) {
    if (keeps(byte)) out += String.fromCharCode(byte);
    else out += `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}

export function wireUrl(url) {
  const origin = /^[A-Za-z][A-Za-z0-9+.-]*:\/\/[^/?#]*/.exec(url);
  if (!origin) return url;
  const rest = url.slice(origin[0].length);
  const hash = rest.indexOf('#');
  const sent = hash < 0 ? rest : rest.slice(0, hash);
  const question = sent.indexOf('?');
  const path = question < 0 ? sent : sent.slice(0, question);
  const query = question < 0 ? null : sent.slice(question + 1);
  return origin[0] + percentEncode(path, PATH_KEEPS) + (query === null ? '' : `?${percentEncode(query, QUERY_KEEPS)}`);
}

// { method, url, headers, body } of a composed send (composeSend): the method in capitals as the
// host sends it and the URL as it goes on the wire. Unless `secrets`, masked by the log's rule:
// the URL as the log records it, credential headers as the log lists them, and every secret
// text the log masks wherever else it stands.
export function sentRequest(composed, { secrets = false } = {}) {
  const { method, url, headers, body } = composed.opts;
  const sent = { method: String(method).toUpperCase(), url: wireUrl(url), headers, body };
  if (secrets) return sent;
  const mask = (text) => maskSecrets(text, composed.secrets);
  return {
    ...sent,
    url: wireUrl(composed.request.url),
    headers: Object.fromEntries(Object.entries(composed.maskedHeaders).map(([name, value]) => [name, mask(value)])),
    body: body === null ? null : mask(body),
  };
}

export function headerNamed(headers, name) {
  return Object.keys(headers).find((candidate) => candidate.toLowerCase() === name.toLowerCase());
}
