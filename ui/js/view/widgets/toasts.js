// Short notices that drop in at the top centre and leave by themselves.
const $ = window.jQuery;

const TOAST_ICONS = { success: '✓', error: '✕', info: 'ℹ', warn: '⚠' };
const LEAVE_MS = 250;
const SHORTEST_STAY_MS = 300;

export function showToast(message, type = 'success', duration = 2200) {
  const $toast = $('<div>').addClass(`toast toast-${type}`)
    .append($('<span class="toast-icon">').text(TOAST_ICONS[type] ?? TOAST_ICONS.success))
    .append($('<span class="toast-msg">').text(message));
  $('#toast-container').append($toast);
  setTimeout(() => {
    $toast.addClass('dismissing');
    setTimeout(() => $toast.remove(), LEAVE_MS);
  }, Math.max(duration - LEAVE_MS, SHORTEST_STAY_MS));
}
