// Saving the active tab's response body to a file the user chooses.
import { errorText } from '../core/error-text.js';
import { store } from '../store.js';
import { host } from '../host.js';

const EXPORT_FILTERS = [
  { name: 'JSON', extensions: ['json'] },
  { name: 'Text', extensions: ['txt'] },
  { name: 'All files', extensions: ['*'] },
];

// Writes `content` where the user chooses, `fileName` suggested: the body as its display holds
// it (pretty when JSON), so the body is not read again. { path } once written, { error } when
// the dialog or the write failed, null when there was nothing to write or the user cancelled.
export async function exportResponseBody({ content, fileName }) {
  if (!store.lastResponseText) return null;
  try {
    const path = await host.saveDialog({ defaultPath: fileName, filters: EXPORT_FILTERS });
    if (!path) return null;
    await host.invoke('write_data', { path, content });
    return { path };
  } catch (error) {
    return { error: errorText(error) };
  }
}
