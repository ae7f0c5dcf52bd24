// Thousands of mutated Postman files: members removed, types swapped, nulls, deep nesting and
// huge lists. Whatever arrives, the parser answers with a result of the documented shape whose
// records hold only text, so nothing it returns can break the page or the data file. The time
// bound per file is only there to catch a hang or a blow-up; it is no speed claim.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parsePmFile } from '../../ui/js/core/postman.js';
import { importEntryFromText } from '../../ui/js/core/import.js';

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), '../fixtures/postman');
const SEEDS = readdirSync(FIXTURES).filter((name) => name.endsWith('.json'))
  .map((name) => ({ name, text: readFileSync(join(FIXTURES, name), 'utf8') }));
const VALUE_MUTANTS = 4000;
const TEXT_MUTANTS = 1500;
// Only a runaway parse (a loop that never ends, work that grows without bound) reaches this;
// a machine busy with other builds can hold one small parse for seconds.
const BOUND_MS = 30000;

// A small seeded generator, so a failure can be replayed from its seed.
function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let mixed = Math.imul(state ^ (state >>> 15), 1 | state);
    mixed ^= mixed + Math.imul(mixed ^ (mixed >>> 7), 61 | mixed);
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 4294967296;
  };
  const below = (count) => Math.floor(next() * count);
  return { next, below, pick: (list) => list[below(list.length)] };
}

const MEMBER_NAMES = ['item', 'info', 'schema', 'name', 'request', 'url', 'raw', 'host', 'path', 'query', 'header', 'body', 'mode',
  'auth', 'type', 'bearer', 'basic', 'key', 'value', 'disabled', 'enabled', 'values', 'variable', '_postman_variable_scope',
  'urlencoded', 'formdata', 'options', 'language', '__proto__', 'constructor', 'toString'];

function scalar(random) {
  return random.pick([
    null, true, false, 0, -1, 1e308, 2.5, '', ' ', 'globals', 'raw', 'json', 'file', '{{x}}', '\uD800', 'é', '{', '[1',
    'bearer', 'basic', 'apikey', 'oauth2', 'noauth', 'urlencoded', 'formdata',
  ]);
}

function deepValue(random) {
  const depth = 1000 + random.below(20000);
  const asItems = random.next() < 0.5;
  let value = asItems ? [{ name: 'leaf', request: {} }] : scalar(random);
  for (let level = 0; level < depth; level += 1) value = asItems ? [{ item: value }] : random.pick([[value], { value }]);
  return value;
}

function hugeList(random) {
  const element = random.pick([null, 1, 'x', {}, { key: 'k', value: 'v' }, { name: 'r', request: 'https://a.test' }]);
  return Array.from({ length: 20_000 + random.below(60_000) }, () => element);
}

function replacement(random) {
  const roll = random.next();
  if (roll < 0.02) return deepValue(random);
  if (roll < 0.04) return hugeList(random);
  if (roll < 0.6) return scalar(random);
  return random.pick([[], {}, [scalar(random)], { [random.pick(MEMBER_NAMES)]: scalar(random) }]);
}

// Containers of the value with their member names or positions, up to a limit.
function containers(root) {
  const found = [];
  const open = [root];
  while (open.length > 0 && found.length < 5000) {
    const node = open.pop();
    if (node === null || typeof node !== 'object') continue;
    found.push(node);
    for (const child of Object.values(node)) open.push(child);
  }
  return found;
}

function mutate(value, random) {
  let root = structuredClone(value);
  const steps = 1 + random.below(6);
  for (let step = 0; step < steps; step += 1) {
    if (random.next() < 0.03) {
      root = replacement(random);
      continue;
    }
    const nodes = containers(root);
    if (nodes.length === 0) break;
    const node = random.pick(nodes);
    if (Array.isArray(node)) {
      const at = random.below(node.length + 1);
      const operation = random.below(3);
      if (operation === 0) node.splice(at, 1);
      else if (operation === 1) node[at] = null;
      else node.splice(at, 0, replacement(random));
      continue;
    }
    const keys = Object.keys(node);
    const key = keys.length > 0 && random.next() < 0.8 ? random.pick(keys) : random.pick(MEMBER_NAMES);
    const operation = random.below(3);
    if (operation === 0) delete node[key];
    // Own data members, as the JSON parser makes them, even for names like __proto__.
    else Object.defineProperty(node, key, { value: operation === 1 ? null : replacement(random), enumerable: true, writable: true, configurable: true });
  }
  return root;
}

