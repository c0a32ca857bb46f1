// The Lingji workspace's screens at 1366×768 in all seven languages: the
// catalogue, the bone weight with a worked-out result, the compose screen of
// each record tool, and the palm and face tools with their photo guide and
// consent dialogs, signed in as a new user with a chart record made in the
// editor. A text element is cut when its content is wider than its box
// (scrollWidth > clientWidth); the only exceptions are the elements listed
// below, which are meant to scroll or to end in an ellipsis.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, waitStored } from './harness.mjs';
import { click, closeSignedOut, screenshot, signInAsNewUser, visible, waitFor, waitGone } from './signin.mjs';
import { langFamily, langScript, selectLanguage, textCuts } from './steps.mjs';
import { HISTORY_ROWS, makeChartRecord, openTool, orderReport, recordTools, saveReading, TOOL } from './lingji-steps.mjs';

const LANGUAGES = ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th'];
const RECORD_TOOLS = ['qiming', 'taohua', 'hehun', 'hehuo', 'haoma', 'jiemeng', 'kline'];
// The photo tools: catalogue id and the module word their page carries.
const PHOTO_TOOLS = [
  ['palm', 'palmistry'],
  ['facial', 'physiognomy'],
];

// Elements whose content may be wider than their box on purpose.
const MEANT_TO_SCROLL_OR_ELLIPSIZE = [
  '.record-list', // the record list scrolls
  'select', // a closed select shows its choice in its own box
  'input',
  'textarea',
  '.visually-hidden', // read by screen readers only, clipped to one pixel on purpose
];

/** The cut texts of the Lingji screen shown, each named with the screen. */
async function cutsOf(driver, screen, code) {
  const cuts = await textCuts(driver, {
    within: '.lingji-workspace *, .lingji-tool *, .chenggu-tool *',
    allowed: MEANT_TO_SCROLL_OR_ELLIPSIZE,
    shot: `lingji-layout-${code}-${screen}.png`,
  });
  return cuts.map((cut) => `${screen}: ${cut}`);
}

// Text drawn over other text: two text runs (one line box each, as far as
// any box that clips them shows them) sharing more than two pixels each way.
const FIND_OVERLAPS = `
  const clipped = (r, node) => {
    let box = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    for (let el = node.parentElement; el && el !== document.documentElement; el = el.parentElement) {
      const style = getComputedStyle(el);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const c = el.getBoundingClientRect();
      box = { left: Math.max(box.left, c.left), top: Math.max(box.top, c.top), right: Math.min(box.right, c.right), bottom: Math.min(box.bottom, c.bottom) };
    }
    return box.right - box.left > 2 && box.bottom - box.top > 2 ? box : null;
  };
  const runs = [];
  const walker = document.createTreeWalker(document.querySelector('.lingji-tool, .lingji-workspace') ?? document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.textContent.trim() === '') continue;
    const el = node.parentElement;
    if (el.closest('.visually-hidden, option, select, title')) continue;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden' || Number(style.opacity) === 0) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    for (const r of range.getClientRects()) {
      const box = clipped(r, node);
      if (box) runs.push({ node, box, text: node.textContent.trim().slice(0, 30) });
    }
  }
  const found = [];
  for (let i = 0; i < runs.length; i++) {
    for (let j = i + 1; j < runs.length; j++) {
      if (runs[i].node === runs[j].node) continue;
      const a = runs[i].box, b = runs[j].box;
      if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 2 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 2) {
        found.push('"' + runs[i].text + '" over "' + runs[j].text + '"');
      }
    }
  }
  return found;
`;

/** Waits for fonts and the late layout, then answers the cut and the overlapping texts of the screen shown. */
async function faultsOf(driver, screen, code) {
  const cuts = await cutsOf(driver, screen, code);
  const overlaps = (await driver.executeScript(FIND_OVERLAPS)).map((o) => `${screen}: ${o}`);
  if (overlaps.length > 0 && cuts.length === 0) await screenshot(driver, `lingji-layout-${code}-${screen}.png`);
  return [...cuts, ...overlaps];
}

