// A sent request as code: JavaScript fetch, Python requests and Go net/http, beside the curl
// command. Text only: the same method, URL, headers and body, each value a string literal.
import { curlCommand } from './write.js';

// A double-quoted string literal that JavaScript, Python and Go all read the same way: the
// backslash, the quote and control characters escaped (line and paragraph separators too,
// which some editors take for line breaks); other characters as they are. A lone surrogate
// cannot be sent as UTF-8 and becomes U+FFFD, as the host sends it.
export function stringLiteral(text) {
  const escaped = String(text).toWellFormed().replace(/[\\"\x00-\x1f\x7f\u2028\u2029]/g, (char) => {
    const named = { '\\': '\\\\', '"': '\\"', '\n': '\\n', '\r': '\\r', '\t': '\\t' }[char];
    if (named) return named;
    const code = char.charCodeAt(0);
    return code > 0xff ? `\\u${code.toString(16)}` : `\\x${code.toString(16).padStart(2, '0')}`;
  });
  return `"${escaped}"`;
}

function isAscii(text) {
  return /^[\x00-\x7f]*$/.test(text);
}

// fetch sends each character of a header value as one byte; the app sends UTF-8, so a value
// beyond ASCII is handed over as its UTF-8 bytes.
const FETCH_UTF8 = [
  '// Header values go out one byte per character: these are the UTF-8 bytes of the text.',
  'const utf8 = (text) => String.fromCharCode(...new TextEncoder().encode(text));',
  '',
];

export function fetchSnippet(sent) {
  const names = Object.keys(sent.headers);
  const beyondAscii = names.some((name) => !isAscii(sent.headers[name]));
  const headerValue = (value) => (isAscii(value) ? stringLiteral(value) : `utf8(${stringLiteral(value)})`);
  const lines = [...(beyondAscii ? FETCH_UTF8 : []), `const response = await fetch(${stringLiteral(sent.url)}, {`, `  method: ${stringLiteral(sent.method)},`];
  if (names.length > 0) {
    lines.push('  headers: {');
    for (const name of names) lines.push(`    ${stringLiteral(name)}: ${headerValue(sent.headers[name])},`);
    lines.push('  },');
  }
  if (sent.body !== null) lines.push(`  body: ${stringLiteral(sent.body)},`);
  lines.push('});', '', 'console.log(response.status, response.statusText);', 'console.log(await response.text());');
  return lines.join('\n');
}

// requests sends a str body and str header values as Latin-1; UTF-8 bytes are what the app
// sends, so text beyond ASCII goes as encoded bytes.
function pythonText(text) {
  return isAscii(text) ? stringLiteral(text) : `${stringLiteral(text)}.encode("utf-8")`;
}

export function pythonSnippet(sent) {
  const lines = ['import requests', '', 'response = requests.request(', `    ${stringLiteral(sent.method)},`, `    ${stringLiteral(sent.url)},`];
  const names = Object.keys(sent.headers);
  if (names.length > 0) {
    lines.push('    headers={');
    for (const name of names) lines.push(`        ${stringLiteral(name)}: ${pythonText(sent.headers[name])},`);
    lines.push('    },');
  }
  if (sent.body !== null) lines.push(`    data=${stringLiteral(sent.body)}.encode("utf-8"),`);
  lines.push(')', '', 'print(response.status_code, response.reason)', 'print(response.text)');
  return lines.join('\n');
}

// Go sends the Host header from req.Host, not from the header map.
function goHeaderLine(name, value) {
  if (name.toLowerCase() === 'host') return `\treq.Host = ${stringLiteral(value)}`;
  return `\treq.Header.Set(${stringLiteral(name)}, ${stringLiteral(value)})`;
}

export function goSnippet(sent) {
  const hasBody = sent.body !== null;
  const imports = ['"fmt"', '"io"', '"net/http"', ...(hasBody ? ['"strings"'] : [])];
  return [
    'package main',
    '',
    'import (',
    ...imports.map((name) => `\t${name}`),
    ')',
    '',
    'func main() {',
    hasBody ? `\tbody := strings.NewReader(${stringLiteral(sent.body)})` : null,
    `\treq, err := http.NewRequest(${stringLiteral(sent.method)}, ${stringLiteral(sent.url)}, ${hasBody ? 'body' : 'nil'})`,
    '\tif err != nil {',
    '\t\tpanic(err)',
    '\t}',
    ...Object.keys(sent.headers).map((name) => goHeaderLine(name, sent.headers[name])),
    '',
    '\tresp, err := http.DefaultClient.Do(req)',
    '\tif err != nil {',
    '\t\tpanic(err)',
    '\t}',
    '\tdefer resp.Body.Close()',
    '\tdata, err := io.ReadAll(resp.Body)',
    '\tif err != nil {',
    '\t\tpanic(err)',
    '\t}',
    '\tfmt.Println(resp.Status)',
    '\tfmt.Println(string(data))',
    '}',
  ].filter((line) => line !== null).join('\n');
}

// The formats of the Code panel, in the order it offers them: a short label and what it is.
export const CODE_FORMATS = Object.freeze([
  { id: 'curl-bash', label: 'cURL', title: 'curl, quoted for bash and other POSIX shells', write: (sent) => curlCommand(sent, { dialect: 'bash' }) },
  { id: 'curl-cmd', label: 'cURL (cmd)', title: 'curl, quoted for the Windows command prompt', write: (sent) => curlCommand(sent, { dialect: 'cmd' }) },
  { id: 'fetch', label: 'JavaScript', title: 'JavaScript fetch', write: fetchSnippet },
  { id: 'python', label: 'Python', title: 'Python requests', write: pythonSnippet },
  { id: 'go', label: 'Go', title: 'Go net/http', write: goSnippet },
]);

// The text of a sent request (sentRequest) in one of the formats.
export function codeFor(formatId, sent) {
  const format = CODE_FORMATS.find((candidate) => candidate.id === formatId) ?? CODE_FORMATS[0];
  return format.write(sent);
}
