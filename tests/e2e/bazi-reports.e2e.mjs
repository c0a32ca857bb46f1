// The bazi reports of a stored record in the real window, against the
// stand-in: a natal report ordered from its card, its progress followed until
// the finished document shows its hero, scores, patterns, lists and
// disclaimer; printed to an A4 portrait PDF; a follow-up question answered in
// the chat below it; and a report the stand-in fails marked as failed. The
// stand-in's report-job controls move the reports, so nothing waits on a clock.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { openApp, outputDir, patience } from './harness.mjs';
import {
  click,
  closeSignedOut,
  holdReports,
  moveReport,
  recordToasts,
  releaseReports,
  saveChartRecord,
  screenshot,
  signInAsNewUser,
  standin,
  text,
  type,
  visible,
  waitFor,
  waitSignedIn,
  waitText,
  waitToast,
} from './signin.mjs';
import { assertA4, langFamily, openReportChat, pdfText, selectLanguage, waitDataList, waitPdf } from './steps.mjs';

const saveDir = resolve(outputDir, 'bazi-reports');
const pdfPath = resolve(saveDir, 'bazi-report.pdf');

// Born 1990-08-20 10:10 in Beijing: 庚午 year, 甲申 month, 丁巳 day, 乙巳 hour.
const BIRTH = '1990-08-20T02:10:00.000Z';
const PANEL = '.bazi-inspector .bazi-reports-panel';
const card = (layer) => `${PANEL} article[data-layer="${layer}"]`;
const READER = `${PANEL}.ziwei-report-reader`;
const DOCUMENT = `${READER} .ziwei-report-document`;
const CHAT = `${READER} .ziwei-report-chat`;

/** The id of the newest report in the history (the panel lists newest first). */
const newestReportId = (driver) =>
  driver.executeScript(
    `const row = document.querySelector(arguments[0]); return row ? Number(row.dataset.reportId) : null;`,
    `${PANEL} .ziwei-report-history-list button`,
  );

