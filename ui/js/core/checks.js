// Checks on an answer and captures from it: rows of declarative assertions, run on the answer
// after each send, and rows that set a variable from it. Pure: the page, the runner and a
// command-line runner take the same verdicts from here.
//
// answer: { status, headers (name to value), body (text), elapsed_ms }.
import { parseJson, ExactNumber } from './json-text.js';
import { parseJsonPath, selectJsonPath } from './json-path.js';
import { resolveVars, tokenNames } from './variables.js';
import { rowIsOn } from './rows.js';
import { shownValue } from './log-entry.js';

export const CHECK_SOURCES = Object.freeze(['status', 'time', 'header', 'body', 'json']);
export const CHECK_OPERATORS = Object.freeze(['eq', 'ne', 'lt', 'le', 'gt', 'ge', 'in', 'contains', 'matches', 'exists', 'absent', 'type', 'length']);
export const CAPTURE_SOURCES = Object.freeze(['json', 'header', 'regex']);
export const CAPTURE_SCOPES = Object.freeze(['environment', 'collection']);

// The operators each source offers in the editor; a row may hold any operator, and one that
// means nothing for its source fails as not understood.
export const OPERATORS_OF = Object.freeze({
  status: ['eq', 'ne', 'in', 'lt', 'le', 'gt', 'ge'],
  time: ['lt', 'le', 'gt', 'ge'],
  header: ['exists', 'absent', 'eq', 'ne', 'contains', 'matches'],
  body: ['contains', 'matches', 'eq', 'ne', 'length'],
  json: ['exists', 'absent', 'eq', 'ne', 'type', 'contains', 'gt', 'ge', 'lt', 'le', 'length', 'in', 'matches'],
});

// Words the editor and the results show for each operator.
export const OPERATOR_LABELS = Object.freeze({
  eq: 'equals', ne: 'not equals', lt: 'less than', le: 'at most', gt: 'greater than', ge: 'at least',
  in: 'in', contains: 'contains', matches: 'matches', exists: 'exists', absent: 'is absent',
  type: 'type is', length: 'length is',
});

// Operators that take no value.
const UNARY = ['exists', 'absent'];

export const JSON_TYPES = Object.freeze(['string', 'number', 'boolean', 'null', 'object', 'array']);

// A new row, as "+ Add check" and "+ Add capture" make them.
export function newCheckRow() {
  return { enabled: true, on: 'status', target: '', op: 'eq', value: '200', all: false };
}

export function newCaptureRow() {
  return { enabled: true, var: '', from: 'json', target: '', scope: 'environment' };
}

// --- numbers, compared exactly (a JSON number of twenty digits is not rounded to a double)

const JSON_NUMBER = /^(-)?(\d+)(?:\.(\d+))?(?:[eE]([+-]?\d+))?$/;

// { negative, digits, exponent } with value 0.digits × 10^exponent and no leading or trailing
// zeros in digits ('' for zero); null when the text is no number.
function decimalOf(text) {
  const match = JSON_NUMBER.exec(String(text).trim());
  if (!match) return null;
  const [, minus, whole, fraction = '', power = '0'] = match;
  let digits = `${whole}${fraction}`;
  let exponent = whole.length + Number(power);
  const lead = digits.length - digits.replace(/^0+/, '').length;
  digits = digits.slice(lead);
  exponent -= lead;
  digits = digits.replace(/0+$/, '');
  if (digits === '') return { negative: false, digits: '', exponent: 0 };
  return { negative: Boolean(minus), digits, exponent };
}

function compareMagnitude(a, b) {
  if (a.exponent !== b.exponent) return a.exponent < b.exponent ? -1 : 1;
  const width = Math.max(a.digits.length, b.digits.length);
  const left = a.digits.padEnd(width, '0');
  const right = b.digits.padEnd(width, '0');
  if (left === right) return 0;
  return left < right ? -1 : 1;
}

// -1, 0 or 1 for two decimals.
function compareDecimals(a, b) {
  const signOf = (d) => (d.digits === '' ? 0 : d.negative ? -1 : 1);
  const [sa, sb] = [signOf(a), signOf(b)];
  if (sa !== sb) return sa < sb ? -1 : 1;
  if (sa === 0) return 0;
  return sa * compareMagnitude(a, b);
}

