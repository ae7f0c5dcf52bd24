// The OAuth2 client-credentials grant: the token request made from a request's auth record,
// and what its answer means.
import { resolveVars } from './variables.js';
import { base64OfCredentials } from './auth.js';

const trimmed = (value) => String(value ?? '').trim();

// The settings as the fetch reads them, defaults filled in.
function settingsOf(auth) {
  return {
    tokenUrl: trimmed(auth.oauthTokenUrl),
    clientId: trimmed(auth.oauthClientId),
    clientSecret: trimmed(auth.oauthClientSecret),
    scope: trimmed(auth.oauthScope),
    tokenField: trimmed(auth.oauthTokenField) || 'access_token',
    credMethod: auth.oauthCredMethod === 'header' ? 'header' : 'body',
    grantType: trimmed(auth.oauthGrantType) || 'client_credentials',
  };
}

const REQUIRED = [
  ['tokenUrl', 'Token URL is required'],
  ['clientId', 'Client ID is required'],
  ['clientSecret', 'Client Secret is required'],
];

// The message for the first required setting left empty, or null.
export function missingSetting(auth) {
  const settings = settingsOf(auth);
  return REQUIRED.find(([name]) => settings[name] === '')?.[1] ?? null;
}

// { missing } naming the first required setting left empty, or the request to send:
// { opts, tokenUrl, tokenField, credMethod, secrets }. Placeholders are filled in the token URL,
// the client id and the secret; the scope and the grant type go as typed. `secrets` (the client
// secret as sent) are what the log masks wherever they show.
export function tokenRequest(auth, env) {
  const missing = missingSetting(auth);
  if (missing) return { missing };
  const settings = settingsOf(auth);
  const url = resolveVars(settings.tokenUrl, env);
  const id = resolveVars(settings.clientId, env);
  const secret = resolveVars(settings.clientSecret, env);
  const headers = { 'Content-Type': 'application/x-www-form-urlencoded', Accept: 'application/json' };
  const fields = [['grant_type', settings.grantType]];
  if (settings.scope) fields.push(['scope', settings.scope]);
  if (settings.credMethod === 'body') fields.push(['client_id', id], ['client_secret', secret]);
  else headers.Authorization = `Basic ${base64OfCredentials(`${id}:${secret}`)}`;
  return {
    opts: { method: 'POST', url, headers, body: new URLSearchParams(fields).toString() },
    tokenUrl: url,
    tokenField: settings.tokenField,
    credMethod: settings.credMethod,
    secrets: [secret],
  };
}

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function parsed(text) {
  try {
    return { value: JSON.parse(text) };
  } catch {
    return null;
  }
}

const filled = (value) => (value === undefined || value === null || value === '' ? null : String(value));

// Seconds until expiry from expires_in: a number, or the leading digits of a text; null when
// missing, zero or no number.
export function expiresInSeconds(value) {
  if (!value) return null;
  const seconds = parseInt(String(value), 10);
  return Number.isNaN(seconds) || seconds === 0 ? null : seconds;
}

// { token, expiresIn } from a good answer, or { failure } with the message to show. A failure
// names the answer's fields, never their values.
export function readTokenAnswer({ status, body }, tokenField) {
  const json = parsed(body);
  const members = json && isObject(json.value) ? json.value : {};
  if (status < 200 || status >= 300) {
    return { failure: filled(members.error_description) ?? filled(members.error) ?? `HTTP ${status}` };
  }
  if (!json) return { failure: 'Token endpoint did not return valid JSON' };
  const token = Object.hasOwn(members, tokenField) ? filled(members[tokenField]) : null;
  if (token === null) {
    return { failure: `Field "${tokenField}" not found in response. Got: ${Object.keys(members).join(', ')}` };
  }
  return { token, expiresIn: expiresInSeconds(members.expires_in) };
}

// The time left as the status line shows it: "59m 07s".
export function countdownText(secondsLeft) {
  return `${Math.floor(secondsLeft / 60)}m ${String(secondsLeft % 60).padStart(2, '0')}s`;
}
