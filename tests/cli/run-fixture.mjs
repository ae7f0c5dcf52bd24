// What the tests of `korvane run` share: the binary run without a display, and a data file of
// two collections for a loopback server.
import { spawn } from 'node:child_process';

export const BINARY = process.env.KORVANE_BINARY ?? new URL('../../build/korvane', import.meta.url).pathname;

let base = '';

// Where the "Local" environment sends: the test's server.
export function setBase(url) {
  base = url;
}

function request(id, name, extra) {
  return { id, name, method: 'GET', url: '', params: [], headers: [], body: '', bodyType: 'json', formData: [], auth: { type: 'none' }, ...extra };
}

// Two collections, an environment chosen on the command line, a capture chain and a failing check.
export function shopWorkspace() {
  return {
    layoutVersion: 2,
    collections: [
      {
        id: 'shop', name: 'Shop', open: true, baseUrl: '{{base}}', colAuth: { type: 'none' },
        requests: [
          request('login', 'Login', {
            method: 'POST', url: '/login', body: '{"user":"ada"}',
            checks: [{ on: 'status', op: 'eq', value: '200' }],
            captures: [{ var: 'token', from: 'json', target: '$.token', scope: 'environment' }],
          }),
          request('me', 'Me', {
            url: '/me', auth: { type: 'bearer', token: '{{token}}' },
            checks: [{ on: 'status', op: 'eq', value: '200' }, { on: 'json', target: '$.name', op: 'eq', value: 'Ada' }],
          }),
          request('orders', 'Orders', { url: '/orders', checks: [{ on: 'json', target: '$.count', op: 'eq', value: '2' }] }),
        ],
      },
      {
        id: 'catalog', name: 'Catalog', open: true, baseUrl: '', colAuth: { type: 'none' },
        requests: [request('items', 'Items', { url: '{{base}}/items?m={{marker}}', checks: [{ on: 'json', target: '$.marker', op: 'eq', value: 'local' }] })],
      },
    ],
    environments: [
      { id: 'stage', name: 'Stage', vars: [{ k: 'base', v: 'http://127.0.0.1:9' }, { k: 'marker', v: 'stage' }] },
      { id: 'local', name: 'Local', vars: [{ k: 'base', v: base }, { k: 'marker', v: 'local' }] },
    ],
    activeEnvId: 'stage',
  };
}

// Runs the binary without a display; resolves with { status, stdout, stderr }. A hang meets
// the test's own time-out.
// `args` in the options replaces the whole command line, for a binary that starts korvane itself.
export function korvaneRun(args, { binary = BINARY, env = {}, args: commandLine = ['run', ...args] } = {}) {
  const environment = { ...process.env, ...env };
  delete environment.DISPLAY;
  delete environment.WAYLAND_DISPLAY;
  return new Promise((done, fail) => {
    const child = spawn(binary, commandLine, { env: environment, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => { stdout += chunk; });
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('error', fail);
    child.on('close', (status) => done({ status, stdout, stderr }));
  });
}

