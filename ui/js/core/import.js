// The import's rules: one entry per file read, what its card says, the variable keys that
// repeat across environment files, the records an import appends, and the words of its toast.
import { parseJson } from './json-text.js';
import { errorText } from './error-text.js';
import { decodeUtf8 } from './utf8.js';
import { parsePmFile, pmUid } from './postman.js';
import { newCollectionRecord } from './model.js';
import { newEnvironmentRecord } from './environments.js';
import { looksLikeCurl, CurlParseError } from './curl/parse.js';
import { parsedCurlFile } from './curl/records.js';

// Icon and badge label of each kind of entry.
export const IMPORT_KINDS = Object.freeze({
  collection: Object.freeze({ icon: '📦', label: 'Collection' }),
  environment: Object.freeze({ icon: '🌍', label: 'Environment' }),
  globals: Object.freeze({ icon: '🌐', label: 'Globals' }),
  error: Object.freeze({ icon: '⚠️', label: 'Error' }),
  unknown: Object.freeze({ icon: '⚠️', label: 'Unknown' }),
  curl: Object.freeze({ icon: '⌨️', label: 'cURL' }),
});

const GLOBALS_FALLBACK_NAME = 'Imported Globals';

// Each file becomes an environment of its own, so no value overrides another.
export const CONFLICT_WARNING =
  '⚠ Some variable keys appear in more than one environment file. Each file becomes a separate environment; nothing is merged or overwritten.';

function failedEntry(filename, message) {
  return { filename, parsed: { type: 'error', error: message }, envNameOverride: null };
}

// A file that could not be read, or whose text is not JSON.
export function invalidFileEntry(filename, error) {
  return failedEntry(filename, `Invalid JSON: ${errorText(error)}`);
}

function curlFileEntry(filename, text) {
  try {
    return { filename, parsed: parsedCurlFile(filename, text), envNameOverride: null };
  } catch (error) {
    if (error instanceof CurlParseError) return failedEntry(filename, error.message);
    throw error;
  }
}

// A file of curl commands is read as such; any other text must be a Postman JSON file.
export function importEntryFromText(filename, text) {
  if (looksLikeCurl(text)) return curlFileEntry(filename, text);
  let json;
  try {
    json = parseJson(text);
  } catch (error) {
    return invalidFileEntry(filename, error);
  }
  return { filename, parsed: parsePmFile(json, filename), envNameOverride: null };
}

// A file's bytes as the import reads them: UTF-8, as Postman and editors write, with or without a
// byte-order mark. Other bytes are refused, as the data file refuses them, rather than turned
// into replacement characters in names and values without a word.
export function importEntryFromBytes(filename, bytes) {
  const { text, error } = decodeUtf8(bytes);
  if (error !== undefined) return failedEntry(filename, `The file is not UTF-8 text: ${error}. Save it as UTF-8 and import it again.`);
  return importEntryFromText(filename, text);
}

export function isImportable(entry) {
  return entry.parsed.type !== 'error' && entry.parsed.type !== 'unknown';
}

export function isVariableFile(entry) {
  return entry.parsed.type === 'environment' || entry.parsed.type === 'globals';
}

// A file that becomes a collection: a Postman collection or a file of curl commands.
export function makesCollection(entry) {
  return entry.parsed.type === 'collection' || entry.parsed.type === 'curl';
}

export function cardName(entry) {
  return makesCollection(entry) ? entry.parsed.data.colName : entry.filename;
}

// The name an environment or globals card offers before the user edits it.
export function initialEnvName(entry) {
  const { type, data } = entry.parsed;
  return type === 'globals' && !data.envName ? GLOBALS_FALLBACK_NAME : data.envName;
}

// The name field's text when it holds more than white space, else the name from the file.
export function importedEnvName(entry) {
  const typed = String(entry.envNameOverride ?? '').trim();
  return typed || initialEnvName(entry);
}

export function collectionVarsEnvName(colName) {
  return `${colName} vars`;
}

// Keys defined by two or more environment or globals files, in the order first met, each with
// the files that define it in entry order. A file naming a key twice conflicts with nobody.
export function variableConflicts(entries) {
  const filesByKey = new Map();
  for (const entry of entries) {
    if (!isVariableFile(entry)) continue;
    for (const key of new Set(entry.parsed.data.vars.map((row) => row.k))) {
      if (!filesByKey.has(key)) filesByKey.set(key, []);
      filesByKey.get(key).push(entry.filename);
    }
  }
  return [...filesByKey].filter(([, files]) => files.length > 1).map(([key, files]) => ({ key, files }));
}

export function conflictLine({ key, files }) {
  return `"${key}" appears in: ${files.join(', ')}`;
}

// The records an import appends, in creation order: a collection's variables environment comes
// right after the environments of the files before it.
export function buildImport(entries) {
  const collections = [];
  const environments = [];
  let requests = 0;
  const addEnvironment = (name, vars) => {
    const env = newEnvironmentRecord(pmUid(), name);
    env.vars = vars;
    environments.push(env);
  };
  for (const entry of entries) {
    if (!isImportable(entry)) continue;
    const { type, data } = entry.parsed;
    if (type === 'curl') {
      const col = newCollectionRecord(pmUid(), data.colName);
      col.requests = data.requests;
      collections.push(col);
      requests += data.requests.length;
    } else if (type === 'collection') {
      const col = newCollectionRecord(pmUid(), data.colName);
      col.colAuth = data.colAuth;
      col.requests = data.requests;
      collections.push(col);
      requests += data.requests.length;
      if (data.colVars.length > 0) addEnvironment(collectionVarsEnvName(data.colName), data.colVars);
    } else {
      addEnvironment(importedEnvName(entry), data.vars);
    }
  }
  return { collections, environments, requests };
}

function counted(count, noun) {
  return `${count} ${noun}${count > 1 ? 's' : ''}`;
}

// "Imported 1 collection, 2 environments, 14 requests": the counts that are not zero.
export function importSummary({ collections, environments, requests }) {
  const parts = [[collections, 'collection'], [environments, 'environment'], [requests, 'request']]
    .filter(([count]) => count > 0)
    .map(([count, noun]) => counted(count, noun));
  return `Imported ${parts.join(', ')}`;
}
