// The page's surroundings in node, for the DOM-free modules: local storage in memory and the
// same fake host the browser tests use. Import this before any module of the page, since the
// page takes the host once at load.
import { installFakeHost } from '../../../support/page/fake-host.js';
import { store, onChange } from '../../../ui/js/store.js';

class MemoryStorage {
  #items = new Map();
  getItem(key) { return this.#items.has(key) ? this.#items.get(key) : null; }
  setItem(key, value) { this.#items.set(key, String(value)); }
  removeItem(key) { this.#items.delete(key); }
  clear() { this.#items.clear(); }
}

globalThis.localStorage = new MemoryStorage();
globalThis.window = globalThis;
installFakeHost({});
export const fake = globalThis.__fake;

// A fresh start for each test: the host's files and answers, storage, and the page's state.
export function resetPage({ workspace, host = {} } = {}) {
  fake.calls.length = 0;
  fake.files.clear();
  for (const [path, text] of Object.entries(host.files ?? {})) fake.files.set(path, text);
  Object.assign(fake.config, { readErrors: {}, writeErrors: {}, pendingReads: [], openAnswer: null, saveAnswer: null, appendLogError: null, holdAppends: false, streamParts: undefined, wsParts: undefined, wsConnectError: undefined, wsProtocol: undefined, ...host });
  localStorage.clear();
  Object.assign(store, { state: workspace, dataFilePath: null, storedDataPath: null, saveFailure: null, tabs: [], activeTabIdx: -1, consoleLogs: [] });
}

export function request(id, name, extra = {}) {
  return { id, name, method: 'GET', url: `https://api.test/${id}`, params: [], headers: [], body: '', bodyType: 'json', formData: [], ...extra };
}

export function workspaceOf(...collections) {
  return { collections, environments: [], activeEnvId: null };
}

export function collection(id, requests, extra = {}) {
  return { id, name: `Collection ${id}`, open: true, baseUrl: '', requests, ...extra };
}

// What is announced under the topics while fn runs, each detail with its topic.
export function announcedDuring(topics, fn) {
  const seen = [];
  const stops = topics.map((topic) => onChange(topic, (detail) => seen.push({ topic, ...detail })));
  try {
    fn();
  } finally {
    stops.forEach((stop) => stop());
  }
  return seen;
}
