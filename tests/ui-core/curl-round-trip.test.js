import { test } from 'node:test';
import assert from 'node:assert/strict';
import { composeSend } from '../../ui/js/core/compose.js';
import { resolveEffectiveAuth } from '../../ui/js/core/auth.js';
import { defaultRequestAuth } from '../../ui/js/core/model.js';
import { paramRowsFromUrl } from '../../ui/js/core/url.js';
import { sentRequest, wireUrl } from '../../ui/js/core/curl/sent.js';
import { curlCommand } from '../../ui/js/core/curl/write.js';
import { parseCurlCommand } from '../../ui/js/core/curl/parse.js';
import { roundTripRequests } from '../fixtures/curl/requests.js';

// The request record a command should read back as: the original's fields as a send uses them
// (enabled rows, no body without a body method, the auth in force in its short form).
function expectedRecord(original, composed, overrides = {}) {
  const { auth } = resolveEffectiveAuth(original.auth, original.collection);
  const sendsBody = composed.opts.body !== null;
  const shortAuth = {
    bearer: () => ({ type: 'bearer', token: auth.token }),
    basic: () => ({ type: 'basic', user: auth.user, pass: auth.pass ?? '' }),
  }[auth?.type]?.() ?? null;
  const url = wireUrl(composed.opts.url);
  const record = {
    name: `${composed.opts.method.toUpperCase()} ${/^\w+:\/\/[^/?#]*([^?#]*)/.exec(url)[1] || '/'}`,
    method: composed.opts.method.toUpperCase(),
    url,
    params: paramRowsFromUrl(url),
    pathParams: [],
    headers: (original.headers ?? []).filter((row) => row.k && row.enabled !== false).map(({ k, v }) => ({ k, v, enabled: true })),
    bodyType: sendsBody ? original.bodyType : 'none',
    body: sendsBody && original.bodyType !== 'form' ? original.body : '',
    formData: sendsBody && original.bodyType === 'form' ? original.formData.filter((row) => row.k && row.enabled !== false).map(({ k, v }) => ({ k, v, enabled: true })) : [],
    auth: shortAuth,
  };
  return { ...record, ...overrides };
}

function compose(request, collection = null, env = null) {
  return composeSend({ request, urlText: request.url, collection, auth: resolveEffectiveAuth(request.auth, collection), env });
}

// The parsed record in the workspace's form, sent again without collection or environment.
function resend(parsed) {
  return compose({ ...parsed, auth: { ...defaultRequestAuth(), type: 'none', ...(parsed.auth ?? {}) } });
}

test('a request copied as cURL and pasted back is the same request and sends the same bytes', () => {
  for (const dialect of ['bash', 'cmd']) {
    for (const { name, request, collection, env, expect = {}, cmdExpect = {} } of roundTripRequests()) {
      const composed = compose(request, collection, env);
      const command = curlCommand(sentRequest(composed, { secrets: true }), { dialect });
      const parsed = parseCurlCommand(command, dialect);
      const overrides = dialect === 'cmd' ? { ...expect, ...cmdExpect } : expect;
      const label = `${dialect}: ${name}\n${command}`;
      assert.deepEqual(parsed.request, expectedRecord({ ...request, collection }, composed, overrides), label);
      assert.deepEqual(parsed.notes, [], label);
      if (!cmdExpect.body) {
        assert.deepEqual(sentRequest(resend(parsed.request), { secrets: true }), sentRequest(composed, { secrets: true }), label);
      }
    }
  }
});

test('the dialect is told from the copied text itself, so a paste needs no choice', () => {
  for (const { request, collection, env } of roundTripRequests()) {
    const sent = sentRequest(compose(request, collection, env), { secrets: true });
    for (const dialect of ['bash', 'cmd']) {
      const command = curlCommand(sent, { dialect });
      assert.deepEqual(parseCurlCommand(command).request, parseCurlCommand(command, dialect).request, command);
    }
  }
});
