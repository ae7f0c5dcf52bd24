// An ESLint rule that keeps the page's layers: every import (static, dynamic, re-export) is
// resolved to the file the page would load, as the web view resolves it from the page's own
// address, and the layers of the two files are checked against the table below. Checking the
// file, not how the import is spelled, leaves no way round it: `../view/x.js`, `./../view/x.js`,
// `/js/view/x.js` and `korvane://app/js/view/x.js` all name the same view.
import { isAbsolute, join, relative, sep } from 'node:path';

// Where the page is served from: a module at ui/js/core/url.js loads as korvane://app/js/core/url.js.
const PAGE_ORIGIN = 'korvane://app';

// What each layer may import. A feature view is a module directly under view/ or a folder
// there (view/editor/…); it may import its own feature, never another one.
export const MAY_IMPORT = Object.freeze({
  core: ['core'],
  actions: ['actions', 'core', 'store', 'host', 'preferences'],
  view: ['its own feature', 'widgets', 'actions', 'core', 'store'],
  widgets: ['widgets', 'core', 'vendor'],
  // Third-party code bundled at build time (CodeMirror): used by the shared widgets alone, so a
  // feature sees only the page's own shapes of it.
  vendor: [],
  // The store starts from the seed workspace and the stored data file's path.
  store: ['core', 'preferences'],
  // The host's API object and local storage are the page's edges: they need nothing of it.
  host: [],
  preferences: [],
  // A worker does pure work off the page's thread.
  workers: ['core'],
  // The command-line runner (`korvane run`): the core alone, over a host object of its own.
  cli: ['cli', 'core'],
  // The composition root wires everything.
  main: ['actions', 'view', 'widgets', 'core', 'store', 'host', 'preferences'],
});

// The modules at the top of the js folder, each a layer of its own.
const ROOT_MODULES = ['main.js', 'store.js', 'host.js', 'preferences.js'];

const WORDS = {
  core: 'the core',
  actions: 'actions',
  view: 'a feature view',
  widgets: 'the shared widgets',
  store: 'the store',
  host: 'the host',
  preferences: 'the stored preferences',
  workers: 'a worker',
  cli: 'the command-line runner',
  vendor: 'the bundled third-party code',
  main: 'the composition root',
};

// The layer of a module from its path under the page's js folder ('view/editor/auth-tab.js'):
// { layer, feature } for a feature view, { layer } for the others, { layer: null } for a file
// that belongs to none.
export function layerOf(pathInJs) {
  const [first, second, ...rest] = pathInJs.split('/');
  if (['core', 'actions', 'workers', 'vendor', 'cli'].includes(first) && second !== undefined) return { layer: first };
  if (first === 'view' && second === 'widgets' && rest.length > 0) return { layer: 'widgets' };
  if (first === 'view' && second !== undefined) return { layer: 'view', feature: rest.length > 0 ? second : second.replace(/\.js$/, '') };
  if (second === undefined && ROOT_MODULES.includes(first)) return { layer: first.replace(/\.js$/, '') };
  return { layer: null };
}

function describe(part) {
  if (part.layer === 'view') return `the feature view '${part.feature}'`;
  return WORDS[part.layer] ?? 'a file of no layer';
}

function allowed(from, to) {
  const layers = MAY_IMPORT[from.layer];
  if (from.layer === 'view' && to.layer === 'view') return from.feature === to.feature;
  return layers.includes(to.layer);
}

// The address of the module a specifier names, as the web view resolves it from the importing
// module's address; null for a bare name ('jquery'), which the page cannot load.
function addressOf(specifier, importerAddress) {
  if (/^(\/|\.\/|\.\.\/)/.test(specifier)) return new URL(specifier, importerAddress);
  try {
    return new URL(specifier);
  } catch {
    return null;
  }
}

// The file on disk behind a page address, or null when the address is not the page's own.
function fileOf(address, pageRoot) {
  if (!address || `${address.protocol}//${address.host}` !== PAGE_ORIGIN) return null;
  let path;
  try {
    path = decodeURIComponent(address.pathname);
  } catch {
    return null;
  }
  return join(pageRoot, path);
}

// A module's path under the js folder, with forward slashes, or null outside it.
function pathInJs(file, pageRoot) {
  const inJs = relative(join(pageRoot, 'js'), file);
  if (inJs.startsWith('..') || isAbsolute(inJs)) return null;
  return inJs.split(sep).join('/');
}

// The specifier of a dynamic import when it is written as plain text, else null.
function plainText(node) {
  if (node.type === 'Literal' && typeof node.value === 'string') return node.value;
  if (node.type === 'TemplateLiteral' && node.expressions.length === 0) return node.quasis[0].value.cooked;
  return null;
}

const layers = {
  meta: {
    type: 'problem',
    docs: { description: 'The page\'s layers import only what the layer table allows, checked on the file an import resolves to' },
    schema: [{
      type: 'object',
      properties: { pageRoot: { type: 'string' } },
      required: ['pageRoot'],
      additionalProperties: false,
    }],
    messages: {
      notAllowed: '{{importer}} may import only {{allowed}}: \'{{specifier}}\' is {{target}}',
      notThePage: '\'{{specifier}}\' is not one of the page\'s own modules',
      notPlain: 'a dynamic import names its module as plain text, so the layer it reaches can be checked',
      noLayer: 'this module belongs to no layer of the page (core/, actions/, view/, view/widgets/, workers/, cli/, or main, store, host, preferences)',
    },
  },
  create(context) {
    const pageRoot = join(context.cwd, context.options[0].pageRoot);
    const ownPath = pathInJs(context.filename, pageRoot);
    if (ownPath === null) return {};
    const own = layerOf(ownPath);
    const ownAddress = `${PAGE_ORIGIN}/${relative(pageRoot, context.filename).split(sep).join('/')}`;

    function check(node, specifier) {
      const file = fileOf(addressOf(specifier, ownAddress), pageRoot);
      const targetPath = file === null ? null : pathInJs(file, pageRoot);
      if (targetPath === null) {
        context.report({ node, messageId: 'notThePage', data: { specifier } });
        return;
      }
      const target = layerOf(targetPath);
      if (target.layer !== null && allowed(own, target)) return;
      const may = MAY_IMPORT[own.layer].map((layer) => WORDS[layer] ?? layer);
      context.report({
        node,
        messageId: 'notAllowed',
        data: { importer: describe(own), allowed: may.join(', ') || 'nothing of the page', specifier, target: describe(target) },
      });
    }

    const fromSource = (node) => {
      if (node.source) check(node.source, node.source.value);
    };
    if (own.layer === null) {
      return { Program: (node) => context.report({ node, messageId: 'noLayer' }) };
    }
    return {
      ImportDeclaration: fromSource,
      ExportNamedDeclaration: fromSource,
      ExportAllDeclaration: fromSource,
      ImportExpression(node) {
        const specifier = plainText(node.source);
        if (specifier === null) context.report({ node: node.source, messageId: 'notPlain' });
        else check(node.source, specifier);
      },
    };
  },
};

export default { meta: { name: 'page-layers' }, rules: { layers } };
