// The few WebDriver commands the end-to-end tests need, spoken to WebKitWebDriver over HTTP.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function request(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) {
    const error = new Error(`WebDriver ${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    error.webdriver = answer.value;
    throw error;
  }
  return answer.value;
}

export class WebDriver {
  static async start({ env }) {
    const port = await freePort();
    const process = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env,
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const driver = new WebDriver(process, `http://127.0.0.1:${port}`);
    for (let attempt = 0; attempt < 100; attempt += 1) {
      if (process.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${process.exitCode}`);
      try {
        const status = await request(driver.base, 'GET', '/status');
        if (status.ready) return driver;
      } catch {
        // not listening yet
      }
      await sleep(100);
    }
    await driver.stop();
    throw new Error('WebKitWebDriver did not become ready');
  }

  constructor(process, base) {
    this.process = process;
    this.base = base;
  }

  async newSession(binary, args) {
    const session = await request(this.base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    });
    return new Session(this.base, session.sessionId);
  }

  async stop() {
    if (this.process.exitCode !== null) return;
    const exited = new Promise((resolve) => this.process.on('exit', resolve));
    this.process.kill('SIGTERM');
    await exited;
  }
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  // How long a script may run before the driver gives up on it; WebDriver's default is 30 s.
  setScriptTimeout(milliseconds) {
    return this.command('POST', '/timeouts', { script: milliseconds });
  }

  // Runs a function body in the page; a returned promise is awaited by the driver.
  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // The first element matching a CSS selector, as a WebDriver element id.
  async find(selector) {
    const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(element)[0];
  }

  async click(selector) {
    await this.command('POST', `/element/${await this.find(selector)}/click`, {});
  }

  // Types into an element as the keyboard would; "\uE007" is Enter.
  async type(selector, text) {
    await this.command('POST', `/element/${await this.find(selector)}/value`, { text });
  }

  windowRect() {
    return this.command('GET', '/window/rect');
  }

  async quit() {
    await this.command('DELETE', '');
  }
}
