// Saving the active tab's response body to a file the user chooses.
import { bodyForExport } from '../core/response.js';
import { errorText } from '../core/error-text.js';
import { store } from '../store.js';
import { host } from '../host.js';

const EXPORT_FILTERS = [
  { name: 'JSON', extensions: ['json'] },
  { name: 'Text', extensions: ['txt'] },
  { name: 'All files', extensions: ['*'] },
];

// { path } once written, { error } when the dialog or the write failed, null when there was
// nothing to write or the user cancelled. `prepared` ({ content, fileName }) spares formatting
// a large body again when its display already holds the pretty form.
export async function exportResponseBody(prepared = null) {
  const text = store.lastResponseText;
  if (!text) return null;
  const { content, fileName } = prepared ?? bodyForExport(text);
  try {
    const path = await host.saveDialog({ defaultPath: fileName, filters: EXPORT_FILTERS });
    if (!path) return null;
    await host.invoke('write_data', { path, content });
    return { path };
  } catch (error) {
    return { error: errorText(error) };
  }
}
