// Text onto the clipboard. The clipboard API can refuse (no permission, no focus); the web view's
// copy command on a selected, hidden field is the older road and usually still open.
import { element } from './dom.js';

function copyThroughField(text) {
  const field = element('textarea');
  // Selectable yet out of sight: a field with display none cannot be selected.
  field.style.cssText = 'position:fixed;top:0;left:0;width:1px;height:1px;opacity:0;pointer-events:none';
  field.value = text;
  field.setAttribute('readonly', '');
  field.setAttribute('aria-hidden', 'true');
  document.body.append(field);
  field.select();
  try {
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    field.remove();
  }
}

// True when either road took the text.
export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return copyThroughField(text);
  }
}
