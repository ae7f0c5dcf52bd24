// The memory of a process and every process it started, read from /proc.
import { readFileSync, readdirSync } from 'node:fs';

// A process that ends while being read is left out.
const readOrEmpty = (path) => {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return '';
  }
};

// The process and all its descendants, parents first.
export function descendants(pid) {
  const all = [pid];
  let tasks = [];
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    return all;
  }
  for (const task of tasks) {
    const children = readOrEmpty(`/proc/${pid}/task/${task}/children`).trim();
    for (const child of children ? children.split(' ') : []) all.push(...descendants(Number(child)));
  }
  return all;
}

// The short name the kernel keeps for a process ("korvane", "WebKitWebProces", "chromium").
export const commandName = (pid) => readOrEmpty(`/proc/${pid}/comm`).trim();

export const commandLine = (pid) => readOrEmpty(`/proc/${pid}/cmdline`).split('\0');

// Resident and proportional set size of the process and its descendants, in MB. Exact, but
// slow to read: for a figure taken now and then.
export function memoryOf(pid) {
  let rss = 0;
  let pss = 0;
  const ids = descendants(pid);
  for (const id of ids) {
    const rollup = readOrEmpty(`/proc/${id}/smaps_rollup`);
    rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
  }
  return { rssMb: rss / 1024, pssMb: pss / 1024, processes: ids.length };
}

const PAGE_MB = 4096 / (1024 * 1024);

// Resident set size of the given processes, in MB, from statm: cheap enough to sample often.
export function residentMb(pids) {
  let pages = 0;
  for (const pid of pids) pages += Number(readOrEmpty(`/proc/${pid}/statm`).split(' ')[1] ?? 0);
  return pages * PAGE_MB;
}

// Processor time so far of every thread of the given processes, in ms, named
// "<process>/<thread>" with "main" for the thread the process started on (threads WebKit or
// GLib did not name carry the process's name). Clock ticks of 10 ms: for calls of a second or
// more.
export function threadTimesMs(pids) {
  const times = {};
  for (const pid of pids) {
    const process = commandName(pid);
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      const stat = readOrEmpty(`/proc/${pid}/task/${task}/stat`);
      if (!stat) continue;
      const thread = task === String(pid) ? 'main' : stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      // utime and stime, the 14th and 15th fields, count from the state after the name.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const name = `${process}/${thread}`;
      times[name] = (times[name] ?? 0) + (Number(fields[11]) + Number(fields[12])) * 10;
    }
  }
  return times;
}
