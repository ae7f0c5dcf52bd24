// The one modal dialog of the page (prompt, confirm, alert), answered through a promise, and
// the open/close states shared by the modal overlays.
const $ = window.jQuery;

const DIALOG_CLOSE_MS = 200;
const MODAL_CLOSE_MS = 220;
const PROMPT_FOCUS_DELAY_MS = 60;
const NS = '.dialog';

// Counts the dialogs shown: a closing dialog leaves the overlay alone once another has opened.
let shownCount = 0;
// Stops the shown dialog's backdrop from answering it.
let stopBackdropClose = () => {};

const isFilled = (answer) => answer !== '';

// A prompt (input) answers with the trimmed text once `accept` takes it (by default any text
// but the empty one); `format` rewrites the text as it is typed, keeping its length. A `secret`
// prompt hides what is typed and answers with it untrimmed.
export function showDialog({
  title = '', msg = '', input = false, inputVal = '', confirmLabel = 'OK', danger = false, accept = isFilled, format = null,
  secret = false,
} = {}) {
  const $overlay = $('#dialog-overlay');
  const $field = $('#dialog-input');
  const $confirm = $('#dialog-confirm');

  $('#dialog-title').text(title);
  $('#dialog-msg').text(msg).toggle(msg !== '');
  if (input) {
    $field.attr('type', secret ? 'password' : 'text').val(inputVal).removeClass('invalid').show();
  } else {
    $field.hide();
  }
  $confirm.text(confirmLabel).toggleClass('btn-danger', danger).toggleClass('btn-accent', !danger);

  $overlay.removeClass('closing visible').css('display', 'flex');
  requestAnimationFrame(() => $overlay.addClass('visible'));
  if (input) {
    setTimeout(() => $field.trigger('focus').trigger('select'), PROMPT_FOCUS_DELAY_MS);
  }

  shownCount += 1;
  const thisDialog = shownCount;
  const isLatest = () => thisDialog === shownCount;

  return new Promise((resolve) => {
    let settled = false;
    const close = (value) => {
      if (settled) return;
      settled = true;
      unbind();
      $overlay.addClass('closing').removeClass('visible');
      setTimeout(() => {
        if (isLatest()) $overlay.hide().removeClass('closing');
        resolve(value);
      }, DIALOG_CLOSE_MS);
    };
    const confirm = () => {
      if (!input) return close(true);
      const typed = String($field.val());
      const answer = secret ? typed : typed.trim();
      if (!accept(answer)) {
        $field.addClass('invalid').trigger('focus');
        return;
      }
      close(answer);
    };
    const unbind = () => {
      $confirm.off(NS);
      $('#dialog-cancel').off(NS);
      $field.off(NS);
      stopBackdropClose();
    };

    unbind();
    $confirm.on(`click${NS}`, confirm);
    $('#dialog-cancel').on(`click${NS}`, () => close(null));
    stopBackdropClose = closeOnBackdropClick($overlay[0], () => close(null));
    $field.on(`input${NS}`, () => {
      const field = $field[0];
      if (format) {
        const { selectionStart, selectionEnd } = field;
        field.value = format(field.value);
        field.setSelectionRange(selectionStart, selectionEnd);
      }
      const answer = field.value.trim();
      $field.toggleClass('invalid', answer !== '' && !accept(answer));
    });
    $field.on(`keydown${NS}`, (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        confirm();
      } else if (event.key === 'Escape') {
        event.preventDefault();
        close(null);
      }
    });
  });
}

export function dlgPrompt(title, defaultVal = '', msg = '', { accept, format } = {}) {
  return showDialog({ title, msg, input: true, inputVal: defaultVal, confirmLabel: 'OK', accept, format });
}

// Asks for a password or passphrase; null when cancelled.
export function dlgSecret(title, msg = '') {
  return showDialog({ title, msg, input: true, confirmLabel: 'OK', secret: true });
}

export function dlgConfirm(title, msg = '', danger = false) {
  return showDialog({ title, msg, danger, confirmLabel: danger ? 'Delete' : 'Confirm' });
}

export async function dlgAlert(title, msg = '') {
  await showDialog({ title, msg, confirmLabel: 'OK' });
}

// Each overlay's pending close: an overlay opened again while it closes stays open.
const modalCloseTimers = new WeakMap();

// Overlays of class modal-overlay: displayed by `open`, faded in by `visible` one frame later.
export function openModal(overlay, frames = 1) {
  const $overlay = $(overlay);
  clearTimeout(modalCloseTimers.get($overlay[0]));
  $overlay.removeClass('closing').addClass('open');
  // A close before the frame comes leaves it hidden.
  const show = () => {
    if ($overlay.hasClass('open') && !$overlay.hasClass('closing')) $overlay.addClass('visible');
  };
  const reveal = (left) => requestAnimationFrame(() => (left > 1 ? reveal(left - 1) : show()));
  reveal(frames);
}

export function closeModal(overlay, delay = MODAL_CLOSE_MS) {
  const $overlay = $(overlay);
  $overlay.addClass('closing').removeClass('visible');
  clearTimeout(modalCloseTimers.get($overlay[0]));
  modalCloseTimers.set($overlay[0], setTimeout(() => $overlay.removeClass('open closing'), delay));
}

// Closes an overlay on a click on its backdrop, outside its box. Only a press and a release
// both on the backdrop count: a text selection dragged out of a field and released outside the
// box is no request to close. Answers a function that stops listening.
export function closeOnBackdropClick(overlay, close) {
  let pressedOnBackdrop = false;
  const onPress = (event) => { pressedOnBackdrop = event.target === overlay; };
  const onClick = (event) => {
    if (event.target === overlay && pressedOnBackdrop) close();
  };
  overlay.addEventListener('mousedown', onPress);
  overlay.addEventListener('click', onClick);
  return () => {
    overlay.removeEventListener('mousedown', onPress);
    overlay.removeEventListener('click', onClick);
  };
}
