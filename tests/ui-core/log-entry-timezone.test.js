// The file's day follows UTC while the console shows local time. Node's test runner gives every
// file a process of its own, so the zone set here (two hours east of UTC; the Etc names count
// the other way) stays in this file.
process.env.TZ = 'Etc/GMT-2';

const { test } = await import('node:test');
const assert = (await import('node:assert/strict')).default;
const { logEntry, logDate, localTime, consoleRow } = await import('../../ui/js/core/log-entry.js');

test('half past midnight local time, two hours east of UTC, belongs to the previous UTC day', () => {
  const moment = new Date(2026, 2, 1, 0, 30, 15, 250);
  assert.equal(moment.getTimezoneOffset(), -120, 'the zone took effect');
  const entry = logEntry({ level: 'info' }, moment);
  assert.equal(entry.ts, '2026-02-28T22:30:15.250Z');
  assert.equal(logDate(entry), '2026-02-28');
  assert.equal(localTime(entry), '00:30:15');
  assert.equal(consoleRow(entry).time, '00:30:15');
});

test('local times are two digits each on a 24-hour clock', () => {
  const cases = [[[2026, 0, 1, 9, 5, 7], '09:05:07'], [[2026, 0, 1, 23, 59, 59], '23:59:59'], [[2026, 0, 1, 0, 0, 0], '00:00:00']];
  for (const [parts, time] of cases) assert.equal(localTime(logEntry({}, new Date(...parts))), time);
});
