// The xiao liu ren tool in the real window, against the stand-in: a cast by
// the heart number 123 walks 大安, 留连 and ends on 赤口, shown in English and in
// simplified Chinese; it is saved, found in the archive after a restart, and
// its AI report is ordered, followed until it is written, read and printed to
// PDF. The stand-in's report-job controls move the report, so nothing waits on
// a clock.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import { resolve } from 'node:path';
import { command, openApp, outputDir } from './harness.mjs';
import {
  click,
  closeSignedOut,
  freshDestination,
  holdReports,
  openSignInDialog,
  recordToasts,
  releaseReports,
  screenshot,
  signInByCode,
  standin,
  text,
  type,
  visible,
  waitFor,
  waitSignedIn,
  waitToast,
} from './signin.mjs';

const TOOL = '.xiaoliu-tool';
const FORM = `${TOOL} .workshop-form-card`;
const CARD = `${TOOL} .workshop-result-card`;
const GRID = `${CARD} .xiaoliu-palace-grid`;
const MATTER = `Will the journey go well? ${Date.now() % 100000}`;
const saveDir = resolve(outputDir, 'xiaoliuren');
const pdfPath = resolve(saveDir, 'xiaoliuren-report.pdf');

async function waitPdf(driver) {
  return driver.wait(
    async () => {
      if (!existsSync(pdfPath) || statSync(pdfPath).size === 0) return false;
      try {
        return execFileSync('pdfinfo', [pdfPath], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
      } catch {
        return false; // still being written
      }
    },
    30000,
    'no readable PDF',
  );
}

const setLanguage = (driver, code) =>
  driver.wait(
    async () => {
      if ((await driver.executeScript('return document.documentElement.lang;')) === code) return true;
      await driver.executeScript(
        `const s = document.querySelector('.language-switcher select');
         Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, arguments[0]);
         s.dispatchEvent(new Event('change', { bubbles: true }));`,
        code,
      );
      return false;
    },
    15000,
    `the window did not switch to ${code}`,
  );

/** Sets a React-controlled select as a user's choice would. */
async function choose(driver, css, value) {
  await visible(driver, css);
  await driver.executeScript(
    `const s = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, arguments[1]);
     s.dispatchEvent(new Event('change', { bubbles: true }));`,
    css,
    value,
  );
  await waitFor(driver, 'return document.querySelector(arguments[0]).value === arguments[1];', `${css} did not take ${value}`, {
    args: [css, value],
  });
}

/** Clicks the button under `scope` whose text is `label`, once it is there and enabled. */
async function clickButton(driver, scope, label, timeout = 15000) {
  const index = await waitFor(
    driver,
    `const buttons = [...document.querySelectorAll(arguments[0] + ' button')];
     const at = buttons.findIndex((b) => b.textContent.trim() === arguments[1] && !b.disabled);
     return at >= 0 ? at + 1 : null;`,
    `no button "${label}" in ${scope}`,
    { args: [scope, label], timeout },
  );
  await click(driver, `${scope} button`, { index: index - 1 });
}

async function openTool(driver) {
  await click(driver, '.navigation-rail [data-target="divination"]');
  await click(driver, '.workshop-ribbon [data-tool="xiaoliuren"]', { timeout: 20000 });
  await visible(driver, FORM, 20000);
}

/** Waits for the archive row holding `matter`; answers its selector. */
async function archiveRow(driver, matter) {
  const index = await waitFor(
    driver,
    `const rows = [...document.querySelectorAll(arguments[0] + ' .workshop-history-row')];
     const at = rows.findIndex((row) => row.textContent.includes(arguments[1]));
     return at >= 0 ? at + 1 : null;`,
    'the record is not listed',
    { args: [CARD, matter], timeout: 20000 },
  );
  return `${CARD} .workshop-history-row:nth-child(${index})`;
}

describe('xiao liu ren tool', () => {
  let app;
  let recordId;
  before(async () => {
    await holdReports({ saveDir, pdfPath });
    app = await openApp();
  });
  after(async () => {
    if (app) {
      await setLanguage(app.driver, 'en').catch(() => undefined);
    }
    await closeSignedOut(app);
    await releaseReports();
  });

  it('casts the heart number 123: 大安, 留连, ending on 赤口', async () => {
    const { driver } = app;
    await setLanguage(driver, 'en');
    await openSignInDialog(driver);
    await signInByCode(driver, { method: 'email', destination: freshDestination('email') });
    await recordToasts(driver);
    await openTool(driver);
    await choose(driver, `${FORM} select`, 'travel');
    await click(driver, `${FORM} .workshop-method-switch button`, { index: 1 });
    await type(driver, `${FORM} textarea`, MATTER);
    // The field keeps only the digits 1 to 9.
    await type(driver, `${FORM} .xiaoliu-heart input`, '1a2 3');
    assert.equal(await driver.executeScript('return document.querySelector(arguments[0]).value;', `${FORM} .xiaoliu-heart input`), '123');
    await click(driver, `${FORM} .workshop-cast-button`);
    await waitToast(driver, /^Chart calculated/);
    await visible(driver, GRID, 15000);
    assert.equal(await text(driver, `${CARD} .xiaoliu-final`), 'Chi Kou');
    const final = await driver.executeScript(
      'return [...document.querySelectorAll(arguments[0])].map((cell) => cell.dataset.state);',
      `${GRID} [data-result="final"]`,
    );
    assert.deepEqual(final, ['chikou']);
    const steps = await driver.executeScript(
      'return [...document.querySelectorAll(arguments[0])].map((b) => b.querySelector("strong").textContent);',
      `${CARD} .xiaoliu-path button`,
    );
    assert.deepEqual(steps, ["Da'an", 'Liu Lian', 'Chi Kou']);
    const reading = await text(driver, `${CARD} .divination-reading`);
    assert.match(reading, /Chi Kou Hexagram/);
    assert.doesNotMatch(reading, /###|\*\*/);
    await screenshot(driver, 'xiaoliuren-result-en.png');

    await setLanguage(driver, 'zh-Hans');
    await waitFor(driver, 'return document.querySelector(arguments[0])?.textContent === "赤口";', 'the result is not shown in Chinese', {
      args: [`${CARD} .xiaoliu-final`],
    });
    assert.equal(await text(driver, `${CARD} .xiaoliu-fact-result dd`), '大安 / 留连 / 赤口');
    await screenshot(driver, 'xiaoliuren-result-zh-Hans.png');
    await setLanguage(driver, 'en');
    await waitFor(driver, 'return document.querySelector(arguments[0])?.textContent === "Chi Kou";', 'the result is not back in English', {
      args: [`${CARD} .xiaoliu-final`],
    });
  });

  it('saves the cast and finds it in the archive after a restart', async () => {
    let { driver } = app;
    await clickButton(driver, `${CARD} .workshop-actions`, 'Save chart');
    await waitToast(driver, /^The Xiao Liu Ren chart is synced\.$/);
    await visible(driver, `${CARD} .workshop-status[data-status="saved"]`);
    const listed = await command(driver, 'list_xiao_liu_ren_records', { limit: 20 });
    assert.equal(listed.ok, true, JSON.stringify(listed));
    const saved = listed.value.items.find((item) => item.matter === MATTER);
    assert.ok(saved, 'the server holds the record');
    recordId = saved.id;
    assert.deepEqual([saved.method, saved.heartNumber, saved.categoryKey], [1, 123, 'travel']);
    assert.match(saved.result, /^大安 \/ 留连 \/ 赤口 .时$/);

    await app.close();
    app = await openApp();
    ({ driver } = app);
    await waitSignedIn(driver);
    await recordToasts(driver);
    await openTool(driver);
    await click(driver, `${FORM} .workshop-history-entry`);
    const row = await archiveRow(driver, MATTER);
    assert.equal(await text(driver, `${row} .workshop-history-title strong`), 'Chi Kou');
    await screenshot(driver, 'xiaoliuren-archive.png');
    await click(driver, `${row} .workshop-history-open`);
    await visible(driver, GRID, 15000);
    assert.equal(await text(driver, `${CARD} .xiaoliu-final`), 'Chi Kou');
    assert.equal(await driver.executeScript('return document.querySelector(arguments[0]).value;', `${FORM} .xiaoliu-heart input`), '123');
  });

  it('orders the AI report, follows it until it is written and reads it', async () => {
    const { driver } = app;
    await clickButton(driver, `${CARD} .workshop-actions`, 'AI deep reading');
    await waitToast(driver, /^The Xiao Liu Ren report is queued/);
    await visible(driver, `${CARD} .workshop-progress`);
    await screenshot(driver, 'xiaoliuren-report-generating.png');

    // The next status read completes the report.
    await standin('/__standin/report-jobs', { method: 'POST', body: { hold: false, durationMs: 0 } });
    await waitToast(driver, /^The Xiao Liu Ren report is ready\.$/);
    await clickButton(driver, `${CARD} .workshop-actions`, 'Read report', 20000);
    await visible(driver, `${CARD} .workshop-report-view .liuyao-report`, 15000);
    assert.ok((await text(driver, `${CARD} .workshop-report-matter`)).startsWith(MATTER));
    assert.ok((await text(driver, `${CARD} .liuyao-report-body`)).length > 20, 'the report has a body');
    const listed = await command(driver, 'get_xiao_liu_ren_record', { recordId, locale: 'en' });
    assert.equal(listed.ok, true, JSON.stringify(listed));
    assert.equal(listed.value.status, 2);
    await screenshot(driver, 'xiaoliuren-report.png');
  });

  it('prints the report to an A4 portrait PDF without the form or the buttons', async () => {
    const { driver } = app;
    await clickButton(driver, `${CARD} .workshop-report-heading`, 'Print report');
    const info = await waitPdf(driver);
    const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
    assert.ok(size, info);
    assert.ok(Math.abs(Number(size[1]) - 595.28) < 1 && Math.abs(Number(size[2]) - 841.89) < 1, info);
    const printed = execFileSync('pdftotext', [pdfPath, '-'], { encoding: 'utf8' }).normalize('NFKC');
    assert.ok(printed.includes('Xiao Liu Ren deep reading'), 'the PDF carries the report title');
    assert.ok(!printed.includes('Print report'), 'the buttons are not printed');
    assert.ok(!printed.includes('Start Divination'), 'the form is not printed');
  });
});
