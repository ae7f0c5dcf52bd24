// One loopback server, one desktop and one app shared by all the tests of a file, as the browser
// tests share theirs: started before the first test, stopped after the last. The members are
// there once the tests run: `desktop`, `app`, and `base` (the server's http://127.0.0.1:port).
// setUp(shared) runs in the same hook once the app is open.
import { before, after } from 'node:test';
import { startDesktop } from '../../../support/app/app.mjs';

// server: an http or net server of the test's own, not yet listening (optional).
// scriptTimeout: for files whose page scripts may run longer than WebDriver's default.
// launch: false for files whose tests start and quit apps of their own in the shared desktop;
// launchOptions: what desktop.launch takes (the window's secret).
export function shareOneApp({ server = null, scriptTimeout = 0, launch = true, launchOptions } = {}, setUp = async () => {}) {
  const shared = { desktop: null, app: null, base: null };
  const sockets = new Set();
  before(async () => {
    if (server) {
      server.on('connection', (socket) => {
        sockets.add(socket);
        socket.on('close', () => sockets.delete(socket));
      });
      await listenOnLoopback(server);
      shared.base = `http://127.0.0.1:${server.address().port}`;
    }
    shared.desktop = await startDesktop();
    if (!launch) return;
    shared.app = await shared.desktop.launch(launchOptions);
    if (scriptTimeout) await shared.app.setScriptTimeout(scriptTimeout);
    await setUp(shared);
  });
  after(async () => {
    await shared.app?.quit();
    await shared.desktop?.stop();
    // Held connections (a server that never answers) would keep the file's process alive.
    for (const socket of sockets) socket.destroy();
    server?.close();
  });
  return shared;
}

export function listenOnLoopback(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
}
