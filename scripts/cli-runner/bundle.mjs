// Bundles the command-line runner (entry.js: the page's core, the runner over it and the URL
// parser from the modules the lock file installed) into one classic script for the binary to
// evaluate: `node bundle.mjs <output>`.
import { build } from 'esbuild';
import { writeFile, mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ENTRY = fileURLToPath(new URL('./entry.js', import.meta.url));

// The URL parser loads the legacy multi-byte text encodings for forms of pages in those
// encodings; the core encodes UTF-8 only, and their tables would be most of the script.
const withoutLegacyEncodings = {
  name: 'without-legacy-encodings',
  setup(bundler) {
    bundler.onResolve({ filter: /^@exodus\/bytes\/encoding\.js$/ }, () => ({ path: 'legacy-encodings', namespace: 'empty' }));
    bundler.onLoad({ filter: /.*/, namespace: 'empty' }, () => ({ contents: '', loader: 'js' }));
  },
};

export async function bundleCommandLineRunner() {
  const result = await build({
    entryPoints: [ENTRY],
    bundle: true,
    format: 'iife',
    platform: 'neutral',
    mainFields: ['main'],
    minify: true,
    target: 'es2022',
    legalComments: 'eof',
    write: false,
    logLevel: 'error',
    plugins: [withoutLegacyEncodings],
  });
  return result.outputFiles[0].contents;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const output = resolve(process.argv[2] ?? 'cli-runner.js');
  await mkdir(dirname(output), { recursive: true });
  await writeFile(output, await bundleCommandLineRunner());
}
