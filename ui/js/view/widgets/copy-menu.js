// The "Copy as cURL" choices of a menu: for bash or for Windows cmd, credentials masked or, on
// the user's choice, shown. The caller says how a choice becomes text: textOf(format,
// { secrets }) gives { text } or { error }. The text goes to the clipboard.
import { copyText } from './clipboard.js';
import { showToast } from './toasts.js';

const TOAST_MS = 1800;

const CHOICES = [
  { icon: '⎘', label: 'Copy as cURL', format: 'curl-bash', secrets: false },
  { icon: '⎘', label: 'Copy as cURL (cmd)', format: 'curl-cmd', secrets: false },
  { icon: '🔑', label: 'Copy as cURL with secrets', format: 'curl-bash', secrets: true },
  { icon: '🔑', label: 'Copy as cURL (cmd) with secrets', format: 'curl-cmd', secrets: true },
];

// Puts produced text on the clipboard and says so; an error is said instead. When neither road
// to the clipboard is open nothing claims a copy that did not happen.
export async function copyProduced(produced, done) {
  if (produced.error) {
    showToast(produced.error, 'error', TOAST_MS);
    return;
  }
  if (await copyText(produced.text)) showToast(done, 'success', TOAST_MS);
}

// Menu entries (for openMenu) of the four choices.
export function copyAsCurlEntries(textOf) {
  return CHOICES.map(({ icon, label, format, secrets }) => ({
    icon,
    label,
    action: () => copyProduced(textOf(format, { secrets }), secrets ? 'cURL command copied, with its secrets' : 'cURL command copied'),
  }));
}
