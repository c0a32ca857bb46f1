// The palm reading in the real window against the stand-in, as a new user
// meets it: signed in, the tool opened from the Lingji catalogue, consent
// given, the photo chosen in the real GTK open dialog (answered by the
// stand-in file-chooser portal on the test bus), uploaded, its reading
// followed to the end, the report and the photo shown and printed, the
// reading listed; an upload the stand-in refuses is told in the window's
// language with the photo already uploaded kept; and the readings deleted
// after the program's confirmation. The stand-in holds a reading until its
// progress has been seen (a busy machine can spend a short reading's whole
// life between two looks), then writes it in three seconds, so the tool's
// progress polling runs as it does for a user.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { command, openApp, outputDir, patience, root } from './harness.mjs';
import {
  click,
  closeSignedOut,
  recordToasts,
  screenshot,
  signInAsNewUser,
  standin,
  text,
  visible,
  waitFor,
  waitGone,
} from './signin.mjs';
import { answerConfirm, closePortal, langFamily, openPortal, pdfText, selectLanguage, waitPdf } from './steps.mjs';
import { openTool, TOOL } from './lingji-steps.mjs';

const saveDir = resolve(outputDir, 'palm-face');
const photoPath = resolve(saveDir, 'my palm.jpg');
const pdfPath = resolve(saveDir, 'palm-report.pdf');
const PALM = TOOL('palmistry');
const ROWS = `${PALM} .lingji-history-list li`;

/** The list the server holds for the palm readings. */
async function listed(driver) {
  const answer = await command(driver, 'list_biometric_records', { query: { module: 'palmistry', limit: 24 }, locale: 'en' });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value.items;
}

/** Picker, consent, and the open dialog the portal answers. */
async function choosePhoto(driver, portal) {
  const before = portal.lines.length;
  await click(driver, `${PALM} .biometric-pick`);
  await visible(driver, `${PALM} .biometric-consent`);
  // Nothing is asked of the system before the user agrees.
  assert.equal(portal.lines.length, before);
  await click(driver, `${PALM} .biometric-consent [data-consent="accept"]`);
  await waitGone(driver, `${PALM} .biometric-consent`, 'the consent stayed open');
  await driver.wait(async () => portal.lines.length > before, patience(20000), 'the open dialog was not shown');
  assert.equal(portal.lines.at(-1).method, 'OpenFile');
}

/** The photo of the compose pane's frame (a data URL), or null. */
const composePhoto = (driver) =>
  driver.executeScript('return document.querySelector(arguments[0])?.getAttribute("src") ?? null;', `${PALM} .biometric-photo-card .biometric-photo`);

