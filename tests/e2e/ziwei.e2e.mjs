// The ziwei chart of stored records in the real window: the worked birth's
// major stars in their palaces, the year layer of a far analysis date, the
// late-Zi setting moving a 23:30 birth's chart, a palace reading from the
// stand-in and the local reference when the route fails, a PNG export through
// html-to-image in WebKit and a print to an A4 landscape PDF; screenshots in
// simplified Chinese and English.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { command, openApp, outputDir, patience } from './harness.mjs';
import {
  click,
  closeSignedOut,
  recordToasts,
  saveChartRecord,
  screenshot,
  SHANGHAI,
  signInAsNewUser,
  standin,
  waitFor,
  waitSignedIn,
  waitToast,
} from './signin.mjs';
import { assertA4, closePortal, decodePng, langScript, openPortal, pdfText, selectLanguage, setField, waitPdf } from './steps.mjs';

const saveDir = resolve(outputDir, 'ziwei');
const savePath = resolve(saveDir, 'ziwei-chart.png');
const pdfPath = resolve(saveDir, 'ziwei-chart.pdf');

// 1984-02-02 00:30 in Shanghai (甲子年正月初一, 早子时), male. Worked by hand
// from the classical rules: 命宫 on 寅, 火六局, 紫微 on 酉, which puts 天机 on 申,
// 太阳 on 午, 武曲 on 巳, 天同 on 辰 and 廉贞 on 丑; 天府 mirrors 紫微 onto 未 and
// its series runs 太阴 申, 贪狼 酉, 巨门 戌, 天相 亥, 天梁 子, 七杀 丑, 破军 巳.
const WORKED = { name: 'Worked Ziwei', birth: '1984-02-01T16:30:00.000Z', gender: 'male' };
const WORKED_MAJORS = {
  紫微: '酉', 天机: '申', 太阳: '午', 武曲: '巳', 天同: '辰', 廉贞: '丑',
  天府: '未', 太阴: '申', 贪狼: '酉', 巨门: '戌', 天相: '亥', 天梁: '子', 七杀: '丑', 破军: '巳',
};
// 1984-03-02 23:30 is 正月三十's late 子 hour: counted as the next day it
// charts like 二月初一, kept on its day it charts like 正月三十.
const LATE_ZI = { name: 'Late Zi Ziwei', birth: '1984-03-02T15:30:00.000Z', gender: 'female' };
const PALACE_ROUTE = '/v1/ziwei/palaceReading';

async function openRecord(driver, name) {
  await waitFor(
    driver,
    `const card = [...document.querySelectorAll('.record-card')].find((c) => c.querySelector('strong')?.textContent === arguments[0]);
     if (!card) return false;
     if (card.getAttribute('aria-pressed') !== 'true') card.click();
     return card.getAttribute('aria-pressed') === 'true' && !!document.querySelector('.ziwei-board');`,
    `the record ${name} does not open on a ziwei board`,
    { args: [name], timeout: 20000 },
  );
  await waitFor(
    driver,
    'return document.querySelector(".ziwei-record-name")?.textContent === arguments[0];',
    `the board is not ${name}'s`,
    { args: [name] },
  );
}

/** Every major star on the board with the branch of its palace. */
const boardMajors = (driver) =>
  driver.executeScript(`
    const out = {};
    for (const cell of document.querySelectorAll('.ziwei-board .ziwei-palace'))
      for (const star of cell.querySelectorAll('.ziwei-major-star')) out[star.dataset.star] = cell.dataset.branch;
    return out;`);

/**
 * The board is a square 490 to 760 px wide that fills the height the header
 * and the control bar leave (so a header wrapped in a long language never
 * pushes it out of the window), the inspector 270 to 310 px beside it 13 px
 * apart, and both stand whole on the screen without scrolling the workspace.
 */
async function assertLayoutFits(driver, when) {
  // Measure the text in its own font, not a fallback that is still loading.
  await waitFor(driver, 'return document.fonts.status === "loaded";', 'the fonts did not load');
  const m = await driver.executeScript(`
    const box = (css) => document.querySelector(css).getBoundingClientRect();
    const board = box('.ziwei-board'), inspector = box('.ziwei-inspector'), workspace = box('.ziwei-workspace'), controls = box('.ziwei-controls');
    const pad = parseFloat(getComputedStyle(document.querySelector('.ziwei-workspace')).paddingBottom);
    return { innerHeight, board: { left: board.left, right: board.right, top: board.top, bottom: board.bottom, width: board.width, height: board.height },
      inspector: { left: inspector.left, width: inspector.width, bottom: inspector.bottom },
      controlsBottom: controls.bottom, workspaceBottom: workspace.bottom - pad, scrollTop: document.querySelector('.ziwei-workspace').scrollTop };`);
  const room = m.workspaceBottom - m.board.top;
  const expected = Math.min(760, Math.max(490, room));
  const at = `${when}: ${JSON.stringify(m)}`;
  assert.ok(Math.abs(m.board.width - expected) < 1.5, at);
  assert.ok(Math.abs(m.board.width - m.board.height) < 1, at);
  assert.ok(m.board.top >= m.controlsBottom, at);
  assert.ok(m.inspector.width >= 270 && m.inspector.width <= 310, at);
  assert.ok(Math.abs(m.inspector.left - m.board.right - 13) < 1, at);
  assert.equal(m.scrollTop, 0, at);
  assert.ok(m.board.bottom <= m.workspaceBottom + 1, at);
  assert.ok(m.inspector.bottom <= m.workspaceBottom + 1, at);
}

