// The help panel: opened by the top bar's "?", closed by its ✕, a click outside the box, or
// Escape while it is open.
import { openModal, closeModal, closeOnBackdropClick } from './widgets/dialogs.js';

const $ = window.jQuery;

const HELP = '#help-modal';
const HELP_CLOSE_MS = 230;
// Two frames between displaying and fading in, so the spring-in starts from the hidden look.
const HELP_REVEAL_FRAMES = 2;

const openHelp = () => openModal(HELP, HELP_REVEAL_FRAMES);
const closeHelp = () => closeModal(HELP, HELP_CLOSE_MS);

export function wireHelp() {
  $('#help-btn').on('click', openHelp);
  $('#help-close').on('click', closeHelp);
  closeOnBackdropClick(document.querySelector(HELP), closeHelp);
  $(document).on('keydown.help', (event) => {
    if (event.key === 'Escape' && $(HELP).hasClass('open')) closeHelp();
  });
}
