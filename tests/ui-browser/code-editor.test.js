import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, saveScreenshot, visibleToasts } from '../../support/page/app.js';
import { shareOneApp } from './support/shared-app.js';
import { resetWorkspace, request } from '../../support/page/workspace.js';

// One page for the whole file; each test starts from a workspace of its own.
let page;
shareOneApp({}, {}, (app) => {
  page = app.page;
});

const ENVIRONMENT = { id: 'env1', name: 'Stage', vars: [{ k: 'id', v: '42' }, { k: 'token', v: 's3cret-t0ken' }, { k: 'host', v: 'https://stage.test' }] };

// Opens the requests (all in one collection) as tabs, the first active, with the environment on.
async function openRequests(requests, { environment = true } = {}) {
  await resetWorkspace(page, [{ id: 'c', name: 'Work', open: true, requests }]);
  await page.evaluate(async ({ env }) => {
    const { store } = await import('/js/store.js');
    const { replaceWorkspace } = await import('/js/actions/datafile.js');
    replaceWorkspace({ ...store.state, environments: env ? [env] : [], activeEnvId: env ? env.id : null });
  }, { env: environment ? ENVIRONMENT : null });
  for (const { id } of requests.toReversed()) await page.click(`.req-item[data-req="${id}"]`);
}

const editorTab = (id) => page.click(`#tabs-row .tab[data-tab="${id}"]`);
const requestTab = (name) => page.click(`.req-tab-pill:has(.req-tab-name:text-is("${name}"))`);

async function editorText() {
  await page.waitForSelector('.code-editor .cm-content');
  return page.evaluate(async () => {
    const { EditorView } = await import('/js/vendor/codemirror.js');
    return EditorView.findFromDOM(document.querySelector('.code-editor'))?.state.doc.toString() ?? null;
  });
}

function workingBody() {
  return page.evaluate(async () => (await import('/js/store.js')).store.current.body);
}

// The colour of each piece of text in the editor that reads `text`.
function colourOf(text) {
  return page.evaluate((wanted) => {
    const spans = [...document.querySelectorAll('.cm-content span')].filter((span) => span.textContent === wanted);
    return spans.length === 0 ? null : getComputedStyle(spans.at(-1)).color;
  }, text);
}

async function typeInEditor(text) {
  await page.click('.cm-content');
  await page.keyboard.type(text);
}

test('JSON and XML bodies are coloured by their language, text bodies are not; the kind switch keeps the text', async () => {
  const body = '{"name": "Ann", "age": 30, "ok": true}';
  await openRequests([request('j', 'J', { method: 'POST', body, bodyType: 'json' })]);
  await editorTab('body');
  assert.equal(await editorText(), body);
  const json = { key: await colourOf('"name"'), string: await colourOf('"Ann"'), number: await colourOf('30'), bool: await colourOf('true') };
  const expected = await page.evaluate(() => Object.fromEntries(['json-key', 'json-str', 'json-num', 'json-bool'].map((name) => {
    const probe = document.createElement('span');
    probe.className = name;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return [name, colour];
  })));
  assert.deepEqual(json, { key: expected['json-key'], string: expected['json-str'], number: expected['json-num'], bool: expected['json-bool'] });

  await page.click('.body-type-btn[data-body-type="text"]');
  assert.equal(await editorText(), body);
  assert.equal(await page.$$eval('.cm-content .json-key, .cm-content .json-str', (spans) => spans.length), 0, 'plain text has no colours');
  assert.equal(await page.$('.body-format-btn'), null, 'Format is for JSON');

  await page.click('.body-type-btn[data-body-type="xml"]');
  await page.evaluate(async () => (await import('/js/actions/draft.js')).setBodyText('<root a="1"><k>v</k></root>'));
  await editorTab('headers');
  await editorTab('body');
  assert.equal(await colourOf('root'), expected['json-key'], 'a tag name');
  assert.equal(await colourOf('"1"'), expected['json-str'], 'an attribute value');
});

