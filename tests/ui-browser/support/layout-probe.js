// Runs in the page (Chromium here, the app's own engine in the end-to-end tests, as source text):
// where the regions of the page's column lie, top to bottom, and whether the last line of each
// scrolled region can be scrolled into view and is drawn on top there. Self-contained: it is
// sent to the page as text.
export async function probeLayout() {
  const REGIONS = ['#topbar', '#file-banner', '#req-tab-bar-wrap', '#req-name-bar', '#url-bar', '#tabs-row',
    '#tab-content', '#response-panel', '#console-panel'];
  const SCROLLED = ['#tab-content', '#res-body', '#console-body'];
  const shown = (el) => Boolean(el) && getComputedStyle(el).display !== 'none' && el.getClientRects().length > 0;
  const frame = () => new Promise((done) => requestAnimationFrame(() => done()));

  const boxes = REGIONS.map((selector) => [selector, document.querySelector(selector)])
    .filter(([, el]) => shown(el))
    .map(([selector, el]) => {
      const box = el.getBoundingClientRect();
      return { selector, top: box.top, bottom: box.bottom };
    });
  const overlaps = [];
  for (let i = 1; i < boxes.length; i += 1) {
    if (boxes[i].top < boxes[i - 1].bottom - 0.5) overlaps.push(`${boxes[i - 1].selector} / ${boxes[i].selector}`);
  }
  const outside = boxes.filter((box) => box.top < -0.5 || box.bottom > innerHeight + 0.5).map((box) => box.selector);

  function lastText(region) {
    const walker = document.createTreeWalker(region, NodeFilter.SHOW_TEXT);
    let last = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.textContent.trim() !== '' && shown(node.parentElement)) last = node;
    }
    return last;
  }

  async function lastLine(region) {
    region.scrollTop = region.scrollHeight;
    // Parts of a list drawn only in sight are drawn once the frame after the scroll has come.
    await frame();
    await frame();
    const text = lastText(region);
    if (!text) return 'no text';
    const range = document.createRange();
    range.selectNodeContents(text);
    const line = [...range.getClientRects()].at(-1);
    if (!line) return 'not drawn';
    const view = region.getBoundingClientRect();
    const viewBottom = view.top + region.clientTop + region.clientHeight;
    if (line.bottom > viewBottom + 0.5) return `ends ${Math.round(line.bottom - viewBottom)} px below the view`;
    const hit = document.elementFromPoint(line.left + 2, (line.top + line.bottom) / 2);
    if (!region.contains(hit)) return `covered by ${hit?.id ? `#${hit.id}` : hit?.className}`;
    return 'reachable';
  }

  const lastLines = {};
  for (const selector of SCROLLED) {
    const region = document.querySelector(selector);
    if (shown(region)) lastLines[selector] = await lastLine(region);
  }
  const editor = document.querySelector('#tab-content');
  const workspace = document.querySelector('#workspace');
  return {
    overlaps,
    outside,
    workspaceScrolls: workspace.scrollHeight > workspace.clientHeight + 0.5,
    editor: { height: editor.getBoundingClientRect().height, min: parseFloat(getComputedStyle(editor).minHeight) || 0 },
    lastLines,
  };
}
