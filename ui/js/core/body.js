// Body kinds of a request, in the order the Body tab offers them.
export const BODY_KINDS = Object.freeze([
  { id: 'none', label: 'none' },
  { id: 'json', label: 'JSON' },
  { id: 'xml', label: 'XML' },
  { id: 'text', label: 'Text' },
  { id: 'form', label: 'Form' },
]);

// What a request without a kind gets once its Body tab is shown.
export const DEFAULT_BODY_KIND = 'json';
