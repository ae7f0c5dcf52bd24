// The body's code editor with a JSON body of a megabyte, in the app's own engine (WebKitGTK) and
// in Chromium side by side: one keystroke to the painted frame, in the request's editor and in
// two bare CodeMirror editors holding the same text in the same page (one with nothing but the
// text, one with the JSON language too), opening the request's Body tab, and the check of the
// JSON that runs once the typing pauses.
//
//   node bench/ui-code-editor.mjs [runs]      (default 30 runs per engine; medians and ranges)
import { inBothEngines, report, machineLoad } from './support/engines.mjs';

const ROUNDS = 3;
const runs = Number(process.argv[2] ?? 30);

// About a megabyte of JSON as people send it: objects of strings and numbers, indented.
function bigBody() {
  const items = Array.from({ length: 6500 }, (_, i) => ({
    id: i, name: `Item ${i}`, price: 12.5 + i, tags: ['alpha', 'beta'], note: `A line of text for item ${i}, long enough to look real.`,
  }));
  return JSON.stringify({ items }, null, 2);
}

function workspace(body) {
  const request = (id, text) => ({
    id, name: id, method: 'POST', url: 'https://api.example.com/items', params: [], headers: [],
    body: text, bodyType: 'json', formData: [], auth: { type: 'none' },
  });
  return {
    collections: [{ id: 'c', name: 'Big', open: true, baseUrl: '', requests: [request('big', body), request('small', '{"a": 1}')] }],
    environments: [],
    activeEnvId: null,
  };
}

async function setup({ ws }) {
  const { replaceWorkspace } = await import('/js/actions/datafile.js');
  replaceWorkspace(ws);
  // The editor's module loads after start-up; opening is measured with it in.
  await (await import('/js/view/editor/body-tab.js')).loadCodeEditor();
  return { bytes: new TextEncoder().encode(ws.collections[0].requests[0].body).length };
}

async function measure({ count, ws }, { timed }) {
  const { store } = await import('/js/store.js');
  const { loadRequest, closeTab, chooseEditorTab } = await import('/js/actions/tabs.js');
  const { EditorView, EditorState, json } = await import('/js/vendor/codemirror.js');
  const figures = {};
  const add = (name, values) => values.forEach((value, idx) => { (figures[`${name}${idx}`] ??= []).push(value); });
  // Longer than the editor's pause before it checks the JSON, and the check itself.
  const settle = () => new Promise((done) => setTimeout(done, 1000));

  // Opening: the request's tab, then its Body tab, to the painted editor.
  for (let run = 0; run < count; run += 1) {
    add('open', await timed(() => {
      loadRequest('big');
      chooseEditorTab('body');
    }));
    await settle();
    closeTab(store.activeTabIdx);
  }

  // A key typed into the first item's name, through the editable element itself: the body stays JSON.
  const typeKeys = async (name, content) => {
    content.focus();
    const view = EditorView.findFromDOM(content.closest('.cm-editor'));
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf('Item 0') + 2 } });
    for (let run = 0; run < count; run += 1) {
      add(name, await timed(() => document.execCommand('insertText', false, 'x')));
      // The check of the JSON that follows a pause in the typing is no part of a key.
      await settle();
    }
  };
  loadRequest('big');
  chooseEditorTab('body');
  await typeKeys('key', document.querySelector('#tab-content .cm-content'));
  figures.typed = store.current.body.length;
  closeTab(store.activeTabIdx);

  const text = ws.collections[0].requests[0].body;
  // The check that runs once the typing pauses: the whole body read for its first fault (none).
  const { jsonProblem } = await import('/js/core/json-check.js');
  for (let run = 0; run < count; run += 1) add('check', await timed(() => jsonProblem(text)));
  for (const [name, extensions] of [['bare', []], ['bareJson', [json()]]]) {
    const box = document.createElement('div');
    Object.assign(box.style, { position: 'fixed', left: '300px', top: '300px', width: '800px', height: '260px', zIndex: 10 });
    document.body.append(box);
    const view = new EditorView({ state: EditorState.create({ doc: text, extensions: [...extensions, EditorView.theme({ '&': { height: '100%' } })] }), parent: box });
    await typeKeys(name, view.contentDOM);
    view.destroy();
    box.remove();
  }
  return figures;
}

const results = await inBothEngines({ setup, measure, args: { ws: workspace(bigBody()), count: Math.ceil(runs / ROUNDS) }, rounds: ROUNDS });
console.log(`a JSON body of ${results.app.bytes} bytes; ${results.app.key0.length} runs per engine`);
console.log(await machineLoad());
const three = (label, name) => [
  [label, `${name}0`],
  ['  with the style and layout it causes', `${name}1`],
  ['  to the end of the next frame (incl. its wait)', `${name}2`],
];
report(results, [
  ...three('open the request and its Body tab', 'open'),
  ...three('one key in the request\'s body editor', 'key'),
  ...three('one key in a bare CodeMirror (text only)', 'bare'),
  ...three('one key in a bare CodeMirror with JSON', 'bareJson'),
  ['the JSON check after a pause (jsonProblem)', 'check0'],
]);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const engine of ['app', 'chromium']) {
  const figures = results[engine];
  console.log(`${engine}: key in the body editor / bare CodeMirror ${(median(figures.key2) / median(figures.bare2)).toFixed(2)}×, `
    + `/ bare CodeMirror with JSON ${(median(figures.key2) / median(figures.bareJson2)).toFixed(2)}×`);
}
