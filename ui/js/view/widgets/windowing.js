// Drawing only what is in sight of a scrolled list: which of a run of rows of one height meet
// a window of the list. The sidebar's tree and the long-text view both draw so.

// The rows from `first` up to `last` (not included) of `count` rows, `pitch` pixels apart from
// 0, that meet the window from `top` to `bottom` (pixels from the first row's top).
export function rowsMeeting(top, bottom, pitch, count) {
  const clamp = (value, low) => Math.min(Math.max(value, low), count);
  const first = clamp(Math.floor(top / pitch), 0);
  return { first, last: clamp(Math.ceil(bottom / pitch), first) };
}
