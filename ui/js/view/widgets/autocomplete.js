// Suggestion lists under the fields: header names on the header table's key field, a header's
// common values on its value field, variable names in a token being typed.
import { matchHeaderNames, matchHeaderValues, hasHeaderValues, highlightParts } from '../../core/headers.js';
import { element, closeOnOutsideClick } from './dom.js';

const $ = window.jQuery;

const NS = '.ac';
// Long enough for a click on an item to be taken before the field's blur closes the list.
const BLUR_CLOSE_MS = 150;
const LIST_GAP = 2;
const MIN_WIDTH = 240;

// The open list: its element, the field it belongs to, the items and the chosen action.
let open = null;

export function closeAC() {
  $('.hdr-ac').remove();
  open = null;
}
// A click that ends with the focus in the list's own field (the "+ Add row" that made the
// field) keeps the list its focus showed.
function closeUnlessFieldFocused() {
  if (open && document.activeElement === open.input) return;
  closeAC();
}

// The page-wide closer, registered with the first list shown.
let closerWired = false;

export function highlightMatch(text, query) {
  const label = document.createDocumentFragment();
  for (const piece of highlightParts(text, query)) {
    label.append(piece.match ? element('span', 'hdr-ac-match', piece.text) : document.createTextNode(piece.text));
  }
  return label;
}

// The choice of the list open now, to tell whose list it is; null when none is.
export function openListChoice() {
  return open?.onChoose ?? null;
}

function focusItem(idx) {
  const items = open.list.children;
  open.focused = idx;
  for (let i = 0; i < items.length; i += 1) items[i].classList.toggle('focused', i === idx);
  items[idx]?.scrollIntoView({ block: 'nearest' });
}

function choose(idx) {
  const { items, onChoose } = open;
  closeAC();
  onChoose(items[idx].value);
}

// items: [{ label, value, desc }], label being a node (the text with its match marked).
export function showAC(input, items, onChoose) {
  closeAC();
  if (!closerWired) {
    closeOnOutsideClick('.hdr-ac, .kv-input, .var-field', closeUnlessFieldFocused);
    closerWired = true;
  }
  if (items.length === 0) return;
  const list = element('div', 'hdr-ac');
  items.forEach((item, idx) => {
    const row = element('div', 'hdr-ac-item');
    const key = element('div', 'hdr-ac-key');
    key.append(item.label);
    row.append(key, element('div', 'hdr-ac-desc', item.desc));
    $(row).on('mouseenter', () => focusItem(idx));
    // Chosen on press, before the field could lose the focus to the list.
    $(row).on('mousedown', (event) => {
      event.preventDefault();
      choose(idx);
    });
    list.append(row);
  });
  const box = input.getBoundingClientRect();
  list.style.top = `${box.bottom + LIST_GAP}px`;
  list.style.left = `${box.left}px`;
  list.style.width = `${Math.max(box.width, MIN_WIDTH)}px`;
  document.body.append(list);
  open = { list, input, items, onChoose, focused: -1 };
}

// A key pressed in the field the list belongs to: arrows move in the list, Enter takes the item
// moved to, Escape closes it. True when the list took the key.
export function listKey(event, input) {
  if (!open || open.input !== input) return false;
  const count = open.items.length;
  if (event.key === 'ArrowDown') {
    event.preventDefault();
    focusItem(open.focused < 0 ? 0 : (open.focused + 1) % count);
  } else if (event.key === 'ArrowUp') {
    event.preventDefault();
    focusItem(open.focused <= 0 ? count - 1 : open.focused - 1);
  } else if (event.key === 'Enter' && open.focused >= 0) {
    event.preventDefault();
    choose(open.focused);
  } else if (event.key === 'Escape') {
    closeAC();
  } else {
    return false;
  }
  return true;
}

function onListKey(event) {
  listKey(event, event.currentTarget);
}

// The field lost the focus: its list goes, once a click on an item could be taken.
export function closeACAfterBlur(input) {
  setTimeout(() => {
    if (open?.input === input) closeAC();
  }, BLUR_CLOSE_MS);
}

function onFieldBlur(event) {
  closeACAfterBlur(event.currentTarget);
}

// Shows the list for what the field holds on every input and focus.
function suggestOn(input, suggest) {
  $(input).on(`input${NS} focus${NS}`, () => suggest(input.value.toLowerCase()))
    .on(`keydown${NS}`, onListKey)
    .on(`blur${NS}`, onFieldBlur);
}

function itemsOf(matches, query) {
  return matches.map(({ value, desc }) => ({ label: highlightMatch(value, query), value, desc }));
}

// onChoose(value) reports the value chosen, once the field shows it.
export function attachValueAC(valueInput, name, onChoose) {
  $(valueInput).off(NS);
  if (!hasHeaderValues(name)) return;
  suggestOn(valueInput, (query) => showAC(valueInput, itemsOf(matchHeaderValues(name, query), query), (value) => {
    valueInput.value = value;
    onChoose(value);
  }));
}

// onChoose(name) reports the name chosen, once the field shows it; the value field then has
// the focus.
export function attachKeyAC(keyInput, valueInput, onChoose) {
  suggestOn(keyInput, (query) => showAC(keyInput, itemsOf(matchHeaderNames(query), query), (name) => {
    keyInput.value = name;
    onChoose(name);
    valueInput.focus();
  }));
}
