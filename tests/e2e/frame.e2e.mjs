// The application frame in the real window: it draws, the rail switches
// workspaces, a toast comes and goes, and printing writes a PDF.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { openApp, outputDir } from './harness.mjs';
import { click, visible, waitFor, waitGone } from './signin.mjs';
import { assertA4, waitPdf } from './steps.mjs';

const pdfPath = resolve(outputDir, 'frame-print.pdf');

/** Clicks the first match of `css` from the page's script; fails when nothing matches. */
async function clickInPage(driver, css) {
  const found = await driver.executeScript(
    'const el = document.querySelector(arguments[0]); if (!el) return false; el.click(); return true;',
    css,
  );
  assert.ok(found, `nothing matches ${css}`);
}

// Every animation that runs a finite number of times has finished; an endless
// one (a spinner) never does and is not waited for.
const ANIMATIONS_SETTLED = `return document.getAnimations().every((a) =>
  a.playState !== 'running' || a.effect.getComputedTiming().iterations === Infinity);`;

describe('application frame', () => {
  let app;
  before(async () => {
    rmSync(pdfPath, { force: true });
    // Test builds print straight to this file instead of showing the dialog.
    process.env.KESTRANE_PRINT_TO_FILE = pdfPath;
    app = await openApp();
  });
  after(async () => {
    await app?.close();
    delete process.env.KESTRANE_PRINT_TO_FILE;
  });

  it('draws the title bar, the rail, the record list and the status bar', async () => {
    const { driver } = app;
    await waitFor(driver, 'return !!document.querySelector(".navigation-rail .rail-button")', 'no rail');
    const parts = await driver.executeScript(`
      return ['.app-titlebar', '.navigation-rail', '.record-sidebar', '.status-bar', '.toast[role=status]']
        .map((s) => !!document.querySelector(s));`);
    assert.deepEqual(parts, [true, true, true, true, true]);
    const rail = await driver.executeScript(
      'return [...document.querySelectorAll(".rail-button")].map((b) => b.dataset.target);',
    );
    assert.deepEqual(rail, ['workspace', 'divination', 'calendar', 'lingji', 'reports', 'academy', 'messages', 'settings']);
    await waitFor(
      driver,
      'const img = document.querySelector(".rail-brand img"); return !!img && img.complete && img.naturalWidth > 0;',
      'the app mark does not load',
    );
    // The picture is taken once the entry animations have played out.
    await waitFor(driver, ANIMATIONS_SETTLED, 'the entry animations never finished');
    writeFileSync(resolve(outputDir, 'frame.png'), await driver.takeScreenshot(), 'base64');
  });

  it('switches workspaces from the rail', async () => {
    const { driver } = app;
    // Signed out, the messages pane is its sign-in card.
    await clickInPage(driver, '.rail-button[data-target=messages]');
    await waitFor(driver, 'return !!document.querySelector(".module-content .message-guest")', 'messages pane');
    const state = await driver.executeScript(`
      return {
        current: document.querySelector('.rail-button[aria-current=page]')?.dataset.target ?? null,
        moduleMode: document.querySelector('.workspace-grid')?.classList.contains('module-mode') ?? null,
        sidebar: !!document.querySelector('.record-sidebar'),
      };`);
    assert.deepEqual(state, { current: 'messages', moduleMode: true, sidebar: false });
    await clickInPage(driver, '.rail-button[data-target=workspace]');
    await waitFor(driver, 'return !!document.querySelector(".record-sidebar")', 'record list back');
  });

  it('shows a toast and takes it away after 2.6 s', async () => {
    const { driver } = app;
    // The page notes when the button is pressed and when the toast is shown
    // and taken away. The frame's 2.6 s timer starts after the press, and a
    // busy machine can only make it fire later, so press to removal is at
    // least 2.6 s on any machine (less a little for the clocks' granularity);
    // how much longer is not checked.
    await driver.executeScript(`
      const toast = document.querySelector('.toast');
      if (!toast) throw new Error('no .toast');
      window.__toastTimes = {};
      new MutationObserver(() => {
        const times = window.__toastTimes;
        if (toast.classList.contains('visible') && times.shown === undefined) {
          times.shown = performance.now();
          times.text = toast.textContent;
        }
        else if (times.shown !== undefined) times.hidden ??= performance.now();
      }).observe(toast, { attributes: true, attributeFilter: ['class'] });`);
    // Signed out, the new-record button asks to sign in with a toast and opens
    // the sign-in dialog.
    const pressed = await driver.executeScript(`
      const button = document.querySelector('.record-sidebar .icon-button.elevated');
      if (!button) return null;
      const at = performance.now();
      button.click();
      return at;`);
    assert.notEqual(pressed, null, 'no new-record button');
    await waitFor(driver, 'return window.__toastTimes.shown !== undefined', 'no toast');
    await waitFor(driver, 'return window.__toastTimes.hidden !== undefined', 'the toast stayed', { timeout: 30000 });
    const { text, hidden } = await driver.executeScript('return window.__toastTimes;');
    assert.ok(text.length > 0, 'the toast was empty');
    assert.ok(hidden - pressed >= 2590, `the toast left ${Math.round(hidden - pressed)} ms after the press`);
    assert.equal(await driver.executeScript('return document.querySelector(".toast").textContent;'), '');
    // The sign-in dialog opened with the toast; its close button takes it away.
    await visible(driver, '.auth-dialog[role=dialog]');
    await click(driver, '.auth-dialog .auth-close');
    await waitGone(driver, '.auth-dialog', 'the sign-in dialog stayed open');
  });

  for (const orientation of ['landscape', 'portrait']) {
    it(`prints the page to an A4 ${orientation} PDF`, async () => {
      const { driver } = app;
      rmSync(pdfPath, { force: true });
      const answer = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         window.webkit.messageHandlers.kestrane.postMessage({ cmd: 'print_webview', payload: { orientation: arguments[0] } })
           .then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: String((e && e.message) || e) }));`,
        orientation,
      );
      assert.deepEqual(answer, { ok: true, v: null });
      assertA4(await waitPdf(driver, pdfPath), orientation);
    });
  }
});
