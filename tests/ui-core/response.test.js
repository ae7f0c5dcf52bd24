import { test } from 'node:test';
import assert from 'node:assert/strict';
import { statusClass, responseRecord, waterfall, sizeText } from '../../ui/js/core/response.js';
import { bodyLines, lineHtml, exportFileName, isLargeBody } from '../../ui/js/core/body-lines.js';
import { sizeLabel } from '../../ui/js/core/text-size.js';
import { parseJson, prettyJson } from '../../ui/js/core/json-text.js';

// A body drawn whole, as the panel draws one of modest size: each of its lines through the one
// display step every body takes.
function bodyHtml(text) {
  const lines = bodyLines(text);
  return Array.from({ length: lines.count }, (_, idx) => lineHtml(lines.line(idx), lines.json)).join('\n');
}

// What Copy and Export write, from the same lines.
function bodyForExport(text) {
  const lines = bodyLines(text);
  return { content: lines.lines(0, lines.count), fileName: exportFileName(lines) };
}

test('size labels: bytes below 1024, then KB with one decimal, halves up, by UTF-8 length', () => {
  const cases = [
    ['', '0 B'], ['x'.repeat(1023), '1023 B'], ['x'.repeat(1024), '1.0 KB'], ['x'.repeat(1280), '1.3 KB'],
    ['é'.repeat(600), '1.2 KB'], ['😀'.repeat(256), '1.0 KB'], ['x'.repeat(1048576), '1024.0 KB'],
  ];
  for (const [text, label] of cases) assert.equal(sizeLabel(text), label, `${text.length} characters`);
});

test('status classes: below 300, below 500, the rest', () => {
  const cases = [[101, 'res-2xx'], [204, 'res-2xx'], [299, 'res-2xx'], [301, 'res-4xx'], [404, 'res-4xx'], [499, 'res-4xx'], [500, 'res-5xx'], [503, 'res-5xx']];
  for (const [status, expected] of cases) assert.equal(statusClass(status), expected, String(status));
});

test('body display: JSON coloured token by token, keys holding their colon, text escaped', () => {
  assert.equal(bodyHtml('{"a:b": "x: <y>", "n": -1.50e3, "t": true, "z": null, "l": [1,"\\u0041"]}'), [
    '{',
    '  <span class="json-key">&q;a:b&q;:</span> <span class="json-str">&q;x: &lt;y&gt;&q;</span>,',
    '  <span class="json-key">&q;n&q;:</span> <span class="json-num">-1500</span>,',
    '  <span class="json-key">&q;t&q;:</span> <span class="json-bool">true</span>,',
    '  <span class="json-key">&q;z&q;:</span> <span class="json-null">null</span>,',
    '  <span class="json-key">&q;l&q;:</span> [',
    '    <span class="json-num">1</span>,',
    '    <span class="json-str">&q;A&q;</span>',
    '  ]',
    '}',
  ].join('\n').replaceAll('&q;', '&quot;'));
  assert.equal(bodyHtml('42'), '<span class="json-num">42</span>');
  assert.equal(bodyHtml('<b>not json</b> & "so"'), '&lt;b&gt;not json&lt;/b&gt; &amp; &quot;so&quot;');
  assert.equal(bodyHtml(''), '');
  // JSON nested deeper than its written form can sensibly grow is shown and exported as it came
  // (a line of more than 20,000 characters drawn in part).
  const nested = (depth) => `${'['.repeat(depth)}${']'.repeat(depth)}`;
  assert.equal(bodyHtml(nested(1002)), nested(1002));
  assert.equal(bodyHtml(nested(20000)), `${'['.repeat(20000)}<span class="lt-more"> … 20,000 more characters</span>`);
  for (const depth of [1002, 20000]) assert.deepEqual(bodyForExport(nested(depth)), { content: nested(depth), fileName: 'response.txt' }, `${depth} levels`);
  assert.equal(bodyForExport(nested(1000)).content, prettyJson(parseJson(nested(1000))));
});