describe('bazi reports', () => {
  let app;
  let reportId;
  before(async () => {
    await holdReports({ saveDir, pdfPath });
    app = await openApp();
  });
  after(async () => {
    // Leave the keyring empty and the report jobs at their defaults for the files after this one.
    await closeSignedOut(app);
    await releaseReports();
  });

  it('shows the report cards of a saved record', async () => {
    const { driver } = app;
    await selectLanguage(driver, 'en', { matches: langFamily });
    await signInAsNewUser(driver);
    await saveChartRecord(driver, { bazi: '庚午甲申丁巳乙巳', birth: BIRTH, name: 'Report Chart' });
    // The record list shows what the server holds after a fresh start.
    await app.close();
    app = await openApp();
    const { driver: restarted } = app;
    await waitSignedIn(restarted);
    await waitFor(restarted, 'return document.querySelector(".bazi-record-name")?.textContent.includes("Report Chart");', 'the record is not shown', {
      timeout: 20000,
    });
    await click(restarted, '.bazi-inspector-tabs [data-tab="reports"]');
    await visible(restarted, card('natal'), 20000);
    const layers = await waitDataList(restarted, `${PANEL} article[data-layer]`, 'layer', 'no report cards');
    // A saved record that is not the user's own chart has no daily card.
    assert.deepEqual(layers, ['natal', 'dayun', 'liunian', 'liuyue']);
    await waitText(restarted, `${card('natal')} .ziwei-report-status`, 'Not generated', 'the natal card is not "Not generated"');
    await visible(restarted, `${PANEL} .ziwei-history-empty`);
  });

  it('orders a natal report and follows it to the finished document', async () => {
    const { driver } = app;
    await recordToasts(driver);
    await click(driver, `${card('natal')} footer button`);
    await waitToast(driver, /^The report is queued/);
    await waitFor(driver, `return document.querySelector(arguments[0])?.textContent === '0%';`, 'no progress bar at 0%', {
      args: [`${card('natal')} .ziwei-report-progress small`],
    });
    assert.equal(await text(driver, `${card('natal')} .ziwei-report-status`), 'Generating…');
    reportId = await newestReportId(driver);
    assert.ok(Number.isInteger(reportId) && reportId >= 1, `report id ${reportId}`);

    await moveReport(reportId, { progress: 40 });
    await waitFor(driver, `return document.querySelector(arguments[0])?.textContent === '40%';`, 'the progress did not reach 40%', {
      args: [`${card('natal')} .ziwei-report-progress small`],
      timeout: 20000,
    });
    await screenshot(driver, 'bazi-reports-progress.png');

    await moveReport(reportId, { complete: true });
    await waitToast(driver, /^Your Bazi report is ready\.$/);
    await waitFor(driver, `return document.querySelector(arguments[0])?.dataset.status === '2';`, 'the card never completed', {
      args: [`${card('natal')} .ziwei-report-status`],
      timeout: 20000,
    });

    await click(driver, `${card('natal')} footer .ziwei-report-action`);
    await visible(driver, DOCUMENT, 15000);
    assert.equal(await text(driver, `${READER} .ziwei-report-reader-title h3`), 'Personal structure');
    for (const [part, css] of [
      ['hero', '.bazi-report-hero'],
      ['scores', '.bazi-report-metric'],
      ['patterns', '.bazi-report-format'],
      ['lists', '.ziwei-report-list li'],
      ['disclaimer', '.ziwei-report-disclaimer'],
    ]) {
      assert.ok(await driver.executeScript('return !!document.querySelector(arguments[0]);', `${DOCUMENT} ${css}`), `the document has its ${part}`);
    }
    const hero = await text(driver, `${DOCUMENT} .bazi-report-hero`);
    assert.ok(hero.includes('Report Chart'), hero);
    await screenshot(driver, 'bazi-reports-document.png');
  });

  it('prints the open report to an A4 portrait PDF without the chat', async () => {
    const { driver } = app;
    rmSync(pdfPath, { force: true });
    await click(driver, `${READER} .ziwei-report-print`);
    const info = await waitPdf(driver, pdfPath);
    assertA4(info, 'portrait');
    const printed = pdfText(pdfPath).normalize('NFKC');
    assert.ok(printed.includes('Personal structure'), 'the PDF carries the title');
    assert.ok(printed.includes('Report Chart'), 'the PDF carries the document');
    assert.ok(!printed.includes('Ask a follow-up'), 'the chat is not printed');
    assert.ok(!printed.includes('Print report'), 'the buttons are not printed');
  });

  it('answers a follow-up question in the chat below the report', async () => {
    const { driver } = app;
    await openReportChat(driver, CHAT);
    await type(driver, `${CHAT} textarea`, 'What should I watch this year?');
    await click(driver, `${CHAT} .ziwei-chat-composer button`);
    await visible(driver, `${CHAT} article.assistant`, 60000);
    assert.equal(await text(driver, `${CHAT} article.user p`), 'What should I watch this year?');
    assert.ok((await text(driver, `${CHAT} article.assistant`)).length > 'Kestrane AI'.length);
    assert.equal(await driver.executeScript('return document.querySelector(arguments[0]).value;', `${CHAT} textarea`), '');
    await screenshot(driver, 'bazi-reports-chat.png');
  });

  it('marks a report the stand-in fails as failed', async () => {
    const { driver } = app;
    await click(driver, `${READER} .ziwei-report-back`);
    await visible(driver, card('dayun'));
    await standin('/__standin/report-jobs', { method: 'POST', body: { failNext: 1 } });
    await click(driver, `${card('dayun')} footer button`);
    // The history lists the new report first once the order is queued.
    const failedId = await driver.wait(async () => {
      const id = await newestReportId(driver);
      return id > reportId ? id : null;
    }, patience(10000), 'the new report was not listed');
    await moveReport(failedId, { progress: 100 });
    await waitFor(driver, `return document.querySelector(arguments[0])?.dataset.status === '-1';`, 'the card never showed the failure', {
      args: [`${card('dayun')} .ziwei-report-status`],
      timeout: 20000,
    });
    assert.equal(await text(driver, `${card('dayun')} .ziwei-report-status`), 'Failed');
    assert.equal(await text(driver, `${card('dayun')} footer button`), 'Generate report');
    const row = `${PANEL} .ziwei-report-history-list button[data-report-id="${failedId}"]`;
    assert.ok((await text(driver, `${row} small`)).endsWith('Failed'));
    assert.equal(await driver.executeScript('return document.querySelector(arguments[0]).disabled;', row), true);
    await screenshot(driver, 'bazi-reports-failed.png');
  });
});