test('a broken JSON body is underlined where the fault is, with the message; tokens are no fault', async () => {
  await openRequests([request('b', 'B', { method: 'POST', body: '{\n  "id": {{id}},\n  "name": "{{token}}"\n}', bodyType: 'json' })]);
  await editorTab('body');
  await page.waitForSelector('.cm-content');
  // The check runs a moment after the last edit; with nothing wrong it draws nothing.
  await typeInEditor('');
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' ');
  await eventually(async () => assert.equal(await workingBody(), '{\n  "id": {{id}},\n  "name": "{{token}}"\n} '));
  // Broken: a comma after the last member.
  await page.evaluate(() => document.querySelector('.cm-content').focus());
  await page.keyboard.press('Control+End');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('End');
  await page.keyboard.type(',');
  await page.waitForSelector('.cm-lintRange-error');
  const underlined = await page.$eval('.cm-lintRange-error', (range) => range.textContent);
  assert.equal(underlined, '}');
  await page.hover('.cm-lintRange-error');
  await page.waitForSelector('.cm-diagnostic-error');
  assert.match(await page.textContent('.cm-diagnostic-error'), /trailing comma is not allowed before '}'/);
  await page.keyboard.press('Backspace');
  await page.waitForSelector('.cm-lintRange-error', { state: 'detached' });
});

test('Format indents the JSON and keeps a long number exactly; Undo brings the text back; a broken body is left as it is', async () => {
  const body = '{"big":12345678901234567890,"list":[1,2],"id":{{id}}}';
  await openRequests([request('f', 'F', { method: 'POST', body, bodyType: 'json' })]);
  await editorTab('body');
  await page.click('.body-format-btn');
  const formatted = '{\n  "big": 12345678901234567890,\n  "list": [\n    1,\n    2\n  ],\n  "id": {{id}}\n}';
  assert.equal(await editorText(), formatted);
  await eventually(async () => assert.equal(await workingBody(), formatted));
  await page.click('.cm-content');
  await page.keyboard.press('Control+z');
  assert.equal(await editorText(), body);
  assert.equal(await workingBody(), body);

  await page.evaluate(async () => (await import('/js/actions/draft.js')).setBodyText('{"a": [1,}'));
  await editorTab('headers');
  await editorTab('body');
  await page.click('.body-format-btn');
  assert.equal(await editorText(), '{"a": [1,}');
  await eventually(async () => assert.ok((await visibleToasts(page)).some((toast) => /Not formatted: Unexpected '\}'/.test(toast.text))));
});

test('each request tab keeps its own undo history across tab and body kind switches', async () => {
  await openRequests([
    request('a', 'A', { method: 'POST', body: '{"a": 1}', bodyType: 'json' }),
    request('b', 'B', { method: 'POST', body: 'text of b', bodyType: 'text' }),
  ]);
  await editorTab('body');
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' one');
  // A switch of the body's kind keeps the history too.
  await page.click('.body-type-btn[data-body-type="text"]');
  await page.click('.body-type-btn[data-body-type="json"]');
  await requestTab('B');
  await editorTab('body');
  assert.equal(await editorText(), 'text of b');
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  await page.keyboard.type('!');
  await requestTab('A');
  assert.equal(await editorText(), '{"a": 1} one');
  await page.click('.cm-content');
  await page.keyboard.press('Control+z');
  assert.equal(await editorText(), '{"a": 1}', 'the undo of the first tab\'s typing');
  assert.equal(await workingBody(), '{"a": 1}');
  await page.keyboard.press('Control+z');
  assert.equal(await editorText(), '{"a": 1}', 'nothing older to undo: the text as loaded');
  await requestTab('B');
  await page.click('.cm-content');
  await page.keyboard.press('Control+z');
  assert.equal(await editorText(), 'text of b');
  const stored = await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    return store.state.collections[0].requests.map((req) => req.body);
  });
  assert.deepEqual(stored, ['{"a": 1}', 'text of b'], 'each undo is committed like a key');
});

