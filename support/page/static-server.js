// Serves the UI on loopback with the same paths the host serves from its embedded assets.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { bundleCodeEditor, CODE_EDITOR_PATH } from '../../scripts/code-editor/bundle.mjs';

export const REPO_ROOT = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const UI_ROOT = join(REPO_ROOT, 'ui');
const NODE_MODULES = join(REPO_ROOT, 'node_modules');

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.svg': 'image/svg+xml',
};

function within(root, relative) {
  const full = normalize(join(root, relative));
  return full.startsWith(root + sep) ? full : null;
}

// Mirrors scripts/embed-assets.cmake: ui/ at the root, jQuery, the variable fonts, the icons.
// The code editor's bundle is made once per server, as the build makes it.
function sourceFor(pathname) {
  if (pathname === '/') return join(UI_ROOT, 'index.html');
  if (pathname === '/vendor/jquery.min.js') return join(NODE_MODULES, 'jquery/dist/jquery.min.js');
  const font = pathname.match(/^\/vendor\/fonts\/(inter|jetbrains-mono)\/(index\.css|files\/[^/]+-wght-normal\.woff2)$/);
  if (font) return join(NODE_MODULES, '@fontsource-variable', font[1], font[2]);
  const icon = pathname.match(/^\/icons\/(32x32|128x128|256x256|512x512)\.png$/);
  if (icon) return join(REPO_ROOT, 'icons', `${icon[1]}.png`);
  return within(UI_ROOT, pathname.slice(1));
}

export async function startStaticServer() {
  let codeEditor = null;
  const contentOf = (pathname) => {
    if (pathname === CODE_EDITOR_PATH) return (codeEditor ??= bundleCodeEditor());
    const file = sourceFor(pathname);
    return file ? readFile(file) : Promise.reject(new Error('outside'));
  };
  const server = createServer(async (request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    try {
      const body = await contentOf(pathname);
      const type = pathname === '/' ? '.html' : extname(pathname);
      response.writeHead(200, { 'content-type': CONTENT_TYPES[type] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found');
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((done) => server.close(done)),
  };
}
