// Switching the language in the running program changes the frame's texts at
// once and the choice survives a restart.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, waitStored } from './harness.mjs';

const selectLanguage = (driver, code) =>
  driver.executeScript(
    `const s = document.querySelector('.language-switcher select');
     const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
     set.call(s, arguments[0]);
     s.dispatchEvent(new Event('change', { bubbles: true }));`,
    code,
  );
// The title bar may be drawn again while the start-up checks finish, so a
// change sent to a select that was just replaced is sent again.
async function switchTo(driver, code) {
  await driver.wait(
    async () => {
      const now = await state(driver);
      if (now.value === code && now.lang.slice(0, 2) === code.slice(0, 2)) return true;
      await selectLanguage(driver, code);
      return false;
    },
    10000,
    `the language did not switch to ${code}`,
  );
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