test('body display: a long line of a small body is cut as a large body\'s is, and copied whole', () => {
  const body = JSON.stringify({ image: 'QUJD'.repeat(10000), n: 1 });
  assert.equal(isLargeBody(body), false);
  const image = bodyHtml(body).split('\n')[1];
  assert.ok(image ===  `  <span class="json-key">&quot;image&quot;:</span> <span class="json-str">&quot;${'QUJD'.repeat(4997)}</span><span class="lt-more"> … 20,014 more characters</span>`, 'the line is cut at 20,000 characters');
  assert.equal(bodyForExport(body).content, JSON.stringify(JSON.parse(body), null, 2));
  assert.match(bodyHtml('x'.repeat(20001)), /^x{20000}<span class="lt-more"> … 1 more character<\/span>$/);
});

test('ids beyond a double keep their digits in the display, the copy and the export; others follow the engine', () => {
  const body = '{"id": 12345678901234567890, "ids": [9007199254740993, 1.50], "small": 7}';
  assert.match(bodyHtml(body), /<span class="json-num">12345678901234567890<\/span>.*<span class="json-num">9007199254740993<\/span>.*<span class="json-num">1\.5<\/span>/s);
  assert.deepEqual(bodyForExport(body), {
    content: '{\n  "id": 12345678901234567890,\n  "ids": [\n    9007199254740993,\n    1.5\n  ],\n  "small": 7\n}',
    fileName: 'response.json',
  });
  assert.deepEqual(bodyForExport('12345678901234567890'), { content: '12345678901234567890', fileName: 'response.json' });
  assert.deepEqual(bodyForExport('plain <text>'), { content: 'plain <text>', fileName: 'response.txt' });
});

test('the record a tab keeps: pill text, class, time, size, headers in the host\'s order', () => {
  const record = responseRecord({ status: 204, status_text: 'No Content', headers: { 'x-b': '2', 'content-length': '0' }, body: '', elapsed_ms: 12 });
  assert.deepEqual(record, {
    visible: true, text: '', statusHtml: '204 No Content', statusClass: 'res-2xx', time: '12ms', size: '0 B',
    wireSize: null, unverified: false,
    hdrs: [{ key: 'x-b', val: '2' }, { key: 'content-length', val: '0' }], httpVersion: null, timings: null,
  });
  assert.equal(responseRecord({ status: 299, status_text: '', headers: {}, body: 'x', elapsed_ms: 0 }).statusHtml, '299 ');
});

test('every header field of the full list gets a row; sizes on the wire and unchecked certificates', () => {
  const answer = {
    status: 200, status_text: 'OK', elapsed_ms: 1,
    headers: { 'set-cookie': 'c=3', 'content-encoding': 'gzip' },
    header_list: [['set-cookie', 'a=1'], ['content-encoding', 'gzip'], ['set-cookie', 'b=2'], ['set-cookie', 'c=3']],
    body: 'x'.repeat(12595), wire_bytes: 2150,
  };
  const record = responseRecord(answer, { decompress: true, verify: false });
  assert.deepEqual(record.hdrs.map(({ key, val }) => `${key}: ${val}`), ['set-cookie: a=1', 'content-encoding: gzip', 'set-cookie: b=2', 'set-cookie: c=3']);
  assert.equal(sizeText(record), '12.3 KB (2.1 KB on the wire)');
  assert.equal(record.unverified, true);
  const cases = [
    { name: 'not asked to undo', sent: {}, headers: answer.headers },
    { name: 'nothing was compressed', sent: { decompress: true }, headers: {} },
  ];
  for (const { name, sent, headers } of cases) {
    assert.equal(sizeText(responseRecord({ ...answer, headers }, sent)), '12.3 KB', name);
  }
  assert.equal(responseRecord(answer).unverified, false);
});

test('the waterfall: phases in order from where the redirects left off, phases not gone through left out', () => {
  const timings = { dns_ms: 2, connect_ms: 1, tls_ms: 0, first_byte_ms: 30, transfer_ms: 5, total_ms: 48, redirects: 1, redirect_ms: 10 };
  assert.deepEqual(waterfall(timings), {
    total: 48,
    phases: [
      { label: 'Redirects (1)', start: 0, length: 10 },
      { label: 'DNS lookup', start: 10, length: 2 },
      { label: 'TCP connect', start: 12, length: 1 },
      { label: 'Waiting (first byte)', start: 13, length: 30 },
      { label: 'Content download', start: 43, length: 5 },
    ],
  });
});
