// The report archive in the real window against the stand-in, as a new user
// meets it: signed in, a chart record made in the editor, reports ordered
// through each family's own tool (a bazi and a ziwei natal report, a liuyao
// deep reading, a dream and a number reading of the Lingji tools); then the
// archive lists them all newest first, follows the ziwei report still being
// written until it is done, filters them, opens the bazi report in its
// reader, prints it to a readable PDF and answers a question in the chat
// below it; a Lingji report opens without the chat. Last, the archive's list
// and reader at 1366×768 in the seven languages with no text cut. The
// stand-in's report-job controls move the reports, so nothing waits on a clock.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { openApp, outputDir, waitStored } from './harness.mjs';
import {
  click,
  closeSignedOut,
  finishHeldReports,
  holdReports,
  recordToasts,
  releaseReports,
  screenshot,
  signInAsNewUser,
  standin,
  text,
  type,
  visible,
  waitFor,
  waitGone,
} from './signin.mjs';
import {
  assertA4,
  enter,
  langFamily,
  langScript,
  openDivinationTool,
  openReportChat,
  pdfText,
  selectLanguage,
  setField,
  textCuts,
  waitPdf,
} from './steps.mjs';
import { makeChartRecord, openTool, orderReport, saveReading, TOOL } from './lingji-steps.mjs';

const saveDir = resolve(outputDir, 'report-archive');
const pdfPath = resolve(saveDir, 'archive-report.pdf');

const stamp = Date.now() % 100000;
const PERSON = `Archive ${stamp}`;
const MATTER = `Will the new studio do well? ${stamp}`;
const DREAM = `A lantern floating over a quiet lake ${stamp}`;

const ARCHIVE = '.report-archive-workspace';
const ENTRY = (type) => `${ARCHIVE} .report-archive-list [role=listitem] article[data-report-type="${type}"]`;
const READER = `${ARCHIVE}.report-archive-reading`;
const CHAT = `${READER} .ziwei-report-chat`;
const BAZI_NATAL = '.bazi-inspector .bazi-reports-panel article[data-layer="natal"]';
const ZIWEI_NATAL = '.ziwei-inspector .ziwei-reports-panel .ziwei-report-card[data-type="ziwei_analysis"]';
const LIUYAO_FORM = '.liuyao-tool .liuyao-form';
const LIUYAO_CARD = '.liuyao-tool .liuyao-result-card';

const LANGUAGES = ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th'];
// Boxes of the archive meant to scroll or end in an ellipsis, and form
// controls, which show their value in their own box.
const MEANT_TO_SCROLL_OR_ELLIPSIZE = [
  '.report-archive-main',
  '.report-archive-sidebar',
  '.report-archive-reader-scroll',
  '.report-archive-item-title',
  'input',
  'select',
  'textarea',
  '.visually-hidden',
];

/** Opens the archive from the rail and waits until its list has loaded. */
// Only the rows in the list's view are in the page: a row further down is
// reached by scrolling the list, as a user would, half a view at a time.
async function scrollToEntry(driver, type) {
  await waitFor(
    driver,
    `const row = document.querySelector(arguments[0]);
     if (row) { row.scrollIntoView({ block: 'nearest' }); return true; }
     const box = document.querySelector(arguments[1]);
     if (!box) return false;
     box.scrollTop = box.scrollTop + box.clientHeight >= box.scrollHeight - 1 ? 0 : box.scrollTop + box.clientHeight / 2;
     return false;`,
    `no ${type} row in the archive's list, scrolled through`,
    { timeout: 20000, args: [ENTRY(type), `${ARCHIVE} .report-archive-main`] },
  );
}

async function openArchive(driver) {
  await click(driver, '.rail-button[data-target=reports]');
  if (await driver.executeScript('return !!document.querySelector(arguments[0]);', `${READER} .report-archive-back`)) {
    await click(driver, `${READER} .report-archive-back`);
  }
  await visible(driver, `${ARCHIVE} .report-archive-list`, 30000);
}

/** The report types the archive lists, in its order. */
const listedTypes = (driver) =>
  driver.executeScript(
    `return [...document.querySelectorAll(arguments[0])].map((a) => a.dataset.reportType);`,
    `${ARCHIVE} .report-archive-list [role=listitem] article`,
  );

