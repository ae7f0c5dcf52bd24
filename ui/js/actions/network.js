// The network settings of the workspace as each exchange sends them, with the secrets they
// need. Secrets are kept in the desktop's secret store through the host; where none runs, the
// user is asked once after start-up and the answer stays in this page's memory only. No secret
// is ever put in the workspace, a log entry or the console.
import { networkOption, readSettings, secretsNeeded, refusedSecrets } from '../core/network-settings.js';
import { store, notify } from '../store.js';
import { host } from '../host.js';

// Secrets known this run, by the ids of secretsNeeded.
const remembered = new Map();
// How the user is asked for a secret the store does not hold: ({ label }) => text or null.
let askUser = async () => null;

export function setSecretAsker(ask) {
  askUser = ask;
}

export function workspaceSettings() {
  return readSettings(store.state.settings);
}

// Merges a change into the workspace's settings and has it written to the data file.
export function updateSettings(change) {
  const current = store.state.settings ?? {};
  const next = { ...current };
  for (const [key, value] of Object.entries(change)) {
    const isGroup = value !== null && typeof value === 'object' && !Array.isArray(value);
    next[key] = isGroup ? { ...(current[key] ?? {}), ...value } : value;
  }
  store.state.settings = next;
  notify('workspace', { persist: true, redraw: false });
}

async function lookupStored(id) {
  try {
    const found = await host.invoke('lookup_secret', { id });
    return typeof found === 'string' ? found : null;
  } catch {
    return null;
  }
}

// Keeps a secret typed into the settings panel: in the secret store when one answers, and for
// this run in any case. An empty text forgets it.
export async function rememberSecret(id, value) {
  if (value === '') {
    remembered.delete(id);
    try {
      await host.invoke('clear_secret', { id });
    } catch {
      // No store to clear: the memory is all there was.
    }
    return;
  }
  remembered.set(id, value);
  try {
    await host.invoke('store_secret', { id, value });
  } catch {
    // Without a secret store the secret lives for this run only.
  }
}

async function secretFor(need) {
  if (remembered.has(need.id)) return remembered.get(need.id);
  const stored = await lookupStored(need.id);
  if (stored !== null) {
    remembered.set(need.id, stored);
    return stored;
  }
  const typed = await askUser(need);
  if (typed === null || typed === undefined) return null;
  // Kept in the store when one runs, so the next start does not ask again.
  await rememberSecret(need.id, typed);
  return typed;
}

async function withSecrets(needs, build) {
  const secrets = {};
  for (const need of needs) {
    const value = await secretFor(need);
    if (value === null) return null;
    secrets[need.id] = value;
  }
  return build(secrets);
}

// The `network` member of send_request's options for `request` sent to `url`: undefined for
// the host's defaults, null when the user declined to give a secret it needs. Answers at once
// when every secret needed is known, so a send goes out in the same turn as its click; else a
// promise, once the store or the user has answered.
export function networkFor(request, url) {
  const rawSettings = store.state.settings;
  const build = (secrets) => networkOption({ rawSettings, request, url, secrets });
  const needs = secretsNeeded(readSettings(rawSettings), url);
  if (needs.every((need) => remembered.has(need.id))) {
    return build(Object.fromEntries(needs.map((need) => [need.id, remembered.get(need.id)])));
  }
  return withSecrets(needs, build);
}

// After an exchange: a secret the peer refused (the proxy answered 407, the certificate file
// would not open with the passphrase) is forgotten, here and in the store, so the next send
// asks for it again instead of repeating the wrong one.
export async function forgetRefusedSecrets(url, { status = null, error = null } = {}) {
  for (const id of refusedSecrets(workspaceSettings(), url, { status, error })) {
    await rememberSecret(id, '');
  }
}
