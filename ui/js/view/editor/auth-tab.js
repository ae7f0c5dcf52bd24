// The Auth editor tab: the type list on the left, the chosen type's details on the right, and
// for Bearer the OAuth2 client-credentials settings with their token fetch and countdown.
import { getColForReq } from '../../core/model.js';
import { countdownText, missingSetting } from '../../core/oauth.js';
import { store } from '../../store.js';
import { setAuthField, setAuthType } from '../../actions/draft.js';
import { requestToken } from '../../actions/oauth.js';
import { element, textField } from '../widgets/dom.js';
import { showToast } from '../widgets/toasts.js';
import { showVariables, redrawVariables } from '../widgets/variable-field.js';
import { activeVariables } from '../../actions/variables.js';

const $ = window.jQuery;

const AUTH_TYPES = Object.freeze([
  { type: 'inherit', label: 'Inherit', icon: '🔗' },
  { type: 'none', label: 'No Auth', icon: '🚫' },
  { type: 'bearer', label: 'Bearer', icon: '🔑' },
  { type: 'basic', label: 'Basic Auth', icon: '👤' },
  // The old key is drawn as a text glyph unless asked for in its colour form, as the others are.
  { type: 'apikey', label: 'API Key', icon: '🗝\uFE0F' },
]);

const INHERITED_NAMES = Object.freeze({ bearer: 'Bearer Token', basic: 'Basic Auth', apikey: 'API Key' });
const REQUEST_TOKEN_LABEL = '🔑 Request Token';
const TICK_MS = 1000;

// The running countdown's stop, if any. A countdown belongs to the panel that started it.
let stopCountdown = null;

export function stopAuthCountdown() {
  stopCountdown?.();
  stopCountdown = null;
}

function labelled(label, input, note = '') {
  const field = element('label', 'auth-field');
  const caption = element('span', 'auth-label', label);
  if (note) caption.append(' ', element('span', 'auth-note', note));
  field.append(caption, input);
  return field;
}

// A plain input: every keystroke hands its text on.
function authField(label, value, type, placeholder, onChange, note = '') {
  const input = textField('auth-input', value, placeholder, type);
  $(input).on('input', () => onChange(input.value));
  return labelled(label, showVariables(input, activeVariables), note);
}

// A masked input with an eye that shows and hides it; the web view's own reveal button is
// suppressed by the style sheet, so the eye is the only one.
function authFieldSecret(label, value, placeholder, onChange) {
  const input = textField('auth-input auth-bearer-token', value, placeholder, 'password');
  $(input).on('input', () => onChange(input.value));
  const eye = element('button', 'auth-eye', '👁');
  eye.type = 'button';
  eye.title = 'Show/hide';
  $(eye).on('click', (event) => {
    event.preventDefault();
    const reveal = input.type === 'password';
    input.type = reveal ? 'text' : 'password';
    eye.classList.toggle('revealed', reveal);
    redrawVariables(input);
  });
  const wrap = element('div', 'auth-secret');
  wrap.append(showVariables(input, activeVariables), eye);
  return labelled(label, wrap);
}

function hint(icon, ...lines) {
  const box = element('div', 'auth-hint');
  box.append(element('div', 'auth-hint-icon', icon), ...lines.map((line) => element('div', 'auth-hint-line', line)));
  return box;
}

function toggle(className, options, chosen, onChoose) {
  const group = element('div', className);
  for (const { id, label } of options) {
    const button = element('button', id === chosen ? 'toggle-btn active' : 'toggle-btn', label);
    button.type = 'button';
    $(button).on('click', () => onChoose(id, button));
    group.append(button);
  }
  return group;
}

function row(...fields) {
  const line = element('div', 'auth-row');
  line.append(...fields);
  return line;
}

