// The qimen tool in the real window, against the stand-in: a chart cast for
// 10 March 2024, 10:00 is yang ju 7 of the middle yuan with 天冲 leading from
// palace 4 and 伤门 from palace 6 (the chart the tool's unit tests work by
// hand); it is shown in English and in Chinese, saved, found in the archive
// after a restart, its AI report is ordered, followed until it is written and
// read and printed to PDF. The stand-in's report-job controls move the report, so nothing waits
// on a clock.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { command, openApp, outputDir } from './harness.mjs';
import {
  click,
  closeSignedOut,
  finishHeldReports,
  holdReports,
  recordToasts,
  releaseReports,
  screenshot,
  signInAsNewUser,
  text,
  type,
  visible,
  waitFor,
  waitSignedIn,
  waitToast,
} from './signin.mjs';
import { assertA4, clickByText, enter, openDivinationTool, pdfText, selectLanguage, waitPdf } from './steps.mjs';

const TOOL = '.qimen-tool';
const FORM = `${TOOL} .qimen-form`;
const CARD = `${TOOL} .qimen-result-card`;
const CHART = `${CARD} .qimen-chart`;
const TITLE = `${CARD} .qimen-result-title`;
const saveDir = resolve(outputDir, 'qimen');
const pdfPath = resolve(saveDir, 'qimen-report.pdf');
const MATTER = `Will the new post suit me? ${Date.now() % 100000}`;

// Palace: heaven plate, star, earth plate, door, as worked by hand for the moment.
const CELLS = {
  1: ['乙', '天心', '辛', '杜门'],
  2: ['庚', '天英', '壬', '休门'],
  3: ['己', '天任', '癸', '死门'],
  4: ['癸', '天冲', '丁', '惊门'],
  6: ['戊', '天柱', '乙', '伤门'],
  7: ['壬', '禽芮', '戊', '生门'],
  8: ['辛', '天蓬', '己', '景门'],
  9: ['丁', '天辅', '庚', '开门'],
};

const openQimen = (driver) => openDivinationTool(driver, 'qimen', FORM);

async function gridCells(driver) {
  return driver.executeScript(
    `const cells = {};
     for (const cell of document.querySelectorAll(arguments[0] + ' .qimen-cell')) {
       const part = (name) => cell.querySelector('.qimen-cell-' + name).textContent.trim();
       cells[cell.dataset.gong] = [part('heaven'), part('star'), part('earth'), part('door')];
     }
     return cells;`,
    CHART,
  );
}