function mutateText(text, random) {
  let out = text;
  const steps = 1 + random.below(4);
  for (let step = 0; step < steps; step += 1) {
    const at = random.below(out.length + 1);
    const roll = random.below(4);
    if (roll === 0) out = out.slice(0, at);
    else if (roll === 1) out = out.slice(0, at) + random.pick(['{', '}', '[', ']', '"', ',', ':', 'null', '1e999', '-0', '\\u0000', '\u2028']) + out.slice(at);
    else if (roll === 2) out = out.slice(0, at) + out.slice(at + 1 + random.below(20));
    else out = out.slice(0, at) + '['.repeat(5000) + out.slice(at);
  }
  return out;
}

const isText = (value) => typeof value === 'string';

function assertRows(rows, where, withFlag) {
  assert.ok(Array.isArray(rows), where);
  for (const row of rows) {
    assert.ok(isText(row.k) && isText(row.v), `${where}: a row of text`);
    if (withFlag) assert.equal(typeof row.enabled, 'boolean', `${where}: flag`);
  }
}

function assertAuth(auth, where) {
  assert.ok(isText(auth.type), `${where}: auth type`);
  for (const [member, value] of Object.entries(auth)) assert.ok(isText(value), `${where}: auth ${member}`);
}

function assertWellFormed(result, where) {
  assert.ok(['collection', 'environment', 'globals', 'unknown', 'error'].includes(result.type), `${where}: type ${result.type}`);
  if (result.type === 'unknown' || result.type === 'error') {
    assert.ok(isText(result.error) && result.error.length > 0, `${where}: message`);
    return;
  }
  const { data, stats } = result;
  if (result.type === 'collection') {
    assert.ok(isText(data.colName), `${where}: name`);
    assertAuth(data.colAuth, `${where}: collection`);
    assert.equal(stats.requests, data.requests.length, `${where}: request count`);
    assert.equal(stats.vars, data.colVars.length, `${where}: variable count`);
    assertRows(data.colVars, `${where}: variables`, false);
    for (const req of data.requests) {
      assert.match(req.id, /^i[0-9a-z]{8}$/, `${where}: id`);
      for (const member of ['name', 'method', 'url', 'body', 'bodyType']) assert.ok(isText(req[member]), `${where}: ${member}`);
      assertRows(req.params, `${where}: params`, true);
      assertRows(req.headers, `${where}: headers`, true);
      assertRows(req.formData, `${where}: form`, true);
      assertAuth(req.auth, `${where}: request`);
    }
  } else {
    assert.ok(isText(data.envName), `${where}: name`);
    assert.equal(stats.vars, data.vars.length, `${where}: variable count`);
    assertRows(data.vars, `${where}: variables`, false);
  }
  assert.doesNotThrow(() => JSON.stringify(result), `${where}: fit for the data file`);
}

function timed(run, where) {
  const started = performance.now();
  const result = run();
  const elapsed = performance.now() - started;
  assert.ok(elapsed < BOUND_MS, `${where}: took ${elapsed.toFixed(0)} ms`);
  return result;
}

test('mutated Postman values always give a well-formed result', () => {
  const random = generator(20260105);
  const seeds = SEEDS.map(({ name, text }) => ({ name, json: JSON.parse(text) }));
  for (let count = 0; count < VALUE_MUTANTS; count += 1) {
    const seed = random.pick(seeds);
    const where = `value mutant ${count} of ${seed.name}`;
    const mutant = mutate(seed.json, random);
    assertWellFormed(timed(() => parsePmFile(mutant, seed.name), where), where);
  }
});

test('mutated file text always gives an entry with a well-formed result', () => {
  const random = generator(7);
  for (let count = 0; count < TEXT_MUTANTS; count += 1) {
    const seed = random.pick(SEEDS);
    const where = `text mutant ${count} of ${seed.name}`;
    const text = mutateText(seed.text, random);
    const entry = timed(() => importEntryFromText(seed.name, text), where);
    assertWellFormed(entry.parsed, where);
  }
});
