// The console's entries and the daily log file: every send and token fetch writes one entry,
// kept in memory for the console and appended as a line to the file of its UTC date.
import { store, notify } from '../store.js';
import { host } from '../host.js';
import { logEntry, logLine, logDate, CONSOLE_MAX } from '../core/log-entry.js';

// The composed send (composeSend) behind each kept entry of a send, for copying what was sent:
// the entry itself holds no body and only masked credentials. Never written to the log file;
// dropped with its entry.
const compositions = new WeakMap();

export function compositionOf(entry) {
  return compositions.get(entry) ?? null;
}

// Keeps the entry (dropping the oldest beyond the cap), announces it, and appends its line to
// the log file. Returns the full entry once the host has answered the append. The append is
// issued before the first wait, so entries written in quick succession reach the file in
// order. A failed append stays out of the user's way: the entry is still in the console.
export async function writeLog(members, { composed } = {}) {
  const entry = logEntry(members);
  if (composed) compositions.set(entry, composed);
  store.consoleLogs.push(entry);
  const dropped = Math.max(0, store.consoleLogs.length - CONSOLE_MAX);
  if (dropped > 0) store.consoleLogs.splice(0, dropped);
  notify('console', { added: entry, dropped });
  try {
    await host.invoke('append_log', { date: logDate(entry), line: logLine(entry) });
  } catch (error) {
    console.error('Log write failed:', error);
  }
  return entry;
}

// Empties the console; the log files keep what was written.
export function clearConsole() {
  store.consoleLogs.length = 0;
  notify('console', { cleared: true });
}
