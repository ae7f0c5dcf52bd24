// The parts of CodeMirror the page uses, bundled into one module (served as
// /js/vendor/codemirror.js) so that the page loads no bare npm names and fetches nothing.
export { EditorState, EditorSelection, Compartment, StateEffect, StateField, Prec } from '@codemirror/state';
export {
  EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter, drawSelection,
  dropCursor, highlightSpecialChars, placeholder, Decoration, ViewPlugin, MatchDecorator, hoverTooltip,
  rectangularSelection, crosshairCursor,
} from '@codemirror/view';
export { defaultKeymap, history, historyKeymap, indentWithTab, undo, redo } from '@codemirror/commands';
export {
  syntaxHighlighting, HighlightStyle, bracketMatching, foldGutter, foldKeymap, indentOnInput,
} from '@codemirror/language';
export {
  autocompletion, closeBrackets, closeBracketsKeymap, completionKeymap, startCompletion,
} from '@codemirror/autocomplete';
export { search, searchKeymap, highlightSelectionMatches, openSearchPanel } from '@codemirror/search';
export { linter, lintGutter, lintKeymap, forceLinting, diagnosticCount } from '@codemirror/lint';
export { json } from '@codemirror/lang-json';
export { xml } from '@codemirror/lang-xml';
export { tags } from '@lezer/highlight';
