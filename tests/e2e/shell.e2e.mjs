// The window boots the packaged front end, the command channel round-trips
// through the router, and the page's security policy and navigation rules hold.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { resolve } from 'node:path';
import { command, openApp, outputDir, patience } from './harness.mjs';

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

  it('refuses a name that only starts like a command', async () => {
    // The name travels whole, NULs included; what follows one is not dropped.
    const answer = await command(app.driver, 'runtime_info\u0000garbage');
    assert.equal(answer.ok, false);
    assert.match(answer.error, /^Command runtime_info.garbage not found$/u);
    assert.equal((await command(app.driver, 'runtime_info')).ok, true);
  });

  it('refuses a name with half a surrogate pair instead of cutting it there', async () => {
    const answer = await command(app.driver, 'runtime_info\ud800');
    assert.deepEqual(answer, { ok: false, error: 'Command runtime_info\\ud800 not found' });
  });

  it('refuses arguments longer than one message carries, unread, and keeps answering', async () => {
    const answers = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const post = (m) => window.webkit.messageHandlers.kestrane.postMessage(m)
        .then((v) => ({ ok: true }), (e) => ({ ok: false, error: String((e && e.message) || e) }));
      const big = '{"pad":"' + 'x'.repeat(17 * 1024 * 1024) + '"}';
      Promise.all([post({ cmd: 'runtime_info', json: big }), post({ cmd: 'runtime_info', json: '{}' })]).then(done);`);
    assert.equal(answers[0].ok, false);
    assert.match(answers[0].error, /^invalid args for command `runtime_info`: 17825802 bytes, more than one message carries/u);
    assert.deepEqual(answers[1], { ok: true });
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
      // An inline script runs (or is refused) while it is inserted; the
      // refusal's report comes as an event afterwards.
      document.addEventListener('securitypolicyviolation', (e) => {
        done({ ran: window.__inlineRan === true, violation: e.violatedDirective });
      }, { once: true });
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true;';
      document.body.appendChild(s);
      if (window.__inlineRan === true) done({ ran: true, violation: null });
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
    await driver.wait(async () => existsSync(log) && readFileSync(log, 'utf8').includes('example.org'), patience(10000));
    assert.deepEqual(readFileSync(log, 'utf8').trim().split('\n'), ['https://example.org/kestrane?x=1']);
    assert.equal(await driver.getCurrentUrl(), before);
  });

  it('refuses to navigate away from the app origin', async () => {
    const { driver } = app;
    // A page on loopback that would load at once if the window let it.
    const requests = [];
    const server = createServer((req, res) => {
      requests.push(req.url);
      res.end('<title>elsewhere</title>');
    });
    await new Promise((resolveListen) => server.listen(0, '127.0.0.1', resolveListen));
    try {
      const target = `http://127.0.0.1:${server.address().port}/elsewhere`;
      const before = await driver.getCurrentUrl();
      // The page asks the shell about the navigation when it starts it (the
      // task after the assignment), then sends a command; the shell handles
      // the page's messages in order, so that answer comes after the verdict.
      // A second command follows what the page did with the verdict: had it
      // been let through, the load would have started by then.
      await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const ask = () => window.webkit.messageHandlers.kestrane.postMessage({ cmd: 'runtime_info', payload: {} });
         window.location.href = arguments[0];
         setTimeout(() => ask().then(ask).then(() => done(true), (e) => done(String(e))), 0);`,
        target,
      );
      assert.equal(await driver.getCurrentUrl(), before);
      assert.deepEqual(requests, []);
    } finally {
      server.close();
    }
  });
});
