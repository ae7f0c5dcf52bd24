// The window's look kept from run to run: the theme and the sidebar's width. Views apply the
// look; what is kept of it goes through here, as every other change of state does.
import { readPreference, writePreference } from '../preferences.js';

export const storedTheme = () => readPreference('theme');

export function keepTheme(id) {
  writePreference('theme', id);
}

export const storedSidebarWidth = () => readPreference('sidebarWidth');

export function keepSidebarWidth(width) {
  writePreference('sidebarWidth', width);
}
