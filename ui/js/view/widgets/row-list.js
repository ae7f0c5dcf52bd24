// A list of many rows of one height that grows at its end (a live answer's events, a
// connection's messages): drawn at most once per animation frame however often it is told of
// new rows, and only the rows in sight, so ten thousand rows cost what a screenful does. It
// follows the newest row while scrolled to the bottom and stays put once the user scrolls up.
import { element } from './dom.js';
import { rowsMeeting } from './windowing.js';

const MARGIN_ROWS = 10;

// scroller: an element that scrolls; rowPx: every row's height; makeRow(item, number): the row
// of an item, number counting from the first item ever shown (older ones may have gone).
export function createRowList(scroller, { rowPx, makeRow }) {
  const sizer = element('div', 'row-list-sizer');
  const block = element('div', 'row-list-rows');
  sizer.append(block);
  scroller.append(sizer);
  let items = [];
  let dropped = 0;
  let following = true;
  let frame = 0;
  // The rows drawn, by item, so that a frame makes only the rows that came into sight: while
  // following a fast stream most rows stay, and the engine lays out only what changed.
  let drawn = new Map();

  function draw() {
    frame = 0;
    sizer.style.height = `${items.length * rowPx}px`;
    if (following) scroller.scrollTop = scroller.scrollHeight;
    const top = scroller.scrollTop;
    const { first, last } = rowsMeeting(top - MARGIN_ROWS * rowPx, top + scroller.clientHeight + MARGIN_ROWS * rowPx, rowPx, items.length);
    block.style.transform = `translateY(${first * rowPx}px)`;
    const rows = new Map();
    for (let index = first; index < last; index += 1) {
      const item = items[index];
      rows.set(item, drawn.get(item) ?? makeRow(item, dropped + index));
    }
    for (const [item, row] of drawn) {
      if (!rows.has(item)) row.remove();
    }
    // In order: rows kept stay where they are, new ones go before the next kept one or last.
    let next = null;
    const ordered = [...rows.values()];
    for (let index = ordered.length - 1; index >= 0; index -= 1) {
      const row = ordered[index];
      if (row.parentNode !== block || row.nextSibling !== next) block.insertBefore(row, next);
      next = row;
    }
    drawn = rows;
  }

  function schedule() {
    if (frame === 0) frame = requestAnimationFrame(draw);
  }

  scroller.addEventListener('scroll', () => {
    following = scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - rowPx;
    schedule();
  }, { passive: true });

  return {
    // The items to show (kept by reference: later pushes show at the next schedule), of which
    // `before` older ones are no longer kept. A new list starts at its newest row.
    show(list, before = 0) {
      if (list !== items) following = true;
      items = list;
      dropped = before;
      schedule();
    },
    clear() {
      items = [];
      drawn = new Map();
      block.replaceChildren();
    },
  };
}
