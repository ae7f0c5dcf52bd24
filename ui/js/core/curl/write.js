// A sent request written as a curl command that makes curl send the same thing: the same method,
// URL, headers and body bytes. Quoted for bash (and other POSIX shells) or for Windows cmd.
import { headerNamed } from './sent.js';
import { utf8Length } from '../text-size.js';

const CURL_DIALECTS = Object.freeze(['bash', 'cmd']);

// Above this many bytes of body some versions of curl ask the server before sending it
// ("Expect: 100-continue"); the app never does, so the command says not to.
const EXPECT_THRESHOLD = 1024;

// bash: single quotes keep everything but the single quote itself, line breaks included (a
// JSON body keeps its lines). A text with other control characters is written as $'…' with
// escapes, so that no raw tab or carriage return reaches the terminal it is pasted into.
export function bashQuote(text) {
  if (!/[\x00-\x09\x0b-\x1f\x7f]/.test(text)) return `'${text.replace(/'/g, "'\\''")}'`;
  const escaped = text.replace(/[\\'!\x00-\x1f\x7f]/g, (char) => {
    const named = { '\\': '\\\\', "'": "\\'", '\n': '\\n', '\r': '\\r', '\t': '\\t' }[char];
    return named ?? `\\x${char.charCodeAt(0).toString(16).padStart(2, '0')}`;
  });
  return `$'${escaped}'`;
}

// cmd: first quoted for the C runtime that splits the program's command line (a quote as \",
// backslashes doubled only where they stand before a quote), then every quote written as ^"
// so that cmd never thinks itself inside quotes, which leaves each of its own special
// characters to a caret. A line break is a caret, a line break and the line break kept; a
// carriage return cannot pass through cmd and is left out. A % before a name character gets
// a caret after it, which stops cmd from reading %NAME% as a variable.
export function cmdQuote(text) {
  let runtime = '';
  let backslashes = 0;
  for (const char of text.replace(/\r/g, '')) {
    if (char === '\\') {
      backslashes += 1;
      continue;
    }
    runtime += char === '"' ? `${'\\'.repeat(backslashes * 2 + 1)}"` : `${'\\'.repeat(backslashes)}${char}`;
    backslashes = 0;
  }
  runtime = `"${runtime}${'\\'.repeat(backslashes * 2)}"`;
  return runtime
    .replace(/[\^&|<>()!"]/g, '^$&')
    .replace(/%(?=[A-Za-z0-9_])/g, '%^')
    .replace(/\n/g, '^\n\n');
}

const QUOTES = { bash: bashQuote, cmd: cmdQuote };
const LINE_JOINS = { bash: ' \\\n  ', cmd: ' ^\n  ' };

function bareOrQuoted(text, quote) {
  return /^[A-Za-z0-9_.-]+$/.test(text) ? text : quote(text);
}

// The user and password of a Basic Authorization value when curl's -u gives the same header:
// ASCII only (curl encodes what it is given as UTF-8) and a user name before the colon.
function basicCredentials(value) {
  const match = /^Basic ([A-Za-z0-9+/]+={0,2})$/i.exec(value);
  if (!match) return null;
  let decoded;
  try {
    decoded = atob(match[1]);
  } catch {
    return null;
  }
  if (!/^[\x20-\x7e]+$/.test(decoded) || decoded.indexOf(':') < 1) return null;
  return btoa(decoded) === match[1] ? decoded : null;
}

function headerArgument(name, value) {
  // "Name:" alone would tell curl to leave the header out; "Name;" sends it empty, as the app
  // does with a value of blanks.
  return value.trim() === '' ? `${name};` : `${name}: ${value}`;
}

// The command's lines, each a list of words: [text, quoted].
function commandLines(sent) {
  const first = [['curl', false], [sent.url, true]];
  const impliedMethod = sent.body === null ? 'GET' : 'POST';
  if (sent.method === 'HEAD') first.push(['--head', false]);
  else if (sent.method !== impliedMethod) first.push(['-X', false], [sent.method, 'method']);
  // curl would read [] and {} in a URL as a pattern of many URLs.
  if (/[[\]{}]/.test(sent.url)) first.push(['--globoff', false]);

  const lines = [first];
  const names = Object.keys(sent.headers);
  const authorization = names.filter((name) => name.toLowerCase() === 'authorization');
  for (const name of names) {
    const value = sent.headers[name];
    const credentials = authorization.length === 1 && name === authorization[0] ? basicCredentials(value) : null;
    lines.push(credentials ? [['-u', false], [credentials, true]] : [['-H', false], [headerArgument(name, value), true]]);
  }
  if (sent.body !== null) {
    if (!headerNamed(sent.headers, 'Content-Type')) lines.push([['-H', false], ['Content-Type:', true]]);
    if (!headerNamed(sent.headers, 'Expect') && utf8Length(sent.body) > EXPECT_THRESHOLD) lines.push([['-H', false], ['Expect:', true]]);
    lines.push([['--data-raw', false], [sent.body, true]]);
  }
  return lines;
}

// The command for a sent request (sentRequest), one option to a line.
export function curlCommand(sent, { dialect = 'bash' } = {}) {
  const quote = QUOTES[dialect] ?? bashQuote;
  return commandLines(sent)
    .map((line) => line.map(([text, how]) => {
      if (how === 'method') return bareOrQuoted(text, quote);
      return how ? quote(text) : text;
    }).join(' '))
    .join(LINE_JOINS[dialect] ?? LINE_JOINS.bash);
}
