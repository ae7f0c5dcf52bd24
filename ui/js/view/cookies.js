// The Cookies panel: the workspace's kept cookies, each value editable, each deletable, and
// all of them cleared at once.
import { currentCookies, editCookie, deleteCookie, clearCookies } from '../actions/cookies.js';
import { onChange } from '../store.js';
import { openModal, closeModal, closeOnBackdropClick } from './widgets/dialogs.js';
import { element } from './widgets/dom.js';

const $ = window.jQuery;

const MODAL = '#cookies-modal';

// Cookies as the rows show them, so that an edit finds the cookie its row stands for.
let shown = [];

function expiryText(cookie) {
  return cookie.expires === null ? 'session' : new Date(cookie.expires).toISOString().replace('T', ' ').slice(0, 19);
}

function cookieRow(cookie, index) {
  const row = element('tr');
  row.dataset.index = String(index);
  const value = element('input', 'cookie-value');
  value.value = cookie.value;
  value.spellcheck = false;
  const remove = element('button', 'settings-small-btn cookie-delete', '✕');
  remove.title = 'Delete this cookie';
  const cell = (content) => {
    const td = element('td');
    td.append(content);
    return td;
  };
  row.append(
    element('td', 'cookie-name', cookie.name), cell(value),
    element('td', 'cookie-domain', cookie.hostOnly ? cookie.domain : `.${cookie.domain}`),
    element('td', 'cookie-path', cookie.path), element('td', 'cookie-expires', expiryText(cookie)),
    element('td', 'cookie-secure', cookie.secure ? '✓' : ''), cell(remove),
  );
  return row;
}

function renderCookies() {
  shown = currentCookies();
  $('#cookies-tbody').empty().append(shown.map(cookieRow));
  $('#cookies-table').toggle(shown.length > 0);
  $('#cookies-empty').toggle(shown.length === 0);
}

const cookieOf = (target) => shown[Number($(target).closest('tr').attr('data-index'))];

export function wireCookies() {
  const overlay = document.querySelector(MODAL);
  const isOpen = () => overlay.classList.contains('open') && !overlay.classList.contains('closing');
  $('#cookies-btn').on('click', (event) => {
    event.preventDefault();
    renderCookies();
    openModal(overlay);
  });
  $('#cookies-modal-close').on('click', () => closeModal(overlay));
  closeOnBackdropClick(overlay, () => closeModal(overlay));
  $(document).on('keydown.cookies-panel', (event) => {
    if (event.key === 'Escape' && isOpen()) closeModal(overlay);
  });
  $('#cookies-tbody').on('change', '.cookie-value', (event) => editCookie(cookieOf(event.currentTarget), String($(event.currentTarget).val())));
  $('#cookies-tbody').on('click', '.cookie-delete', (event) => deleteCookie(cookieOf(event.currentTarget)));
  $('#cookies-clear-btn').on('click', clearCookies);
  onChange('cookies', () => {
    if (isOpen()) renderCookies();
  });
}
