// Page-wide behaviour that belongs to no single feature: the sidebar's resize handle, closing
// floating elements on an outside click, and the blocked page context menu.
import { STORAGE_KEYS } from '../store.js';
import { closeThemePopover } from './themes.js';
import { closeAllMenus } from './sidebar.js';
import { closeAC } from './autocomplete.js';

const $ = window.jQuery;

export const SIDEBAR_MIN = 160;
export const SIDEBAR_MAX = 480;

function clampSidebarWidth(width) {
  return Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, width));
}

export function wireSidebarResize() {
  const $handle = $('#sidebar-resize');
  const $sidebar = $('#sidebar');
  let drag = null;

  $handle.on('mousedown', (event) => {
    event.preventDefault();
    drag = { startX: event.clientX, startWidth: $sidebar.outerWidth() };
    $handle.addClass('dragging');
    $(document.body).addClass('col-resizing');
  });
  $(document).on('mousemove.sidebar-resize', (event) => {
    if (!drag) return;
    const width = clampSidebarWidth(drag.startWidth + event.clientX - drag.startX);
    $sidebar.css('width', `${width}px`);
  });
  $(document).on('mouseup.sidebar-resize', () => {
    if (!drag) return;
    drag = null;
    $handle.removeClass('dragging');
    $(document.body).removeClass('col-resizing');
    try {
      localStorage.setItem(STORAGE_KEYS.sidebarWidth, String(Math.round($sidebar.outerWidth())));
    } catch (error) {
      console.error('Sidebar width not stored:', error);
    }
  });
}

export function applyStoredSidebarWidth() {
  let stored = null;
  try {
    stored = localStorage.getItem(STORAGE_KEYS.sidebarWidth);
  } catch {
    stored = null;
  }
  const width = parseInt(stored, 10);
  if (width >= SIDEBAR_MIN && width <= SIDEBAR_MAX) $('#sidebar').css('width', `${width}px`);
}

function outside(event, selector) {
  return $(event.target).closest(selector).length === 0;
}

// Each floating element closes on a click outside it; the buttons that open one stop their
// own click so the element survives it.
export function wireOutsideClickClosers() {
  $(document).on('click.closers', (event) => {
    if (outside(event, '.col-menu')) closeAllMenus();
  });
  $(document).on('click.closers', (event) => {
    if (outside(event, '.hdr-ac, .kv-input')) closeAC();
  });
  $(document).on('click.closers', (event) => {
    if (outside(event, '#theme-picker-wrap')) closeThemePopover();
  });
  $(document).on('click.closers', (event) => {
    if (outside(event, '#env-dropdown, #env-btn')) $('#env-dropdown').remove();
  });
}

function takesNativeMenu(target) {
  return target instanceof Element
    && (target.closest('input, textarea') !== null || target.isContentEditable);
}

// The engine's own menu (reload, inspect, back) makes no sense in an app window; text fields
// keep theirs for cut, copy and paste.
export function wireContextMenuBlock() {
  $(document).on('contextmenu', (event) => {
    if (!takesNativeMenu(event.target)) event.preventDefault();
  });
}
