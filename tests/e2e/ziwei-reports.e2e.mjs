// The ziwei reports of a stored record in the real window, against the
// stand-in: a natal report ordered from its card after the confirmation, its
// progress followed until it is written, read in the report reader and found
// in the history. The stand-in's report-job controls move the report, so
// nothing waits on a clock.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { command, openApp } from './harness.mjs';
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
  visible,
  waitFor,
  waitSignedIn,
  waitToast,
} from './signin.mjs';
import { langFamily, selectLanguage, waitDataList } from './steps.mjs';

// Born 1984-02-02 00:30 in Beijing, the engine's worked birth: 癸亥 year, 乙丑 month, 丙寅 day, 戊子 hour.
const BIRTH = '1984-02-01T16:30:00.000Z';
const PANEL = '.ziwei-inspector .ziwei-reports-panel';
const NATAL = `${PANEL} .ziwei-report-card[data-type="ziwei_analysis"]`;
const READER = `${PANEL}.ziwei-report-reader`;

describe('ziwei reports', () => {
  let app;
  let reportId;
  before(async () => {
    await holdReports();
    app = await openApp();
  });
  after(async () => {
    // Leave the keyring empty and the report jobs at their defaults for the files after this one.
    await closeSignedOut(app);
    await releaseReports();
  });

  it('shows a card per chart layer for a saved record', async () => {
    const { driver } = app;
    await selectLanguage(driver, 'en', { matches: langFamily });
    await signInAsNewUser(driver);
    await saveChartRecord(driver, { bazi: '癸亥乙丑丙寅戊子', birth: BIRTH, name: 'Ziwei Reports' });
    // The record list shows what the server holds after a fresh start.
    await app.close();
    app = await openApp();
    const { driver: restarted } = app;
    await waitSignedIn(restarted);
    await click(restarted, '.metaphysics-system-switch button:nth-child(2)');
    await visible(restarted, '.ziwei-workspace', 20000);
    await waitFor(restarted, 'return document.querySelector(".ziwei-record-name")?.textContent.includes("Ziwei Reports");', 'the record is not shown', {
      timeout: 20000,
    });
    await click(restarted, '.ziwei-side-tabs [data-tab="reports"]');
    await visible(restarted, NATAL, 20000);
    const types = await waitDataList(restarted, `${PANEL} .ziwei-report-card`, 'type', 'no report cards');
    assert.deepEqual(types, ['ziwei_analysis', 'ziwei_dayun_analysis', 'ziwei_liunian_analysis', 'ziwei_liuyue_analysis']);
    const status = await waitFor(restarted, 'return document.querySelector(arguments[0])?.dataset.status ?? null;', 'no natal card', {
      args: [`${NATAL} .ziwei-report-status`],
    });
    assert.equal(status, '0');
  });

  it('orders a natal report after the confirmation and follows it until it is written', async () => {
    const { driver } = app;
    await recordToasts(driver);
    await click(driver, `${NATAL} footer .ziwei-report-action`);
    await visible(driver, `${PANEL} .ziwei-report-confirm[role="dialog"]`);
    await click(driver, `${PANEL} .ziwei-report-confirm footer .ziwei-report-action`);
    await waitFor(driver, `return document.querySelector(arguments[0])?.textContent === '0%';`, 'no progress bar at 0%', {
      args: [`${NATAL} .ziwei-report-progress small`],
    });
    const listed = await command(driver, 'list_ziwei_reports', { reportType: 'ziwei_analysis', limit: 50, page: 1 });
    assert.equal(listed.ok, true, JSON.stringify(listed));
    reportId = listed.value.items[0].id;
    assert.ok(Number.isInteger(reportId) && reportId >= 1, `report id ${reportId}`);

    await moveReport(reportId, { progress: 40 });
    await waitFor(driver, `return document.querySelector(arguments[0])?.textContent === '40%';`, 'the progress did not reach 40%', {
      args: [`${NATAL} .ziwei-report-progress small`],
      timeout: 20000,
    });
    await screenshot(driver, 'ziwei-reports-progress.png');

    await moveReport(reportId, { complete: true });
    await waitToast(driver, /^Zi Wei report is ready\.$/);
    await waitFor(driver, `return document.querySelector(arguments[0])?.dataset.status === '2';`, 'the card never completed', {
      args: [`${NATAL} .ziwei-report-status`],
      timeout: 20000,
    });
  });

  it('reads the written report', async () => {
    const { driver } = app;
    await click(driver, `${NATAL} footer .ziwei-report-action`);
    await visible(driver, `${READER} .ziwei-report-document`, 15000);
    const job = await standin(`/__standin/report-jobs/${reportId}`);
    assert.ok(job.document, 'the stand-in kept the document');
    const shown = await text(driver, `${READER} .ziwei-report-document`);
    assert.ok(shown.length > 40, shown);
    // The chat about the report loads below it.
    await visible(driver, `${READER} .ziwei-report-chat .ziwei-chat-open`, 15000);
    await screenshot(driver, 'ziwei-reports-document.png');

    await click(driver, `${READER} .ziwei-report-back`);
    await click(driver, '.ziwei-side-tabs [data-tab="history"]');
    const row = `${PANEL} .ziwei-report-history-list button[data-report-id="${reportId}"]`;
    await visible(driver, row, 15000);
    assert.equal(await driver.executeScript('return document.querySelector(arguments[0]).dataset.status;', row), '2');
    await click(driver, row);
    await visible(driver, `${READER} .ziwei-report-document`, 15000);
  });
});
