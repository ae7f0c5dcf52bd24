// Launches the real Korvane binary under Xvfb through WebKitWebDriver, with its per-user
// folders in a temp directory.
//
// Native file dialogs cannot be driven by WebDriver. The app started with --automation takes
// each dialog's answer from the JSON array in the file named by KORVANE_DIALOG_ANSWERS (first
// element first; a path, a list of paths, or null for "cancelled"), so a test writes the
// answers it wants with `app.queueDialogAnswers([...])` before the page opens a dialog.
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { WebDriver } from './webdriver.mjs';
import { startXvfb } from './xvfb.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const binary = process.env.KORVANE_BINARY ?? join(root, 'build/korvane');

// One display and one user home for a test file; apps are launched and quit inside it.
// With scriptedDialogs false the real GTK dialogs open (for screenshots, not for tests). `env`
// adds to or overrides the environment the apps start in.
export async function startDesktop({ scriptedDialogs = true, env: extraEnv = {} } = {}) {
  const home = await mkdtemp(join(tmpdir(), 'korvane-e2e-'));
  const xvfb = await startXvfb();
  const dialogAnswers = join(home, 'dialog-answers.json');
  await writeFile(dialogAnswers, '[]');
  const env = {
    ...process.env,
    DISPLAY: xvfb.display,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    KORVANE_DIALOG_ANSWERS: dialogAnswers,
    ...extraEnv,
  };
  delete env.WAYLAND_DISPLAY;
  if (!scriptedDialogs) delete env.KORVANE_DIALOG_ANSWERS;

  return {
    home,
    display: xvfb.display,
    downloads: join(home, 'Downloads'),
    queueDialogAnswers: (answers) => writeFile(dialogAnswers, JSON.stringify(answers)),
    // secret: the window's secret, for a test that posts the host API's messages itself;
    // otherwise the app makes its own, which no test can know.
    launch: ({ secret } = {}) => launchApp(secret ? { ...env, KORVANE_AUTOMATION_SECRET: secret } : env, binary),
    // Launches through a wrapper that writes the app's exit status to the returned file.
    launchRecordingExit() {
      const exitFile = join(home, `exit-${Date.now()}`);
      const wrapper = join(root, 'support/app/record-exit.sh');
      return launchApp({ ...env, KORVANE_REAL_BINARY: binary, KORVANE_EXIT_FILE: exitFile }, wrapper)
        .then((app) => ({ ...app, exitFile }));
    },
    async stop() {
      await xvfb.stop();
      await rm(home, { recursive: true, force: true });
    },
  };
}

async function launchApp(env, executable) {
  const driver = await WebDriver.start({ env });
  try {
    const session = await driver.newSession(executable, ['--automation']);
    await waitForPage(session);
    return {
      session,
      // The app and its web processes run under the driver; benchmarks read their memory.
      driverPid: driver.process.pid,
      // Calls a host command from the page; answers {ok, value} or {ok: false, error, type}.
      invoke: (command, args) => session.execute(
        `return window.__KORVANE__.core.invoke(arguments[0], arguments[1]).then(
           (value) => ({ ok: true, value }),
           (error) => ({ ok: false, error, type: typeof error }));`,
        [command, args]),
      execute: (script, args) => session.execute(script, args),
      setScriptTimeout: (milliseconds) => session.setScriptTimeout(milliseconds),
      async quit() {
        await session.quit().catch(() => {});
        await driver.stop();
      },
    };
  } catch (error) {
    await driver.stop();
    throw error;
  }
}

async function waitForPage(session) {
  for (let attempt = 0; attempt < 100; attempt += 1) {
    const ready = await session.execute(
      'return document.readyState === "complete" && !!window.__KORVANE__;').catch(() => false);
    if (ready) return;
    await sleep(100);
  }
  throw new Error('the UI document did not finish loading');
}
