// After an answer: its checks and captures, and the captured values set in their environments.
// The Send button and the runner both end each exchange here.
import { checkAndCapture } from '../core/captured-values.js';
import { store, notify } from '../store.js';

// Runs the request's checks and captures on the answer and sets what was captured (see
// checkAndCapture), announcing the environments' change. Returns the outcome; null when the
// request has neither.
export function checkSentAnswer({ request, collection, composed, answer, credentialNames = null }) {
  const { outcome, set } = checkAndCapture(store.state, { request, collection, composed, answer, credentialNames });
  if (set > 0) {
    notify('environments', { change: 'captured' });
    notify('workspace', { persist: true, redraw: false });
  }
  return outcome;
}
