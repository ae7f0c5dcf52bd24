// The logo dot pulses only while the window is in use: focused and shown. An endless animation
// repaints the window at every frame, so a pulse left running in a window in the background
// would keep the app from ever being idle. The style sheet keeps it still for users who ask for
// less motion.
const IN_USE = 'window-in-use';

function showWhetherInUse() {
  const inUse = document.visibilityState === 'visible' && document.hasFocus();
  document.documentElement.classList.toggle(IN_USE, inUse);
}

export function wireLogoPulse() {
  window.addEventListener('focus', showWhetherInUse);
  window.addEventListener('blur', showWhetherInUse);
  document.addEventListener('visibilitychange', showWhetherInUse);
  showWhetherInUse();
}
