import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { spawnSync } from 'node:child_process';
import { access, readFile, rm, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { binary, startDesktop } from '../../support/app/app.mjs';

async function waitForFile(path) {
  for (let attempt = 0; attempt < 100; attempt += 1) {
    try {
      await access(path);
      return;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  throw new Error(`${path} never appeared`);
}

describe('the real app and its bridge', () => {
  let desktop;
  let app;

  before(async () => {
    desktop = await startDesktop();
    app = await desktop.launch();
  });

  after(async () => {
    await app?.quit();
    await desktop?.stop();
  });

  test('the window opens at 1200 × 760 inside', async () => {
    const size = await app.execute('return [window.innerWidth, window.innerHeight];');
    assert.deepEqual(size, [1200, 760]);
    assert.equal(await app.execute('return document.title;'), 'Korvane');
  });

  test('the window cannot be made smaller than 800 × 500', async () => {
    await app.session.command('POST', '/window/rect', { width: 500, height: 300 });
    const size = await app.execute('return [window.innerWidth, window.innerHeight];');
    assert.deepEqual(size, [800, 500]);
    await app.session.command('POST', '/window/rect', { width: 1200, height: 760 });
  });

  test('file commands answer with plain values and plain-string failures', async () => {
    const path = join(desktop.home, 'nested/folder/data.json');
    const content = '{\r\n  "name": "café"\r\n}';
    const cases = [
      [['write_data', { path, content }], { ok: true, value: null }],
      [['file_exists', { path }], { ok: true, value: true }],
      [['read_data', { path }], { ok: true, value: content }],
      [['file_exists', { path: '' }], { ok: true, value: false }],
      [['read_data', { path: join(desktop.home, 'missing.json') }],
        { ok: false, error: 'No such file or directory (os error 2)', type: 'string' }],
      [['delete_data', {}], { ok: false, error: 'command delete_data not found', type: 'string' }],
      [['read_data', {}], {
        ok: false, type: 'string',
        error: 'invalid args `path` for command `read_data`: command read_data missing required key path',
      }],
      [['file_exists', { path: 5 }], {
        ok: false, type: 'string',
        error: 'invalid args `path` for command `file_exists`: invalid type: integer `5`, expected a string',
      }],
    ];
    for (const [[command, args], expected] of cases) {
      assert.deepEqual(await app.invoke(command, args), expected, command);
    }
    assert.equal(await readFile(path, 'utf8'), content);
  });

  test('append_log writes into logs/ beside the executable', async () => {
    const logFile = join(dirname(binary), 'logs', '1999-12-31.log');
    await rm(logFile, { force: true });
    try {
      assert.deepEqual(await app.invoke('append_log', { date: '1999-12-31', line: '{"a":1}' }),
        { ok: true, value: null });
      assert.deepEqual(await app.invoke('append_log', { date: '1999-12-31', line: '{"b":2}' }),
        { ok: true, value: null });
      assert.equal(await readFile(logFile, 'utf8'), '{"a":1}\n{"b":2}\n');
      assert.deepEqual(await app.invoke('append_log', { date: '1999/12/31', line: '{}' }),
        { ok: false, error: 'Invalid date format: 1999/12/31', type: 'string' });
    } finally {
      await rm(logFile, { force: true });
    }
  });

  test('dialogs answer from the automation queue and the app folder is known', async () => {
    await desktop.queueDialogAnswers(['/tmp/chosen.json', null]);
    const answers = await app.execute(`
      const api = window.__KORVANE__;
      return Promise.all([
        api.dialog.open({ filters: [{ name: 'JSON', extensions: ['json'] }], multiple: false }),
        api.dialog.save({ defaultPath: 'response.json', filters: [] }),
        api.dialog.open({}),
        api.path.appDir(),
      ]);`);
    assert.deepEqual(answers.slice(0, 3), ['/tmp/chosen.json', null, null]);
    assert.equal(answers[3], join(desktop.home, 'data', 'com.korvane.app'));
  });

  test('downloads land in the download folder and never replace a file', async () => {
    const download = `
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([arguments[0]], { type: 'application/json' }));
      link.download = 'korvane-data.json';
      document.body.append(link);
      link.click();
      link.remove();`;
    await app.execute(download, ['{"first":1}']);
    await waitForFile(join(desktop.downloads, 'korvane-data.json'));
    await app.execute(download, ['{"second":2}']);
    await waitForFile(join(desktop.downloads, 'korvane-data (1).json'));
    assert.equal(await readFile(join(desktop.downloads, 'korvane-data.json'), 'utf8'), '{"first":1}');
    assert.equal(await readFile(join(desktop.downloads, 'korvane-data (1).json'), 'utf8'), '{"second":2}');
    assert.equal(await app.execute('return window.location.href;'), 'korvane://app/index.html');
  });

  test('a sandboxed frame gets nothing done through the channel or the bulk road', async () => {
    const target = join(desktop.home, 'from-frame.txt');
    // Runs in a frame of another origin, without the host API object but with the channel.
    const inFrame = (path) => {
      const channel = window.webkit?.messageHandlers?.korvane;
      const write = (extra) => channel.postMessage(JSON.stringify({
        kind: 'invoke', command: 'write_data', args: { path, content: 'from the frame' }, ...extra,
      })).then((text) => JSON.parse(text), (error) => ({ rejected: String(error) }));
      const upload = () => fetch('korvane://app/bulk', {
        method: 'POST', body: 'x', headers: { 'X-Korvane-Secret': '0123456789abcdef0123456789abcdef' },
      }).then((response) => response.status, () => 'failed');
      const report = (seen) => parent.postMessage(seen, '*');
      if (!channel) return report({ hasApi: typeof window.__KORVANE__, hasChannel: false });
      Promise.all([write({}), write({ secret: '0123456789abcdef0123456789abcdef' }), upload()])
        .then(([plain, guessed, uploaded]) => report({ hasApi: typeof window.__KORVANE__, hasChannel: true, plain, guessed, uploaded }));
    };
    // A document the page made itself, in a sandbox: the window's navigation rules let it in
    // (they refuse srcdoc frames), and its origin is not the app's.
    const seen = await app.execute(`
      return new Promise((resolve) => {
        const frame = document.createElement('iframe');
        frame.sandbox = 'allow-scripts';
        window.addEventListener('message', function heard(event) {
          if (event.source !== frame.contentWindow) return;
          window.removeEventListener('message', heard);
          frame.remove();
          resolve(event.data);
        });
        const html = '<script>(' + arguments[0] + ')(' + JSON.stringify(arguments[1]) + ');<' + '/script>';
        frame.src = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
        document.body.append(frame);
      });`, [inFrame.toString(), target]);
    const refused = { ok: false, error: 'only the app\'s own document may call the host' };
    assert.deepEqual(seen, { hasApi: 'undefined', hasChannel: true, plain: refused, guessed: refused, uploaded: 'failed' });
    await assert.rejects(access(target), { code: 'ENOENT' });
    // The app's own document is answered as before.
    assert.deepEqual(await app.invoke('write_data', { path: target, content: 'from the app' }), { ok: true, value: null });
    assert.equal(await readFile(target, 'utf8'), 'from the app');
  });

  test('navigation away from the app is refused', async () => {
    const target = join(desktop.home, 'dropped.json');
    await writeFile(target, '{"dropped": true}');
    // about:blank is a navigation the engine itself always allows; only the app refuses it.
    for (const uri of [`file://${target}`, 'about:blank', 'korvane://apple/index.html']) {
      await app.execute('window.location.href = arguments[0];', [uri]);
    }
    await app.execute('window.open("korvane://app/index.html"); return null;');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await app.execute('return window.location.href;'), 'korvane://app/index.html');
    assert.equal(typeof await app.execute('return typeof window.__KORVANE__;'), 'string');
  });
});

describe('start-up failures', () => {
  test('without a display the app says why and exits', () => {
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(binary, [], { env, encoding: 'utf8', timeout: 30_000 });
    assert.equal(run.status, 1);
    assert.match(run.stderr, /^error while running Korvane: cannot open display/m);
  });
});

describe('local storage', () => {
  test('survives a restart of the app', async () => {
    const desktop = await startDesktop();
    try {
      const first = await desktop.launch();
      await first.execute('localStorage.setItem("lapi_theme", "light");');
      await first.quit();
      const second = await desktop.launch();
      try {
        assert.equal(await second.execute('return localStorage.getItem("lapi_theme");'), 'light');
      } finally {
        await second.quit();
      }
    } finally {
      await desktop.stop();
    }
  });
});