test('a large body is committed once typing pauses, and whatever reads the request first takes the typed text', async () => {
  const big = `{"items": [${Array.from({ length: 4000 }, (_, index) => `{"id": ${index}, "name": "item ${index}"}`).join(', ')}]}`;
  await openRequests([request('big', 'Big', { method: 'POST', body: big, bodyType: 'json' }), request('small', 'Small')]);
  await editorTab('body');
  // The texts are compared by what they start with and their length, to keep failures short.
  const brief = (text) => `${text.slice(0, 12)}… (${text.length})`;
  const stored = () => page.evaluate(async () => (await import('/js/store.js')).store.state.collections[0].requests[0].body).then(brief);
  const composed = () => page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    const { composeTab } = await import('/js/actions/send.js');
    return composeTab(store.activeTabRecord).opts.body;
  }).then(brief);
  await page.click('.cm-content');
  await page.keyboard.press('Control+Home');
  // Held back while keys come, then committed after the pause.
  await page.keyboard.type(' ');
  assert.equal(await stored(), brief(big), 'not built on the key');
  await eventually(async () => assert.equal(await stored(), brief(` ${big}`)));
  // Read at once by a send's composition, with no pause.
  await page.keyboard.type('x');
  assert.equal(await composed(), brief(` x${big}`));
  assert.equal(await stored(), brief(` x${big}`), 'the read commits it');
  // A switch to another request right after a key keeps the key.
  await page.keyboard.type('y');
  await requestTab('Small');
  assert.equal(await stored(), brief(` xy${big}`));
  await requestTab('Big');
  assert.equal(brief(await editorText()), brief(` xy${big}`));
});

test('tokens in the body are green when the environment defines them and red when not, the hover shows the value, `{{` offers the names', async () => {
  await openRequests([request('v', 'V', { method: 'POST', body: '{"id": {{id}}, "x": "{{nope}}"}', bodyType: 'json' })]);
  await editorTab('body');
  const colours = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('.cm-content .var-token')]
    .map((token) => [token.dataset.var, [token.classList.contains('var-known'), getComputedStyle(token).color]])));
  const green = await page.evaluate(() => getComputedStyle(document.body).getPropertyValue('--green').trim());
  assert.equal(colours.id[0], true);
  assert.equal(colours.nope[0], false);
  assert.notEqual(colours.id[1], colours.nope[1]);
  assert.equal(await page.evaluate((value) => {
    const probe = document.createElement('span');
    probe.style.color = value;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, green), colours.id[1], 'the theme\'s green');

  await page.hover('.cm-content .var-token[data-var="id"]');
  await page.waitForSelector('.var-hint');
  assert.deepEqual(await page.$$eval('.var-hint > div', (lines) => lines.map((line) => line.textContent)), ['id', '42', 'From the environment “Stage”']);
  await page.mouse.move(0, 0);
  await page.waitForSelector('.var-hint', { state: 'detached' });
  await page.hover('.cm-content .var-token[data-var="nope"]');
  await page.waitForSelector('.var-hint');
  assert.deepEqual(await page.$$eval('.var-hint > div', (lines) => lines.map((line) => line.textContent)), ['nope', 'Not defined in the environment “Stage”']);
  await page.mouse.move(0, 0);

  // Typing `{{t` offers token; Enter writes the whole token once.
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' {{t');
  await page.waitForSelector('.cm-tooltip-autocomplete');
  assert.deepEqual(await page.$$eval('.cm-tooltip-autocomplete li', (items) => items.map((item) => item.textContent)), ['token']);
  // The list ignores Enter for its first 75 ms so that fast typing is not taken as a choice.
  await page.waitForTimeout(150);
  await page.keyboard.press('Enter');
  assert.equal(await editorText(), '{"id": {{id}}, "x": "{{nope}}"} {{token}}');
  assert.equal(await workingBody(), '{"id": {{id}}, "x": "{{nope}}"} {{token}}');
});

