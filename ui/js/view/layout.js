// Page-wide behaviour that belongs to no single feature: the sidebar's resize handle and the
// blocked page context menu.
import { storedSidebarWidth, keepSidebarWidth } from '../actions/look.js';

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
    keepSidebarWidth(Math.round($sidebar.outerWidth()));
  });
}

export function applyStoredSidebarWidth() {
  const width = parseInt(storedSidebarWidth(), 10);
  if (width >= SIDEBAR_MIN && width <= SIDEBAR_MAX) $('#sidebar').css('width', `${width}px`);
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
