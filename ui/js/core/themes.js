// The colour themes offered by the picker, in picker order. Midnight's colours are the
// style sheet's root values; every other theme is one body class.

export const THEMES = Object.freeze([
  { id: 'midnight', label: 'Midnight', tag: 'dark', icon: '🌑', swatches: ['#0a0b0f', '#6366f1', '#e2e4f0'] },
  { id: 'dracula', label: 'Dracula', tag: 'dark', icon: '🧛', swatches: ['#282a36', '#bd93f9', '#f8f8f2'] },
  { id: 'nord', label: 'Nord', tag: 'dark', icon: '🧊', swatches: ['#2e3440', '#5e81ac', '#eceff4'] },
  { id: 'monokai', label: 'Monokai', tag: 'dark', icon: '🍋', swatches: ['#272822', '#a6e22e', '#f8f8f2'] },
  { id: 'solarized', label: 'Solarized Dark', tag: 'dark', icon: '☀', swatches: ['#002b36', '#268bd2', '#fdf6e3'] },
  { id: 'light', label: 'Light', tag: 'light', icon: '🔆', swatches: ['#f8f9fc', '#4f46e5', '#111827'] },
  { id: 'light-warm', label: 'Light Warm', tag: 'light', icon: '🌅', swatches: ['#fdf6e3', '#cb4b16', '#073642'] },
]);

export const DEFAULT_THEME = 'midnight';

const LIGHT_BADGES_CLASS = 'theme-light-badges';

// The body classes for a theme id: every known theme class to drop, and what to add.
// An unknown id still gets its class (it matches no style, so Midnight's values stay).
export function themeBodyClasses(id) {
  const remove = [...THEMES.map((theme) => `theme-${theme.id}`), LIGHT_BADGES_CLASS];
  const add = [];
  if (id !== DEFAULT_THEME) add.push(`theme-${id}`);
  if (THEMES.find((theme) => theme.id === id)?.tag === 'light') add.push(LIGHT_BADGES_CLASS);
  return { remove, add };
}