// --- values of an answer as checks see them

function typeOf(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  if (value instanceof ExactNumber) return 'number';
  return typeof value;
}

// The value as text: a string as itself, a number as it was written, anything else as JSON.
export function valueText(value) {
  if (value === undefined) return '';
  if (typeof value === 'string') return value;
  if (value instanceof ExactNumber) return value.text;
  if (typeof value === 'number') return String(value);
  return JSON.stringify(value, (_, member) => (member instanceof ExactNumber ? Number(member.text) : member));
}

// The number an actual value stands for, as a decimal, or null. Status and time are numbers;
// a JSON number is one; text is one only when it reads as a JSON number.
function numberOf(value) {
  if (value instanceof ExactNumber) return decimalOf(value.text);
  if (typeof value === 'number') return Number.isFinite(value) ? decimalOf(String(value)) : null;
  if (typeof value === 'string') return decimalOf(value);
  return null;
}

// Numbers compare as numbers where both sides are numbers; everything else as text.
function equalValues(actual, expected) {
  const a = numberOf(actual);
  const b = decimalOf(expected);
  if (a && b) return compareDecimals(a, b) === 0;
  return valueText(actual) === expected;
}

// 'in': a range "200-299" (ends included) or a comma list.
const RANGE = /^\s*(-?\d+(?:\.\d+)?)\s*-\s*(-?\d+(?:\.\d+)?)\s*$/;

function isOneOf(actual, expected) {
  const range = RANGE.exec(expected);
  const a = numberOf(actual);
  if (range && a) return compareDecimals(a, decimalOf(range[1])) >= 0 && compareDecimals(a, decimalOf(range[2])) <= 0;
  return expected.split(',').some((item) => equalValues(actual, item.trim()));
}

function lengthOf(value) {
  if (typeof value === 'string') return [...value].length;
  if (Array.isArray(value)) return value.length;
  if (typeOf(value) === 'object') return Object.keys(value).length;
  return null;
}

function containsValue(actual, expected) {
  if (Array.isArray(actual)) return actual.some((item) => equalValues(item, expected));
  if (typeOf(actual) === 'object') return Object.hasOwn(actual, expected);
  return valueText(actual).includes(expected);
}

const ORDERINGS = { lt: (c) => c < 0, le: (c) => c <= 0, gt: (c) => c > 0, ge: (c) => c >= 0 };

// The verdict of one operator on one actual value (undefined: nothing there): { passed } or
// { passed: false, problem } when the comparison cannot be made.
function judge(op, actual, expected) {
  if (op === 'exists') return { passed: actual !== undefined };
  if (op === 'absent') return { passed: actual === undefined };
  if (actual === undefined) return { passed: false, problem: 'nothing there' };
  switch (op) {
    case 'eq': return { passed: equalValues(actual, expected) };
    case 'ne': return { passed: !equalValues(actual, expected) };
    case 'in': return { passed: isOneOf(actual, expected) };
    case 'contains': return { passed: containsValue(actual, expected) };
    case 'type': return { passed: typeOf(actual) === expected.trim() };
    case 'matches': {
      const pattern = regexOf(expected);
      if (pattern.error) return { passed: false, problem: pattern.error };
      return { passed: pattern.regex.test(valueText(actual)) };
    }
    case 'length': {
      const length = lengthOf(actual);
      const wanted = decimalOf(expected);
      if (length === null) return { passed: false, problem: `a ${typeOf(actual)} has no length` };
      if (!wanted) return { passed: false, problem: 'the length wanted is no number' };
      return { passed: compareDecimals(decimalOf(String(length)), wanted) === 0 };
    }
    default: {
      const a = numberOf(actual);
      const b = decimalOf(expected);
      if (!a || !b) return { passed: false, problem: 'not a number' };
      return { passed: ORDERINGS[op](compareDecimals(a, b)) };
    }
  }
}

function regexOf(source) {
  try {
    return { regex: new RegExp(source) };
  } catch (error) {
    return { error: `bad regular expression: ${error.message}` };
  }
}

// Header names are compared in any letter case; the first header of that name counts.
function headerValue(headers, name) {
  const wanted = String(name ?? '').trim().toLowerCase();
  const found = Object.entries(headers ?? {}).find(([key]) => key.toLowerCase() === wanted);
  return found ? String(found[1]) : undefined;
}

