import { test } from 'node:test';
import assert from 'node:assert/strict';
import { splitCommands, splitWords, guessDialect, splitWindowsArguments } from '../../ui/js/core/curl/shell-words.js';

// Text as typed or pasted, the dialect, and the words the program receives.
const wordCases = [
  // bash
  { name: 'single quotes keep everything', text: `curl 'a b' '$HOME' '\\n'`, words: ['curl', 'a b', '$HOME', '\\n'] },
  { name: "'\\'' puts a quote inside single quotes", text: `curl 'it'\\''s'`, words: ['curl', "it's"] },
  { name: 'quotes join into one word', text: `curl a'b'"c"d`, words: ['curl', 'abcd'] },
  { name: 'a backslash escapes outside quotes', text: 'curl a\\ b \\"c\\\\', words: ['curl', 'a b', '"c\\'] },
  { name: 'double quotes: backslash only before $ ` " \\', text: 'curl "a\\$b \\"c\\" \\\\ \\n"', words: ['curl', 'a$b "c" \\ \\n'] },
  { name: 'line continuations, LF and CR LF', text: 'curl a \\\n  b \\\r\n  c', words: ['curl', 'a', 'b', 'c'] },
  { name: 'a continuation inside double quotes', text: 'curl "ab\\\ncd"', words: ['curl', 'abcd'] },
  { name: 'a line break inside single quotes is kept', text: "curl 'a\nb'", words: ['curl', 'a\nb'] },
  { name: "$'…' escapes", text: "curl $'a\\tb\\r\\n\\'\\\\\\x41\\101\\u00e9\\U0001F600\\cA\\e\\q'", words: ['curl', "a\tb\r\n'\\AAé😀\x01\x1b\\q"] },
  { name: "$'…' bytes read as UTF-8 when they form it", text: "curl $'\\xc3\\xa9|\\303\\251'", words: ['curl', 'é|é'] },
  { name: "$'…' a lone byte is read as one character", text: "curl $'caf\\xe9'", words: ['curl', 'café'] },
  { name: 'Chromium writes ! and \' in $\'…\'', text: "curl $'{\"a\":\"it\\'s\\u0021\"}'", words: ['curl', '{"a":"it\'s!"}'] },
  { name: '$"…" is read as "…"', text: 'curl $"a b"', words: ['curl', 'a b'] },
  { name: 'a lone $ is itself', text: 'curl "a $ b" $', words: ['curl', 'a $ b', '$'] },
  { name: 'comments at a word start only', text: 'curl a#b # rest\n# whole line', words: ['curl', 'a#b'] },
  { name: 'empty quotes are a word', text: "curl '' \"\"", words: ['curl', '', ''] },
  // cmd
  { name: 'cmd: ^" quotes and caret escapes', dialect: 'cmd', text: 'curl ^"https://x/?a=1^&b=2^" -H ^"x: ^<y^>^"', words: ['curl', 'https://x/?a=1&b=2', '-H', 'x: <y>'] },
  { name: 'cmd: caret line continuations', dialect: 'cmd', text: 'curl ^"a^" ^\n  -H ^"b^" ^\r\n  --compressed', words: ['curl', 'a', '-H', 'b', '--compressed'] },
  { name: 'cmd: \\^" is a quote inside the word', dialect: 'cmd', text: 'curl --data-raw ^"^{^\\^"a^\\^":1^}^"', words: ['curl', '--data-raw', '{"a":1}'] },
  { name: 'cmd: a line break written as ^ and two line breaks', dialect: 'cmd', text: 'curl ^"a^\n\nb^"', words: ['curl', 'a\nb'] },
  { name: 'cmd: %^ keeps a percent from naming a variable', dialect: 'cmd', text: 'curl ^"caf^%^C3^%^A9 %^PATH%^"', words: ['curl', 'caf%C3%A9 %PATH%'] },
  { name: 'cmd: plain double quotes, carets kept inside them', dialect: 'cmd', text: 'curl "a^b" "c""d"', words: ['curl', 'a^b', 'c"d'] },
  { name: 'cmd: backslashes are themselves unless before a quote', dialect: 'cmd', text: 'curl "C:\\dir\\\\" a\\\\\\"b', words: ['curl', 'C:\\dir\\', 'a\\"b'] },
  // PowerShell
  { name: 'PowerShell: backtick continuations and escapes', dialect: 'powershell', text: 'curl.exe -X POST `\n  -H "a: `"b`" `$c" `\r\n  -d \'it\'\'s\'', words: ['curl.exe', '-X', 'POST', '-H', 'a: "b" $c', '-d', "it's"] },
  { name: 'PowerShell: escapes in double quotes only', dialect: 'powershell', text: 'curl.exe "a`tb`u{e9}" \'a`tb\' a``b', words: ['curl.exe', 'a\tbé', 'a`tb', 'a`b'] },
  { name: 'PowerShell: "" inside double quotes', dialect: 'powershell', text: 'curl.exe "say ""hi"""', words: ['curl.exe', 'say "hi"'] },
  { name: 'PowerShell: the call operator', dialect: 'powershell', text: '& curl.exe https://x', words: ['curl.exe', 'https://x'] },
];