function inheritedBanner(col, panel) {
  const banner = element('div', 'auth-inherited-banner');
  const text = element('span', 'auth-inherited-text');
  text.append('Inheriting ', element('b', '', INHERITED_NAMES[col.colAuth.type] ?? col.colAuth.type),
    ' from collection ', element('i', '', col.name));
  const override = element('button', 'auth-override-btn', 'Override');
  override.type = 'button';
  $(override).on('click', () => chooseType('bearer', panel));
  banner.append(element('span', 'auth-inherited-icon', '🔗'), text, override);
  return banner;
}

// The status line of a fetched token: applied, and with a known expiry its countdown, which
// stops with its panel or at expiry.
function showTokenStatus(line, expiresIn) {
  line.className = 'oauth-token-status success';
  line.style.display = '';
  if (expiresIn === null) {
    line.replaceChildren('✓ Token applied');
    return;
  }
  const expiry = Date.now() + expiresIn * 1000;
  const draw = () => {
    const left = Math.round((expiry - Date.now()) / 1000);
    if (left <= 0 || !line.isConnected) {
      stopAuthCountdown();
      if (line.isConnected) {
        line.className = 'oauth-token-status error';
        line.replaceChildren('⚠ Token expired — click Request Token again');
      }
      return;
    }
    line.replaceChildren('✓ Token applied', element('span', 'oauth-expiry', `expires in ${countdownText(left)}`));
  };
  draw();
  if (line.className.includes('error')) return;
  const timer = setInterval(draw, TICK_MS);
  stopCountdown = () => clearInterval(timer);
}

async function fetchToken(auth, button, line, tokenInput) {
  button.disabled = true;
  button.replaceChildren(element('span', 'oauth-spinner', '⟳'), ' Requesting…');
  line.style.display = 'none';
  line.classList.remove('success', 'error');
  stopAuthCountdown();
  const outcome = await requestToken(auth);
  button.disabled = false;
  button.textContent = REQUEST_TOKEN_LABEL;
  if (outcome.failure !== undefined) {
    if (line.isConnected) {
      line.className = 'oauth-token-status error';
      line.style.display = '';
      line.textContent = `✕ ${outcome.failure}`;
    }
    showToast('Token request failed', 'error', 3000);
    return;
  }
  if (tokenInput.isConnected) tokenInput.value = outcome.token;
  if (line.isConnected) showTokenStatus(line, outcome.expiresIn);
  showToast('Token applied successfully', 'success', 2200);
}

function oauthSettings(auth, tokenInput) {
  const box = element('div', 'oauth-fields');
  const set = (name, fallback = '') => (text) => setAuthField(name, text || fallback);
  const tokenUrl = authField('Token URL', auth.oauthTokenUrl, 'url', 'https://auth.example.com/oauth/token', set('oauthTokenUrl'));
  tokenUrl.classList.add('grow');
  const request = element('button', 'oauth-request-btn', REQUEST_TOKEN_LABEL);
  request.type = 'button';
  const status = element('div', 'oauth-token-status');
  status.style.display = 'none';
  $(request).on('click', () => {
    const missing = missingSetting(auth);
    if (missing) showToast(missing, 'error', 2200);
    else fetchToken(auth, request, status, tokenInput);
  });
  const hintText = (method) => (method === 'header'
    ? 'client_id and client_secret sent as Authorization: Basic <base64> header.'
    : 'client_id and client_secret sent as form body params (default, per RFC 6749).');
  const credHint = element('div', 'oauth-hint', hintText(auth.oauthCredMethod));
  const credVia = toggle('cred-via-toggle', [{ id: 'body', label: 'Body (form params)' }, { id: 'header', label: 'Header (Basic Auth)' }],
    auth.oauthCredMethod === 'header' ? 'header' : 'body', (id, button) => {
      setAuthField('oauthCredMethod', id);
      $(button).addClass('active').siblings().removeClass('active');
      credHint.textContent = hintText(id);
    });
  box.append(
    row(tokenUrl, request),
    row(authField('Client ID', auth.oauthClientId, 'text', 'your-client-id', set('oauthClientId')),
      authFieldSecret('Client Secret', auth.oauthClientSecret, 'your-client-secret', set('oauthClientSecret'))),
    row(authField('Grant Type', auth.oauthGrantType, 'text', 'client_credentials', set('oauthGrantType', 'client_credentials'), 'pre-filled, override if needed'),
      authField('Scope', auth.oauthScope, 'text', 'read:api write:api', set('oauthScope'), '(optional)')),
    row(authField('Token field in response', auth.oauthTokenField, 'text', 'access_token', set('oauthTokenField', 'access_token'))),
    element('div', 'auth-label', 'Send credentials via'), credVia, credHint, status,
  );
  return box;
}

