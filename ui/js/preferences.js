// The preferences kept in the web view's local storage, some of them one per data file. Storage can be missing or refuse
// a write (private mode, quota); a preference then simply is not kept, and the page goes on.
const PREFERENCE_KEYS = Object.freeze({
  dataPath: 'lapi_data_path',
  sidebarWidth: 'lapi_sb_width',
  theme: 'lapi_theme',
  cookieJar: 'korvane_cookies',
});

// The stored key of a preference kept per data file (or per unlinked workspace: key '').
const keyedName = (name, key) => `${PREFERENCE_KEYS[name]}:${key}`;

export function readKeyedPreference(name, key) {
  try {
    return localStorage.getItem(keyedName(name, key));
  } catch {
    return null;
  }
}

export function writeKeyedPreference(name, key, value) {
  try {
    if (value === null) localStorage.removeItem(keyedName(name, key));
    else localStorage.setItem(keyedName(name, key), String(value));
  } catch (error) {
    console.error(`Preference ${name} not stored:`, error);
  }
}

// The stored text, or null when there is none or storage cannot be read.
export function readPreference(name) {
  try {
    return localStorage.getItem(PREFERENCE_KEYS[name]) || null;
  } catch {
    return null;
  }
}

export function writePreference(name, value) {
  try {
    localStorage.setItem(PREFERENCE_KEYS[name], String(value));
  } catch (error) {
    console.error(`Preference ${name} not stored:`, error);
  }
}

export function forgetPreference(name) {
  try {
    localStorage.removeItem(PREFERENCE_KEYS[name]);
  } catch (error) {
    console.error(`Preference ${name} not removed:`, error);
  }
}