describe('the Lingji screens in seven languages at 1366×768', () => {
  let app;
  let startLanguage;
  before(async () => {
    app = await openApp();
    const { driver } = app;
    startLanguage = await driver.executeScript(`return document.querySelector('.language-switcher select').value;`);
    await selectLanguage(driver, 'en', { matches: langFamily });
    await signInAsNewUser(driver);
    await makeChartRecord(driver, { name: 'Layout Chart', birthLocal: '1990-05-01T10:30' });
    await driver.manage().window().setRect({ width: 1366, height: 768 });
    await waitFor(driver, 'return window.innerWidth <= 1366 && window.innerHeight <= 768;', 'the window did not take 1366×768');
  });
  after(async () => {
    try {
      if (app && startLanguage) {
        await selectLanguage(app.driver, startLanguage, { matches: langScript });
        await waitStored(app.driver, startLanguage);
      }
    } finally {
      await closeSignedOut(app);
    }
  });

  for (const code of LANGUAGES) {
    it(`cuts no Lingji text in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code, { matches: langScript });
      const found = [];
      await click(driver, '.rail-button[data-target=lingji]');
      if (await driver.executeScript('return !!document.querySelector(".lingji-tool .lingji-back, .chenggu-back");')) {
        await click(driver, '.lingji-tool .lingji-back, .chenggu-back');
      }
      await visible(driver, '.lingji-workspace .lingji-grid', 20000);
      found.push(...(await cutsOf(driver, 'catalogue', code)));

      await openTool(driver, 'chenggu');
      await visible(driver, '.chenggu-result', 20000);
      found.push(...(await cutsOf(driver, 'chenggu', code)));

      for (const id of RECORD_TOOLS) {
        await openTool(driver, id);
        await visible(driver, `${TOOL(id)} .lingji-compose`, 20000);
        await visible(driver, `${TOOL(id)} .lingji-history-empty`, 20000);
        found.push(...(await cutsOf(driver, id, code)));
      }

      for (const [id, module] of PHOTO_TOOLS) {
        const page = TOOL(module);
        await openTool(driver, id);
        await visible(driver, `${page} .lingji-compose`, 20000);
        await visible(driver, `${page} .lingji-history-empty`, 20000);
        found.push(...(await cutsOf(driver, id, code)));
        await click(driver, `${page} .biometric-guide-button`);
        await visible(driver, `${page} .biometric-guide`);
        found.push(...(await cutsOf(driver, `${id}-guide`, code)));
        await click(driver, `${page} .biometric-close`);
        await waitGone(driver, `${page} .biometric-guide`, 'the photo guide stayed open');
        await click(driver, `${page} .biometric-pick`);
        await visible(driver, `${page} .biometric-consent`);
        found.push(...(await cutsOf(driver, `${id}-consent`, code)));
        await click(driver, `${page} .biometric-consent [data-consent="cancel"]`);
        await waitGone(driver, `${page} .biometric-consent`, 'the consent stayed open');
      }
      assert.deepEqual(found, [], `Lingji text cut in ${code}`);
    });
  }

  // The report and history screens: one reading of each record tool ordered
  // in English, then, in each language, each tool with its history listed, a
  // row chosen for deletion and the written report open.
  describe('with a written report in each record tool', () => {
    before(async () => {
      const { driver } = app;
      await selectLanguage(driver, 'en', { matches: langScript });
      await makeChartRecord(driver, { name: 'Layout Partner', birthLocal: '1992-08-15T14:00', female: true });
      for (const tool of recordTools({ first: 'Layout Chart', second: 'Layout Partner' })) {
        await openTool(driver, tool.id);
        await visible(driver, `${TOOL(tool.id)} .lingji-compose`, 20000);
        await tool.fill(driver);
        await saveReading(driver, tool.id);
        await orderReport(driver, tool.id);
      }
    });

    for (const code of LANGUAGES) {
      it(`cuts and overlaps no Lingji report or history text in ${code}`, async () => {
        const { driver } = app;
        await selectLanguage(driver, code, { matches: langScript });
        const found = [];
        for (const id of RECORD_TOOLS) {
          await openTool(driver, id);
          const row = `${HISTORY_ROWS(id)}[data-status="completed"]`;
          await visible(driver, row, 20000);
          if (!(await driver.executeScript('return !!document.querySelector(arguments[0]);', `${TOOL(id)} .lingji-result[data-status="completed"] .lingji-report`))) {
            await click(driver, `${row} .lingji-history-row`);
          }
          await visible(driver, `${TOOL(id)} .lingji-result[data-status="completed"] .lingji-report`, 30000);
          found.push(...(await faultsOf(driver, `${id}-report`, code)));
          await click(driver, `${row} input[type=checkbox]`);
          await visible(driver, `${TOOL(id)} .lingji-selection-bar`);
          found.push(...(await faultsOf(driver, `${id}-selection`, code)));
          await click(driver, `${row} input[type=checkbox]`);
          await waitFor(driver, 'return !document.querySelector(arguments[0]);', 'the selection bar stayed', { args: [`${TOOL(id)} .lingji-selection-bar`] });
        }
        assert.deepEqual(found, [], `Lingji text cut or overlapping in ${code}`);
      });
    }
  });
});
