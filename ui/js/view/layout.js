// Page-wide behaviour that belongs to no single feature: the sidebar's resize handle and the
// blocked page context menu.
import { storedSidebarWidth, keepSidebarWidth } from '../actions/look.js';
import { wireDragResize } from './widgets/drag-resize.js';

const $ = window.jQuery;

const SIDEBAR_MIN = 160;
const SIDEBAR_MAX = 480;

function clampSidebarWidth(width) {
  return Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, width));
}

export function wireSidebarResize() {
  const sidebar = document.getElementById('sidebar');
  wireDragResize(document.getElementById('sidebar-resize'), {
    axis: 'x',
    startSize: () => sidebar.getBoundingClientRect().width,
    resize: (width) => { sidebar.style.width = `${clampSidebarWidth(width)}px`; },
    done: () => keepSidebarWidth(Math.round(sidebar.getBoundingClientRect().width)),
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
