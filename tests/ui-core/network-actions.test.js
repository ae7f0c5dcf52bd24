import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, workspaceOf, collection, request } from './support/page.js';
import { networkFor, setSecretAsker, rememberSecret } from '../../ui/js/actions/network.js';
import { store } from '../../ui/js/store.js';

const PROXY = { mode: 'manual', url: 'http://proxy:3128', user: 'ann' };
const ID = 'proxy:ann@http://proxy:3128';

function start(host) {
  resetPage({ workspace: { ...workspaceOf(collection('c', [request('r', 'R')])), settings: { proxy: PROXY } }, host });
}

// Each case starts a run afresh: what the store holds, what the user types, and what the
// network option then carries, how often the user was asked, and what the store holds after.
test('a secret comes from memory, else the secret store, else the user, once', async () => {
  const cases = [
    { name: 'from the store', store: { [ID]: 'stored' }, typed: 'never', password: 'stored', asked: 0, after: { [ID]: 'stored' } },
    { name: 'typed, then kept in the store', store: {}, typed: 'typed', password: 'typed', asked: 1, after: { [ID]: 'typed' } },
    { name: 'typed without a store', store: undefined, typed: 'typed', password: 'typed', asked: 1, after: undefined },
  ];
  for (const c of cases) {
    // Forgetting with no store forgets what this run knew and leaves the store as set below.
    start({});
    await rememberSecret(ID, '');
    fake.config.secretStore = c.store && { ...c.store };
    let asked = 0;
    setSecretAsker(async ({ label }) => {
      asked += 1;
      assert.equal(label, 'Password of ann for the proxy http://proxy:3128');
      return c.typed;
    });
    for (let send = 0; send < 2; send += 1) {
      const network = await networkFor({}, 'https://api.test/');
      assert.equal(network.proxy.password, c.password, c.name);
    }
    assert.equal(asked, c.asked, c.name);
    assert.deepEqual(fake.config.secretStore, c.after, c.name);
    assert.equal(JSON.stringify(store.state).includes(c.password), false, `${c.name}: not in the workspace`);
  }
});

test('a declined prompt stops the send; a settled secret answers in the same turn', async () => {
  start({});
  await rememberSecret(ID, '');
  setSecretAsker(async () => null);
  assert.equal(await networkFor({}, 'https://api.test/'), null);
  await rememberSecret(ID, 'given');
  const network = networkFor({}, 'https://api.test/');
  assert.equal(network instanceof Promise, false);
  assert.equal(network.proxy.password, 'given');
});
