// The import modal: Postman files dropped on it or chosen with "Browse files", one preview card
// per file, the environment name fields, the note on variable keys that repeat across files,
// and Import. Everything read from a file reaches the page as text.
import {
  IMPORT_KINDS, CONFLICT_WARNING, makesCollection, importEntryFromBytes, invalidFileEntry, isImportable,
  isVariableFile, cardName,
  initialEnvName, collectionVarsEnvName, variableConflicts, conflictLine, importSummary,
} from '../core/import.js';
import { pmDoImport } from '../actions/import.js';
import { element, textField } from './widgets/dom.js';
import { showToast } from './widgets/toasts.js';
import { closeOnBackdropClick } from './widgets/dialogs.js';

const $ = window.jQuery;

const MODAL = '#import-modal';
const ZONE = '#import-dropzone';
const TOAST_MS = 3500;

// The entries of the current selection, in file order.
let selection = [];
// Counts the selections begun and the closes: files still being read when a newer selection
// starts, or the modal closes, are dropped when they arrive.
let generation = 0;

// Each region is shown with the display it is laid out with. jQuery's show() guesses that
// display, and in WebKitGTK it guesses "block" for an element whose modal is still hidden.
function setDisplay(target, display) {
  $(target).css('display', display);
}

export function openImportModal() {
  generation += 1;
  selection = [];
  setDisplay('#import-preview', 'none');
  $('#import-preview-list').empty();
  setDisplay($('#import-conflict-note').empty(), 'none');
  setDisplay('#import-actions', 'none');
  setDisplay($(ZONE).removeClass('drag-over'), 'flex');
  setDisplay(MODAL, 'flex');
}

export function closeImportModal() {
  generation += 1;
  setDisplay(MODAL, 'none');
  selection = [];
}

async function readEntry(file) {
  try {
    return importEntryFromBytes(file.name, new Uint8Array(await file.arrayBuffer()));
  } catch (error) {
    return invalidFileEntry(file.name, error);
  }
}

// One file after the other; the new set replaces the previous selection whole.
export async function pmHandleFiles(files) {
  generation += 1;
  const reading = generation;
  selection = [];
  const entries = [];
  for (const file of files) {
    const entry = await readEntry(file);
    if (reading !== generation) return;
    entries.push(entry);
  }
  selection = entries;
  pmRenderPreview();
}

// Cards

function cardHeader(entry) {
  const { type } = entry.parsed;
  const kind = IMPORT_KINDS[type];
  const header = element('div', 'import-card-header');
  const name = element('span', 'import-card-name', cardName(entry));
  name.title = cardName(entry);
  header.append(
    element('span', 'import-card-icon', kind.icon),
    name,
    element('span', `import-card-type type-${type}`, kind.label),
  );
  return header;
}

function stat(count, words) {
  const node = element('span', 'import-stat');
  node.append(element('b', '', String(count)), words);
  return node;
}

function statsRow(entry) {
  const { stats } = entry.parsed;
  const row = element('div', 'import-card-stats');
  if (makesCollection(entry)) row.append(stat(stats.requests, ' requests'));
  if (stats.vars > 0) row.append(stat(stats.vars, ' variables'));
  return row;
}

function envNameRow(entry) {
  if (!entry.envNameOverride) entry.envNameOverride = initialEnvName(entry);
  const row = element('label', 'import-card-env-name');
  const field = textField('import-env-name-input', entry.envNameOverride, '');
  $(field).on('input', () => {
    entry.envNameOverride = field.value;
  });
  row.append(element('span', 'import-env-name-label', 'Environment name:'), field);
  return row;
}

function varsNote({ colName }, count) {
  const note = element('div', 'import-card-note');
  note.append(
    '→ Will also create environment ',
    element('i', '', `"${collectionVarsEnvName(colName)}"`),
    ` with ${count} collection variables`,
  );
  return note;
}

// What the requests of a file of curl commands leave out.
function curlNotes(notes) {
  const list = element('ul', 'import-card-notes');
  list.append(...notes.map((note) => element('li', '', note)));
  return list;
}

