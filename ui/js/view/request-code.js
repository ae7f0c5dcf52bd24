// Requests as text. A curl command pasted into the URL field fills the request, with a note of
// what it could not keep; the editor's menu copies the request as a curl command; the Code
// panel shows it as curl or code, with a copy button. Text only: nothing shown is run.
import { activeRequestCode, pasteCurlCommand } from '../actions/request-code.js';
import { CODE_FORMATS } from '../core/curl/snippets.js';
import { isCurlPaste } from '../core/curl/parse.js';
import { onChange } from '../store.js';
import { openMenu, MENU_SEPARATOR } from './widgets/menu.js';
import { copyAsCurlEntries, copyProduced } from './widgets/copy-menu.js';
import { openModal, closeModal, closeOnBackdropClick } from './widgets/dialogs.js';
import { element } from './widgets/dom.js';
import { showToast } from './widgets/toasts.js';

const $ = window.jQuery;

const MODAL = '#code-modal';
const PASTED_TOAST_MS = 1800;

// The Code panel's choices, kept for the run; secrets are hidden again at each opening.
let chosenFormat = CODE_FORMATS[0].id;
let showSecrets = false;

// The note under the URL field

const NOTE = '#curl-paste-note';

function closePasteNote() {
  $(NOTE).removeClass('show tone-warn tone-error').empty();
}

// What a paste left out, or why it was not pasted, under the URL bar until closed.
function showPasteNote({ title, lines, tone }) {
  const head = element('div', 'curl-paste-head');
  const close = element('button', 'curl-paste-close', '✕');
  close.title = 'Close';
  head.append(element('span', 'curl-paste-icon', tone === 'error' ? '✕' : '⚠'), element('span', 'curl-paste-title', title), close);
  const list = element('ul', 'curl-paste-lines');
  list.append(...lines.map((line) => element('li', '', line)));
  $(NOTE).empty().append(head, list).removeClass('tone-warn tone-error').addClass(`show tone-${tone}`);
}

function onUrlPaste(event) {
  const text = event.originalEvent?.clipboardData?.getData('text/plain') ?? '';
  if (!isCurlPaste(text)) return;
  event.preventDefault();
  const result = pasteCurlCommand(text);
  if (result.error) {
    showPasteNote({ title: 'The curl command was not pasted', lines: [result.error], tone: 'error' });
  } else if (result.notes.length > 0) {
    showPasteNote({ title: 'curl command pasted; not all of it is kept', lines: result.notes, tone: 'warn' });
  } else {
    closePasteNote();
    showToast('curl command pasted', 'success', PASTED_TOAST_MS);
  }
}

// The Code panel

function renderFormats() {
  const buttons = CODE_FORMATS.map(({ id, label, title }) => {
    const button = element('button', id === chosenFormat ? 'toggle-btn active' : 'toggle-btn', label);
    button.dataset.format = id;
    button.title = title;
    return button;
  });
  $('#code-formats').empty().append(buttons);
}

function renderCode() {
  renderFormats();
  $('#code-secrets').prop('checked', showSecrets);
  const produced = activeRequestCode(chosenFormat, { secrets: showSecrets });
  $('#code-text').text(produced.text ?? produced.error).toggleClass('code-missing', Boolean(produced.error));
  $('#code-copy-btn').prop('disabled', Boolean(produced.error));
}

function openCodePanel() {
  showSecrets = false;
  renderCode();
  openModal(document.querySelector(MODAL));
}

function copyShownCode() {
  const { title } = CODE_FORMATS.find((format) => format.id === chosenFormat);
  copyProduced(activeRequestCode(chosenFormat, { secrets: showSecrets }), `Copied: ${title}`);
}

function wireCodePanel() {
  const overlay = document.querySelector(MODAL);
  $('#code-modal-close').on('click', () => closeModal(overlay));
  closeOnBackdropClick(overlay, () => closeModal(overlay));
  $(document).on('keydown.code-panel', (event) => {
    if (event.key === 'Escape' && overlay.classList.contains('open') && !overlay.classList.contains('closing')) closeModal(overlay);
  });
  $('#code-formats').on('click', '.toggle-btn', (event) => {
    chosenFormat = event.currentTarget.dataset.format;
    renderCode();
  });
  $('#code-secrets').on('change', (event) => {
    showSecrets = event.currentTarget.checked;
    renderCode();
  });
  $('#code-copy-btn').on('click', copyShownCode);
}

// The editor's menu

function openRequestMenu(button) {
  openMenu(button, [
    ...copyAsCurlEntries(activeRequestCode),
    MENU_SEPARATOR,
    { icon: '</>', label: 'Code…', action: openCodePanel },
  ], { alignRight: true });
}

export function wireRequestCode() {
  $('#url-input').on('paste', onUrlPaste);
  $(NOTE).on('click', '.curl-paste-close', closePasteNote);
  // The note is about the request it was pasted into.
  onChange('tabs', closePasteNote);
  $('#req-menu-btn').on('click', (event) => {
    // Kept from the page-wide closers, which would remove the menu as soon as it opens.
    event.stopPropagation();
    openRequestMenu(event.currentTarget);
  });
  $('#req-code-btn').on('click', openCodePanel);
  wireCodePanel();
}
