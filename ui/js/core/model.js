// The workspace model: seed, identifiers, look-ups and the migration of files read from disk.
// Pure functions over plain data; the page's single workspace lives in store.state.

// Written into every data file we produce. Files without it come from the earlier layout,
// where auth type "none" meant what "inherit" means now.
export const LAYOUT_VERSION = 2;

const OAUTH_DEFAULTS = Object.freeze({
  oauthTokenUrl: '',
  oauthClientId: '',
  oauthClientSecret: '',
  oauthScope: '',
  oauthGrantType: 'client_credentials',
  oauthTokenField: 'access_token',
  oauthMode: 'manual',
  oauthCredMethod: 'body',
});

// The OAuth2 choices the Auth panel fills in when they are empty or missing.
const OAUTH_CHOICES = Object.freeze({
  oauthMode: 'manual',
  oauthGrantType: 'client_credentials',
  oauthTokenField: 'access_token',
  oauthCredMethod: 'body',
});

export function fillOAuthDefaults(auth) {
  for (const [member, fallback] of Object.entries(OAUTH_CHOICES)) {
    if (!auth[member]) auth[member] = fallback;
  }
  return auth;
}

export function blankColAuth() {
  return { type: 'none', token: '', user: '', pass: '', key: '', value: '' };
}

export function defaultRequestAuth() {
  return { type: 'inherit', token: '', user: '', pass: '', key: '', value: '', ...OAUTH_DEFAULTS };
}

const DEFAULT_METHOD = 'GET';

// The name of a request whose name field was left blank.
const UNTITLED_REQUEST_NAME = 'Untitled request';

// A request's name as typed: trimmed, and never empty.
export function requestNameFrom(text) {
  return String(text ?? '').trim() || UNTITLED_REQUEST_NAME;
}

export function methodOf(req) {
  return req?.method || DEFAULT_METHOD;
}

// A request as created from the sidebar, members in file order.
export function newRequestRecord(id, name) {
  return {
    id, name, method: DEFAULT_METHOD, url: '',
    params: [], pathParams: [], headers: [], body: '',
    bodyType: 'json', formData: [],
    auth: defaultRequestAuth(),
  };
}

export function newCollectionRecord(id, name) {
  return { id, name, open: true, baseUrl: '', colAuth: blankColAuth(), requests: [] };
}

const SAMPLE_API = 'https://jsonplaceholder.typicode.com';

function seedRequest(id, name, method, url, headers, body) {
  return {
    id, name, method, url,
    params: [], headers, body,
    bodyType: 'json', formData: [],
    auth: defaultRequestAuth(),
  };
}

export const DEFAULT = deepFreeze({
  collections: [
    {
      id: 'c1',
      name: 'Example API',
      open: true,
      baseUrl: '',
      colAuth: blankColAuth(),
      requests: [
        seedRequest('r1', 'List users', 'GET', `${SAMPLE_API}/users`, [], ''),
        seedRequest('r2', 'Get post', 'GET', `${SAMPLE_API}/posts/1`, [], ''),
        seedRequest('r3', 'Create post', 'POST', `${SAMPLE_API}/posts`,
          [{ k: 'Content-Type', v: 'application/json' }],
          '{\n  "title": "Hello",\n  "body": "World",\n  "userId": 1\n}'),
      ],
    },
  ],
  environments: [
    { id: 'e1', name: 'Local', vars: [{ k: 'baseUrl', v: 'http://127.0.0.1:3000' }, { k: 'token', v: '' }] },
    { id: 'e2', name: 'Staging', vars: [{ k: 'baseUrl', v: 'https://staging.example.com' }, { k: 'token', v: '' }] },
  ],
  activeEnvId: null,
});

function deepFreeze(value) {
  if (value && typeof value === 'object') {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

// Every use of the seed gets its own copy; the frozen original is never handed out.
export function seedWorkspace() {
  return structuredClone(DEFAULT);
}

const UID_LENGTH = 6;

export function uid() {
  // A single fraction can have fewer than six base-36 digits (0.5 is "0.i"), so draw until enough.
  let digits = '';
  while (digits.length < UID_LENGTH) digits += Math.random().toString(36).slice(2);
  return digits.slice(0, UID_LENGTH);
}

export function getEnv(workspace) {
  return workspace.environments?.find((env) => env.id === workspace.activeEnvId) ?? null;
}

export function findCollection(workspace, colId) {
  return workspace.collections.find((col) => col.id === colId) ?? null;
}

export function getColForReq(workspace, reqId) {
  return workspace.collections.find((col) => col.requests.some((req) => req.id === reqId)) ?? null;
}

export function getReqById(workspace, reqId) {
  let found = null;
  for (const col of workspace.collections) {
    const req = col.requests.find((r) => r.id === reqId);
    if (req) found = req;
  }
  return found;
}

function writtenByCurrentLayout(workspace) {
  return typeof workspace.layoutVersion === 'number' && workspace.layoutVersion >= LAYOUT_VERSION;
}

// Brings a workspace read from a data file up to the current layout, in place.
export function migrateState(workspace) {
  if (!workspace || !Array.isArray(workspace.collections)) return workspace;
  const noneMeansInherit = !writtenByCurrentLayout(workspace);
  for (const col of workspace.collections) {
    if (!col || typeof col !== 'object') continue;
    if (!('baseUrl' in col)) col.baseUrl = '';
    if (col.colAuth == null) col.colAuth = blankColAuth();
    if (!Array.isArray(col.requests)) continue;
    for (const req of col.requests) {
      if (!req || typeof req !== 'object') continue;
      if (req.auth == null) {
        req.auth = defaultRequestAuth();
        continue;
      }
      if (noneMeansInherit && req.auth.type === 'none') req.auth.type = 'inherit';
      for (const [member, fallback] of Object.entries(OAUTH_DEFAULTS)) {
        if (req.auth[member] === undefined || req.auth[member] === '') req.auth[member] = fallback;
      }
    }
  }
  return workspace;
}

// Gives each record of a list an id no earlier record holds: the first to use an id keeps it;
// a later one, or one without an id, gets a fresh id that no record of the list uses.
function giveOwnIds(records, newId) {
  const taken = new Set(records.map((record) => record.id));
  const kept = new Set();
  for (const record of records) {
    if (record.id != null && !kept.has(record.id)) {
      kept.add(record.id);
      continue;
    }
    let id;
    do id = newId(); while (taken.has(id));
    taken.add(id);
    kept.add(id);
    record.id = id;
  }
}

// Every action finds its record by id, so a file edited by hand or merged, where two records
// share one, would have one action act on both. Collections, requests (across all
// collections, as a request id alone finds its collection) and environments each get ids of
// their own, in place; the active environment stays the first of its id.
export function makeIdsUnique(workspace, newId = uid) {
  const collections = workspace.collections ?? [];
  giveOwnIds(collections, newId);
  giveOwnIds(collections.flatMap((col) => col.requests ?? []), newId);
  giveOwnIds(workspace.environments ?? [], newId);
  return workspace;
}
