import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fake, resetPage, request, collection } from './support/page.js';
import { store } from '../../ui/js/store.js';
import { loadRequest } from '../../ui/js/actions/tabs.js';
import { sendRequest } from '../../ui/js/actions/send.js';
import { requestToken } from '../../ui/js/actions/oauth.js';
import { CREDENTIAL_MASK } from '../../ui/js/core/log-entry.js';

const SECRETS = /5ecret|k3y-value|c00kie|pr0xy|cl1ent|pw0rd/;

const loggedLines = () => fake.calls.filter((call) => call.name === 'append_log').map((call) => call.args.line);
const sentOptions = () => fake.calls.find((call) => call.name === 'send_request').args.opts;

// The host's own failure text quotes the URL as it was sent to it.
function refusing(url) {
  return `error sending request for url (${url}): Connection refused (os error 111)`;
}

test('a failed send is logged and kept in the console with none of its secrets, though the host\'s text quotes them', async () => {
  const sentUrl = 'http://bob:5ecret@127.0.0.1:9/items?key=k3y-value';
  const workspace = {
    collections: [collection('c', [request('r', 'Secretive', {
      url: 'http://bob:5ecret@127.0.0.1:9/items?key={{key}}',
      headers: [{ k: 'Cookie', v: 'sid=c00kie' }, { k: 'Proxy-Authorization', v: 'Basic pr0xy' }],
      auth: { type: 'apikey', key: 'X-Api-Key', value: '{{key}}' },
    })])],
    environments: [{ id: 'e', name: 'Local', vars: [{ k: 'key', v: 'k3y-value' }] }],
    activeEnvId: 'e',
  };
  resetPage({ workspace, host: { sendError: refusing(sentUrl) } });
  loadRequest('r');
  await sendRequest();

  assert.equal(sentOptions().url, sentUrl, 'the host gets the URL as composed');
  const [line] = loggedLines();
  assert.doesNotMatch(line, SECRETS);
  assert.doesNotMatch(JSON.stringify(store.consoleLogs), SECRETS);
  const entry = JSON.parse(line);
  const loggedUrl = `http://bob:${CREDENTIAL_MASK}@127.0.0.1:9/items?key=${CREDENTIAL_MASK}`;
  assert.equal(entry.request.url, loggedUrl);
  assert.equal(entry.error.message, refusing(loggedUrl));
  assert.deepEqual(entry.request.resolvedHeaders, { Cookie: CREDENTIAL_MASK, 'Proxy-Authorization': CREDENTIAL_MASK, 'X-Api-Key': CREDENTIAL_MASK });
});

test('a token fetch is logged without the URL\'s password or the client secret, answered or not', async () => {
  const auth = {
    type: 'oauth2', oauthTokenUrl: 'https://app:pw0rd@idp.test/token?audience=cl1ent', oauthClientId: 'app',
    oauthClientSecret: 'cl1ent', oauthCredMethod: 'body',
  };
  const loggedUrl = `https://app:${CREDENTIAL_MASK}@idp.test/token?audience=${CREDENTIAL_MASK}`;
  const answered = { status: 200, status_text: 'OK', headers: {}, body: '{"access_token":"t","expires_in":60}', elapsed_ms: 1 };
  const cases = [
    [{ sendError: refusing(auth.oauthTokenUrl) }, { tokenUrl: loggedUrl, error: { message: refusing(loggedUrl) } }],
    [{ sendError: undefined, sendAnswer: answered }, { tokenUrl: loggedUrl, token: CREDENTIAL_MASK, expiresIn: 60 }],
  ];
  for (const [host, expected] of cases) {
    resetPage({ workspace: { collections: [], environments: [], activeEnvId: null }, host });
    await requestToken(auth);
    const [line] = loggedLines();
    assert.doesNotMatch(line, SECRETS);
    assert.doesNotMatch(JSON.stringify(store.consoleLogs), SECRETS);
    const entry = JSON.parse(line);
    for (const [member, value] of Object.entries(expected)) assert.deepEqual(entry[member], value, member);
  }
});
