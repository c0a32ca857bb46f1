// The frame at the narrowest window the program allows (1080 px wide), in
// every language: each navigation label is shown whole, and Thai headings
// carry no letter-spacing that would tear their marks from the letters.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { openApp, root, waitStored } from './harness.mjs';
import { click, screenshot, waitFor } from './signin.mjs';
import { selectLanguage } from './steps.mjs';

const LANGUAGES = ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th'];
const NAV_KEYS = ['workspace', 'divination', 'calendar', 'lingji', 'reports', 'academy', 'messages', 'settings'];

const railTexts = (code) => {
  const table = JSON.parse(readFileSync(resolve(root, `web/src/locales/${code}/desktop.json`), 'utf8'));
  return NAV_KEYS.map((key) => table[`nav.${key}`]);
};

// Done once the rail shows the language's labels.
async function switchTo(driver, code) {
  const expected = JSON.stringify(railTexts(code));
  await selectLanguage(driver, code, {
    reached: async () =>
      JSON.stringify(
        await driver.executeScript(`return [...document.querySelectorAll('.navigation-rail .rail-label')].map((l) => l.textContent);`),
      ) === expected,
    timeout: 10000,
    message: `the rail did not switch to ${code}`,
  });
}

describe('navigation rail at 1080 px', () => {
  let app;
  let startLanguage;
  before(async () => {
    app = await openApp();
    startLanguage = await app.driver.executeScript(`return document.querySelector('.language-switcher select').value;`);
    await app.driver.manage().window().setRect({ width: 1080, height: 760 });
    await waitFor(app.driver, 'return window.innerWidth <= 1080;', 'the window did not narrow to 1080 px');
  });
  // Leave the next tests the language they started with.
  after(async () => {
    try {
      if (app && startLanguage) {
        await switchTo(app.driver, startLanguage);
        await waitStored(app.driver, startLanguage);
      }
    } finally {
      await app?.close();
    }
  });

  for (const code of LANGUAGES) {
    it(`shows every label whole in ${code}`, async () => {
      const { driver } = app;
      await switchTo(driver, code);
      // Labels are fitted after layout and again once the fonts are in: wait
      // until none is clipped rather than reading them once.
      const clipped = `[...document.querySelectorAll('.navigation-rail .rail-label')]
        .filter((l) => l.scrollWidth > l.clientWidth + 0.5 || l.scrollHeight > l.clientHeight + 0.5)
        .map((l) => l.textContent + ' ' + l.scrollWidth + '/' + l.clientWidth + ' ' + l.scrollHeight + '/' + l.clientHeight)`;
      try {
        await waitFor(driver, `return ${clipped}.length === 0;`, 'clipped', { timeout: 5000 });
      } catch {
        assert.deepEqual(await driver.executeScript(`return ${clipped};`), [], `clipped rail labels in ${code}`);
      }
      const sizes = await driver.executeScript(
        `return [...document.querySelectorAll('.navigation-rail .rail-label')].map((l) => parseFloat(getComputedStyle(l).fontSize));`,
      );
      assert.ok(sizes.every((s) => s >= 8), `labels below 8 px in ${code}: ${sizes.join(', ')}`);
      const rail = await driver.executeScript(`return document.querySelector('.navigation-rail').getBoundingClientRect().width;`);
      assert.ok(rail <= 71, `the rail is ${rail} px wide, not the narrow rail`);
      if (code === 'es' || code === 'th') await screenshot(driver, `rail-1080-${code}.png`);
    });
  }

  it('spaces the eyebrows of Latin labels only', async () => {
    const { driver } = app;
    await click(driver, '.rail-button[data-target=calendar]');
    await waitFor(driver, `return !!document.querySelector('.calendar-workspace .eyebrow');`, 'no eyebrow in the calendar');
    const spacing = async (code) => {
      await switchTo(driver, code);
      return driver.executeScript(
        `const e = document.querySelector('.calendar-workspace .eyebrow');
         return { spacing: parseFloat(getComputedStyle(e).letterSpacing) || 0, size: parseFloat(getComputedStyle(e).fontSize) };`,
      );
    };
    const th = await spacing('th');
    assert.equal(th.spacing, 0, 'Thai eyebrow letter-spacing');
    await screenshot(driver, 'calendar-th.png');
    const en = await spacing('en');
    assert.ok(en.spacing > 0.1 * en.size, `English eyebrow letter-spacing ${en.spacing}`);
    const zh = await spacing('zh-Hans');
    assert.ok(zh.spacing < 0.1 * zh.size, `Chinese eyebrow letter-spacing ${zh.spacing}`);
  });
});
