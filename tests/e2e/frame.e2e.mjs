// The application frame in the real window: it draws, the rail switches
// workspaces, a toast comes and goes, and printing writes a PDF.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { openApp, outputDir } from './harness.mjs';

const pdfPath = resolve(outputDir, 'frame-print.pdf');

async function waitFor(driver, script, timeoutMs, message) {
  await driver.wait(async () => driver.executeScript(script), timeoutMs, message);
}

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
    await waitFor(driver, 'return !!document.querySelector(".navigation-rail .rail-button")', 10000, 'no rail');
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
      'const img = document.querySelector(".rail-brand img"); return img.complete && img.naturalWidth > 0;',
      5000,
      'the app mark does not load',
    );
    await driver.sleep(600); // let the entry animations finish before the picture
    writeFileSync(resolve(outputDir, 'frame.png'), await driver.takeScreenshot(), 'base64');
  });

  it('switches workspaces from the rail', async () => {
    const { driver } = app;
    // The academy is not built yet: its pane is the empty one with its title.
    await driver.executeScript('document.querySelector(".rail-button[data-target=academy]").click();');
    await waitFor(driver, 'return !!document.querySelector(".module-content .workspace-pending")', 10000, 'academy pane');
    const state = await driver.executeScript(`
      return {
        current: document.querySelector('.rail-button[aria-current=page]').dataset.target,
        moduleMode: document.querySelector('.workspace-grid').classList.contains('module-mode'),
        sidebar: !!document.querySelector('.record-sidebar'),
      };`);
    assert.deepEqual(state, { current: 'academy', moduleMode: true, sidebar: false });
    await driver.executeScript('document.querySelector(".rail-button[data-target=workspace]").click();');
    await waitFor(driver, 'return !!document.querySelector(".record-sidebar")', 5000, 'record list back');
  });

  it('shows a toast and takes it away after 2.6 s', async () => {
    const { driver } = app;
    // Signed out, the new-record button asks to sign in with a toast.
    await driver.executeScript('document.querySelector(".record-sidebar .icon-button.elevated").click();');
    await waitFor(driver, 'return document.querySelector(".toast").classList.contains("visible")', 2000, 'no toast');
    const text = await driver.executeScript('return document.querySelector(".toast").textContent;');
    assert.ok(text.length > 0);
    await driver.sleep(1500);
    assert.equal(await driver.executeScript('return document.querySelector(".toast").classList.contains("visible");'), true);
    await waitFor(driver, 'return !document.querySelector(".toast").classList.contains("visible")', 3000, 'toast stayed');
    // The sign-in dialog opened with the toast; close it again.
    await driver.executeScript('document.querySelector(".dialog-pending button")?.click();');
  });

  for (const [orientation, width, height] of [
    ['landscape', 841.89, 595.28],
    ['portrait', 595.28, 841.89],
  ]) {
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
      let info = '';
      const deadline = Date.now() + 20000;
      while (Date.now() < deadline) {
        if (existsSync(pdfPath) && statSync(pdfPath).size > 0) {
          try {
            info = execFileSync('pdfinfo', [pdfPath], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
            break;
          } catch {
            // still being written
          }
        }
        await driver.sleep(200);
      }
      const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
      assert.ok(size, info);
      const [w, h] = [Number(size[1]), Number(size[2])];
      assert.ok(Math.abs(w - width) < 1 && Math.abs(h - height) < 1, `A4 ${orientation}, got ${w} x ${h}`);
    });
  }
});
