// CPU time of the app at rest: the app and every process it started (web and network processes,
// and the WebDriver that launched it), with nothing to do, while its window has the focus and
// while it has not. The logo's pulse runs only in a window in use, so the two figures show what
// the animation costs and what is left when the user works in another window.
//
// The display has no window manager: X gives the focus to the window under the pointer, so
// xdotool moves the pointer into the window (and focuses it) or onto the bare screen beside it.
// The page's own view of it (html.window-in-use) is read back before each measurement.
//
// Usage: node bench/idle-cpu.mjs [rounds] [seconds]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDesktop } from '../support/app/app.mjs';
import { commandName, descendants } from './support/processes.mjs';

const rounds = Number(process.argv[2] ?? 3);
const seconds = Number(process.argv[3] ?? 20);
const TICKS_PER_SECOND = 100; // USER_HZ on Linux
const SETTLE_MS = 8000;

// utime + stime of each process, in clock ticks; a process that ended is left out.
function cpuTicks(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    try {
      // The command name may hold spaces: fields are counted after its closing parenthesis.
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone
    }
  }
  return ticks;
}

// Percent of one core per process name over the period, and in all.
async function measure(rootPid) {
  const pids = descendants(rootPid);
  const start = cpuTicks(pids);
  await sleep(seconds * 1000);
  const end = cpuTicks(pids);
  const byName = {};
  let total = 0;
  for (const [pid, ticks] of end) {
    const used = ticks - (start.get(pid) ?? ticks);
    const percent = (used / TICKS_PER_SECOND / seconds) * 100;
    byName[commandName(pid) || String(pid)] = (byName[commandName(pid) || String(pid)] ?? 0) + percent;
    total += percent;
  }
  return { total, byName };
}

function xdotool(display, ...args) {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' }).trim();
}

function rootWindow(display) {
  const info = execFileSync('xwininfo', ['-root'], { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
  return /Window id: (0x[0-9a-f]+)/.exec(info)[1];
}

async function setInUse(display, app, inUse) {
  const [window] = xdotool(display, 'search', '--onlyvisible', '--name', '^Korvane$').split('\n');
  if (inUse) {
    xdotool(display, 'mousemove', '--window', window, '200', '200');
    xdotool(display, 'windowfocus', '--sync', window);
  } else {
    // The window is centred on a 1600 × 1000 screen: the corner is bare.
    xdotool(display, 'mousemove', '5', '5');
    xdotool(display, 'windowfocus', rootWindow(display));
  }
  for (let attempt = 0; attempt < 50; attempt += 1) {
    const seen = await app.execute('return document.documentElement.classList.contains("window-in-use");');
    if (seen === inUse) return;
    await sleep(100);
  }
  throw new Error(`the page did not see the window ${inUse ? 'in use' : 'in the background'}`);
}

const fmt = (value) => value.toFixed(2).padStart(6);

const desktop = await startDesktop();
const app = await desktop.launch();
try {
  await sleep(SETTLE_MS);
  const results = { focused: [], background: [] };
  for (let round = 0; round < rounds; round += 1) {
    // Alternate the order, so that a trend on the machine does not favour one state.
    const order = round % 2 === 0 ? ['focused', 'background'] : ['background', 'focused'];
    for (const state of order) {
      await setInUse(desktop.display, app, state === 'focused');
      await sleep(1000);
      results[state].push(await measure(app.driverPid));
    }
  }
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`idle CPU, ${rounds} rounds of ${seconds} s each, % of one core (load average ${load})`);
  for (const state of ['focused', 'background']) {
    const totals = results[state].map((result) => result.total);
    console.log(`${state.padEnd(12)} all processes: ${totals.map(fmt).join(' ')}`);
    const names = Object.keys(results[state][0].byName);
    for (const name of names) {
      const shares = results[state].map((result) => result.byName[name] ?? 0);
      if (Math.max(...shares) >= 0.05) console.log(`${''.padEnd(14)}${name.padEnd(17)}${shares.map(fmt).join(' ')}`);
    }
  }
} finally {
  await app.quit();
  await desktop.stop();
}
