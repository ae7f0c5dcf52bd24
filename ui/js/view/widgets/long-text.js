// A scrolling view of a long text that draws only the lines in sight (and a margin), so a body
// of millions of lines scrolls as freely as a short one. Lines do not wrap: every line has the
// same height, which is what lets the view know where each one stands.
import { highlightJsonText } from '../../core/highlight.js';
import { escHtml } from '../../core/escape.js';
import { element } from './dom.js';

const MARGIN_LINES = 40;
// Engines stop growing an element somewhere above 16 million pixels; beyond this height the
// view scales scrolling instead.
const MAX_SCROLL_PX = 8_000_000;

function lineMarkup(lines, idx, mark) {
  const text = lines.line(idx);
  const colour = (piece) => (lines.json ? highlightJsonText(piece) : escHtml(piece));
  if (!mark || mark.line !== idx) return colour(text);
  const { from, to } = mark;
  return `${colour(text.slice(0, from))}<mark class="lt-match">${escHtml(text.slice(from, to))}</mark>${colour(text.slice(to))}`;
}

// Draws `lines` (count, line(idx), and json: whether to colour them) into `scroller`, an element
// that scrolls.
export function createLongTextView(scroller) {
  const sizer = element('div', 'lt-sizer');
  const block = element('div', 'lt-lines');
  sizer.append(block);
  scroller.replaceChildren(sizer);
  let lines = null;
  let lineHeight = 0;
  // The widest line drawn so far sets the width to scroll across; lines out of sight are not
  // measured.
  let width = 0;
  let mark = null;
  let frame = 0;

  const totalPx = () => lines.count * lineHeight;
  const sizerPx = () => Math.min(totalPx(), MAX_SCROLL_PX);

  // The first line in sight, as a fraction when scrolling is scaled.
  function firstLine() {
    const room = sizerPx() - scroller.clientHeight;
    if (totalPx() <= MAX_SCROLL_PX || room <= 0) return scroller.scrollTop / lineHeight;
    const linesInSight = scroller.clientHeight / lineHeight;
    return (scroller.scrollTop / room) * Math.max(0, lines.count - linesInSight);
  }

  function draw() {
    frame = 0;
    if (!lines) return;
    const exact = firstLine();
    const first = Math.max(0, Math.floor(exact) - MARGIN_LINES);
    const last = Math.min(lines.count, Math.ceil(exact + scroller.clientHeight / lineHeight) + MARGIN_LINES);
    let html = '';
    for (let idx = first; idx < last; idx += 1) html += `<div class="lt-line">${lineMarkup(lines, idx, mark) || ' '}</div>`;
    block.innerHTML = html;
    block.style.top = `${scroller.scrollTop - (exact - first) * lineHeight}px`;
    if (block.scrollWidth > width) {
      width = block.scrollWidth;
      sizer.style.width = `${width}px`;
    }
  }

  function schedule() {
    if (!frame) frame = requestAnimationFrame(draw);
  }

  function measure() {
    block.innerHTML = '<div class="lt-line">0</div>';
    lineHeight = block.firstChild.getBoundingClientRect().height || 19;
  }

  scroller.addEventListener('scroll', schedule);

  return {
    show(next) {
      lines = next;
      mark = null;
      width = 0;
      sizer.style.width = '';
      measure();
      sizer.style.height = `${sizerPx()}px`;
      scroller.scrollTop = 0;
      draw();
    },
    // Shows more lines of the same text (more of it, or the whole after its first screen),
    // keeping the place the reader has scrolled to.
    update(next) {
      lines = next;
      sizer.style.height = `${sizerPx()}px`;
      draw();
    },
    redraw: schedule,
    // Brings `length` characters from `column` of `line` into sight, marked.
    reveal({ line, column, length }) {
      mark = { line, from: column, to: column + length };
      const linesInSight = scroller.clientHeight / lineHeight;
      const target = Math.max(0, line - linesInSight / 3);
      if (totalPx() <= MAX_SCROLL_PX) scroller.scrollTop = target * lineHeight;
      else scroller.scrollTop = (target / Math.max(1, lines.count - linesInSight)) * (sizerPx() - scroller.clientHeight);
      draw();
    },
    destroy() {
      scroller.removeEventListener('scroll', schedule);
      cancelAnimationFrame(frame);
      lines = null;
    },
  };
}
