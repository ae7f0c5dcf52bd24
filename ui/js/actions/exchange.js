// One exchange of a composed send, as every sender makes it (the Send button and a collection
// run): the workspace's network settings and the jar's cookies go with it, and the cookies the
// answer sets are kept.
import { responseRecord } from '../core/response.js';
import { host } from '../host.js';
import { networkFor, forgetRefusedSecrets } from './network.js';
import { jarCookieHeader, takeCookies } from './cookies.js';
import { withJarCookies } from '../core/cookies.js';

// request: the stored request or working copy (its opt-outs); composed: what composeSend made.
// Resolves with the host's answer and the response record the viewer keeps. With `live`, an
// answer of type text/event-stream resolves at its head, marked event_stream, for
// actions/live-answer.js to read; any other answer is the same either way.
export async function exchange(request, composed, requestId, { live = false } = {}) {
  let network = networkFor(request, composed.opts.url);
  if (network instanceof Promise) network = await network;
  if (network === null) throw new Error('cancelled: a password the network settings need was not given');
  const headers = withJarCookies(composed.opts.headers, jarCookieHeader(request, composed.opts.url));
  const opts = { ...composed.opts, headers, requestId, ...(network && { network }), ...(live && { streamEvents: true }) };
  let answer;
  try {
    answer = await host.invoke('send_request', { opts });
  } catch (error) {
    if (network) await forgetRefusedSecrets(composed.opts.url, { error });
    throw error;
  }
  if (network && answer.status === 407) await forgetRefusedSecrets(composed.opts.url, { status: 407 });
  await takeCookies(request, answer, composed.opts.url);
  const record = responseRecord(answer, { verify: network?.tls.verify, decompress: network?.decompress });
  return { answer, record };
}
