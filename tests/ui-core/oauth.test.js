import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tokenRequest, readTokenAnswer, expiresInSeconds, countdownText, missingSetting } from '../../ui/js/core/oauth.js';

const auth = (extra = {}) => ({
  oauthTokenUrl: ' {{idp}}/oauth/token ', oauthClientId: '{{id}}', oauthClientSecret: 'se cret', oauthScope: '',
  oauthGrantType: '', oauthTokenField: '', oauthCredMethod: 'body', ...extra,
});
const env = { vars: [{ k: 'idp', v: 'https://idp.test' }, { k: 'id', v: 'app 1' }, { k: 's', v: 'x' }] };

test('the token request: settings checked in order, placeholders filled where they may be, the form in order', () => {
  assert.equal(missingSetting(auth({ oauthTokenUrl: ' ', oauthClientSecret: '' })), 'Token URL is required');
  assert.equal(missingSetting(auth({ oauthClientId: '' })), 'Client ID is required');
  assert.equal(missingSetting(auth({ oauthClientSecret: '  ' })), 'Client Secret is required');
  assert.deepEqual(tokenRequest(auth({ oauthClientId: '' }), env), { missing: 'Client ID is required' });

  const body = tokenRequest(auth(), env);
  assert.deepEqual(body, {
    opts: {
      method: 'POST', url: 'https://idp.test/oauth/token',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded', Accept: 'application/json' },
      body: 'grant_type=client_credentials&client_id=app+1&client_secret=se+cret',
    },
    tokenUrl: 'https://idp.test/oauth/token', tokenField: 'access_token', credMethod: 'body', secrets: ['se cret'],
  });
  const header = tokenRequest(auth({ oauthCredMethod: 'header', oauthScope: 'read {{s}}', oauthGrantType: ' custom ' }), env);
  assert.equal(header.opts.body, 'grant_type=custom&scope=read+%7B%7Bs%7D%7D', 'scope and grant type as typed');
  assert.equal(header.opts.headers.Authorization, `Basic ${Buffer.from('app 1:se cret').toString('base64')}`);
  assert.equal(tokenRequest(auth({ oauthCredMethod: 'header', oauthClientSecret: 'Ω' }), null).opts.headers.Authorization,
    `Basic ${Buffer.from('{{id}}:Ω').toString('base64')}`, 'beyond U+00FF: UTF-8');
});

// Status, body, token field name, and what the answer means.
const answerCases = [
  [200, '{"access_token":"t1","expires_in":3600}', 'access_token', { token: 't1', expiresIn: 3600 }],
  [201, '{"id_token":"t2","expires_in":"120abc"}', 'id_token', { token: 't2', expiresIn: 120 }],
  [200, '{"access_token":"t3","expires_in":0}', 'access_token', { token: 't3', expiresIn: null }],
  [200, '{"access_token":"t4","expires_in":"soon"}', 'access_token', { token: 't4', expiresIn: null }],
  [401, '{"error":"invalid_client"}', 'access_token', { failure: 'invalid_client' }],
  [400, '{"error":"x","error_description":"Bad secret"}', 'access_token', { failure: 'Bad secret' }],
  [401, 'Unauthorized', 'access_token', { failure: 'HTTP 401' }],
  [302, '', 'access_token', { failure: 'HTTP 302' }],
  [200, '<html>', 'access_token', { failure: 'Token endpoint did not return valid JSON' }],
  [200, '{"token_type":"bearer","secret_thing":"v"}', 'access_token', { failure: 'Field "access_token" not found in response. Got: token_type, secret_thing' }],
  [200, '{"access_token":""}', 'access_token', { failure: 'Field "access_token" not found in response. Got: access_token' }],
];

test('the token answer: failures by status, JSON and field; expiry from a number or leading digits', () => {
  for (const [status, body, field, meaning] of answerCases) {
    assert.deepEqual(readTokenAnswer({ status, body }, field), meaning, `${status} ${body}`);
  }
  assert.equal(expiresInSeconds(undefined), null);
  assert.equal(expiresInSeconds(90.9), 90);
});

test('the countdown text', () => {
  assert.deepEqual([3600, 3547, 61, 5].map(countdownText), ['60m 00s', '59m 07s', '1m 01s', '0m 05s']);
});