describe('ziwei chart', () => {
  let app;
  let portal;
  before(async () => {
    portal = await openPortal({ saveDir, savePath, pdfPath });
    app = await openApp();
    await app.driver.manage().setTimeouts({ script: patience(60000) });
  });
  after(async () => {
    await standin('/__standin/faults', { method: 'DELETE' }).catch(() => undefined);
    // Leave the keyring empty for the files after this one, whatever failed.
    await closeSignedOut(app);
    closePortal(portal);
  });

  it('shows the worked birth with its major stars in their palaces', async () => {
    const { driver } = app;
    await selectLanguage(driver, 'en', { matches: langScript });
    await signInAsNewUser(driver);
    await saveChartRecord(driver, { ...WORKED, place: SHANGHAI });
    await saveChartRecord(driver, { ...LATE_ZI, place: SHANGHAI });
    // The list shows what the server holds after a fresh start.
    await app.close();
    app = await openApp();
    await app.driver.manage().setTimeouts({ script: patience(60000) });
    await waitSignedIn(app.driver);
    await click(app.driver, '.metaphysics-system-switch button', { index: 1 });
    await openRecord(app.driver, WORKED.name);
    assert.deepEqual(await boardMajors(app.driver), WORKED_MAJORS);
    // The soul palace is selected at first; the body palace shares it.
    await waitFor(app.driver, 'return document.querySelector(".ziwei-palace.selected")?.dataset.branch === "寅";', 'the soul palace is not selected');
    assert.equal(await app.driver.executeScript('return document.querySelector(".ziwei-centre [data-bureau]").dataset.bureau;'), '火六局');
    await assertLayoutFits(app.driver, 'natal layer in English');
  });

  it('keeps the board whole in longer languages and a smaller window', async () => {
    const { driver } = app;
    for (const [width, height] of [[1440, 900], [1366, 768]]) {
      await driver.manage().window().setRect({ width, height });
      await waitFor(driver, 'return innerWidth === arguments[0] && innerHeight === arguments[1];', `the window is not ${width} × ${height}`, {
        args: [width, height],
      });
      for (const code of ['es', 'th']) {
        await selectLanguage(driver, code, { matches: langScript });
        await waitFor(
          driver,
          'return document.querySelector(".ziwei-print")?.textContent !== "Print chart";',
          `the chart did not switch to ${code}`,
        );
        await assertLayoutFits(driver, `${code} at ${width} × ${height}`);
      }
    }
    await selectLanguage(driver, 'en', { matches: langScript });
    await driver.manage().window().setRect({ width: 1440, height: 900 });
    await waitFor(driver, 'return innerWidth === 1440 && innerHeight === 900;', 'the window did not return to 1440 × 900');
  });

  it('shows the year layer of an analysis date in 2060', async () => {
    const { driver } = app;
    await click(driver, '.ziwei-controls button[data-layer="yearly"]');
    await setField(driver, '.ziwei-date input', '2060-06-15');
    // 2060 is a 庚辰 year: its 命宫 stands on 辰.
    await waitFor(
      driver,
      `const box = document.querySelector('.ziwei-period-box[data-period="yearly"]');
       return !!box && box.textContent.includes('2060-06-15') && box.textContent.includes('庚辰');`,
      'the centre does not show the 2060 year',
    );
    await waitFor(driver, 'return document.querySelector(".ziwei-palace.selected")?.dataset.branch === "辰";', 'the year 命宫 is not selected');
    assert.equal(
      await driver.executeScript('return document.querySelector(".ziwei-palace.period-focus [data-layer-badge=yearly]")?.closest(".ziwei-palace").dataset.branch;'),
      '辰',
    );
    // Each cell writes the palace's natal name under its name in the year.
    const names = await driver.executeScript(`
      const cell = document.querySelector('.ziwei-palace[data-branch="辰"]');
      const name = cell.querySelector('.ziwei-palace-name strong').getBoundingClientRect();
      const natal = cell.querySelector('.ziwei-natal-name');
      return { text: natal.textContent, below: natal.getBoundingClientRect().top >= name.bottom - 1 };`);
    assert.deepEqual(names, { text: '福德', below: true });
    await assertLayoutFits(driver, 'year layer in English');
    await screenshot(driver, 'ziwei-year-en.png');
  });

  it('moves the 23:30 birth’s chart when the late-Zi setting changes', async () => {
    const { driver } = app;
    await recordToasts(driver);
    await openRecord(driver, LATE_ZI.name);
    const forward = await boardMajors(driver);
    await click(driver, '.ziwei-late-zi input');
    await waitToast(driver, /^Late-Zi rule saved\.$/);
    await waitFor(driver, 'return document.querySelector(".ziwei-workspace")?.dataset.dayDivide === "current";', 'the setting did not turn');
    const current = await boardMajors(driver);
    assert.notDeepEqual(current, forward);
    // The stored preference says so too.
    const prefs = await command(driver, 'get_desktop_preferences');
    assert.equal(prefs.value?.ziweiDayDivide, 'current', JSON.stringify(prefs));
    await click(driver, '.ziwei-late-zi input');
    await waitFor(driver, 'return document.querySelector(".ziwei-workspace")?.dataset.dayDivide === "forward";', 'the setting did not turn back');
    assert.deepEqual(await boardMajors(driver), forward);
  });

  it('reads a palace from the stand-in', async () => {
    const { driver } = app;
    await openRecord(driver, WORKED.name);
    await click(driver, '.ziwei-controls button[data-layer="natal"]');
    await click(driver, '.ziwei-palace[data-branch="戌"]');
    await click(driver, '.ziwei-read-palace');
    await waitFor(
      driver,
      'const t = document.querySelector(".ziwei-reading-text[data-source=server]"); return !!t && t.textContent.includes("sample reading");',
      'no palace reading from the stand-in',
      { timeout: 15000 },
    );
    const asked = await standin('/__standin/requests');
    const body = JSON.parse(asked.filter((r) => r.path === PALACE_ROUTE).at(-1).body);
    assert.equal(body.palace, '财帛');
  });

  it('shows the error in English and the local star reference in simplified Chinese when the reading fails', async () => {
    const { driver } = app;
    await standin('/__standin/faults', { method: 'POST', body: { path: PALACE_ROUTE, method: 'POST', status: 500, times: 0 } });
    // 迁移 on 申 holds 天机 and 太阴.
    await click(driver, '.ziwei-palace[data-branch="申"]');
    await click(driver, '.ziwei-read-palace');
    await waitFor(driver, 'return !!document.querySelector(".ziwei-reading-error")?.textContent;', 'no error shown in English');
    assert.equal(await driver.executeScript('return !!document.querySelector(".ziwei-reading-text");'), false);

    await selectLanguage(driver, 'zh-Hans', { matches: langScript });
    await click(driver, '.ziwei-read-palace');
    const text = await waitFor(
      driver,
      'const t = document.querySelector(".ziwei-reading-text[data-source=local]"); return t ? t.textContent : null;',
      'no local reference',
      { timeout: 15000 },
    );
    assert.ok(text.includes('网络解读不可用，已显示本地星曜参考'), text);
    assert.ok(text.includes('天机') && text.includes('太阴'), text);
    assert.equal(await driver.executeScript('return document.querySelector(".ziwei-reading-error");'), null);
    await standin('/__standin/faults', { method: 'DELETE' });
    await assertLayoutFits(driver, 'a palace reading in simplified Chinese');
    await screenshot(driver, 'ziwei-reading-zh-Hans.png');
  });

  it('exports the board as a PNG', async () => {
    const { driver } = app;
    await recordToasts(driver);
    const box = await driver.executeScript(`
      const board = document.querySelector('.ziwei-board').getBoundingClientRect();
      const cell = document.querySelector('.ziwei-palace[data-branch="酉"] .ziwei-major-star[data-star="紫微"]').getBoundingClientRect();
      return { width: board.width, left: cell.left - board.left, top: cell.top - board.top, right: cell.right - board.left, bottom: cell.bottom - board.top };`);
    await click(driver, '.ziwei-export');
    await waitToast(driver, /^命盘图片已保存：/);
    assert.ok(existsSync(savePath));
    const png = decodePng(savePath);
    assert.equal(png.width, 2 * Math.ceil(box.width));
    // 紫微 is drawn in its violet.
    const n = png.count(Math.floor(2 * box.left), Math.floor(2 * box.top), Math.ceil(2 * box.right), Math.ceil(2 * box.bottom), [0x76, 0x54, 0xa0]);
    assert.ok(n > 30, `紫微 drawn in violet (${n} pixels)`);
  });

  it('prints the chart to an A4 landscape PDF', async () => {
    const { driver } = app;
    // Printed in English: the PDF's text layer keeps Latin text whole, where it
    // may drop CJK characters.
    await selectLanguage(driver, 'en', { matches: langScript });
    await waitFor(driver, 'return document.querySelector(".ziwei-print")?.textContent === "Print chart";', 'the chart did not switch language');
    rmSync(pdfPath, { force: true });
    await click(driver, '.ziwei-print');
    const info = await waitPdf(driver, pdfPath);
    assertA4(info, 'landscape');
    assert.match(info, /Pages:\s+1\n/);
    // Lines wrap where the layout breaks them; compare with single blanks.
    const text = pdfText(pdfPath).normalize('NFKC').replace(/\s+/g, ' ');
    for (const shown of ['Worked Ziwei', 'Twelve-palace chart', 'Real chart · calculated locally']) assert.ok(text.includes(shown), `the PDF shows ${shown}`);
    // The control bar, the header's buttons and the inspector stay off paper.
    for (const hidden of ['Print chart', 'Palace details', 'Natal']) assert.ok(!text.includes(hidden), `the PDF leaves out ${hidden}`);
  });
});
