// A scrolling view of a text's lines, each drawn through the one step of core/body-lines.js
// (coloured when JSON, cut at the cap with a note). A text of modest size is drawn whole, as one
// text that wraps and selects like any other; a long one only the lines in sight (and a
// margin), so a body of millions of lines scrolls as freely as a short one. Such lines do not
// wrap: every line has the same height, which is what lets the view know where each one stands.
import { lineHtml } from '../../core/body-lines.js';
import { element } from './dom.js';

const MARGIN_LINES = 40;
// Engines stop growing an element somewhere above 16 million pixels; beyond this height the
// view scales scrolling instead.
const MAX_SCROLL_PX = 8_000_000;
// A text asked to be drawn whole whose markup grows past this (lines nested deep, say) is drawn
// in sight instead.
const MAX_WHOLE_CHARS = 4_000_000;
// The scroller's class while only the lines in sight are drawn.
const WINDOWED = 'long';

// Draws `lines` (count, line(idx), and json: whether to colour them) into `scroller`, an element
// that scrolls.
export function createLongTextView(scroller) {
  const sizer = element('div', 'lt-sizer');
  const block = element('div', 'lt-lines');
  sizer.append(block);
  let lines = null;
  let whole = false;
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
  const markOn = (idx) => (mark?.line === idx ? mark : null);

  // All of the lines as one markup, or null when it grows past `most` characters.
  function wholeHtml(most = Infinity) {
    let html = '';
    for (let idx = 0; idx < lines.count && html.length <= most; idx += 1) {
      html += `${idx > 0 ? '\n' : ''}${lineHtml(lines.line(idx), lines.json, markOn(idx))}`;
    }
    return html.length <= most ? html : null;
  }

  // The first line in sight, as a fraction when scrolling is scaled.
  function firstLine() {
    const room = sizerPx() - scroller.clientHeight;
    if (totalPx() <= MAX_SCROLL_PX || room <= 0) return scroller.scrollTop / lineHeight;
    const linesInSight = scroller.clientHeight / lineHeight;
    return (scroller.scrollTop / room) * Math.max(0, lines.count - linesInSight);
  }

  function drawInSight() {
    const exact = firstLine();
    const first = Math.max(0, Math.floor(exact) - MARGIN_LINES);
    const last = Math.min(lines.count, Math.ceil(exact + scroller.clientHeight / lineHeight) + MARGIN_LINES);
    let html = '';
    const drawn = new Map();
    for (let idx = first; idx < last; idx += 1) {
      const text = written.get(idx) ?? lines.line(idx);
      drawn.set(idx, text);
      html += `<div class="lt-line">${lineHtml(text, lines.json, markOn(idx)) || ' '}</div>`;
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

  function draw() {
    frame = 0;
    if (lines && !whole) drawInSight();
  }

  function schedule() {
    if (!frame) frame = requestAnimationFrame(draw);
  }

  function measure() {
    block.innerHTML = '<div class="lt-line">0</div>';
    lineHeight = block.firstChild.getBoundingClientRect().height || 19;
  }

  function showInSight() {
    whole = false;
    scroller.classList.add(WINDOWED);
    scroller.replaceChildren(sizer);
    written = new Map();
    width = 0;
    sizer.style.width = '';
    measure();
    sizer.style.height = `${sizerPx()}px`;
    scroller.scrollTop = 0;
    draw();
  }

  // `asWhole`: draw all of the lines when their markup is of a size to be drawn whole.
  function show(next, { asWhole = false } = {}) {
    lines = next;
    mark = null;
    const html = asWhole ? wholeHtml(MAX_WHOLE_CHARS) : null;
    if (html === null) {
      showInSight();
      return;
    }
    whole = true;
    scroller.classList.remove(WINDOWED);
    block.innerHTML = html;
    block.style.top = '';
    scroller.replaceChildren(block);
    scroller.scrollTop = 0;
  }

  // Scrolls so that the line holding the mark stands a third of the way down.
  function revealWhole() {
    block.innerHTML = wholeHtml();
    const shown = block.querySelector('.lt-match');
    if (!shown) return;
    const offset = shown.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
    scroller.scrollTop += offset - scroller.clientHeight / 3;
  }

  function revealInSight(line) {
    const linesInSight = scroller.clientHeight / lineHeight;
    const target = Math.max(0, line - linesInSight / 3);
    if (totalPx() <= MAX_SCROLL_PX) scroller.scrollTop = target * lineHeight;
    else scroller.scrollTop = (target / Math.max(1, lines.count - linesInSight)) * (sizerPx() - scroller.clientHeight);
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
      if (whole) return;
      // Lines already drawn may read differently now (members put in their order).
      written = new Map();
      sizer.style.height = `${sizerPx()}px`;
      draw();
    },
    redraw: schedule,
    // Brings `length` characters from `column` of `line` into sight, marked.
    reveal({ line, column, length }) {
      mark = { line, from: column, to: column + length };
      if (whole) revealWhole();
      else revealInSight(line);
    },
    destroy() {
      scroller.removeEventListener('scroll', schedule);
      scroller.classList.remove(WINDOWED);
      cancelAnimationFrame(frame);
      lines = null;
      written = new Map();
    },
  };
}
