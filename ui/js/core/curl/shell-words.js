// Command lines as a shell hands them to a program: the words after quotes, escapes and line
// continuations, for bash (and other POSIX shells), Windows cmd and PowerShell. Nothing is run:
// a construct only a running shell can answer ($(…), `…`, here-documents) is an error, and a
// shell variable ($NAME, ${NAME}, $env:NAME) becomes a {{NAME}} variable of this app.

const DIALECTS = Object.freeze(['bash', 'cmd', 'powershell']);

export class ShellSyntaxError extends Error {}

const NAME = /^[A-Za-z_][A-Za-z0-9_]*/;

// Told first by the character that continues a line (\ in bash, ^ in cmd, ` in PowerShell);
// on one line, cmd by a first argument in ^"…^", PowerShell by $env: or by curl named as
// curl.exe (in PowerShell "curl" alone is another command).
export function guessDialect(text) {
  const source = String(text);
  if (/\\\r?\n/.test(source)) return 'bash';
  if (/\^\r?\n/.test(source) || /^\s*\S+\s+\^"/.test(source)) return 'cmd';
  if (/`\r?\n|\$env:/.test(source) || /^\s*(&\s*)?curl\.exe\b/i.test(source)) return 'powershell';
  return 'bash';
}

function syntaxError(message) {
  return new ShellSyntaxError(message);
}

const UNTERMINATED = 'The command ends inside a quoted text: a closing quote is missing.';
const SUBSTITUTION = 'The command runs another command inside it ($(…) or `…`); paste the command with that part written out.';

// Bytes written as escapes (\xHH, \NNN) are read as UTF-8 when they form it, else one
// character per byte (a browser writes é as \xe9).
function bytesAsText(bytes) {
  const array = Uint8Array.from(bytes);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(array);
  } catch {
    return String.fromCharCode(...array);
  }
}

// A reader over the text with the word being built, the finished tokens and the variables met.
// A token is { word } or { op } (an operator: a line break, ; && || | & or a redirection).
function createReader(text) {
  const reader = {
    text,
    at: 0,
    word: null,
    tokens: [],
    variables: [],
    peek: (offset = 0) => text[reader.at + offset],
    startsWith: (piece) => text.startsWith(piece, reader.at),
    append(piece) {
      reader.word = (reader.word ?? '') + piece;
    },
    endWord() {
      if (reader.word !== null) reader.tokens.push({ word: reader.word });
      reader.word = null;
    },
    operator(op) {
      reader.endWord();
      reader.tokens.push({ op });
    },
    variable(name) {
      if (!reader.variables.includes(name)) reader.variables.push(name);
      reader.append(`{{${name}}}`);
    },
    // The length of a line break at the reader (LF or CR LF), or 0.
    lineBreak(offset = 0) {
      if (text[reader.at + offset] === '\n') return 1;
      if (text[reader.at + offset] === '\r' && text[reader.at + offset + 1] === '\n') return 2;
      return 0;
    },
    skipComment() {
      while (reader.at < text.length && !reader.lineBreak()) reader.at += 1;
    },
  };
  return reader;
}

// Operators of the three shells, longest first. Redirections start with < or >, or are "&>".
const BASH_OPERATORS = ['&&', '||', '|&', '&>', '>>', '>&', '<<', '>', '<', '|', ';', '&'];
const CMD_OPERATORS = ['&&', '||', '>>', '>&', '<&', '>', '<', '|', '&'];
const POWERSHELL_OPERATORS = ['&&', '||', '>>', '>&', '>', '<', '|', ';'];

function isRedirection(op) {
  return /^\d*(<|>|&>)/.test(op);
}

// An operator at the reader; a redirection takes a file descriptor number written just before it
// (2>/dev/null) along.
function readOperator(reader, operators) {
  const op = operators.find((candidate) => reader.startsWith(candidate));
  if (!op) return false;
  if (op === '<<') throw syntaxError('The command holds a here-document (<<), which only a shell can read; write its text as a -d value instead.');
  reader.at += op.length;
  if (isRedirection(op) && /^\d+$/.test(reader.word ?? '')) {
    const descriptor = reader.word;
    reader.word = null;
    reader.operator(`${descriptor}${op}`);
  } else {
    reader.operator(op);
  }
  return true;
}

// bash

// $NAME and ${NAME} become variables; $ before anything else that a shell would expand is an
// error, and a lone $ is itself.
function readBashExpansion(reader) {
  const rest = reader.text.slice(reader.at + 1);
  if (rest.startsWith('(') || rest.startsWith('[')) throw syntaxError(SUBSTITUTION);
  if (rest.startsWith('{')) {
    const match = /^\{([A-Za-z_][A-Za-z0-9_]*)\}/.exec(rest);
    if (!match) throw syntaxError(`The command uses "\${${rest.slice(1).split('}')[0]}}", which only a shell can work out.`);
    reader.variable(match[1]);
    reader.at += match[0].length + 1;
    return;
  }
  const name = NAME.exec(rest);
  if (name) {
    reader.variable(name[0]);
    reader.at += name[0].length + 1;
    return;
  }
  if (/^[0-9@*#?$!-]/.test(rest)) throw syntaxError(`The command uses the shell parameter "$${rest[0]}", which only a running shell knows.`);
  reader.append('$');
  reader.at += 1;
}

const ANSI_C_SIMPLE = { a: '\x07', b: '\b', e: '\x1b', E: '\x1b', f: '\f', n: '\n', r: '\r', t: '\t', v: '\v', '\\': '\\', "'": "'", '"': '"', '?': '?' };

// $'…': the escapes of ANSI C. Escaped bytes next to each other are read together.
function readAnsiC(reader) {
  reader.at += 2;
  let out = '';
  let bytes = [];
  const flush = () => {
    if (bytes.length > 0) out += bytesAsText(bytes);
    bytes = [];
  };
  const digits = (pattern, most) => {
    const match = new RegExp(`^${pattern}{1,${most}}`).exec(reader.text.slice(reader.at));
    return match ? match[0] : '';
  };
  for (;;) {
    const char = reader.peek();
    if (char === undefined) throw syntaxError(UNTERMINATED);
    if (char === "'") break;
    if (char !== '\\') {
      flush();
      out += char;
      reader.at += 1;
      continue;
    }
    const kind = reader.peek(1);
    reader.at += 2;
    if (kind === undefined) throw syntaxError(UNTERMINATED);
    if (/[0-7]/.test(kind)) {
      reader.at -= 1;
      const octal = digits('[0-7]', 3);
      reader.at += octal.length;
      bytes.push(Number.parseInt(octal, 8) & 0xff);
    } else if (kind === 'x' && digits('[0-9A-Fa-f]', 2)) {
      const hex = digits('[0-9A-Fa-f]', 2);
      reader.at += hex.length;
      bytes.push(Number.parseInt(hex, 16));
    } else if ((kind === 'u' || kind === 'U') && digits('[0-9A-Fa-f]', kind === 'u' ? 4 : 8)) {
      const hex = digits('[0-9A-Fa-f]', kind === 'u' ? 4 : 8);
      reader.at += hex.length;
      flush();
      out += String.fromCodePoint(Math.min(Number.parseInt(hex, 16), 0x10ffff));
    } else if (kind === 'c' && reader.peek() !== undefined) {
      flush();
      out += String.fromCharCode(reader.peek().toUpperCase().charCodeAt(0) & 0x1f);
      reader.at += 1;
    } else if (Object.hasOwn(ANSI_C_SIMPLE, kind)) {
      flush();
      out += ANSI_C_SIMPLE[kind];
    } else {
      flush();
      out += `\\${kind}`;
    }
  }
  flush();
  reader.at += 1;
  reader.append(out);
}

// "…": a backslash escapes only $ ` " \ and the line break; $ expands.
function readBashDoubleQuoted(reader) {
  reader.at += 1;
  reader.append('');
  for (;;) {
    const char = reader.peek();
    if (char === undefined) throw syntaxError(UNTERMINATED);
    if (char === '"') break;
    if (char === '`') throw syntaxError(SUBSTITUTION);
    if (char === '$') {
      readBashExpansion(reader);
      continue;
    }
    if (char === '\\') {
      const lineBreak = reader.lineBreak(1);
      if (lineBreak) {
        reader.at += 1 + lineBreak;
        continue;
      }
      const next = reader.peek(1);
      if (next !== undefined && '$`"\\'.includes(next)) {
        reader.append(next);
        reader.at += 2;
        continue;
      }
    }
    reader.append(char);
    reader.at += 1;
  }
  reader.at += 1;
}

// The escape character outside quotes (\\ in bash, ` in PowerShell): before a line break it
// continues the line; before anything else it makes that character plain.
function readEscape(reader) {
  const lineBreak = reader.lineBreak(1);
  if (lineBreak) {
    reader.at += 1 + lineBreak;
    return;
  }
  if (reader.peek(1) !== undefined) reader.append(reader.peek(1));
  reader.at += 2;
}

// What bash and PowerShell read alike outside quotes: blanks between words, line breaks and
// operators between commands, comments, and plain characters.
function readUnquoted(reader, operators) {
  const char = reader.peek();
  if (char === ' ' || char === '\t') {
    reader.endWord();
    reader.at += 1;
  } else if (reader.lineBreak()) {
    reader.at += reader.lineBreak();
    reader.operator('\n');
  } else if (char === '#' && reader.word === null) {
    reader.skipComment();
  } else if (!readOperator(reader, operators)) {
    reader.append(char);
    reader.at += 1;
  }
}

function readBashToken(reader) {
  const char = reader.peek();
  if (char === '\\') {
    readEscape(reader);
  } else if (char === "'") {
    const close = reader.text.indexOf("'", reader.at + 1);
    if (close < 0) throw syntaxError(UNTERMINATED);
    reader.append(reader.text.slice(reader.at + 1, close));
    reader.at = close + 1;
  } else if (char === '$' && reader.peek(1) === "'") {
    readAnsiC(reader);
  } else if (char === '$' && reader.peek(1) === '"') {
    reader.at += 1;
    readBashDoubleQuoted(reader);
  } else if (char === '"') {
    readBashDoubleQuoted(reader);
  } else if (char === '$') {
    readBashExpansion(reader);
  } else if (char === '`') {
    throw syntaxError(SUBSTITUTION);
  } else {
    readUnquoted(reader, BASH_OPERATORS);
  }
}

// cmd

// A redirection's target: a quoted text or a run up to a blank, a line break or an operator.
function readCmdTarget(reader) {
  while (reader.peek() === ' ' || reader.peek() === '\t') reader.at += 1;
  const rest = reader.text.slice(reader.at);
  const match = /^"[^"\r\n]*"?/.exec(rest) ?? /^[^\s&|<>]*/.exec(rest);
  reader.at += match[0].length;
  return match[0];
}

// First cmd.exe: carets escape the next character outside quotes (a caret before a line break
// continues the line, and the first character of the next line is taken as it is), a quote
// that is not escaped switches cmd's quoting, and operators end commands. What is left of each
// command is its command line, which the program splits by the rules of the C runtime.
function readCmdCommands(text) {
  const reader = createReader(text);
  const commands = [];
  let current = { line: '', redirects: [], op: '' };
  let quoted = false;
  const end = (op) => {
    current.op = op;
    commands.push(current);
    current = { line: '', redirects: [], op: '' };
  };
  while (reader.at < text.length) {
    const char = reader.peek();
    const lineBreak = reader.lineBreak();
    if (quoted && lineBreak) {
      quoted = false;
    } else if (quoted) {
      if (char === '"') quoted = false;
      current.line += char;
      reader.at += 1;
    } else if (char === '^') {
      reader.at += 1 + reader.lineBreak(1);
      const escaped = reader.lineBreak() ? '\n' : reader.peek();
      if (escaped !== undefined) current.line += escaped;
      reader.at += reader.lineBreak() || (escaped === undefined ? 0 : 1);
    } else if (char === '"') {
      quoted = true;
      current.line += char;
      reader.at += 1;
    } else if (lineBreak) {
      reader.at += lineBreak;
      end('\n');
    } else {
      const op = CMD_OPERATORS.find((candidate) => reader.startsWith(candidate));
      if (!op) {
        current.line += char;
        reader.at += 1;
      } else if (isRedirection(op)) {
        reader.at += op.length;
        const descriptor = /(^|\s)(\d)$/.exec(current.line);
        if (descriptor) current.line = current.line.slice(0, -1);
        current.redirects.push(`${descriptor ? descriptor[2] : ''}${op} ${readCmdTarget(reader)}`);
      } else {
        reader.at += op.length;
        end(op);
      }
    }
  }
  end('');
  return commands
    .map(({ line, redirects, op }) => ({ words: splitWindowsArguments(line), redirects, op }))
    .filter((command) => command.words.length > 0);
}

// The C runtime's rules: blanks split words outside quotes; backslashes are themselves unless
// they stand before a quote, where each pair gives one and an odd one makes the quote a
// character; "" inside quotes is a quote.
export function splitWindowsArguments(line) {
  const words = [];
  let word = null;
  let quoted = false;
  for (let idx = 0; idx < line.length; idx += 1) {
    const char = line[idx];
    if (char === '\\') {
      let end = idx;
      while (line[end] === '\\') end += 1;
      const count = end - idx;
      if (line[end] === '"') {
        word = (word ?? '') + '\\'.repeat(Math.floor(count / 2));
        if (count % 2 === 1) {
          word += '"';
          idx = end;
        } else {
          idx = end - 1;
        }
      } else {
        word = (word ?? '') + '\\'.repeat(count);
        idx = end - 1;
      }
    } else if (char === '"') {
      if (quoted && line[idx + 1] === '"') {
        word = (word ?? '') + '"';
        idx += 1;
      } else {
        quoted = !quoted;
        word = word ?? '';
      }
    } else if ((char === ' ' || char === '\t') && !quoted) {
      if (word !== null) words.push(word);
      word = null;
    } else {
      word = (word ?? '') + char;
    }
  }
  if (word !== null) words.push(word);
  return words;
}

// PowerShell

// $NAME, ${NAME} and $env:NAME become variables; $( … ) is a subexpression only PowerShell can run.
function readPowerShellExpansion(reader) {
  const rest = reader.text.slice(reader.at + 1);
  if (rest.startsWith('(')) throw syntaxError(SUBSTITUTION);
  const match = /^(?:env:)?([A-Za-z_][A-Za-z0-9_]*)/i.exec(rest) ?? /^\{(?:env:)?([A-Za-z_][A-Za-z0-9_]*)\}/i.exec(rest);
  if (!match) {
    reader.append('$');
    reader.at += 1;
    return;
  }
  reader.variable(match[1]);
  reader.at += match[0].length + 1;
}

const POWERSHELL_ESCAPES = { 0: '\0', a: '\x07', b: '\b', e: '\x1b', f: '\f', n: '\n', r: '\r', t: '\t', v: '\v' };

function readPowerShellDoubleQuoted(reader) {
  reader.at += 1;
  reader.append('');
  for (;;) {
    const char = reader.peek();
    if (char === undefined) throw syntaxError(UNTERMINATED);
    if (char === '"' && reader.peek(1) === '"') {
      reader.append('"');
      reader.at += 2;
    } else if (char === '"') {
      break;
    } else if (char === '`') {
      const next = reader.peek(1);
      if (next === undefined) throw syntaxError(UNTERMINATED);
      const unicode = /^u\{([0-9A-Fa-f]{1,6})\}/.exec(reader.text.slice(reader.at + 1));
      if (unicode) {
        reader.append(String.fromCodePoint(Math.min(Number.parseInt(unicode[1], 16), 0x10ffff)));
        reader.at += 1 + unicode[0].length;
      } else {
        reader.append(POWERSHELL_ESCAPES[next] ?? next);
        reader.at += 2;
      }
    } else if (char === '$') {
      readPowerShellExpansion(reader);
    } else {
      reader.append(char);
      reader.at += 1;
    }
  }
  reader.at += 1;
}

function readPowerShellToken(reader) {
  const char = reader.peek();
  if (char === '`') {
    readEscape(reader);
  } else if (char === "'") {
    let out = '';
    let idx = reader.at + 1;
    for (;;) {
      if (idx >= reader.text.length) throw syntaxError(UNTERMINATED);
      if (reader.text[idx] === "'" && reader.text[idx + 1] === "'") {
        out += "'";
        idx += 2;
      } else if (reader.text[idx] === "'") {
        break;
      } else {
        out += reader.text[idx];
        idx += 1;
      }
    }
    reader.append(out);
    reader.at = idx + 1;
  } else if (char === '"') {
    readPowerShellDoubleQuoted(reader);
  } else if (char === '$') {
    readPowerShellExpansion(reader);
  } else if (char === '&' && reader.word === null && reader.peek(1) !== '&') {
    // The call operator: "& curl.exe …" runs what follows.
    reader.at += 1;
  } else {
    readUnquoted(reader, POWERSHELL_OPERATORS);
  }
}

function readTokens(text, readToken) {
  const reader = createReader(text);
  while (reader.at < text.length) readToken(reader);
  reader.endWord();
  return { tokens: reader.tokens, variables: reader.variables };
}

// Commands in the order written, each { words, redirects, op }: op is the operator that ends it
// ("\n", ";", "&&", "|", … or "" at the end), redirects the redirections it carries, each with
// its target (["> out.json"]). Empty commands (blank lines, comments) are left out.
function commandsOf(tokens) {
  const commands = [];
  let current = { words: [], redirects: [], op: '' };
  for (let idx = 0; idx < tokens.length; idx += 1) {
    const token = tokens[idx];
    if ('word' in token) {
      current.words.push(token.word);
    } else if (isRedirection(token.op)) {
      const target = tokens[idx + 1];
      const hasTarget = target !== undefined && 'word' in target;
      current.redirects.push(hasTarget ? `${token.op}${token.op.endsWith('&') ? '' : ' '}${target.word}` : token.op);
      if (hasTarget) idx += 1;
    } else {
      current.op = token.op;
      if (current.words.length > 0) commands.push(current);
      current = { words: [], redirects: [], op: '' };
    }
  }
  if (current.words.length > 0) commands.push(current);
  return commands;
}

// { dialect, commands, variables }: the commands of the text and the names of the shell
// variables it uses, in order of first use. Throws a ShellSyntaxError with a message for the user.
export function splitCommands(text, dialect = guessDialect(text)) {
  const source = String(text ?? '');
  if (dialect === 'cmd') return { dialect, commands: readCmdCommands(source), variables: [] };
  const read = readTokens(source, dialect === 'powershell' ? readPowerShellToken : readBashToken);
  return { dialect, commands: commandsOf(read.tokens), variables: read.variables };
}

// The words of a one-line text, for tests and simple callers.
export function splitWords(text, dialect) {
  return splitCommands(text, dialect).commands.flatMap((command) => command.words);
}
