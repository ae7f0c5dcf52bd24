// A scrolling view of a long text that draws only the lines in sight (and a margin), so a body
// of millions of lines scrolls as freely as a short one. Lines do not wrap: every line has the
// same height, which is what lets the view know where each one stands.
import { drawnPart } from '../../core/body-lines.js';
import { highlightJsonText } from '../../core/highlight.js';
import { escHtml } from '../../core/escape.js';
import { element } from './dom.js';

const MARGIN_LINES = 40;
// Engines stop growing an element somewhere above 16 million pixels; beyond this height the
// view scales scrolling instead.
const MAX_SCROLL_PX = 8_000_000;

// A line of megabytes (a long string, a body without line breaks) would take the engine
// seconds to lay out: a line is drawn up to this many characters, and a note tells the rest.
const MAX_LINE_CHARS = 20_000;
const counted = (chars) => `${chars.toLocaleString('en-US')} more character${chars === 1 ? '' : 's'}`;

function lineMarkup(text, json, mark) {
  const { from: start, to: end } = drawnPart(text.length, MAX_LINE_CHARS, mark);
  const colour = (piece) => (json ? highlightJsonText(piece) : escHtml(piece));
  const before = start > 0 ? `<span class="lt-more">… ${counted(start)} … </span>` : '';
  const after = end < text.length ? `<span class="lt-more"> … ${counted(text.length - end)}</span>` : '';
  const shown = text.slice(start, end);
  if (!mark) return before + colour(shown) + after;
  const from = mark.from - start;
  const to = mark.to - start;
  return `${before}${colour(shown.slice(0, from))}<mark class="lt-match">${escHtml(shown.slice(from, to))}</mark>${colour(shown.slice(to))}${after}`;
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
  // The lines drawn last, by number.
  let written = new Map();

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
    const drawn = new Map();
    for (let idx = first; idx < last; idx += 1) {
      const text = written.get(idx) ?? lines.line(idx);
      drawn.set(idx, text);
      html += `<div class="lt-line">${lineMarkup(text, lines.json, mark?.line === idx ? mark : null) || ' '}</div>`;
    }
    // Lines still in sight at the next frame are not written again.
    written = drawn;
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

  function show(next) {
    lines = next;
    written = new Map();
    mark = null;
    width = 0;
    sizer.style.width = '';
    measure();
    sizer.style.height = `${sizerPx()}px`;
    scroller.scrollTop = 0;
    draw();
  }

  scroller.addEventListener('scroll', schedule);

  return {
    show,
    // Shows more of the lines shown, as more are found, keeping the place the reader has
    // scrolled to. Other lines (the body turned out not to be JSON) are shown from the top.
    update(next) {
      if (next !== lines) {
        show(next);
        return;
      }
      // Lines already drawn may read differently now (members put in their order).
      written = new Map();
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
      written = new Map();
    },
  };
}
