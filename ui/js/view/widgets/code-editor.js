// The code editor of request bodies, CodeMirror underneath: the language's colours from the
// theme's syntax classes, line numbers, brackets matched and closed, folding, search, a check
// of JSON as the user types, and `{{variable}}` tokens drawn green or red with their value on
// hover and the environment's names offered after `{{`. Its callers keep the editor states
// (one per request tab, for undo) and say what the variables are.
import {
  EditorState, EditorView, Compartment, StateEffect, keymap, lineNumbers, highlightActiveLine,
  highlightActiveLineGutter, drawSelection, highlightSpecialChars, placeholder, Decoration, ViewPlugin,
  MatchDecorator, hoverTooltip, defaultKeymap, history, historyKeymap, syntaxHighlighting, HighlightStyle,
  bracketMatching, foldGutter, foldKeymap, indentOnInput, autocompletion, closeBrackets, closeBracketsKeymap,
  completionKeymap, search, searchKeymap, highlightSelectionMatches, linter, lintGutter, lintKeymap, json, xml, tags,
} from '../../vendor/codemirror.js';
import { VARIABLE_TOKEN } from '../../core/variables.js';
import { jsonProblem } from '../../core/json-check.js';
import { variableTooltip } from './variable-field.js';

// The response viewer's syntax classes, which every theme colours.
const SYNTAX = HighlightStyle.define([
  { tag: [tags.propertyName, tags.tagName], class: 'json-key' },
  { tag: [tags.string, tags.attributeValue, tags.content], class: 'json-str' },
  { tag: [tags.number, tags.character], class: 'json-num' },
  { tag: [tags.bool, tags.attributeName], class: 'json-bool' },
  { tag: [tags.null, tags.comment, tags.processingInstruction, tags.documentMeta, tags.angleBracket], class: 'json-null' },
]);

// The editor's own parts in the theme's colours: all seven themes are CSS variables.
const THEME = EditorView.theme({
  '&': { color: 'var(--fg0)', backgroundColor: 'var(--bg2)', height: '100%', fontSize: 'var(--fs-small)' },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { fontFamily: 'var(--font-mono)', lineHeight: '1.6' },
  '.cm-content': { caretColor: 'var(--accent2)' },
  '.cm-cursor, .cm-dropCursor': { borderLeftColor: 'var(--accent2)' },
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, ::selection': { backgroundColor: 'var(--accent-glow)' },
  '.cm-gutters': { backgroundColor: 'var(--bg1)', color: 'var(--fg2)', borderRight: '1px solid var(--border)' },
  '.cm-activeLineGutter': { backgroundColor: 'var(--glass-hover)', color: 'var(--fg1)' },
  '.cm-activeLine': { backgroundColor: 'var(--glass)' },
  '.cm-placeholder': { color: 'var(--fg2)' },
  '&.cm-focused .cm-matchingBracket': { backgroundColor: 'var(--accent-dim)', outline: '1px solid var(--accent-glow)' },
  '&.cm-focused .cm-nonmatchingBracket': { backgroundColor: 'var(--red-dim)' },
  '.cm-foldPlaceholder': { backgroundColor: 'var(--bg3)', border: '1px solid var(--border2)', color: 'var(--fg1)' },
  '.cm-searchMatch': { backgroundColor: 'var(--amber-dim)', outline: '1px solid var(--amber)' },
  '.cm-searchMatch.cm-searchMatch-selected': { backgroundColor: 'var(--accent-dim)' },
  '.cm-selectionMatch': { backgroundColor: 'var(--glass-hover)' },
  '.cm-panels': { backgroundColor: 'var(--bg1)', color: 'var(--fg0)', borderColor: 'var(--border)' },
  '.cm-panels input, .cm-panels button': { color: 'var(--fg0)', backgroundColor: 'var(--bg3)', border: '1px solid var(--border2)', borderRadius: '4px' },
  '.cm-tooltip': { backgroundColor: 'var(--bg3)', color: 'var(--fg0)', border: '1px solid var(--border2)', borderRadius: '6px' },
  '.cm-tooltip-autocomplete > ul > li[aria-selected]': { backgroundColor: 'var(--accent-dim)', color: 'var(--fg0)' },
  '.cm-diagnostic-error': { borderLeftColor: 'var(--red)' },
  '.cm-lintRange-error': { backgroundImage: 'none', textDecoration: 'underline wavy var(--red)', textUnderlineOffset: '3px' },
  '.cm-lintPoint-error::after': { borderBottomColor: 'var(--red)' },
});

// Asks the editor to look up its tokens again: the environment or its variables changed.
const variablesChanged = StateEffect.define();

