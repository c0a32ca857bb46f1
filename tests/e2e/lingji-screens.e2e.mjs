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
import { click, closeSignedOut, signInAsNewUser, visible, waitFor, waitGone } from './signin.mjs';
import { langFamily, langScript, selectLanguage, textCuts } from './steps.mjs';
import { makeChartRecord, openTool, TOOL } from './lingji-steps.mjs';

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
});
