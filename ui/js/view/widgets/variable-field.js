// `{{variable}}` tokens in one-line text fields (the URL, table rows, settings): each token is
// marked over the field's own text, green when the active environment defines it and red when
// it does not; hovering one shows the value a send would use and where it comes from, and
// typing `{{` offers the environment's names. The field stays the same input element, with its
// id, value and events; it only moves into a box that also holds the marks.
import { variableTokens } from '../../core/variables.js';
import { showAC, closeAC, listKey, closeACAfterBlur, highlightMatch, openListChoice } from './autocomplete.js';

const $ = window.jQuery;

// What the field's box draws its marks with, per input: { box, layer, variables }.
const fields = new WeakMap();
// The fields shown, to look their tokens up again when the environment changes.
const shownFields = new Set();

const TYPED_TOKEN = /\{\{([A-Za-z0-9_-]*)$/;

// The metrics the marks copy so that they sit over the field's own glyphs.
const COPIED = ['fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'letterSpacing', 'wordSpacing', 'textIndent',
  'paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth', 'borderTopWidth', 'borderBottomWidth'];

// What a token's hover shows: its name, the value a send would use (masked as the log masks it)
// and where the value comes from.
export function variableTooltip(name, hint) {
  const box = document.createElement('div');
  box.className = hint.defined ? 'var-hint var-known' : 'var-hint var-unknown';
  const title = document.createElement('div');
  title.className = 'var-hint-name';
  title.textContent = name;
  box.append(title);
  if (hint.defined) {
    const value = document.createElement('div');
    value.className = 'var-hint-value';
    value.textContent = hint.value === '' ? '(empty)' : hint.value;
    box.append(value);
  }
  const source = document.createElement('div');
  source.className = 'var-hint-source';
  source.textContent = hint.source;
  box.append(source);
  return box;
}

// The marks drawn again from the field's text, scrolled as the field is.
export function redrawVariables(input) {
  const field = fields.get(input);
  if (!field) return;
  // A field not in the page yet has no metrics to copy: drawn once it is.
  if (!input.isConnected) {
    requestAnimationFrame(() => {
      if (input.isConnected) redrawVariables(input);
    });
    return;
  }
  const { layer, variables } = field;
  const tokens = input.type === 'password' ? [] : variableTokens(input.value);
  if (tokens.length === 0) {
    if (layer.firstChild) layer.replaceChildren();
    return;
  }
  const style = getComputedStyle(input);
  for (const name of COPIED) layer.style[name] = style[name];
  const text = input.value;
  const line = document.createElement('span');
  line.className = 'var-layer-line';
  let at = 0;
  for (const { from, to, name } of tokens) {
    line.append(text.slice(at, from));
    const mark = document.createElement('span');
    mark.className = variables.defined(name) ? 'var-token var-known' : 'var-token var-unknown';
    mark.dataset.var = name;
    mark.textContent = text.slice(from, to);
    line.append(mark);
    at = to;
  }
  line.append(text.slice(at));
  line.style.transform = `translateX(${-input.scrollLeft}px)`;
  layer.replaceChildren(line);
}

function followScroll(input) {
  const line = fields.get(input)?.layer.firstChild;
  if (line) line.style.transform = `translateX(${-input.scrollLeft}px)`;
}

// Every shown field's tokens looked up again: the environment or its variables changed.
export function redrawAllVariables() {
  for (const input of shownFields) {
    if (input.isConnected) redrawVariables(input);
    else shownFields.delete(input);
  }
}

// The floating hint of the token under the pointer.
let hintBox = null;

function hideHint() {
  hintBox?.remove();
  hintBox = null;
}

// A press or a key anywhere takes the hint away: the field under it may be redrawn or gone
// without the pointer ever leaving it.
let hintCloserWired = false;

function wireHintCloser() {
  if (hintCloserWired) return;
  hintCloserWired = true;
  document.addEventListener('mousedown', hideHint, true);
  document.addEventListener('keydown', hideHint, true);
}

function showHintAt(input, event) {
  const field = fields.get(input);
  const mark = [...(field?.layer.querySelectorAll('.var-token') ?? [])].find((candidate) => {
    const box = candidate.getBoundingClientRect();
    return event.clientX >= box.left && event.clientX <= box.right && event.clientY >= box.top && event.clientY <= box.bottom;
  });
  if (!mark) {
    hideHint();
    return;
  }
  if (hintBox?.dataset.var === mark.dataset.var) return;
  hideHint();
  hintBox = document.createElement('div');
  hintBox.className = 'var-hint-float';
  hintBox.dataset.var = mark.dataset.var;
  hintBox.append(variableTooltip(mark.dataset.var, field.variables.hint(mark.dataset.var)));
  const box = mark.getBoundingClientRect();
  hintBox.style.left = `${box.left}px`;
  hintBox.style.top = `${box.bottom + 6}px`;
  document.body.append(hintBox);
  wireHintCloser();
}

// The token being typed before the caret completed with the name, its braces closed once, and
// the edit handed on as the user's own.
function completeToken(input, typedLength, name) {
  const caret = input.selectionStart;
  const before = `${input.value.slice(0, caret - typedLength)}${name}}}`;
  const rest = input.value.slice(caret);
  input.value = `${before}${rest.startsWith('}}') ? rest.slice(2) : rest}`;
  input.setSelectionRange(before.length, before.length);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

// The names for the token typed before the caret; the list this field showed goes when there is
// none (another list of the field, such as header names, stays).
function offerNames(input) {
  const field = fields.get(input);
  const caret = input.selectionStart;
  const typed = caret === input.selectionEnd && input.type !== 'password' ? TYPED_TOKEN.exec(input.value.slice(0, caret)) : null;
  const items = typed ? field.variables.names(typed[1]).map((name) => {
    const hint = field.variables.hint(name);
    return { label: highlightMatch(name, typed[1]), value: name, desc: hint.defined ? hint.value : '' };
  }) : [];
  if (items.length === 0) {
    if (field.choice && openListChoice() === field.choice) closeAC();
    field.choice = null;
    return;
  }
  field.choice = (name) => completeToken(input, typed[1].length, name);
  showAC(input, items, field.choice);
}

// Shows the tokens of the input; variables: { defined(name), hint(name), names(typed) }.
// The input is put in a box of its own, where it is or, when it is not in the page yet, for
// the caller to place: the box is returned.
export function showVariables(input, variables) {
  const box = document.createElement('span');
  box.className = 'var-field';
  const layer = document.createElement('span');
  layer.className = 'var-layer';
  layer.setAttribute('aria-hidden', 'true');
  input.replaceWith(box);
  box.append(input, layer);
  fields.set(input, { box, layer, variables, choice: null });
  shownFields.add(input);
  $(input).on('input', () => {
    redrawVariables(input);
    offerNames(input);
  });
  $(input).on('scroll keyup click focus select', () => followScroll(input));
  $(input).on('blur', () => {
    followScroll(input);
    closeACAfterBlur(input);
  });
  $(input).on('mousemove', (event) => showHintAt(input, event));
  $(input).on('mouseleave', hideHint);
  // Taken before the field's own handlers: Enter on a chosen name completes it and sends nothing.
  box.addEventListener('keydown', (event) => {
    if (event.target === input && listKey(event, input)) event.stopPropagation();
  }, true);
  redrawVariables(input);
  return box;
}
