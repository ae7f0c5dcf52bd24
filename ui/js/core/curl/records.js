// Requests read from curl commands, as workspace records: fields pasted into a working copy,
// and the import entry of a file of commands, which becomes a collection of its own.
import { parseCurlCommands } from './parse.js';
import { defaultRequestAuth, newRequestRecord } from '../model.js';
import { pmUid } from '../postman.js';

const FIELDS = ['method', 'url', 'params', 'headers', 'body', 'bodyType', 'formData'];

// The fields a pasted command gives the working copy. Auth follows the command: its type and
// credentials, or "none" when it carries none (curl sends nothing else); the record's other
// fields stay, so a token typed before is still there when the user switches back.
export function pastedFields(current, parsed) {
  const fields = Object.fromEntries(FIELDS.map((name) => [name, structuredClone(parsed[name])]));
  fields.auth = { ...defaultRequestAuth(), ...(current?.auth ?? {}), ...(parsed.auth ?? { type: 'none' }) };
  return fields;
}

// A new request of the workspace; without credentials it inherits, as a new request does.
function requestRecordFrom(parsed, id = pmUid()) {
  const record = newRequestRecord(id, parsed.name);
  Object.assign(record, Object.fromEntries(FIELDS.map((name) => [name, structuredClone(parsed[name])])));
  record.auth = { ...defaultRequestAuth(), ...(parsed.auth ?? {}) };
  return record;
}

// "orders.sh" gives "orders".
function collectionNameFor(filename) {
  return String(filename ?? '').replace(/\.[^.]*$/, '').trim() || 'curl commands';
}

// What the import makes of a file of curl commands: a collection named after the file, one
// request per command, and the notes of what the requests leave out, each after its request's
// name. Throws a CurlParseError with a message for the user.
export function parsedCurlFile(filename, text) {
  const read = parseCurlCommands(text);
  const requests = read.requests.map(({ request }) => requestRecordFrom(request));
  const notes = [
    ...read.requests.flatMap(({ request, notes: own }) => own.map((note) => `${request.name}: ${note}`)),
    ...read.notes,
  ];
  return {
    type: 'curl',
    data: { colName: collectionNameFor(filename), requests, notes },
    stats: { requests: requests.length, vars: 0 },
  };
}