test('words as the shell hands them to curl, in bash, cmd and PowerShell', () => {
  for (const { name, text, dialect = 'bash', words } of wordCases) {
    assert.deepEqual(splitWords(text, dialect), words, name);
  }
});

test('shell variables become {{variables}} and are listed once, in order of first use', () => {
  const cases = [
    { dialect: 'bash', text: 'curl "$B/x" ${A} $B \'$C\' "${A}"', words: ['curl', '{{B}}/x', '{{A}}', '{{B}}', '$C', '{{A}}'], variables: ['B', 'A'] },
    { dialect: 'powershell', text: 'curl.exe "Bearer $env:TOKEN" $base ${env:X} \'$not\'', words: ['curl.exe', 'Bearer {{TOKEN}}', '{{base}}', '{{X}}', '$not'], variables: ['TOKEN', 'base', 'X'] },
    { dialect: 'cmd', text: 'curl "%TOKEN%"', words: ['curl', '%TOKEN%'], variables: [] },
  ];
  for (const { dialect, text, words, variables } of cases) {
    const split = splitCommands(text, dialect);
    assert.deepEqual(split.commands.flatMap((command) => command.words), words, text);
    assert.deepEqual(split.variables, variables, text);
  }
});

test('operators end commands; redirections are kept apart with their targets', () => {
  const { commands } = splitCommands('curl -s x | jq . > out.json 2>&1; echo "a;b" && true\ncurl y 2>/dev/null &');
  assert.deepEqual(commands, [
    { words: ['curl', '-s', 'x'], redirects: [], op: '|' },
    { words: ['jq', '.'], redirects: ['> out.json', '2>&1'], op: ';' },
    { words: ['echo', 'a;b'], redirects: [], op: '&&' },
    { words: ['true'], redirects: [], op: '\n' },
    { words: ['curl', 'y'], redirects: ['2> /dev/null'], op: '&' },
  ]);
  const cmd = splitCommands('curl "a&b" > out.txt & echo ^& done', 'cmd');
  assert.deepEqual(cmd.commands, [
    { words: ['curl', 'a&b'], redirects: ['> out.txt'], op: '&' },
    { words: ['echo', '&', 'done'], redirects: [], op: '' },
  ]);
});

test('what only a running shell can answer is an error with a message, never a guess', () => {
  const cases = [
    ['bash', "curl 'https://x", /closing quote is missing/],
    ['bash', 'curl "https://x', /closing quote is missing/],
    ['bash', "curl $'abc", /closing quote is missing/],
    ['bash', 'curl "$(cat token)"', /runs another command/],
    ['bash', 'curl `cat url`', /runs another command/],
    ['bash', 'curl "${TOKEN:-x}"', /only a shell can work out/],
    ['bash', 'curl $1', /only a running shell knows/],
    ['bash', 'curl -d @- x <<EOF\n{}\nEOF', /here-document/],
    ['powershell', 'curl.exe "$(Get-Token)"', /runs another command/],
    ['powershell', "curl.exe 'open", /closing quote is missing/],
  ];
  for (const [dialect, text, message] of cases) {
    assert.throws(() => splitCommands(text, dialect), message, text);
  }
});

test('the dialect is told by its continuations and quotes', () => {
  const cases = [
    ["curl 'https://x' \\\n  -H 'a: b'", 'bash'],
    ['curl ^"https://x^" ^\n  -H ^"a: b^"', 'cmd'],
    ['curl "https://x" ^\r\n  -k', 'cmd'],
    ['curl.exe -X POST https://x `\n  -H "a: b"', 'powershell'],
    ['curl.exe https://x', 'powershell'],
    ['curl -H "Authorization: Bearer $env:TOKEN" https://x', 'powershell'],
    ['curl https://x', 'bash'],
  ];
  for (const [text, dialect] of cases) assert.equal(guessDialect(text), dialect, text);
});

test('the C runtime splits a Windows command line', () => {
  const cases = [
    ['a b\tc', ['a', 'b', 'c']],
    ['"a b" c', ['a b', 'c']],
    ['a\\\\"b c"', ['a\\b c']],
    ['a\\\\\\"b', ['a\\"b']],
    ['"a""b"', ['a"b']],
    ['""', ['']],
    ['a\\b', ['a\\b']],
  ];
  for (const [line, words] of cases) assert.deepEqual(splitWindowsArguments(line), words, line);
});
