// The liuyao tool in the real window, against the stand-in: a cast by the
// numbers 1, 8, 3 shows 泰 changing to 临 with its najia chart; it is saved,
// found in the archive after a restart, its AI report is ordered, followed
// until it is written, read and printed to PDF, and the record is deleted
// after the confirmation. The coin chosen in the account workspace is the one
// the casting ceremony flips. The stand-in's report-job controls move the
// report, so nothing waits on a clock.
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
  waitGone,
  waitSignedIn,
  waitToast,
} from './signin.mjs';
import { answerConfirm, assertA4, enter, langFamily, openDivinationTool, openReportChat, pdfText, selectLanguage, waitPdf } from './steps.mjs';


const saveDir = resolve(outputDir, 'liuyao');
const pdfPath = resolve(saveDir, 'liuyao-report.pdf');

const TOOL = '.liuyao-tool';
const FORM = `${TOOL} .liuyao-form`;
const CARD = `${TOOL} .liuyao-result-card`;
const CHART = `${CARD} .liuyao-chart`;
const MATTER = `Will the tea shop prosper? ${Date.now() % 100000}`;

const openLiuyao = (driver) => openDivinationTool(driver, 'liuyao', FORM);

/** Presses the form's method button at `index` (0 coins, 1 numbers, 2 by hand). */
const chooseMethod = (driver, index) => click(driver, `${FORM} .workshop-method-switch button`, { index });

const rowOf = (id) => `${CARD} .liuyao-history-row[data-record-id="${id}"]`;