// The body parsed once for every json row of a send.
function jsonOfAnswer(answer) {
  let parsed;
  return () => {
    if (!parsed) {
      try {
        parsed = { value: parseJson(answer.body ?? '') };
      } catch {
        parsed = { error: 'the body is not JSON' };
      }
    }
    return parsed;
  };
}

// The actual values a row looks at: { values, wildcard } or { error }.
function actualValues(row, answer, json) {
  switch (row.on) {
    case 'status': return { values: [answer.status] };
    case 'time': return { values: [answer.elapsed_ms] };
    case 'body': return { values: [String(answer.body ?? '')] };
    case 'header': return { values: [headerValue(answer.headers, row.target)] };
    case 'json': {
      const path = parseJsonPath(row.target);
      if (path.error) return { error: `bad path: ${path.error}` };
      const document = json();
      if (document.error) return { error: document.error };
      const selected = selectJsonPath(document.value, path.steps);
      // A plain path that reaches nothing has one actual value: none.
      return selected.wildcard ? selected : { values: selected.values.length ? selected.values : [undefined] };
    }
    default: return null;
  }
}

// The row as one line of words: "status in 200-299", "json $.id equals 7", "header X exists".
export function checkName(row) {
  const parts = [String(row.on ?? '?')];
  if (!['status', 'time', 'body'].includes(row.on)) parts.push(String(row.target ?? ''));
  parts.push(OPERATOR_LABELS[row.op] ?? String(row.op ?? '?'));
  if (!UNARY.includes(row.op)) parts.push(String(row.value ?? ''));
  if (row.all) parts.push('(all)');
  return parts.filter((part) => part !== '').join(' ');
}

// True when the program knows what the row asks.
export function checkUnderstood(row) {
  return CHECK_SOURCES.includes(row.on) && CHECK_OPERATORS.includes(row.op);
}

function failed(name, actual, problem, extra = {}) {
  return { name, passed: false, actual, problem, ...extra };
}

// One row's verdict: { name, passed, actual (text, or null when nothing was there), problem? }.
// A wildcard passes when any value passes, or every value with `all` (and at least one).
function runCheck(row, answer, env, json) {
  const name = checkName(row);
  if (!checkUnderstood(row)) return failed(name, null, 'not understood', { understood: false });
  const expected = resolveVars(String(row.value ?? ''), env);
  const actual = actualValues(row, answer, json);
  if (actual.error) return failed(name, null, actual.error);
  if (actual.values.length === 0) {
    const passed = row.op === 'absent';
    return { name, passed, actual: null, ...(passed ? {} : { problem: 'nothing there' }) };
  }
  const verdicts = actual.values.map((value) => ({ value, ...judge(row.op, value, expected) }));
  const deciding = row.all ? verdicts.find((v) => !v.passed) ?? verdicts[0] : verdicts.find((v) => v.passed) ?? verdicts[0];
  const passed = row.all ? verdicts.every((v) => v.passed) : verdicts.some((v) => v.passed);
  const shown = actual.wildcard ? verdicts.map((v) => valueText(v.value)).join(', ') : deciding.value === undefined ? null : valueText(deciding.value);
  return { name, passed, actual: shown, ...(passed || !deciding.problem ? {} : { problem: deciding.problem }) };
}

// The verdicts of the enabled rows, in order; each also carries `index`, its row's position.
export function runChecks(rows, answer, env = null) {
  const json = jsonOfAnswer(answer);
  return (rows ?? []).flatMap((row, index) => (rowIsOn(row) ? [{ index, ...runCheck(row, answer, env, json) }] : []));
}

// "3/4": passed of run; '' when nothing ran.
export function checksTally(results) {
  if (!results?.length) return '';
  return `${results.filter((result) => result.passed).length}/${results.length}`;
}

// An answer captures count from: one that came, with a status below 400.
export function answerCaptures(answer) {
  return Boolean(answer) && answer.status < 400;
}

