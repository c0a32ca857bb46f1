// Switching the language in the running program changes the frame's texts at
// once and the choice survives a restart.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { openApp } from './harness.mjs';

const LOCALE_KEY = 'pirl.desktop.locale';

// The page keeps its language in local storage, which WebKit writes to a
// database under the data folder a moment after the page set it; a window
// closed before that loses the choice. Waits until the database holds the
// entry with `code`: a row is the key as text, then the value as UTF-16 (the
// key's index entry is followed by a row number instead). Rows written since
// the last checkpoint are appended to the write-ahead log, so there the last
// row is the current one.
async function waitStored(driver, code) {
  const dataHome = process.env.XDG_DATA_HOME;
  assert.ok(dataHome, 'run through scripts/run-e2e');
  const key = Buffer.from(LOCALE_KEY, 'utf8');
  const files = (dir) =>
    readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
      e.isDirectory() ? files(join(dir, e.name)) : e.isFile() && /localstorage(-wal)?$/.test(e.name) ? [join(dir, e.name)] : [],
    );
  // The values of the rows in `bytes`, in file order.
  const rows = (bytes) => {
    const values = [];
    for (let at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
      let value = '';
      for (let i = at + key.length; i + 1 < bytes.length && bytes[i + 1] === 0 && /[A-Za-z-]/.test(String.fromCharCode(bytes[i])); i += 2) {
        value += String.fromCharCode(bytes[i]);
      }
      if (value.length >= 2) values.push(value);
    }
    return values;
  };
  const stored = () => {
    const found = files(join(dataHome, 'kestrane'));
    const logged = found.filter((f) => f.endsWith('-wal')).map((f) => rows(readFileSync(f))).filter((v) => v.length > 0);
    if (logged.length > 0) return logged.some((values) => values[values.length - 1] === code);
    return found.some((f) => !f.endsWith('-wal') && rows(readFileSync(f)).includes(code));
  };
  await driver.wait(async () => existsSync(join(dataHome, 'kestrane')) && stored(), 10000, `the language ${code} never reached the disk`);
}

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