test('a variable the environment gains turns its token green at once', async () => {
  await openRequests([request('g', 'G', { method: 'POST', body: '{{later}}', bodyType: 'text' })]);
  await editorTab('body');
  assert.equal(await page.$eval('.var-token', (token) => token.classList.contains('var-known')), false);
  await page.evaluate(async () => {
    const { store } = await import('/js/store.js');
    const { variableRowEdits } = await import('/js/actions/environments.js');
    const env = store.state.environments[0];
    variableRowEdits(env.id).add(env.vars);
    variableRowEdits(env.id).setField(env.vars, env.vars.length - 1, 'k', 'later');
  });
  await eventually(async () => assert.equal(await page.$eval('.var-token', (token) => token.classList.contains('var-known')), true));
});

test('every theme colours the editor: its background, gutter, text and tokens from the theme', async () => {
  await openRequests([request('t', 'T', { method: 'POST', body: '{\n  "id": {{id}},\n  "n": 1\n}', bodyType: 'json' })]);
  await editorTab('body');
  const themes = await page.evaluate(async () => (await import('/js/core/themes.js')).THEMES.map((theme) => theme.id));
  const seen = new Map();
  for (const theme of themes) {
    await page.evaluate(async (id) => (await import('/js/view/themes.js')).applyTheme(id), theme);
    const look = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const variable = (name) => {
        const probe = document.createElement('span');
        probe.style.color = `var(${name})`;
        document.body.append(probe);
        const colour = getComputedStyle(probe).color;
        probe.remove();
        return colour;
      };
      return {
        background: [style('.cm-editor').backgroundColor, (() => {
          const probe = document.createElement('span');
          probe.style.backgroundColor = 'var(--bg2)';
          document.body.append(probe);
          const colour = getComputedStyle(probe).backgroundColor;
          probe.remove();
          return colour;
        })()],
        text: [style('.cm-content').color, variable('--fg0')],
        gutter: [style('.cm-gutters').color, variable('--fg2')],
        token: [style('.var-token').color, variable('--green')],
      };
    });
    for (const [part, [shown, themed]] of Object.entries(look)) assert.equal(shown, themed, `${theme}: ${part}`);
    seen.set(theme, JSON.stringify(look));
    await saveScreenshot(page, `code-editor-${theme}`);
  }
  assert.equal(new Set(seen.values()).size, themes.length, 'each theme looks its own');
});

test('inside the editor Ctrl+F finds text, brackets match and close, and a block folds', async () => {
  const body = '{\n  "list": [1, 2],\n  "inner": {"c": 3}\n}';
  await openRequests([request('s', 'S', { method: 'POST', body, bodyType: 'json' })]);
  await editorTab('body');
  await page.click('.cm-content');
  await page.keyboard.press('Control+f');
  await page.waitForSelector('.cm-search input[name="search"]');
  await page.keyboard.type('inner');
  await page.waitForSelector('.cm-searchMatch');
  assert.equal(await page.$$eval('.cm-searchMatch', (matches) => matches.map((match) => match.textContent).join()), 'inner');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.cm-search', { state: 'detached' });

  // The caret after '[' marks it and its partner.
  await page.evaluate(async () => {
    const { EditorView } = await import('/js/vendor/codemirror.js');
    const view = EditorView.findFromDOM(document.querySelector('.code-editor'));
    view.dispatch({ selection: { anchor: view.state.doc.toString().indexOf('[') + 1 } });
    view.focus();
  });
  await page.waitForSelector('.cm-matchingBracket');
  assert.deepEqual(await page.$$eval('.cm-matchingBracket', (marks) => marks.map((mark) => mark.textContent)), ['[', ']']);

  await page.keyboard.press('Control+End');
  await page.keyboard.type('[');
  assert.equal(await editorText(), `${body}[]`, 'a bracket typed is closed');
  await page.keyboard.press('Backspace');
  assert.equal(await editorText(), body, 'and both go with one Backspace');

  await page.click('.cm-foldGutter .cm-gutterElement span[title="Fold line"] >> nth=0');
  await page.waitForSelector('.cm-foldPlaceholder');
  assert.equal(await page.$$eval('.cm-line', (lines) => lines.length), 1, 'the object folded into its first line');
  assert.equal(await editorText(), body, 'folding changes no text');
});
