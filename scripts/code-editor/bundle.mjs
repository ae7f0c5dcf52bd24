// Bundles the page's CodeMirror module from the modules the lock file installed. The build
// writes it to a file for the executable (`node bundle.mjs <output>`); the browser tests' static
// server builds the same module in memory with the same options.
import { build } from 'esbuild';
import { writeFile, mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ENTRY = fileURLToPath(new URL('./entry.js', import.meta.url));

// Where the page loads it from, below its own scheme's root.
export const CODE_EDITOR_PATH = '/js/vendor/codemirror.js';

export async function bundleCodeEditor() {
  const result = await build({
    entryPoints: [ENTRY],
    bundle: true,
    format: 'esm',
    minify: true,
    target: 'es2022',
    legalComments: 'eof',
    write: false,
    logLevel: 'error',
  });
  return result.outputFiles[0].contents;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const output = resolve(process.argv[2] ?? 'codemirror.js');
  await mkdir(dirname(output), { recursive: true });
  await writeFile(output, await bundleCodeEditor());
}
