// Where a response's time went: the HTTP version beside the time, and a small waterfall of the
// exchange's phases under the time, shown while the pointer is over it or after a click.
import { waterfall } from '../../core/response.js';
import { element, closeOnOutsideClick } from '../widgets/dom.js';

const $ = window.jQuery;

// The timings of the answer shown, or null.
let shown = null;

function closeWaterfall() {
  $('.res-waterfall').remove();
}

function phaseRow({ label, start, length }, total) {
  const row = element('div', 'wf-row');
  const track = element('div', 'wf-track');
  const bar = element('div', 'wf-bar');
  bar.style.left = `${(start / total) * 100}%`;
  bar.style.width = `${Math.max((length / total) * 100, 0.5)}%`;
  track.append(bar);
  row.append(element('span', 'wf-label', label), track, element('span', 'wf-ms', `${length} ms`));
  return row;
}

function openWaterfall() {
  closeWaterfall();
  if (!shown) return;
  const { phases, total } = waterfall(shown);
  const box = element('div', 'res-waterfall');
  box.append(...phases.map((phase) => phaseRow(phase, total || 1)));
  const sum = element('div', 'wf-row wf-total');
  sum.append(element('span', 'wf-label', 'Total'), element('span', 'wf-track'), element('span', 'wf-ms', `${total} ms`));
  box.append(sum);
  const anchor = document.getElementById('res-time').getBoundingClientRect();
  box.style.left = `${anchor.left}px`;
  box.style.top = `${anchor.bottom + 6}px`;
  document.body.append(box);
}

// record: the tab's response record, or null to show none.
export function showTimings(record) {
  shown = record?.timings ?? null;
  $('#res-http-version').text(record?.httpVersion ? `HTTP/${record.httpVersion}` : '');
  $('#res-time').toggleClass('has-timings', Boolean(shown));
  closeWaterfall();
}

export function wireTimings() {
  closeOnOutsideClick('.res-waterfall, #res-time', closeWaterfall);
  $('#res-time')
    .on('mouseenter click', openWaterfall)
    .on('mouseleave', (event) => {
      if (!event.relatedTarget?.closest?.('.res-waterfall')) closeWaterfall();
    });
}
