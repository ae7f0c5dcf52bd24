// A floating menu of entries beside a button, drawn like a collection's menu. Choosing an entry
// closes the menu and runs the entry's action; a click anywhere outside closes it. The button
// that opens one stops its own click, so the menu survives the click that made it.
import { element, closeOnOutsideClick } from './dom.js';

export const MENU_SEPARATOR = Object.freeze({ separator: true });

const GAP = 2;
// Kept this far from the window's edges.
const EDGE = 8;

let closerWired = false;

function closeMenus() {
  for (const menu of document.querySelectorAll('.col-menu')) menu.remove();
}

function menuItem({ icon, label, action, className = '' }) {
  const item = element('button', `col-menu-item ${className}`.trim());
  item.append(element('span', 'col-menu-icon', icon), element('span', 'col-menu-label', label));
  item.addEventListener('click', () => {
    closeMenus();
    action();
  });
  return item;
}

// Under the button, its right edge on the button's when `alignRight`; above it when there is
// no room below; always inside the window.
function place(menu, anchor, alignRight) {
  // The layout size: the opening animation scales the menu, and with it its bounding box.
  const width = menu.offsetWidth;
  const height = menu.offsetHeight;
  const below = anchor.bottom + GAP;
  const top = below + height > window.innerHeight - EDGE ? Math.max(EDGE, anchor.top - GAP - height) : below;
  const wanted = alignRight ? anchor.right - width : anchor.left;
  menu.style.top = `${top}px`;
  menu.style.left = `${Math.max(EDGE, Math.min(wanted, window.innerWidth - width - EDGE))}px`;
}

// entries: { icon, label, action, className } or MENU_SEPARATOR. Returns the menu element.
export function openMenu(button, entries, { className = '', alignRight = false } = {}) {
  if (!closerWired) {
    closeOnOutsideClick('.col-menu', closeMenus);
    closerWired = true;
  }
  closeMenus();
  const menu = element('div', `col-menu ${className}`.trim());
  menu.append(...entries.map((entry) => (entry.separator ? element('div', 'col-menu-sep') : menuItem(entry))));
  document.body.append(menu);
  place(menu, button.getBoundingClientRect(), alignRight);
  return menu;
}
