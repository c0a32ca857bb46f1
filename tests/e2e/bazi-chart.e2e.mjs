// The bazi chart of a stored record in the real window: its pillars against a
// count of days, the late-Zi sect moving a 23:30 birth's day, the luck-cycle
// navigator walking down to a day, the inspector's width surviving a restart,
// a PNG export through html-to-image in WebKit and a print to an A4 landscape
// PDF; screenshots in simplified Chinese and English.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { createRequire } from 'node:module';
import { openApp, outputDir, patience, root } from './harness.mjs';
import {
  click,
  closeSignedOut,
  recordToasts,
  saveChartRecord,
  screenshot,
  signInAsNewUser,
  visible,
  waitFor,
  waitSignedIn,
  waitToast,
} from './signin.mjs';
import { assertA4, chooseLevel, closePortal, decodePng, langScript, openPortal, pdfText, selectLanguage, waitPdf } from './steps.mjs';

// The driver's package lives with the front end's dependencies.
const { Origin } = createRequire(resolve(root, 'web/package.json'))('selenium-webdriver');
const saveDir = resolve(outputDir, 'bazi-chart');
const savePath = resolve(saveDir, 'bazi-chart.png');
const pdfPath = resolve(saveDir, 'bazi-chart.pdf');

const STEMS = '甲乙丙丁戊己庚辛壬癸';
const BRANCHES = '子丑寅卯辰巳午未申酉戌亥';
const STEM_ELEMENTS = '木木火火土土金金水水';
const BRANCH_ELEMENTS = '水土木木土火火土金金土水';
const COLOURS = { 土: [0x71, 0x3e, 0x11], 木: [0x23, 0xc5, 0x5e], 水: [0x3c, 0x81, 0xf6], 火: [0xed, 0x44, 0x43], 金: [0xe9, 0xb3, 0x09] };

/** The pillar of a civil day, counted from 2000-01-01, a 戊午 day (the 55th of the cycle). */
function dayPillar(y, m, d) {
  const days = Math.round((Date.UTC(y, m - 1, d) - Date.UTC(2000, 0, 1)) / 86400000);
  const i = (((54 + days) % 60) + 60) % 60;
  return STEMS[i % 10] + BRANCHES[i % 12];
}

/** The 子 hour of a day: 甲 and 己 days open at 甲子, 乙 and 庚 at 丙子, 丙 and 辛 at 戊子 … */
const ziHour = (dayStem) => `${STEMS[(STEMS.indexOf(dayStem) % 5) * 2]}子`;

// Born 2001-05-15 23:30 in Shanghai (15:30 UTC, no daylight saving that year).
// 2001 is a 辛巳 year; 立夏 fell on May 5, opening the 巳 month, which a 辛
// year starts with 癸巳. Midnight keeps the day; the late-Zi sect moves it to
// the next one. Either way the hour is the 子 hour that opens the next day.
const BIRTH = '2001-05-15T15:30:00.000Z';
const SAME_DAY = dayPillar(2001, 5, 15);
const NEXT_DAY = dayPillar(2001, 5, 16);
const EXPECTED_MIDNIGHT = ['辛巳', '癸巳', SAME_DAY, ziHour(NEXT_DAY[0])];
const EXPECTED_LATE_ZI = ['辛巳', '癸巳', NEXT_DAY, ziHour(NEXT_DAY[0])];

const cellTexts = (driver, row) =>
  driver.executeScript(
    `return [...document.querySelectorAll('.bazi-table tr[data-row="' + arguments[0] + '"] td .bazi-glyph')].map((e) => e.textContent);`,
    row,
  );

async function shownPillars(driver) {
  const stems = await cellTexts(driver, 'stem');
  const branches = await cellTexts(driver, 'branch');
  return stems.map((s, i) => s + branches[i]);
}

async function waitPillars(driver, expected, message) {
  await waitFor(
    driver,
    `const s = [...document.querySelectorAll('.bazi-table tr[data-row="stem"] td .bazi-glyph')].map((e) => e.textContent);
     const b = [...document.querySelectorAll('.bazi-table tr[data-row="branch"] td .bazi-glyph')].map((e) => e.textContent);
     return JSON.stringify(s.map((x, i) => x + b[i]).slice(0, 4)) === arguments[0];`,
    message,
    { args: [JSON.stringify(expected)], timeout: 15000 },
  );
}

const inspectorWidth = (driver) =>
  driver.executeScript('return Math.round(document.querySelector(".bazi-inspector").getBoundingClientRect().width);');

