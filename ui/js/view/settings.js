// The Settings panel: the workspace's network settings, written to the data file as they are
// changed; passwords and passphrases go to the secret store instead, never into the file.
import { readSettings, settingProblem, proxySecretId, pfxSecretId } from '../core/network-settings.js';
import { workspaceSettings, updateSettings, rememberSecret } from '../actions/network.js';
import { onChange } from '../store.js';
import { openModal, closeModal, closeOnBackdropClick } from './widgets/dialogs.js';
import { element } from './widgets/dom.js';

const $ = window.jQuery;

const MODAL = '#settings-modal';

function certRow(entry, index) {
  const row = element('div', 'settings-cert');
  row.dataset.index = String(index);
  const field = (name, placeholder, value, type = 'text') => {
    const input = element('input');
    Object.assign(input, { type, placeholder, value, spellcheck: false, autocomplete: 'off' });
    input.dataset.field = name;
    return input;
  };
  const remove = element('button', 'settings-small-btn settings-cert-remove', '✕');
  remove.title = 'Remove this certificate';
  row.append(
    field('host', 'host:port', entry.host),
    field('cert', 'certificate.pem', entry.cert),
    field('key', 'key.pem', entry.key),
    field('pfx', 'or bundle.p12', entry.pfx),
    field('passphrase', 'passphrase', '', 'password'),
    remove,
  );
  return row;
}

function renderSettings() {
  const settings = workspaceSettings();
  $(`input[name="proxy-mode"][value="${settings.proxy.mode}"]`).prop('checked', true);
  $('#settings-proxy-manual').toggle(settings.proxy.mode === 'manual');
  $('#settings-proxy-url').val(settings.proxy.url).removeClass('invalid');
  $('#settings-proxy-user').val(settings.proxy.user);
  $('#settings-proxy-password').val('');
  $('#settings-proxy-noproxy').val(settings.proxy.noProxy);
  $('#settings-tls-verify').prop('checked', settings.tls.verify);
  $('#settings-ca-files').val(settings.tls.caFiles.join('\n'));
  $('#settings-client-certs').empty().append(settings.tls.clientCerts.map(certRow));
  $('#settings-timeout').val(settings.timeoutMs ?? '').removeClass('invalid');
  $('#settings-follow-redirects').prop('checked', settings.followRedirects);
  $('#settings-decompress').prop('checked', settings.decompress);
  $('#settings-cookies').prop('checked', settings.cookies.enabled);
}

export function openSettings() {
  renderSettings();
  openModal(document.querySelector(MODAL));
}

// A typed value is kept only once it passes its check; until then the field is marked.
function keepChecked(input, name, keep) {
  const value = String($(input).val());
  const problem = settingProblem(name, value);
  $(input).toggleClass('invalid', problem !== null).attr('title', problem ?? '');
  if (problem === null) keep(value.trim());
}

function certsFromRows() {
  return $('#settings-client-certs .settings-cert').get().map((row) => {
    const value = (name) => String($(row).find(`[data-field="${name}"]`).val()).trim();
    return { host: value('host'), cert: value('cert'), key: value('key'), pfx: value('pfx') };
  });
}

function wireProxy() {
  $('input[name="proxy-mode"]').on('change', (event) => {
    updateSettings({ proxy: { mode: event.currentTarget.value } });
    $('#settings-proxy-manual').toggle(event.currentTarget.value === 'manual');
  });
  $('#settings-proxy-url').on('change', (event) => keepChecked(event.currentTarget, 'proxyUrl', (url) => updateSettings({ proxy: { url } })));
  $('#settings-proxy-user').on('change', (event) => updateSettings({ proxy: { user: String($(event.currentTarget).val()) } }));
  $('#settings-proxy-noproxy').on('change', (event) => updateSettings({ proxy: { noProxy: String($(event.currentTarget).val()).trim() } }));
  $('#settings-proxy-password').on('change', (event) => {
    rememberSecret(proxySecretId(workspaceSettings().proxy), String($(event.currentTarget).val()));
  });
}

function wireCertificates() {
  $('#settings-tls-verify').on('change', (event) => updateSettings({ tls: { verify: event.currentTarget.checked } }));
  $('#settings-ca-files').on('change', (event) => {
    const caFiles = String($(event.currentTarget).val()).split('\n').map((line) => line.trim()).filter(Boolean);
    updateSettings({ tls: { caFiles } });
  });
  $('#settings-add-cert').on('click', () => {
    const clientCerts = [...readSettings({ tls: { clientCerts: certsFromRows() } }).tls.clientCerts, { host: '', cert: '', key: '', pfx: '' }];
    updateSettings({ tls: { clientCerts } });
    $('#settings-client-certs').append(certRow(clientCerts.at(-1), clientCerts.length - 1));
  });
  $('#settings-client-certs').on('change', 'input:not([data-field="passphrase"])', () => updateSettings({ tls: { clientCerts: certsFromRows() } }));
  $('#settings-client-certs').on('change', 'input[data-field="passphrase"]', (event) => {
    const pfx = String($(event.currentTarget).closest('.settings-cert').find('[data-field="pfx"]').val()).trim();
    if (pfx) rememberSecret(pfxSecretId(pfx), String($(event.currentTarget).val()));
  });
  $('#settings-client-certs').on('click', '.settings-cert-remove', (event) => {
    $(event.currentTarget).closest('.settings-cert').remove();
    updateSettings({ tls: { clientCerts: certsFromRows() } });
  });
}

function wireRequests() {
  $('#settings-timeout').on('change', (event) => keepChecked(event.currentTarget, 'timeoutMs', (value) => updateSettings({ timeoutMs: value === '' ? null : Number(value) })));
  $('#settings-follow-redirects').on('change', (event) => updateSettings({ followRedirects: event.currentTarget.checked }));
  $('#settings-decompress').on('change', (event) => updateSettings({ decompress: event.currentTarget.checked }));
  $('#settings-cookies').on('change', (event) => updateSettings({ cookies: { enabled: event.currentTarget.checked } }));
}

export function wireSettings() {
  const overlay = document.querySelector(MODAL);
  $('#settings-btn').on('click', openSettings);
  $('#settings-modal-close').on('click', () => closeModal(overlay));
  closeOnBackdropClick(overlay, () => closeModal(overlay));
  $(document).on('keydown.settings-panel', (event) => {
    // The Cookies panel opens over this one and takes its own Escape.
    const cookiesOpen = document.querySelector('#cookies-modal')?.classList.contains('open');
    if (event.key === 'Escape' && !cookiesOpen && overlay.classList.contains('open') && !overlay.classList.contains('closing')) closeModal(overlay);
  });
  wireProxy();
  wireCertificates();
  wireRequests();
  // Another file opened while the panel shows: show its settings. A write of this file's own
  // (saved or failed) changes nothing shown, and drawing again would drop what is being typed.
  onChange('file', (detail) => {
    const ownWrite = detail && ('saved' in detail || 'saveFailure' in detail);
    if (!ownWrite && overlay.classList.contains('open')) renderSettings();
  });
}
