// Element construction for views that draw many rows at once (sidebar, key-value tables):
// per-element jQuery construction costs several times more there. Text always enters as text.
import { methodOf } from '../../core/model.js';

const $ = window.jQuery;

export function element(tag, className = '', text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export function badge(method, extraClass = '') {
  return setBadge(element('span'), method, extraClass);
}

// Gives a drawn badge another method, keeping the element (a click may be under way on it).
export function setBadge(node, method, extraClass = '') {
  const name = String(methodOf({ method })).toUpperCase();
  node.className = `badge ${extraClass} badge-${name}`.replace(/\s+/g, ' ');
  node.textContent = name;
  return node;
}

// A one-line text field as the editor's tables draw them.
export function textField(className, value, placeholder, type = 'text') {
  const input = element('input', className);
  input.type = type;
  input.value = value ?? '';
  input.placeholder = placeholder;
  input.spellcheck = false;
  input.autocomplete = 'off';
  return input;
}

// Closes a floating element on any click outside it (inside meaning within `selector`). The
// button that opens one stops its own click, so the element survives the click that made it.
export function closeOnOutsideClick(selector, close) {
  $(document).on('click.closers', (event) => {
    if ($(event.target).closest(selector).length === 0) close();
  });
}