function captureFrom(row, answer, json) {
  switch (row.from) {
    case 'header': {
      const value = headerValue(answer.headers, row.target);
      return value === undefined ? { problem: `no header ${row.target}` } : { value };
    }
    case 'regex': {
      const pattern = regexOf(String(row.target ?? ''));
      if (pattern.error) return { problem: pattern.error };
      const match = pattern.regex.exec(String(answer.body ?? ''));
      if (!match) return { problem: 'no match' };
      return { value: match.length > 1 ? match[1] ?? '' : match[0] };
    }
    case 'json': {
      const path = parseJsonPath(row.target);
      if (path.error) return { problem: `bad path: ${path.error}` };
      const document = json();
      if (document.error) return { problem: document.error };
      const [first] = selectJsonPath(document.value, path.steps).values;
      return first === undefined ? { problem: `nothing at ${row.target}` } : { value: valueText(first) };
    }
    default: return { problem: 'not understood', understood: false };
  }
}

// What each enabled row with a variable name takes from the answer: { index, var, scope, value }
// or { index, var, scope, value: null, problem } when it finds nothing (the variable is then
// left alone).
export function runCaptures(rows, answer) {
  const json = jsonOfAnswer(answer);
  return (rows ?? []).flatMap((row, index) => {
    if (!rowIsOn(row) || !String(row.var ?? '').trim()) return [];
    const found = captureFrom(row, answer, json);
    const scope = CAPTURE_SCOPES.includes(row.scope) ? row.scope : 'environment';
    return [{ index, var: String(row.var).trim(), scope, value: found.value ?? null, ...found }];
  });
}

// The variables named in a row's expected value, for masking its actual value.
export function checkVariables(row) {
  return tokenNames(row.value);
}

// A capture from a source the program does not know never fails silently: it counts as a
// failed check, whatever the answer.
function misunderstoodCaptures(rows) {
  return (rows ?? []).flatMap((row, index) => (rowIsOn(row) && !CAPTURE_SOURCES.includes(row.from)
    ? [{ index, name: `capture ${row.var ?? ''} from ${row.from ?? ''}`, passed: false, actual: null, problem: 'not understood', understood: false, capture: true }]
    : []));
}

// Everything a send's answer gives: the verdicts of the request's checks and what its captures
// found, each value masked as the log masks it (shownValue), and the raw values to set.
// secretNames: variables put into a credential; secrets: values the send's log masked. A
// captured value of a secret variable is itself a secret from then on.
// Returns { checks, captures, assignments: [{ var, scope, value }] }.
export function checkAnswer({ request, answer, env = null, secretNames = new Set(), secrets = [] }) {
  const verdicts = runChecks(request?.checks, answer, env);
  const found = answerCaptures(answer) ? runCaptures(request?.captures, answer) : [];
  const assignments = found.filter((capture) => capture.value !== null).map(({ var: name, scope, value }) => ({ var: name, scope, value }));
  const hidden = [
    ...secrets,
    ...(env?.vars ?? []).filter((row) => secretNames.has(row.k)).map((row) => String(row.v ?? '')),
    ...assignments.filter((assignment) => secretNames.has(assignment.var)).map((assignment) => assignment.value),
  ].filter(Boolean);
  const masking = (variables) => ({ variables, secretNames, secrets: hidden });
  return {
    checks: [
      ...verdicts.map((verdict) => ({ ...verdict, actual: shownValue(verdict.actual, masking(checkVariables(request.checks[verdict.index]))) })),
      ...misunderstoodCaptures(request?.captures),
    ],
    captures: found.map((capture) => ({ ...capture, value: shownValue(capture.value, masking([capture.var])) })),
    assignments,
  };
}

// The log entry's members of an outcome: { checks: [{ name, passed, actual }], captures:
// [{ variable, value }] } (value null when the capture found nothing).
export function outcomeLogMembers(outcome) {
  return {
    checks: (outcome?.checks ?? []).map(({ name, passed, actual }) => ({ name, passed, actual })),
    captures: (outcome?.captures ?? []).map(({ var: variable, value }) => ({ variable, value })),
  };
}

// The operator a row keeps when its source changes: its own when the new source offers it,
// else the first the source offers. An unknown source keeps it.
export function operatorFor(on, op) {
  const offered = OPERATORS_OF[on];
  return !offered || offered.includes(op) ? op : offered[0];
}

// The editable members of each kind of row.
export const CHECK_FIELDS = Object.freeze(['on', 'target', 'op', 'value', 'all']);
export const CAPTURE_FIELDS = Object.freeze(['var', 'from', 'target', 'scope']);
