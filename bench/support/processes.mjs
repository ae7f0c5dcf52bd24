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
