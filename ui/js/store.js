// Page-wide state shared by every module, and the announcements of its changes. Actions
// change the state and then announce what changed; views listen and redraw.
import { seedWorkspace } from './core/model.js';
import { readPreference } from './preferences.js';

// What may change, each announced under its own topic.
const TOPICS = Object.freeze([
  // the workspace's records; detail { persist } says whether it must reach the file, { commit }
  // that only the active tab's request changed, { redraw: false } that nothing drawn changed
  'workspace',
  'tabs', // which tabs are open and which is active
  'draft', // the active tab's working copy, edited in place; detail { field }
  'editorTab', // the editor tab shown in the active request tab
  // the link to the data file; detail { saved } after a successful write, { saveFailure } after
  // a failed one, { failure } after a failed load
  'file',
  'send', // a send started or ended
  'response', // a response arrived for a tab
  'live', // a live answer of a tab received events or ended; detail { tab, added }
  'socket', // a tab's WebSocket connection changed state or got messages; detail { tab, added }
  'console', // the console's entries
  'environments', // the environments and the active one
  // a collection run; detail { started }, { result } after each send, { ended }
  'run',
  'cookies', // the cookie jar of the workspace
]);

const events = new EventTarget();

export const store = {
  // The workspace: collections, environments, the active environment.
  state: seedWorkspace(),
  // The linked data file. Stays null until the stored path has been confirmed by a
  // successful load, so nothing is written to a file we could not read.
  dataFilePath: null,
  // The path kept in local storage from an earlier run, or null.
  storedDataPath: readPreference('dataPath'),
  // Why the last write to the linked file failed, or null once a write succeeds or another
  // file is linked: the workspace on screen is then not what the file holds.
  saveFailure: null,
  // The open request tabs in opening order: { reqId, current, editorTab, response }.
  tabs: [],
  // The position of the active tab in tabs, or -1 with no tab open.
  activeTabIdx: -1,
  // The console's entries, oldest first.
  consoleLogs: [],
  // The last collection run, running or ended, or null: { collectionId, collection, startedAt,
  // iterations, planned, results, ended (null while running), durationMs }.
  run: null,
  // The record of the active request tab, or null with no tab open.
  get activeTabRecord() {
    return this.tabs[this.activeTabIdx] ?? null;
  },
  // The active tab's working copy, or null.
  get current() {
    return this.activeTabRecord?.current ?? null;
  },
  // The id of the request the active tab shows, or null.
  get activeReqId() {
    return this.activeTabRecord?.reqId ?? null;
  },
  // The editor tab (params, headers, body, auth) the active request tab shows.
  get activeEditorTab() {
    return this.activeTabRecord?.editorTab || 'params';
  },
  // The body text of the active tab's last response, or null.
  get lastResponseText() {
    return this.activeTabRecord?.response?.text ?? null;
  },
};

function checkTopic(topic) {
  if (!TOPICS.includes(topic)) throw new Error(`unknown change topic: ${topic}`);
}

export function notify(topic, detail = {}) {
  checkTopic(topic);
  events.dispatchEvent(new CustomEvent(topic, { detail }));
}

// fn(detail) runs after every announcement of the topic. Returns the function that stops it.
export function onChange(topic, fn) {
  checkTopic(topic);
  const listener = (event) => fn(event.detail);
  events.addEventListener(topic, listener);
  return () => events.removeEventListener(topic, listener);
}
