// The page's layers, kept by a check: core (pure rules) imports only core; actions (changes of
// state) import the store, the host, the stored preferences, the core and other actions; a
// feature view imports no other feature view, only the shared widgets; widgets stay generic.
const PAGE_GLOBALS = { window: 'readonly', document: 'readonly', console: 'readonly' };

function layer(files, patterns, restrictedGlobals = []) {
  return {
    files,
    languageOptions: { ecmaVersion: 2024, sourceType: 'module' },
    rules: {
      'no-restricted-imports': ['error', { patterns }],
      'no-restricted-globals': ['error', ...restrictedGlobals],
    },
  };
}

const NO_DOM = ['window', 'document', 'jQuery', '$'].map((name) => ({
  name, message: 'this layer is DOM-free: announce the change and let a view draw it',
}));

export default [
  { ignores: ['node_modules/**', 'build/**', 'build-sanitizer/**'] },
  { files: ['ui/js/**/*.js'], languageOptions: { globals: PAGE_GLOBALS } },
  layer(['ui/js/core/*.js'], [
    { regex: '^\\.\\./', message: 'core imports only core' },
  ], NO_DOM),
  layer(['ui/js/core/*/**/*.js'], [
    { regex: '^\\.\\./\\.\\./', message: 'core imports only core' },
  ], NO_DOM),
  layer(['ui/js/actions/**/*.js'], [
    { regex: '^\\.\\./view/', message: 'actions never import views; announce the change instead' },
  ], NO_DOM),
  layer(['ui/js/view/*.js'], [
    { regex: '^\\./(?!widgets/)', message: 'a feature view imports no other feature view, only widgets' },
    { regex: '^\\.\\./host\\.js$', message: 'views reach the host through actions' },
  ]),
  layer(['ui/js/view/*/**/*.js'], [
    { regex: '^\\.\\./(?!widgets/|\\.\\./)', message: 'a feature view imports no other feature view, only widgets' },
    { regex: '^\\.\\./\\.\\./host\\.js$', message: 'views reach the host through actions' },
  ]),
  layer(['ui/js/view/widgets/**/*.js'], [
    { regex: '^\\.\\./(?!\\.\\./)', message: 'widgets import no feature view' },
    { regex: '^\\.\\./\\.\\./(store|host|actions/)', message: 'widgets stay generic: state reaches them from their caller' },
  ]),
  layer(['ui/js/store.js', 'ui/js/host.js', 'ui/js/preferences.js'], [
    { regex: '^\\./(view|actions)/', message: 'the store, host and preferences sit below actions and views' },
  ], NO_DOM.filter(({ name }) => name !== 'window')),
];
