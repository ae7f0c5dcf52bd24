// Fetching a Bearer token by the OAuth2 client-credentials grant. The token goes into the auth
// record that asked for it, whichever tab is shown when the answer comes; every fetch is logged,
// never with the secret or the token.
import { getEnv } from '../core/model.js';
import { tokenRequest, readTokenAnswer } from '../core/oauth.js';
import { oauthLogMembers } from '../core/log-entry.js';
import { errorText } from '../core/error-text.js';
import { store, notify } from '../store.js';
import { host } from '../host.js';
import { writeLog } from './console.js';
import { networkFor } from './network.js';

// { missing } when a required setting is empty (nothing is sent); else, once the answer is in
// and logged, { token, expiresIn } or { failure }.
export async function requestToken(auth) {
  const request = tokenRequest(auth, getEnv(store.state));
  if (request.missing) return request;
  const { opts, tokenUrl, tokenField, credMethod, secrets } = request;
  let outcome;
  try {
    // The token request goes out as every send does: through the same proxy, with the same
    // certificates and time-out.
    let network = networkFor({}, opts.url);
    if (network instanceof Promise) network = await network;
    if (network === null) throw new Error('cancelled: a password the network settings need was not given');
    outcome = readTokenAnswer(await host.invoke('send_request', { opts: { ...opts, ...(network && { network }) } }), tokenField);
  } catch (error) {
    outcome = { failure: errorText(error) };
  }
  if (outcome.failure !== undefined) {
    await writeLog(oauthLogMembers({ tokenUrl, error: outcome.failure, secrets }));
    return outcome;
  }
  auth.token = outcome.token;
  notify('draft', { field: 'auth' });
  // The record is the stored request's own since its Auth tab was chosen (that commit shares
  // it), so the token reaches the file with this write whichever tab is active by now.
  notify('workspace', { persist: true, redraw: false });
  await writeLog(oauthLogMembers({ tokenUrl, expiresIn: outcome.expiresIn, credMethod, secrets }));
  return outcome;
}
