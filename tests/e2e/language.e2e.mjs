// Switching the language in the running program changes the frame's texts at
// once and the choice survives a restart.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, waitStored } from './harness.mjs';
import { langFamily, selectLanguage } from './steps.mjs';

// Done once the switcher holds the language and the page speaks it.
async function switchTo(driver, code) {
  await selectLanguage(driver, code, {
    reached: async () => {
      const now = await state(driver);
      return now.value === code && langFamily(now.lang, code);
    },
    timeout: 10000,
  });
}
const state = (driver) =>
  driver.executeScript(`return {
    value: document.querySelector('.language-switcher select').value,
    lang: document.documentElement.lang,
    rail: document.querySelector('.navigation-rail').innerText,
  };`);

describe('language', () => {
  let app;
  after(async () => {
    await app?.close();
  });

  it('switches without a reload and persists across a restart', async () => {
    app = await openApp();
    const start = await state(app.driver);
    await switchTo(app.driver, 'ja');
    const japanese = await state(app.driver);
    assert.equal(japanese.value, 'ja');
    assert.notEqual(japanese.rail, start.rail);
    assert.match(japanese.rail, /[\u3040-\u30ff\u4e00-\u9fff]/);
    await switchTo(app.driver, 'th');
    assert.match((await state(app.driver)).rail, /[\u0e00-\u0e7f]/);
    await waitStored(app.driver, 'th');
    await app.close();

    app = await openApp();
    const restarted = await state(app.driver);
    assert.equal(restarted.value, 'th');
    assert.equal(restarted.lang, 'th');
    // Leave the next tests the language they started with.
    await switchTo(app.driver, start.value);
    await waitStored(app.driver, start.value);
  });
});