describe('liuyao tool', () => {
  let app;
  let recordId;
  before(async () => {
    await holdReports({ saveDir, pdfPath });
    app = await openApp();
  });
  after(async () => {
    // Leave the keyring empty, the classic coin and the report jobs at their defaults for the files after this one.
    if (app) {
      await command(app.driver, 'set_desktop_coin_code', { coinCode: 'CLASSIC' }).catch(() => undefined);
    }
    await closeSignedOut(app);
    await releaseReports();
  });

  it('casts 1, 8, 3 by numbers: 泰 changing to 临 with its najia chart', async () => {
    const { driver } = app;
    await selectLanguage(driver, 'en', { matches: langFamily });
    await signInAsNewUser(driver);
    await recordToasts(driver);
    await openLiuyao(driver);
    await chooseMethod(driver, 1);
    await enter(driver, `${FORM} select`, 'wealth');
    await type(driver, `${FORM} textarea`, MATTER);
    const numbers = `${FORM} .liuyao-numbers input`;
    await visible(driver, numbers);
    for (const [index, value] of ['1', '8', '3'].entries()) {
      const field = (await driver.findElements({ css: numbers }))[index];
      await field.clear();
      await field.sendKeys(value);
    }
    await click(driver, `${FORM} .workshop-cast-button`);
    await waitToast(driver, /^Chart calculated/);
    await visible(driver, CHART, 15000);
    assert.match(await text(driver, `${CHART} .liuyao-chart-name`), /^Tai\b/);
    const transition = await text(driver, `${CHART} .liuyao-chart-transition`);
    assert.match(transition, /Tai.*→.*Lin/s, transition);
    // Line 6 is drawn first: ying on line 6, shi on line 3, the hidden parent under line 2.
    const rows = await driver.executeScript(
      `return [...document.querySelectorAll(arguments[0])].map((row) => [...row.children].map((cell) => cell.textContent.trim()));`,
      `${CHART} tbody tr`,
    );
    assert.deepEqual(
      rows.map((row) => [row[2], row[6], row[7]]),
      [
        ['癸酉', '—', 'Ying'],
        ['癸亥', '—', '—'],
        ['癸丑', '—', '—'],
        ['甲辰', '○', 'Shi'],
        ['甲寅', '—', '—'],
        ['甲子', '—', '—'],
      ],
    );
    assert.match(rows[4][4], /乙巳$/, `hidden spirit: ${rows[4][4]}`);
    // The form card beside the result card: 280 to 330 px wide, 12 px apart, the result card at least 460 px.
    const [form, card] = await driver.executeScript(
      `return [arguments[0], arguments[1]].map((css) => {
         const box = document.querySelector(css).getBoundingClientRect();
         return { left: box.left, right: box.right, width: box.width };
       });`,
      FORM,
      CARD,
    );
    assert.ok(form.width >= 280 && form.width <= 330, `form card ${form.width} px wide`);
    assert.ok(card.width >= 460, `result card ${card.width} px wide`);
    assert.equal(Math.round(card.left - form.right), 12);
    await click(driver, `${CHART} .liuyao-chart-views button`, { index: 1 });
    await waitFor(driver, 'return document.querySelector(arguments[0])?.dataset.view === "changed";', 'the changed view did not open', {
      args: [CHART],
    });
    assert.match(await text(driver, `${CHART} .liuyao-chart-name`), /^Lin\b/);
    await screenshot(driver, 'liuyao-chart-changed.png');
    await click(driver, `${CHART} .liuyao-chart-views button`, { index: 0 });
    await screenshot(driver, 'liuyao-chart.png');
  });

  it('saves the cast and finds it in the archive after a restart', async () => {
    let { driver } = app;
    await click(driver, `${CARD} [data-action="save"]`);
    await waitToast(driver, /^The Liuyao chart is synced\.$/);
    await visible(driver, `${CARD} .liuyao-badge.is-saved`);
    const listed = await command(driver, 'list_liuyao_records', { limit: 20 });
    assert.equal(listed.ok, true, JSON.stringify(listed));
    const saved = listed.value.items.find((item) => item.matter === MATTER);
    assert.ok(saved, 'the server holds the record');
    recordId = saved.id;
    assert.deepEqual(
      [saved.method, saved.numbers, saved.categoryKey, saved.lines.map((line) => line.kind)],
      [2, [1, 8, 3], 'wealth', ['youngYang', 'youngYang', 'oldYang', 'youngYin', 'youngYin', 'youngYin']],
    );

    await app.close();
    app = await openApp();
    ({ driver } = app);
    await waitSignedIn(driver);
    await recordToasts(driver);
    await openLiuyao(driver);
    await click(driver, `${FORM} .workshop-history-entry`);
    await visible(driver, rowOf(recordId), 20000);
    assert.ok((await text(driver, rowOf(recordId))).includes(MATTER));
    assert.match(await text(driver, `${rowOf(recordId)} .liuyao-history-text strong`), /^Tai\b/);
    await screenshot(driver, 'liuyao-archive.png');
  });

  it('orders the AI report, follows it until it is written and reads it', async () => {
    const { driver } = app;
    await click(driver, `${rowOf(recordId)} .liuyao-history-open`);
    await visible(driver, CHART, 15000);
    assert.match(await text(driver, `${CHART} .liuyao-chart-name`), /^Tai\b/);
    await click(driver, `${CARD} [data-action="ai-report"]`);
    await waitToast(driver, /^The report is queued/);
    await visible(driver, `${CARD} .liuyao-progress`);
    await screenshot(driver, 'liuyao-report-generating.png');

    // The next status read completes the report.
    await finishHeldReports();
    await waitToast(driver, /^The Liuyao report is ready\.$/);
    await click(driver, `${CARD} [data-action="read-report"]`, { timeout: 20000 });
    await visible(driver, `${CARD} .ziwei-report-document`, 15000);
    assert.match(await text(driver, `${CARD} .liuyao-report-view-head h2`), /^Tai\b/);
    assert.ok((await text(driver, `${CARD} .liuyao-report-view-matter`)).startsWith(MATTER));
    assert.ok((await text(driver, `${CARD} .ziwei-report-document`)).length > 20, 'the report has a body');
    await visible(driver, `${CARD} .ziwei-report-disclaimer`);
    await screenshot(driver, 'liuyao-report.png');
  });

  it('answers a follow-up question in the chat below the report', async () => {
    const { driver } = app;
    const chat = `${CARD} .liuyao-report-chat .ziwei-report-chat`;
    await openReportChat(driver, chat);
    await type(driver, `${chat} textarea`, 'When will the shop turn a profit?');
    await click(driver, `${chat} .ziwei-chat-composer button`);
    await visible(driver, `${chat} article.assistant`, 20000);
    assert.equal(await text(driver, `${chat} article.user p`), 'When will the shop turn a profit?');
    await screenshot(driver, 'liuyao-report-chat.png');
  });

  it('prints the report to an A4 portrait PDF without the form, buttons or chat', async () => {
    const { driver } = app;
    rmSync(pdfPath, { force: true });
    await click(driver, `${CARD} .liuyao-print`);
    const info = await waitPdf(driver, pdfPath);
    assertA4(info, 'portrait');
    const printed = pdfText(pdfPath).normalize('NFKC');
    assert.ok(printed.includes('Najia Liuyao'), 'the PDF carries the eyebrow');
    assert.ok(printed.includes('Disclaimer'), 'the PDF carries the disclaimer');
    assert.ok(!printed.includes('Print report'), 'the buttons are not printed');
    assert.ok(!printed.includes('Start Divination'), 'the form is not printed');
    assert.ok(!printed.includes('When will the shop turn a profit?'), 'the chat is not printed');
  });

  it('deletes the record after the confirmation', async () => {
    const { driver } = app;
    await click(driver, `${CARD} [data-action="back"]`);
    await click(driver, `${CARD} [data-action="archive"]`);
    await visible(driver, rowOf(recordId), 20000);
    await click(driver, `${rowOf(recordId)} [data-action="delete"]`);
    // The program's own dialog names the record; Escape keeps it.
    await answerConfirm(driver, { accept: false, includes: MATTER });
    await visible(driver, rowOf(recordId));
    await click(driver, `${rowOf(recordId)} [data-action="delete"]`);
    await answerConfirm(driver, { accept: true, includes: MATTER });
    await waitToast(driver, /^Liuyao record deleted\.$/);
    await waitGone(driver, rowOf(recordId), 'the deleted record is still listed');
    const listed = await command(driver, 'list_liuyao_records', { limit: 20 });
    assert.equal(listed.ok, true, JSON.stringify(listed));
    assert.equal(listed.value.items.some((item) => item.id === recordId), false, 'the server still holds the record');
    await screenshot(driver, 'liuyao-deleted.png');
  });

  it('flips the coin chosen in the account workspace during the ceremony', async () => {
    const { driver } = app;
    await click(driver, '.rail-button[data-target=settings]');
    await visible(driver, '.account-workspace');
    await click(driver, '.account-nav button', { index: 3 });
    const usd = '.coin-picker .coin-picker-option:nth-child(5)';
    await visible(driver, usd, 15000);
    assert.equal(await text(driver, `${usd} .coin-picker-code`), 'USD');
    const usdFace = await driver.executeScript('return document.querySelector(arguments[0]).src;', `${usd} img`);
    await click(driver, usd);
    await waitFor(driver, 'return document.querySelector(arguments[0])?.getAttribute("aria-pressed") === "true";', 'USD was not chosen', {
      args: [usd],
      timeout: 15000,
    });
    await screenshot(driver, 'liuyao-coin-account.png');

    await openLiuyao(driver);
    await chooseMethod(driver, 0);
    await waitFor(driver, 'return document.querySelector(arguments[0])?.dataset.coinCode === "USD";', 'the guide entry shows another coin', {
      args: [`${FORM} .liuyao-coin-entry`],
      timeout: 15000,
    });
    await enter(driver, `${FORM} select`, 'career');
    await type(driver, `${FORM} textarea`, 'Which path to take?');
    // Pressed and read in one turn: the ceremony lasts 1.9 s and React draws a click's update before the click returns.
    const ceremonyFaces = await driver.executeScript(
      `document.querySelector(arguments[0]).click();
       return [...document.querySelectorAll('.cast-ceremony-coin img.is-yang')].map((img) => img.src);`,
      `${FORM} .workshop-cast-button`,
    );
    await screenshot(driver, 'liuyao-coin-ceremony.png');
    assert.deepEqual(ceremonyFaces, [usdFace, usdFace, usdFace]);
    await visible(driver, CHART, 15000);
  });
});