describe('qimen tool', () => {
  let app;
  let recordId;
  before(async () => {
    await holdReports({ saveDir, pdfPath });
    app = await openApp();
  });
  after(async () => {
    // Leave the qimen settings at their defaults, the language English and the keyring empty for the files after this one.
    if (app) {
      const { driver } = app;
      await command(driver, 'set_desktop_qimen_preferences', {
        dingJuMethod: 'chaibu',
        showAnGan: false,
        trueSolarCity: '',
        trueSolarEnabled: false,
        trueSolarLongitude: null,
      }).catch(() => undefined);
      await selectLanguage(driver, 'en').catch(() => undefined);
    }
    await closeSignedOut(app);
    await releaseReports();
  });

  it('casts 10 March 2024, 10:00: yang ju 7 of the middle yuan, in English and in Chinese', async () => {
    const { driver } = app;
    await selectLanguage(driver, 'en');
    await signInAsNewUser(driver);
    await recordToasts(driver);
    await openQimen(driver);
    await enter(driver, `${FORM} select`, 'career');
    await type(driver, `${FORM} textarea`, MATTER);
    await enter(driver, `${FORM} input[data-kind="datetime"]`, '2024-03-10T10:00');
    await click(driver, `${FORM} .workshop-cast-button`);
    await waitToast(driver, /^Chart calculated/);
    await visible(driver, CHART, 15000);
    assert.equal(await text(driver, TITLE), 'Yang Cycle · Ju 7 · Middle Yuan');
    const cells = await gridCells(driver);
    for (const [gong, expected] of Object.entries(CELLS)) assert.deepEqual(cells[gong], expected, `palace ${gong}`);
    // The duty star's palace is the one selected and read in the details.
    assert.equal(
      await driver.executeScript(`return document.querySelector(arguments[0] + ' .qimen-cell[aria-pressed="true"]')?.dataset.gong;`, CHART),
      '4',
    );
    assert.equal(await text(driver, `${CHART} .qimen-details [data-box="xing"] strong`), 'Tian Chong');
    await screenshot(driver, 'qimen-chart-en.png');

    await selectLanguage(driver, 'zh-Hans');
    await waitFor(driver, 'return document.querySelector(arguments[0])?.textContent === "阳遁7局 · 中元";', 'the chart did not switch to Chinese', {
      args: [TITLE],
    });
    assert.equal(await text(driver, `${CHART} .qimen-details [data-box="xing"] strong`), '天冲');
    await screenshot(driver, 'qimen-chart-zh-Hans.png');
    await selectLanguage(driver, 'en');
    await waitFor(driver, 'return document.querySelector(arguments[0])?.textContent === "Yang Cycle · Ju 7 · Middle Yuan";', 'the chart did not switch back', {
      args: [TITLE],
    });
  });

  it('saves the chart and finds it in the archive after a restart', async () => {
    let { driver } = app;
    await clickByText(driver, `${CARD} .workshop-actions button`, 'Save chart', { whole: false });
    await waitToast(driver, /^The Qi Men Dun Jia chart is synced\.$/);
    await visible(driver, `${CARD} .workshop-status[data-status="saved"]`);
    const listed = await command(driver, 'list_qimen_records', { limit: 20 });
    assert.equal(listed.ok, true, JSON.stringify(listed));
    const saved = listed.value.items.find((item) => item.matter === MATTER);
    assert.ok(saved, 'the server holds the record');
    recordId = saved.id;
    assert.deepEqual(
      [saved.categoryKey, saved.purpose, saved.lateZiSect, saved.pan.juShu.type, saved.pan.juShu.number, saved.pan.juShu.yuan],
      ['career', '事业', 1, 'yang', '7', '中元'],
    );
    assert.match(saved.clientRef, /^qm_\d+_[0-9a-f]{12}$/);

    await app.close();
    app = await openApp();
    ({ driver } = app);
    await waitSignedIn(driver);
    await recordToasts(driver);
    await openQimen(driver);
    await click(driver, `${FORM} .workshop-history-entry`);
    await visible(driver, `${CARD} .workshop-history-row`, 20000);
    const row = await driver.executeScript(
      `const rows = [...document.querySelectorAll(arguments[0])];
       const row = rows.find((r) => r.textContent.includes(arguments[1]));
       return row ? row.querySelector('.workshop-history-title strong').textContent : null;`,
      `${CARD} .workshop-history-row`,
      MATTER,
    );
    assert.ok(row?.includes('Yang Cycle · Ju 7 · Middle Yuan'), `the archive row reads ${row}`);
    await screenshot(driver, 'qimen-archive.png');
  });

  it('reopens the chart, orders the AI report, follows it until it is written and reads it', async () => {
    const { driver } = app;
    await clickByText(driver, `${CARD} .workshop-history-open`, MATTER, { whole: false });
    await visible(driver, CHART, 15000);
    assert.equal(await text(driver, TITLE), 'Yang Cycle · Ju 7 · Middle Yuan');
    assert.deepEqual((await gridCells(driver))['4'], CELLS[4]);
    assert.equal(await driver.executeScript('return document.querySelector(arguments[0]).dataset.value;', `${FORM} input[data-kind="datetime"]`), '2024-03-10T10:00');

    await clickByText(driver, `${CARD} .workshop-actions button`, 'AI deep reading', { whole: false });
    // The sanitised stand-in on a loaded two-core machine has now and then
    // missed the connection's deadline; the window then says so, and a user
    // orders again. Any other outcome is the step's own.
    const ordered = await waitFor(
      driver,
      `const toasts = window.__e2eToasts || [];
       if (toasts.some((t) => /^The Qi Men Dun Jia report is queued/.test(t))) return 'queued';
       const said = [...document.querySelectorAll('[role=alert]')].map((e) => e.textContent).join(' ');
       return /no connection to the server/.test(said) ? 'no connection' : null;`,
      'neither the queued notice nor a failure',
      { timeout: 60000 },
    );
    if (ordered === 'no connection') {
      console.error('qimen: the order found no connection to the stand-in; ordering again');
      await clickByText(driver, `${CARD} .workshop-actions button`, 'AI deep reading', { whole: false });
      await waitToast(driver, /^The Qi Men Dun Jia report is queued/);
    }
    await visible(driver, `${CARD} .workshop-progress`);
    await screenshot(driver, 'qimen-report-generating.png');

    // The next status read completes the report.
    await finishHeldReports();
    await waitToast(driver, /^The Qi Men Dun Jia report is ready\.$/);
    await clickByText(driver, `${CARD} .workshop-actions button`, 'Read report', { whole: false, timeout: 20000 });
    await visible(driver, `${CARD} .workshop-report-view`, 15000);
    assert.equal(await text(driver, `${CARD} .workshop-report-titles h3`), 'Qi Men Dun Jia deep reading');
    assert.ok((await text(driver, `${CARD} .workshop-report-matter`)).startsWith(MATTER));
    assert.ok((await text(driver, `${CARD} .workshop-report-scroll`)).length > 40, 'the report has a body');
    const record = await command(driver, 'get_qimen_report', { recordId, locale: 'en' });
    assert.equal(record.ok, true, JSON.stringify(record));
    assert.equal(record.value.status, 2);
    await screenshot(driver, 'qimen-report.png');
  });

  it('prints the report to an A4 portrait PDF without the form or buttons', async () => {
    const { driver } = app;
    rmSync(pdfPath, { force: true });
    await clickByText(driver, `${CARD} .workshop-report-heading button`, 'Print report', { whole: false });
    const info = await waitPdf(driver, pdfPath);
    assertA4(info, 'portrait');
    const printed = pdfText(pdfPath).normalize('NFKC');
    assert.ok(printed.includes('Qi Men Dun Jia deep reading'), 'the PDF carries the title');
    assert.ok(!printed.includes('Print report'), 'the buttons are not printed');
    assert.ok(!printed.includes('Cast Chart'), 'the form is not printed');
  });
});