// variables: { defined(name), hint(name) → { defined, value, source }, names(typed) → [name] }.
function variableMarks(variables) {
  const decorator = new MatchDecorator({
    regexp: VARIABLE_TOKEN,
    decoration: (match) => Decoration.mark({
      class: variables.defined(match[1]) ? 'var-token var-known' : 'var-token var-unknown',
      attributes: { 'data-var': match[1] },
    }),
  });
  const plugin = ViewPlugin.fromClass(class {
    constructor(view) {
      this.decorations = decorator.createDeco(view);
    }

    update(update) {
      const refresh = update.transactions.some((tr) => tr.effects.some((effect) => effect.is(variablesChanged)));
      this.decorations = refresh ? decorator.createDeco(update.view) : decorator.updateDeco(update, this.decorations);
    }
  }, { decorations: (instance) => instance.decorations });

  const hover = hoverTooltip((view, pos) => {
    const line = view.state.doc.lineAt(pos);
    for (const match of line.text.matchAll(VARIABLE_TOKEN)) {
      const from = line.from + match.index;
      const to = from + match[0].length;
      if (pos < from || pos > to) continue;
      return { pos: from, end: to, above: true, create: () => ({ dom: variableTooltip(match[1], variables.hint(match[1])) }) };
    }
    return null;
  });

  // After `{{`: the environment's names, the closing braces written or kept.
  const complete = (context) => {
    const typed = context.matchBefore(/\{\{[A-Za-z0-9_-]*$/);
    if (!typed) return null;
    const names = variables.names(typed.text.slice(2));
    if (names.length === 0) return null;
    return {
      from: typed.from + 2,
      validFor: /^[A-Za-z0-9_-]*$/,
      options: names.map((name) => ({ label: name, type: 'variable', apply: applyVariable(name) })),
    };
  };
  return [plugin, hover, autocompletion({ override: [complete], icons: false })];
}

function applyVariable(name) {
  return (view, _completion, from, to) => {
    const closed = view.state.sliceDoc(to, to + 2) === '}}';
    const insert = closed ? name : `${name}}}`;
    view.dispatch({ changes: { from, to, insert }, selection: { anchor: from + name.length + 2 } });
  };
}

const LANGUAGES = { json: () => json(), xml: () => xml() };

function languageOf(kind) {
  return LANGUAGES[kind]?.() ?? [];
}

// The text of a document, made once: the edit hands it on and the check reads it again, and a
// body of a megabyte is a string worth not building twice.
const texts = new WeakMap();

function textOf(doc) {
  let text = texts.get(doc);
  if (text === undefined) {
    text = doc.toString();
    texts.set(doc, text);
  }
  return text;
}

// The JSON check: the first fault underlined at its place, variable tokens being values.
const jsonCheck = linter((view) => {
  const problem = jsonProblem(textOf(view.state.doc));
  return problem ? [{ from: problem.from, to: problem.to, severity: 'error', message: problem.message }] : [];
}, { delay: 300 });

function checkOf(kind) {
  return kind === 'json' ? [jsonCheck, lintGutter()] : [];
}

const languageSlot = new Compartment();
const checkSlot = new Compartment();
const placeholderSlot = new Compartment();

// A new editor state. options: { text, kind ('json' | 'xml' | 'text'), placeholder,
// onText(readText, length) for every edit (readText() builds the text, once, only when
// called), variables, attributes of the editable element }.
export function codeEditorState({ text, kind, placeholder: hintText = '', onText, variables, attributes = {} }) {
  return EditorState.create({
    doc: text,
    extensions: [
      lineNumbers(), highlightActiveLineGutter(), highlightSpecialChars(), history(), foldGutter(),
      drawSelection(), indentOnInput(), syntaxHighlighting(SYNTAX), bracketMatching(), closeBrackets(),
      highlightActiveLine(), highlightSelectionMatches(), search({ top: true }),
      keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...searchKeymap, ...historyKeymap, ...foldKeymap, ...completionKeymap, ...lintKeymap]),
      EditorState.tabSize.of(2),
      THEME,
      EditorView.contentAttributes.of({ ...attributes, spellcheck: 'false' }),
      languageSlot.of(languageOf(kind)),
      checkSlot.of(checkOf(kind)),
      placeholderSlot.of(placeholder(hintText)),
      variableMarks(variables),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) {
          const { doc } = update.state;
          onText(() => textOf(doc), doc.length);
        }
      }),
    ],
  });
}

// The state with another body kind's language, check and placeholder; its history kept.
export function withKind(state, kind, hintText = '') {
  return state.update({
    effects: [
      languageSlot.reconfigure(languageOf(kind)),
      checkSlot.reconfigure(checkOf(kind)),
      placeholderSlot.reconfigure(placeholder(hintText)),
    ],
  }).state;
}

// An editor showing the state, in a box of the class `code-editor` made for it.
export function createCodeEditor(state) {
  const box = document.createElement('div');
  box.className = 'code-editor';
  const view = new EditorView({ state, parent: box });
  return { box, view };
}

// The editor's tokens looked up again, after the environment or its variables changed.
export function refreshVariables(view) {
  view.dispatch({ effects: variablesChanged.of(null) });
}

// The whole text replaced as one edit the user can undo (Format).
export function replaceText(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

// The cursor put at a place of the text, in sight, the editor focused.
export function showPlace(view, at) {
  const pos = Math.min(at, view.state.doc.length);
  view.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
  view.focus();
}
