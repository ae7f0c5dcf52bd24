// The request's own Settings tab: where one request opts out of certificate verification or
// of the workspace's cookie jar.
import { store } from '../../store.js';
import { setRequestOption } from '../../actions/draft.js';
import { element } from '../widgets/dom.js';

const OPTIONS = [
  { name: 'verifyTls', label: 'Verify certificates', hint: 'Off: the answer is shown with a warning, as anyone on the way could have read or changed it.' },
  { name: 'cookies', label: 'Send and keep cookies', hint: 'Used while cookies are switched on in the Settings panel.' },
];

export function buildSettingsTab() {
  return OPTIONS.map(({ name, label, hint }) => {
    const box = element('input');
    box.type = 'checkbox';
    box.id = `req-option-${name}`;
    box.checked = store.current?.[name] !== false;
    box.addEventListener('change', () => setRequestOption(name, box.checked));
    const row = element('label', 'req-option');
    row.append(box, element('span', 'req-option-label', label), element('span', 'req-option-hint', hint));
    return row;
  });
}