const entryState = (driver, type) =>
  driver.executeScript(
    `const el = document.querySelector(arguments[0]); return el ? [...el.classList].find((c) => c !== 'report-archive-item-status') ?? null : null;`,
    `${ENTRY(type)} .report-archive-item-status`,
  );

describe('the report archive', () => {
  let app;
  before(async () => {
    await holdReports({ saveDir, pdfPath });
    // Reports take three seconds to write: each tool follows its own.
    await standin('/__standin/report-jobs', { method: 'POST', body: { hold: false, durationMs: 3000 } });
    app = await openApp();
    await selectLanguage(app.driver, 'en', { matches: langFamily });
    await recordToasts(app.driver);
  });
  after(async () => {
    await closeSignedOut(app);
    await releaseReports();
  });

  it('asks a signed-out user to sign in', async () => {
    const { driver } = app;
    await click(driver, '.rail-button[data-target=reports]');
    await visible(driver, `${ARCHIVE} .report-archive-gate`, 30000);
    await click(driver, `${ARCHIVE} .report-archive-gate button`);
    await visible(driver, '.auth-dialog[role=dialog]', 15000);
    await click(driver, '.auth-dialog .auth-close');
    await waitGone(driver, '.auth-dialog[role=dialog]', 'the sign-in dialog stayed open');
  });

  it('orders a bazi natal report from the chart of a record made in the editor', async () => {
    const { driver } = app;
    await signInAsNewUser(driver);
    await click(driver, '.rail-button[data-target=workspace]');
    await makeChartRecord(driver, { name: PERSON, birthLocal: '1990-05-01T10:30' });
    await waitFor(driver, 'return document.querySelector(".bazi-record-name")?.textContent.includes(arguments[0]);', 'the new chart is not shown', {
      args: [PERSON],
      timeout: 20000,
    });
    await click(driver, '.bazi-inspector-tabs [data-tab="reports"]');
    await visible(driver, BAZI_NATAL, 20000);
    await waitFor(driver, `return document.querySelector(arguments[0])?.textContent === 'Not generated';`, 'the natal card is not ready to order', {
      args: [`${BAZI_NATAL} .ziwei-report-status`],
      timeout: 20000,
    });
    await click(driver, `${BAZI_NATAL} footer button`);
    await waitFor(driver, `return document.querySelector(arguments[0])?.dataset.status === '2';`, 'the bazi report was never finished', {
      args: [`${BAZI_NATAL} .ziwei-report-status`],
      timeout: 60000,
    });
  });

  it('orders a liuyao deep reading from a saved cast', async () => {
    const { driver } = app;
    await openDivinationTool(driver, 'liuyao', LIUYAO_FORM);
    await click(driver, `${LIUYAO_FORM} .workshop-method-switch button`, { index: 1 });
    await enter(driver, `${LIUYAO_FORM} select`, 'wealth');
    await type(driver, `${LIUYAO_FORM} textarea`, MATTER);
    const numbers = `${LIUYAO_FORM} .liuyao-numbers input`;
    await visible(driver, numbers);
    for (const [index, value] of ['2', '5', '4'].entries()) {
      const field = (await driver.findElements({ css: numbers }))[index];
      await field.clear();
      await field.sendKeys(value);
    }
    await click(driver, `${LIUYAO_FORM} .workshop-cast-button`);
    await visible(driver, `${LIUYAO_CARD} .liuyao-chart`, 15000);
    await click(driver, `${LIUYAO_CARD} [data-action="save"]`);
    await visible(driver, `${LIUYAO_CARD} .liuyao-badge.is-saved`, 20000);
    await click(driver, `${LIUYAO_CARD} [data-action="ai-report"]`);
    await visible(driver, `${LIUYAO_CARD} [data-action="read-report"]`, 60000);
  });

  it('orders a dream and a number reading of the Lingji tools', async () => {
    const { driver } = app;
    await openTool(driver, 'jiemeng');
    await visible(driver, `${TOOL('jiemeng')} .lingji-compose`, 20000);
    await setField(driver, `${TOOL('jiemeng')} textarea`, DREAM);
    await saveReading(driver, 'jiemeng');
    await orderReport(driver, 'jiemeng');

    await openTool(driver, 'haoma');
    await visible(driver, `${TOOL('haoma')} .lingji-compose`, 20000);
    await type(driver, `${TOOL('haoma')} .lingji-chip-input input`, '13800138000');
    await click(driver, `${TOOL('haoma')} .lingji-chip-input button`);
    await visible(driver, `${TOOL('haoma')} .lingji-chips li`);
    await saveReading(driver, 'haoma');
    await orderReport(driver, 'haoma');
  });

  it('orders a ziwei natal report that is still being written when the archive opens', async () => {
    const { driver } = app;
    await standin('/__standin/report-jobs', { method: 'POST', body: { hold: true } });
    await click(driver, '.rail-button[data-target=workspace]');
    await click(driver, '.metaphysics-system-switch button:nth-child(2)');
    await visible(driver, '.ziwei-workspace', 20000);
    await click(driver, '.ziwei-side-tabs [data-tab="reports"]');
    await visible(driver, ZIWEI_NATAL, 20000);
    await click(driver, `${ZIWEI_NATAL} footer .ziwei-report-action`);
    await visible(driver, '.ziwei-reports-panel .ziwei-report-confirm[role="dialog"]');
    await click(driver, '.ziwei-reports-panel .ziwei-report-confirm footer .ziwei-report-action');
    await waitFor(driver, `return document.querySelector(arguments[0])?.dataset.status === '1' || document.querySelector(arguments[0])?.dataset.status === '0';`, 'the ziwei report was not queued', {
      args: [`${ZIWEI_NATAL} .ziwei-report-status`],
      timeout: 20000,
    });
    // Back to the bazi chart, where the window started.
    await click(driver, '.metaphysics-system-switch button:nth-child(1)');
  });

  it('lists every report newest first and follows the one being written until it is done', async () => {
    const { driver } = app;
    await openArchive(driver);
    const types = await listedTypes(driver);
    // A type whose list failed is left out with a failure line: say which.
    const warning = await driver.executeScript(
      'return document.querySelector(arguments[0])?.textContent ?? null;',
      `${ARCHIVE} .report-archive-failure`,
    );
    assert.deepEqual(
      types,
      ['ziwei_analysis', 'haoma', 'jiemeng', 'najia_liuyao', 'bazi_analysis'],
      `the archive listed ${types.join(', ')}${warning ? `, warning "${warning}"` : ''}`,
    );
    assert.equal(await entryState(driver, 'ziwei_analysis'), 'generating');
    await visible(driver, `${ENTRY('ziwei_analysis')} .report-archive-item-progress`);
    for (const type of types.slice(1)) assert.equal(await entryState(driver, type), 'completed', type);
    assert.ok((await text(driver, ENTRY('bazi_analysis'))).includes(PERSON));
    assert.ok((await text(driver, ENTRY('najia_liuyao'))).includes(MATTER));
    assert.equal(await text(driver, `${ARCHIVE} .report-archive-metrics div:first-child dd`), '5');
    await screenshot(driver, 'report-archive-list.png');

    await finishHeldReports();
    await waitFor(driver, 'return document.querySelector(arguments[0])?.classList.contains("completed");', 'the ziwei report never completed in the archive', {
      args: [`${ENTRY('ziwei_analysis')} .report-archive-item-status`],
      timeout: 60000,
    });
  });

  it('filters by family, status and text', async () => {
    const { driver } = app;
    await click(driver, `${ARCHIVE} .report-archive-family button[data-family="lingji"]`);
    await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 2;', 'the Lingji filter did not leave two reports', {
      args: [`${ARCHIVE} .report-archive-list [role=listitem] article`],
    });
    await click(driver, `${ARCHIVE} .report-archive-family button[data-family="all"]`);
    await setField(driver, `${ARCHIVE} .report-archive-search input`, 'lantern');
    await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 1;', 'the search did not find the dream', {
      args: [`${ARCHIVE} .report-archive-list [role=listitem] article[data-report-type="jiemeng"]`],
    });
    assert.deepEqual(await listedTypes(driver), ['jiemeng']);
    await click(driver, `${ARCHIVE} .report-archive-status button[data-status="generating"]`);
    await visible(driver, `${ARCHIVE} .report-archive-empty`);
    await click(driver, `${ARCHIVE} .report-archive-status button[data-status="all"]`);
    await click(driver, `${ARCHIVE} .report-archive-result-heading button`);
    await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 5;', 'clearing the filters did not bring all five back', {
      args: [`${ARCHIVE} .report-archive-list [role=listitem] article`],
    });
  });

  it('opens the bazi report in its reader and prints it to an A4 PDF without the chat', async () => {
    const { driver } = app;
    await click(driver, `${ENTRY('bazi_analysis')} button`);
    await visible(driver, `${READER} .ziwei-report-document`, 30000);
    assert.equal(await text(driver, `${READER} .report-archive-reader-title h1`), 'Personal structure');
    await visible(driver, `${CHAT} .ziwei-chat-open`, 20000);
    rmSync(pdfPath, { force: true });
    await click(driver, `${READER} .report-archive-print`);
    const info = await waitPdf(driver, pdfPath);
    assertA4(info, 'portrait');
    const printed = pdfText(pdfPath).normalize('NFKC');
    assert.ok(printed.includes('Personal structure'), 'the PDF carries the report type');
    assert.ok(printed.includes(PERSON), 'the PDF carries the document');
    assert.ok(!printed.includes('Ask a follow-up'), 'the chat is not printed');
    assert.ok(!printed.includes('Print report'), 'the buttons are not printed');
  });

  it('answers a question in the chat below the report', async () => {
    const { driver } = app;
    await openReportChat(driver, CHAT);
    await type(driver, `${CHAT} textarea`, 'Which part of this report matters most?');
    await click(driver, `${CHAT} .ziwei-chat-composer button`);
    await visible(driver, `${CHAT} article.assistant`, 60000);
    assert.equal(await text(driver, `${CHAT} article.user p`), 'Which part of this report matters most?');
    assert.ok((await text(driver, `${CHAT} article.assistant`)).length > 'Kestrane AI'.length);
    await screenshot(driver, 'report-archive-chat.png');
  });

  it('opens a Lingji report without the chat', async () => {
    const { driver } = app;
    await click(driver, `${READER} .report-archive-back`);
    await click(driver, `${ENTRY('jiemeng')} button`);
    await visible(driver, `${READER} .ziwei-report-document`, 30000);
    assert.ok((await text(driver, `${READER} .report-archive-reader-meta`)).includes(DREAM));
    assert.equal(await driver.executeScript('return !!document.querySelector(arguments[0]);', CHAT), false);
    await click(driver, `${READER} .report-archive-back`);
    await visible(driver, `${ARCHIVE} .report-archive-list`);
  });

  it('cuts no archive text at 1366×768 in seven languages', async () => {
    const { driver } = app;
    const startLanguage = await driver.executeScript(`return document.querySelector('.language-switcher select').value;`);
    await driver.manage().window().setRect({ width: 1366, height: 768 });
    await waitFor(driver, 'return window.innerWidth <= 1366 && window.innerHeight <= 768;', 'the window did not take 1366×768');
    const found = [];
    try {
      for (const code of LANGUAGES) {
        await selectLanguage(driver, code, { matches: langScript });
        await openArchive(driver);
        found.push(
          ...(await textCuts(driver, { within: `${ARCHIVE} *`, allowed: MEANT_TO_SCROLL_OR_ELLIPSIZE, shot: `report-archive-layout-${code}-list.png` })).map(
            (cut) => `${code} list: ${cut}`,
          ),
        );
        await scrollToEntry(driver, 'bazi_analysis');
        await click(driver, `${ENTRY('bazi_analysis')} button`);
        await visible(driver, `${READER} .ziwei-report-document`, 30000);
        found.push(
          ...(
            await textCuts(driver, {
              within: `${READER} .report-archive-reader-header *`,
              allowed: MEANT_TO_SCROLL_OR_ELLIPSIZE,
              shot: `report-archive-layout-${code}-reader.png`,
            })
          ).map((cut) => `${code} reader: ${cut}`),
        );
        await click(driver, `${READER} .report-archive-back`);
      }
    } finally {
      await selectLanguage(driver, startLanguage, { matches: langScript });
      await waitStored(driver, startLanguage);
    }
    assert.deepEqual(found, [], 'archive text cut');
  });
});
