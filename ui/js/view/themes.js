// The theme picker under the top bar's palette button.
import { THEMES, DEFAULT_THEME, themeBodyClasses } from '../core/themes.js';
import { storedTheme, keepTheme } from '../actions/look.js';
import { closeOnOutsideClick } from './widgets/dom.js';

const $ = window.jQuery;

export function applyTheme(id) {
  const { remove, add } = themeBodyClasses(id);
  $(document.body).removeClass(remove).addClass(add);
  keepTheme(id);
  $('#theme-popover .theme-option').removeClass('active')
    .filter((_, option) => option.dataset.theme === id).addClass('active');
}

function buildThemeOption(theme) {
  const $swatch = $('<span class="theme-swatch">');
  for (const colour of theme.swatches) {
    $swatch.append($('<span class="theme-swatch-dot">').css('background', colour));
  }
  return $('<div class="theme-option">').attr('data-theme', theme.id).append(
    $swatch,
    $('<span class="theme-option-label">').text(`${theme.icon} ${theme.label}`),
    $('<span class="theme-option-tag">').text(theme.tag),
  );
}

export function wireThemePicker() {
  const $popover = $('#theme-popover');
  $popover.find('.theme-option').remove();
  $popover.append(THEMES.map(buildThemeOption));

  closeOnOutsideClick('#theme-picker-wrap', closeThemePopover);
  $('#theme-picker-btn').on('click', (event) => {
    event.stopPropagation();
    $popover.toggleClass('open');
  });
  $popover.on('click', '.theme-option', (event) => {
    applyTheme(event.currentTarget.dataset.theme);
    $popover.removeClass('open');
  });
}

export function applyStoredTheme() {
  applyTheme(storedTheme() || DEFAULT_THEME);
}

function closeThemePopover() {
  $('#theme-popover').removeClass('open');
}
