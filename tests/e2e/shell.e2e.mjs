// The window boots the packaged front end, the command channel round-trips
// through the router, and the page's security policy and navigation rules hold.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { command, openApp, outputDir } from './harness.mjs';

describe('shell', () => {
  let app;
  before(async () => {
    app = await openApp();
  });
  after(async () => {
    await app?.close();
  });

  it('boots the packaged page on the app origin', async () => {
    const { driver } = app;
    // The frame writes the title in the interface language.
    assert.match(await driver.getTitle(), /^Kestrane · /);
    assert.match(await driver.getCurrentUrl(), /^app:\/\/localhost\//);
    const shot = await driver.takeScreenshot();
    writeFileSync(resolve(outputDir, 'shell-boot.png'), shot, 'base64');
  });

  it('answers an unknown command with the not-found text', async () => {
    const answer = await command(app.driver, 'nope');
    assert.deepEqual(answer, { ok: false, error: 'Command nope not found' });
  });

  it('answers a refused argument with the router text', async () => {
    const answer = await command(app.driver, 'set_desktop_bazi_inspector_preferences', { collapsed: true, width: 65536 });
    assert.equal(answer.ok, false);
    assert.match(
      answer.error,
      /^invalid args `width` for command `set_desktop_bazi_inspector_preferences`: invalid value/,
    );
  });

  it('blocks inline script by its policy', async () => {
    const result = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      let violation = null;
      document.addEventListener('securitypolicyviolation', (e) => { violation = e.violatedDirective; }, { once: true });
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true;';
      document.body.appendChild(s);
      setTimeout(() => done({ ran: window.__inlineRan === true, violation }), 300);
    `);
    assert.equal(result.ran, false);
    assert.match(String(result.violation), /^script-src/);
  });

  it('hands new-window links to the system handler and keeps the page', async () => {
    const { driver } = app;
    const log = process.env.KESTRANE_OPENED_LOG;
    assert.ok(log, 'run through scripts/run-e2e');
    const before = await driver.getCurrentUrl();
    await driver.executeScript(`
      const a = document.createElement('a');
      a.id = 'e2e-link'; a.href = 'https://example.org/kestrane?x=1'; a.target = '_blank'; a.textContent = 'site';
      document.body.appendChild(a);
      const b = document.createElement('a');
      b.id = 'e2e-js-link'; b.href = 'javascript:void(0)'; b.target = '_blank'; b.textContent = 'js';
      document.body.appendChild(b);
    `);
    await driver.executeScript('document.getElementById("e2e-js-link").click(); document.getElementById("e2e-link").click();');
    await driver.wait(async () => existsSync(log) && readFileSync(log, 'utf8').includes('example.org'), 10000);
    assert.deepEqual(readFileSync(log, 'utf8').trim().split('\n'), ['https://example.org/kestrane?x=1']);
    assert.equal(await driver.getCurrentUrl(), before);
  });

  it('refuses to navigate away from the app origin', async () => {
    const { driver } = app;
    const before = await driver.getCurrentUrl();
    await driver.executeScript('window.location.href = "https://example.com/";');
    await driver.sleep(800);
    assert.equal(await driver.getCurrentUrl(), before);
  });
});
