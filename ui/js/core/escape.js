// The ways workspace and user text may enter markup, and a pattern.

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

export function escHtml(value) {
  return String(value).replace(/[&<>"]/g, (ch) => HTML_ESCAPES[ch]);
}

export function escAttr(value) {
  if (value == null) return '';
  return String(value).replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

// Text matched literally inside a regular expression.
export function escapeForPattern(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