describe('the palm and face tool', () => {
  let app;
  let portal;
  before(async () => {
    // The photo the dialog answers with: the portal's folder is made afresh
    // first, then the picture goes in. It is a PNG under a .jpg name: its
    // bytes decide its type.
    portal = await openPortal({ saveDir, savePath: photoPath, pdfPath });
    copyFileSync(resolve(root, 'web/src/lingji/biometric/guides/palm.png'), photoPath);
    await standin('/__standin/report-jobs', { method: 'POST', body: { hold: true, durationMs: 3000 } });
    app = await openApp();
    await selectLanguage(app.driver, 'en', { matches: langFamily });
    await recordToasts(app.driver);
  });
  after(async () => {
    try {
      await standin('/__standin/faults', { method: 'DELETE' }).catch(() => undefined);
      await standin('/__standin/report-jobs', { method: 'DELETE' }).catch(() => undefined);
      await closeSignedOut(app);
    } finally {
      closePortal(portal);
    }
  });

  it('uploads a chosen palm photo after consent, follows the reading to its report and shows it with the photo', async () => {
    const { driver } = app;
    await signInAsNewUser(driver);
    await openTool(driver, 'palm');
    await visible(driver, `${PALM} .lingji-compose`, 20000);
    await visible(driver, `${PALM} .lingji-history-empty`, 20000);

    // Declined consent: nothing happens.
    await click(driver, `${PALM} .biometric-pick`);
    await visible(driver, `${PALM} .biometric-consent`);
    await click(driver, `${PALM} .biometric-consent [data-consent="cancel"]`);
    await waitGone(driver, `${PALM} .biometric-consent`, 'the consent stayed open');
    assert.equal(portal.lines.length, 0);

    await choosePhoto(driver, portal);
    await visible(driver, `${PALM} .biometric-badge`, 30000);
    assert.match(await composePhoto(driver), /^data:image\/png;base64,/);
    await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 1;', 'the upload is not in the history', {
      args: [ROWS],
      timeout: 20000,
    });
    const [uploaded] = await listed(driver);
    assert.equal(uploaded.status, 0);
    assert.equal(await text(driver, `${PALM} .biometric-badge`), `#${uploaded.id}`);

    await click(driver, `${PALM} .biometric-generate`);
    await visible(driver, `${PALM} .lingji-result .biometric-progress`, 20000);
    await standin('/__standin/report-jobs', { method: 'POST', body: { hold: false } });
    try {
      await visible(driver, `${PALM} .lingji-result[data-status="completed"] .lingji-report`, 90000);
    } catch (error) {
      await screenshot(driver, 'palm-report.png');
      throw error;
    }
    const report = await text(driver, `${PALM} .lingji-report`);
    assert.match(report, /sample/i);
    await waitFor(driver, 'return document.querySelector(arguments[0])?.getAttribute("src")?.startsWith("data:image/png;base64,");', 'the photo is not shown', {
      args: [`${PALM} .biometric-source .biometric-photo`],
      timeout: 30000,
    });
    await waitFor(driver, 'return document.querySelector(arguments[0])?.dataset.status === "completed";', 'the history row is not completed', {
      args: [ROWS],
      timeout: 20000,
    });
    await screenshot(driver, 'palm-report.png');

    await click(driver, `${PALM} .lingji-print`);
    await waitPdf(driver, pdfPath);
    assert.match(pdfText(pdfPath), /sample/i);
  });

  it('tells a refused upload in the window language and keeps the photo already uploaded', async () => {
    const { driver } = app;
    // A new reading: a photo uploaded, then another that the stand-in refuses.
    await click(driver, `${PALM} .lingji-result-toolbar button:nth-child(2)`);
    await visible(driver, `${PALM} .lingji-compose`);
    await choosePhoto(driver, portal);
    await visible(driver, `${PALM} .biometric-badge`, 30000);
    const badge = await text(driver, `${PALM} .biometric-badge`);
    const photo = await composePhoto(driver);

    await standin('/__standin/faults', { method: 'POST', body: { path: '/v1/palmistry', method: 'POST', status: 503, body: 'busy', times: 1 } });
    await choosePhoto(driver, portal);
    const shown = await waitFor(driver, 'return document.querySelector(arguments[0])?.textContent.trim() || null;', 'no failure shown', {
      args: [`${PALM} .lingji-error`],
      timeout: 30000,
    });
    assert.match(shown, /Upload failed/);
    assert.doesNotMatch(shown, /[\u4e00-\u9fff]|_/u, `the failure is not in English: ${shown}`);
    assert.equal(await text(driver, `${PALM} .biometric-badge`), badge);
    assert.equal(await composePhoto(driver), photo);
    await standin('/__standin/faults', { method: 'DELETE' });
    assert.equal((await listed(driver)).length, 2);
  });

  it('deletes the readings after the confirmation', async () => {
    const { driver } = app;
    await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 2;', 'two readings are not listed', { args: [ROWS] });
    await click(driver, `${ROWS} input[type=checkbox]`, { index: 0 });
    await click(driver, `${ROWS} input[type=checkbox]`, { index: 1 });
    await click(driver, `${PALM} .lingji-selection-bar button.danger`);
    await answerConfirm(driver, { accept: true, includes: '2' });
    await waitGone(driver, ROWS, 'the deleted readings are still listed', 20000);
    await visible(driver, `${PALM} .lingji-history-empty`);
    // The photo just uploaded was among them: the pane starts afresh.
    await waitGone(driver, `${PALM} .biometric-badge`, 'the deleted upload is still shown');
    assert.deepEqual(await listed(driver), []);
  });
});