describe('bazi chart', () => {
  let app;
  let portal;
  before(async () => {
    portal = await openPortal({ saveDir, savePath, pdfPath });
    app = await openApp();
    await app.driver.manage().setTimeouts({ script: patience(60000) });
  });
  after(async () => {
    // Leave the keyring empty for the files after this one, whatever failed.
    await closeSignedOut(app);
    closePortal(portal);
  });

  it('opens a stored record on the pillars a count of days gives', async () => {
    const { driver } = app;
    await selectLanguage(driver, 'en', { matches: langScript });
    await signInAsNewUser(driver);
    await saveChartRecord(driver, {
      bazi: EXPECTED_MIDNIGHT.join(''),
      birth: BIRTH,
      name: 'Lin Chart',
      gender: 'female',
      place: { location: 'Shanghai', latitude: 31, longitude: 121 },
    });
    // The list shows what the server holds after a fresh start.
    await app.close();
    app = await openApp();
    await app.driver.manage().setTimeouts({ script: patience(60000) });
    await waitSignedIn(app.driver);
    await visible(app.driver, '.bazi-chart-view', 20000);
    await waitFor(app.driver, 'return document.querySelector(".bazi-record-name")?.textContent.includes("Lin Chart");', 'the record is not shown');
    await waitPillars(app.driver, EXPECTED_MIDNIGHT, 'the chart does not show the counted pillars');
  });

  it('moves the day pillar of the 23:30 birth when the late-Zi sect is switched on', async () => {
    const { driver } = app;
    await recordToasts(driver);
    await click(driver, '.bazi-inspector-tabs [data-tab="parameters"]');
    await click(driver, 'input[data-setting="lateZiSect"]');
    await waitPillars(driver, EXPECTED_LATE_ZI, 'the day pillar did not move to the next day');
    assert.deepEqual((await shownPillars(driver)).slice(0, 4), EXPECTED_LATE_ZI);
    await click(driver, 'input[data-setting="lateZiSect"]');
    await waitPillars(driver, EXPECTED_MIDNIGHT, 'the day pillar did not move back');
  });

  it('walks the navigator from a decade to a year, a month and a day', async () => {
    const { driver } = app;
    await click(driver, '.bazi-tab[data-tab="professional"]');
    await visible(driver, '.bazi-fortune');
    const headers = () =>
      driver.executeScript('return [...document.querySelectorAll(".bazi-table thead th[data-group=moving]")].map((e) => e.textContent);');
    await waitFor(driver, 'return document.querySelectorAll(".bazi-table thead th[data-group=moving]").length === 4;', 'no luck columns');

    await chooseLevel(driver, 'decade', 3);
    const decadeToast = await waitToast(driver, /^Decade .+ selected\.$/);
    const decadePillar = / (\S+) selected/.exec(decadeToast)[1];
    assert.ok((await headers())[0].includes('Decade'));
    const decadeCell = await driver.executeScript(
      'const i = [...document.querySelectorAll(".bazi-table thead th")].findIndex((e) => e.dataset.group === "moving"); return [...document.querySelectorAll(".bazi-table tr[data-row=stem] td")][i - 1].querySelector(".bazi-glyph").textContent + [...document.querySelectorAll(".bazi-table tr[data-row=branch] td")][i - 1].querySelector(".bazi-glyph").textContent;',
    );
    assert.equal(decadeCell, decadePillar);

    await chooseLevel(driver, 'year', 4);
    const yearToast = await waitToast(driver, /^Year \d{4} \(.+\) selected\.$/);
    const year = Number(/Year (\d{4})/.exec(yearToast)[1]);
    // A year's pillar by count: 1984 was 甲子.
    const yearPillar = STEMS[(((year - 1984) % 10) + 10) % 10] + BRANCHES[(((year - 1984) % 12) + 12) % 12];
    assert.ok(yearToast.includes(yearPillar), `${yearToast} names ${yearPillar}`);

    await chooseLevel(driver, 'month', 5);
    await chooseLevel(driver, 'day', 6);
    const dayOption = await driver.executeScript(
      'const s = document.querySelector("select[data-level=day]"); return s.options[s.selectedIndex].textContent;',
    );
    // The day's pillar by the count of days, from its month/day label.
    const [label, pillar] = dayOption.split(' · ');
    const [m, d] = label.split('/').map(Number);
    assert.equal(pillar, dayPillar(year, m, d));
    await waitFor(driver, 'return [...document.querySelectorAll(".bazi-fortune-path li")].length === 5;', 'no path');
    assert.equal(await driver.executeScript('return document.querySelector("select[data-level=decade]").value;'), '3');
    assert.equal(await driver.executeScript('return document.querySelector("select[data-level=year]").value;'), '4');
    const moving = await headers();
    assert.equal(moving.length, 4);
    await screenshot(driver, 'bazi-chart-en.png');
  });

  it('exports the chart as a PNG that shows its pillars', async () => {
    const { driver } = app;
    await click(driver, '.bazi-tab[data-tab="basic"]');
    await waitFor(driver, 'return document.querySelectorAll(".bazi-table thead th[data-group]").length === 4;', 'not the basic sheet');
    // Where each natal glyph sits while the export runs (its heading shown,
    // its controls left out), measured from the surface's top left corner:
    // the image is drawn from that state.
    await driver.executeScript(`
      window.__exportLayout = null;
      const surface = document.querySelector('.bazi-export-surface');
      const measure = () => {
        if (window.__exportLayout || !surface.querySelector('.bazi-export-heading')) return;
        const box = surface.getBoundingClientRect();
        const glyphs = [...surface.querySelectorAll('.bazi-table tr[data-row="stem"] .bazi-glyph, .bazi-table tr[data-row="branch"] .bazi-glyph')]
          .map((e) => { const r = e.getBoundingClientRect(); return { text: e.textContent, left: r.left - box.left, right: r.right - box.left, top: r.top - box.top, bottom: r.bottom - box.top }; });
        window.__exportLayout = { width: box.width, glyphs };
      };
      new MutationObserver(measure).observe(surface, { attributes: true, childList: true, subtree: true });`);
    await click(driver, '.bazi-export');
    await waitToast(driver, /^Saved .+\.$/);
    assert.ok(existsSync(savePath));
    const layout = await driver.executeScript('return window.__exportLayout;');
    assert.ok(layout, 'the export never showed its heading');
    const png = decodePng(savePath);
    assert.equal(png.width, 2 * Math.ceil(layout.width));
    assert.equal(layout.glyphs.length, 8);
    for (const g of layout.glyphs) {
      const element = STEMS.includes(g.text) ? STEM_ELEMENTS[STEMS.indexOf(g.text)] : BRANCH_ELEMENTS[BRANCHES.indexOf(g.text)];
      const n = png.count(Math.floor(2 * g.left), Math.floor(2 * g.top), Math.ceil(2 * g.right), Math.ceil(2 * g.bottom), COLOURS[element]);
      assert.ok(n > 30, `${g.text} drawn in its ${element} colour (${n} pixels)`);
    }
    // The glyphs of the chart are the record's pillars.
    const texts = layout.glyphs.map((g) => g.text);
    assert.deepEqual(texts.slice(0, 4).map((stem, i) => stem + texts[4 + i]), EXPECTED_MIDNIGHT);
  });

  it('prints the chart to an A4 landscape PDF', async () => {
    const { driver } = app;
    rmSync(pdfPath, { force: true });
    await click(driver, '.bazi-print');
    const info = await waitPdf(driver, pdfPath);
    assertA4(info, 'landscape');
    const text = pdfText(pdfPath);
    // The PDF's text layer may write a character through its radical's
    // compatibility form (⼟ for 土); NFKC folds those back.
    const folded = text.normalize('NFKC');
    for (const pillar of EXPECTED_MIDNIGHT) assert.ok(folded.includes(pillar[0]), `the PDF shows ${pillar[0]}`);
  });

  it('keeps the inspector width it was dragged to across a restart', async () => {
    const { driver } = app;
    const before = await inspectorWidth(driver);
    const handle = await visible(driver, '.bazi-inspector-resize');
    await driver.actions().move({ origin: handle }).press().move({ x: -120, y: 0, origin: Origin.POINTER }).release().perform();
    await waitFor(driver, 'return Math.round(document.querySelector(".bazi-inspector").getBoundingClientRect().width) === arguments[0];', 'the inspector did not widen', {
      args: [Math.min(520, before + 120)],
    });
    await app.close();
    app = await openApp();
    await waitSignedIn(app.driver);
    await visible(app.driver, '.bazi-inspector-resize', 20000);
    await waitFor(app.driver, 'return Math.round(document.querySelector(".bazi-inspector").getBoundingClientRect().width) === arguments[0];', 'the width was not kept', {
      args: [Math.min(520, before + 120)],
    });
  });

  it('draws the chart in simplified Chinese', async () => {
    const { driver } = app;
    await selectLanguage(driver, 'zh-Hans', { matches: langScript });
    await waitFor(driver, 'return document.querySelector(".bazi-tab[data-tab=basic]").textContent !== "Basic chart";', 'the chart did not switch language');
    await click(driver, '.bazi-table tr[data-row="stem"] td:nth-of-type(3) button');
    const READING_HEADING = '.bazi-inspector .bazi-reference :is(h1, h2, h3, h4, h5, h6)';
    await waitFor(driver, 'return !!document.querySelector(arguments[0]);', 'no reading in the inspector', { timeout: 15000, args: [READING_HEADING] });
    const heading = await driver.executeScript('return document.querySelector(arguments[0]).textContent;', READING_HEADING);
    assert.ok(heading.startsWith(`${SAME_DAY[0]}象`), heading);
    await screenshot(driver, 'bazi-chart-zh-Hans.png');
  });
});
