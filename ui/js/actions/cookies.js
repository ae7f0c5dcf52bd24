// The workspace's cookie jar. It lives in this machine's local storage under the data file's
// path, not in the data file: cookies are one user's sessions and must not travel with a
// workspace shared with a team, nor land in the daily logs. Session cookies (no expiry) are
// kept in memory only and end with the run, as in a browser.
import {
  cookieHeader, readJar, isExpired, sameCookie, answerCookies, parentDomainsNamed, publicSuffixesAmong, storeAnswerCookies,
} from '../core/cookies.js';
import { readSettings, usesCookies } from '../core/network-settings.js';
import { store, notify } from '../store.js';
import { readKeyedPreference, writeKeyedPreference } from '../preferences.js';
import { host } from '../host.js';

// Jars read this run, by workspace key.
const jars = new Map();

const workspaceKey = () => store.dataFilePath ?? '';

function loadJar(key) {
  if (jars.has(key)) return jars.get(key);
  let stored = [];
  try {
    stored = readJar(JSON.parse(readKeyedPreference('cookieJar', key) ?? '[]'));
  } catch {
    // A damaged store starts an empty jar rather than stopping the send.
  }
  jars.set(key, stored);
  return stored;
}

function saveJar(key, jar) {
  jars.set(key, jar);
  const lasting = jar.filter((cookie) => cookie.expires !== null);
  writeKeyedPreference('cookieJar', key, lasting.length > 0 ? JSON.stringify(lasting) : null);
  notify('cookies');
}

// The cookies of the workspace, expired ones left out.
export function currentCookies(now = Date.now()) {
  return loadJar(workspaceKey()).filter((cookie) => !isExpired(cookie, now));
}

function cookiesApply(request) {
  return usesCookies(readSettings(store.state.settings), request);
}

// The Cookie header's value the jar adds to a send of `request` to `url`, or ''.
export function jarCookieHeader(request, url, now = Date.now()) {
  if (!cookiesApply(request)) return '';
  return cookieHeader(loadJar(workspaceKey()), url, now);
}

// Keeps what the answer to a send of `request` to `url` set, on its way through redirects too.
export async function takeCookies(request, answer, url, now = Date.now()) {
  if (!cookiesApply(request)) return;
  const sets = answerCookies(answer, url);
  if (sets.length === 0) return;
  const publicSuffixes = await publicSuffixesAmong(parentDomainsNamed(sets), (domains) => host.invoke('public_suffixes', { domains }));
  const key = workspaceKey();
  saveJar(key, storeAnswerCookies(loadJar(key), sets, now, publicSuffixes));
}

// Edits one cookie's value, or deletes it; the cookie is named by name, domain and path.
export function editCookie(cookie, value) {
  const key = workspaceKey();
  saveJar(key, loadJar(key).map((kept) => (sameCookie(kept, cookie) ? { ...kept, value } : kept)));
}

export function deleteCookie(cookie) {
  const key = workspaceKey();
  saveJar(key, loadJar(key).filter((kept) => !sameCookie(kept, cookie)));
}

export function clearCookies() {
  saveJar(workspaceKey(), []);
}