function card(entry) {
  const { parsed } = entry;
  const failed = !isImportable(entry);
  const node = element('div', `import-file-card${failed ? ' card-error' : ''}`);
  node.append(cardHeader(entry));
  if (failed) {
    node.append(element('div', 'import-card-error', parsed.error));
    return node;
  }
  node.append(statsRow(entry));
  if (isVariableFile(entry)) node.append(envNameRow(entry));
  if (parsed.type === 'collection' && parsed.stats.vars > 0) node.append(varsNote(parsed.data, parsed.stats.vars));
  if (parsed.type === 'curl' && parsed.data.notes.length > 0) node.append(curlNotes(parsed.data.notes));
  return node;
}

function renderConflicts() {
  const conflicts = variableConflicts(selection);
  const $note = $('#import-conflict-note').empty();
  if (conflicts.length === 0) {
    setDisplay($note, 'none');
    return;
  }
  $note.append(
    element('div', 'import-conflict-title', CONFLICT_WARNING),
    ...conflicts.map((conflict) => element('div', 'import-conflict-line', conflictLine(conflict))),
  );
  setDisplay($note, 'block');
}

function pmRenderPreview() {
  $('#import-preview-list').empty().append(selection.map(card));
  renderConflicts();
  // A new preview starts at its top, not where the last one was scrolled to.
  setDisplay('#import-preview', 'block');
  $('#import-preview').scrollTop(0);
  setDisplay(ZONE, 'none');
  // With only failed files there is nothing to import: the modal closes by ✕ or outside.
  setDisplay('#import-actions', selection.some(isImportable) ? 'flex' : 'none');
}

function confirmImport() {
  if (!selection.some(isImportable)) return;
  const counts = pmDoImport(selection);
  closeImportModal();
  showToast(importSummary(counts), 'success', TOAST_MS);
}

// Drag and drop

function suppress(event) {
  event.preventDefault();
  event.stopPropagation();
}

function offerCopy(event) {
  const transfer = event.originalEvent?.dataTransfer;
  if (transfer) transfer.dropEffect = 'copy';
}

function handleDrop(event) {
  const files = [...(event.originalEvent?.dataTransfer?.files ?? [])];
  if (files.length > 0) pmHandleFiles(files);
}

// The zone handles its own drags and keeps them from the overlay, so a drop is read once.
function wireDropZone() {
  const $zone = $(ZONE);
  $zone.on('dragenter dragover', (event) => {
    suppress(event);
    offerCopy(event);
    $zone.addClass('drag-over');
  });
  $zone.on('dragleave dragend drop', (event) => {
    suppress(event);
    $zone.removeClass('drag-over');
    if (event.type === 'drop') handleDrop(event);
  });
}

// Once the preview hides the zone, a drop anywhere on the modal starts a new selection.
function wireOverlayDrops(overlay) {
  const $zone = $(ZONE);
  $(overlay).on('dragenter dragover', (event) => {
    suppress(event);
    offerCopy(event);
    $zone.addClass('drag-over');
  });
  $(overlay).on('dragleave', (event) => {
    const to = event.originalEvent?.relatedTarget;
    if (!(to instanceof Node) || !overlay.contains(to)) $zone.removeClass('drag-over');
  });
  $(overlay).on('drop', (event) => {
    suppress(event);
    $zone.removeClass('drag-over');
    handleDrop(event);
  });
}

export function wireImport() {
  const overlay = document.querySelector(MODAL);
  $('#import-btn').on('click', openImportModal);
  $('#import-modal-close, #import-cancel-btn').on('click', closeImportModal);
  closeOnBackdropClick(overlay, closeImportModal);
  $('#import-browse-btn').on('click', () => {
    const input = document.querySelector('#import-file-input');
    // Cleared first, so choosing the same file again still reports a change.
    input.value = '';
    input.click();
  });
  $('#import-file-input').on('change', (event) => {
    const files = [...(event.currentTarget.files ?? [])];
    if (files.length > 0) pmHandleFiles(files);
  });
  $('#import-confirm-btn').on('click', confirmImport);
  wireDropZone();
  wireOverlayDrops(overlay);
}
