// Query pairs of a URL as typed in the URL field.

const PLACEHOLDER = /\{\{[A-Za-z0-9_-]+\}\}/;
const DUMMY_BASE = 'http://x';

function parseTypedUrl(text) {
  if (text.startsWith('http')) return new URL(text);
  return new URL(text.startsWith('/') ? text : `/${text}`, DUMMY_BASE);
}

// Rows of {k, v} in query order, duplicates kept; [] for text that is no URL. A URL with a
// {{name}} placeholder is left alone: its host or path may only make sense after substitution.
export function urlToParams(url) {
  const text = String(url ?? '');
  if (PLACEHOLDER.test(text)) return [];
  let parsed;
  try {
    parsed = parseTypedUrl(text);
  } catch {
    return [];
  }
  return [...parsed.searchParams].map(([k, v]) => ({ k, v }));
}