function bearerDetails(auth, panel) {
  const mode = auth.oauthMode === 'manual' ? 'manual' : 'oauth2';
  const modes = toggle('oauth-mode-toggle', [{ id: 'manual', label: 'Manual' }, { id: 'oauth2', label: 'OAuth2 Client Credentials' }],
    mode, (id) => {
      setAuthField('oauthMode', id);
      drawDetails(panel);
    });
  const token = authFieldSecret('Token', auth.token, 'your-bearer-token', (text) => setAuthField('token', text));
  const nodes = [element('div', 'auth-label', 'Mode'), modes, token];
  if (mode === 'oauth2') nodes.push(element('div', 'auth-label', 'OAuth2 Settings'), oauthSettings(auth, token.querySelector('input')));
  return nodes;
}

function detailsOf(auth, panel) {
  const field = (name) => (text) => setAuthField(name, text);
  switch (auth.type) {
    case 'inherit': {
      const col = getColForReq(store.state, store.activeReqId);
      if (col?.colAuth && col.colAuth.type && col.colAuth.type !== 'none') return [inheritedBanner(col, panel)];
      return [hint('🔗', 'No collection auth set.', 'Set a default auth on the collection, or choose a different type.')];
    }
    case 'none':
      return [hint('🚫', 'No authentication will be sent.', 'This overrides any collection auth.')];
    case 'bearer':
      return bearerDetails(auth, panel);
    case 'basic':
      return [row(authField('Username', auth.user, 'text', 'username', field('user')),
        authFieldSecret('Password', auth.pass, 'password', field('pass')))];
    case 'apikey':
      return [row(authField('Header name', auth.key, 'text', 'X-API-Key', field('key')),
        authFieldSecret('Key value', auth.value, 'your-api-key', field('value')))];
    default:
      return [];
  }
}

function drawDetails(panel) {
  stopAuthCountdown();
  panel.querySelector('.auth-detail-panel').replaceChildren(...detailsOf(store.current.auth, panel));
}

function chooseType(type, panel) {
  if (store.current.auth.type === type) return;
  setAuthType(type);
  for (const item of panel.querySelectorAll('.auth-type-item')) item.classList.toggle('active', item.dataset.type === type);
  drawDetails(panel);
}

// The collection's default auth changed: the banner of a request that inherits it follows.
// Other types show nothing of the collection and are left as they are (a countdown runs on).
export function refreshInheritedAuth() {
  const panel = document.querySelector('#tab-content .auth-section');
  if (panel && store.current?.auth?.type === 'inherit') drawDetails(panel);
}

export function buildAuthPanel() {
  stopAuthCountdown();
  const panel = element('div', 'auth-section');
  const list = element('div', 'auth-type-list');
  const current = store.current.auth.type ?? 'inherit';
  for (const { type, label, icon } of AUTH_TYPES) {
    const item = element('div', type === current ? 'auth-type-item active' : 'auth-type-item');
    item.dataset.type = type;
    item.append(element('span', 'auth-type-dot'), `${icon} ${label}`);
    $(item).on('click', () => chooseType(type, panel));
    list.append(item);
  }
  panel.append(list, element('div', 'auth-detail-panel'));
  drawDetails(panel);
  return [panel];
}
