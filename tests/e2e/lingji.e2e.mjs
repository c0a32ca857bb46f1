// The Lingji workspace in the real window against the stand-in, as a new user
// meets it: the catalogue searched and its entries that lead elsewhere (the
// almanac, the daily hexagram, a bazi report); the bone weight worked out from
// a typed birth before signing in; then, signed in with two chart records made
// in the record editor, each record tool (naming, peach blossom, marriage
// match, partnership, lucky number, dream, life k-line) filled in through its
// form, saved, found in its history, its report ordered, read once the
// stand-in has written it and printed to a PDF, and the record deleted after
// the confirmation. The lucky-number radar and the k-line candles are checked
// as drawn. A server fault shows its text in the window's language with the
// input kept. The stand-in's report jobs take three seconds.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { command, openApp, outputDir } from './harness.mjs';
import {
  click,
  closeSignedOut,
  holdReports,
  recordToasts,
  releaseReports,
  screenshot,
  freshDestination,
  signInByCode,
  standin,
  text,
  visible,
  waitFor,
} from './signin.mjs';
import { enter, langFamily, selectLanguage, setField } from './steps.mjs';
import {
  chartTextFaults,
  deleteReading,
  english,
  makeChartRecord,
  openCatalogue,
  openTool,
  orderReport,
  printReport,
  recordTools,
  saveReading,
  TOOL,
} from './lingji-steps.mjs';

const saveDir = resolve(outputDir, 'lingji');
const pdfPath = resolve(saveDir, 'lingji-report.pdf');

const stamp = Date.now() % 100000;
const FIRST = `Lin ${stamp}`;
const SECOND = `Qiao ${stamp}`;
const TOOLS = recordTools({ first: FIRST, second: SECOND });
const CARDS = '.lingji-workspace .lingji-grid .lingji-card';

/** The ids of the catalogue cards shown. */
const shownCards = (driver) =>
  driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((c) => c.dataset.toolId);', CARDS);

/** Words of six letters or more in `text`, each once. */
const longWords = (text) => [...new Set(text.match(/[A-Za-z]{6,}/g) ?? [])];

// What each tool's drawn report is checked for beyond its text.
const DRAWN = {
  async hehuo(driver) {
    // The kind of partnership is stored in Chinese and named in the window's language.
    const heading = await text(driver, `${TOOL('hehuo')} .lingji-source-card h3`);
    assert.equal(heading, english('find', 'tools').hehuo);
  },
  async haoma(driver) {
    // One number: one card with its radar of seven dimensions.
    const RADAR = `${TOOL('haoma')} .lingji-report svg.haoma-radar`;
    await visible(driver, RADAR, 20000);
    const drawn = await driver.executeScript(
      `const svg = document.querySelector(arguments[0]);
       return {
         axes: svg.querySelectorAll('.haoma-radar-axis').length,
         labels: [...svg.querySelectorAll('.haoma-radar-label')].map((t) => t.textContent.trim()),
         vertices: svg.querySelector('.haoma-radar-value').getAttribute('points').trim().split(/\\s+/).length,
         box: svg.getBoundingClientRect().width,
       };`,
      RADAR,
    );
    assert.equal(drawn.axes, 7, JSON.stringify(drawn));
    assert.equal(drawn.vertices, 7, JSON.stringify(drawn));
    assert.equal(drawn.labels.length, 7, JSON.stringify(drawn));
    assert.ok(drawn.labels.every((l) => l !== '' && !/[\u3400-\u9fff]|\./u.test(l)), `radar labels: ${drawn.labels}`);
    assert.ok(drawn.box > 100, `the radar is ${drawn.box} px wide`);
    assert.deepEqual(await chartTextFaults(driver, RADAR), []);
  },
  async kline(driver, { periods }) {
    const CHART = `${TOOL('kline')} .lingji-report svg.kline-chart`;
    await visible(driver, CHART, 20000);
    const drawn = await driver.executeScript(
      `const svg = document.querySelector(arguments[0]);
       return {
         candles: svg.querySelectorAll('.kline-candle').length,
         bodies: [...svg.querySelectorAll('.kline-candle .kline-body')].filter((b) => b.getBBox().width > 0).length,
         grid: [...svg.querySelectorAll('.kline-grid text')].map((t) => t.textContent.trim()),
         labels: [...svg.querySelectorAll('.kline-label')].map((t) => t.textContent.trim()),
         sublabels: [...svg.querySelectorAll('.kline-sublabel')].map((t) => t.textContent.trim()),
       };`,
      CHART,
    );
    // A candle for each luck period the form laid out, at most ten; the value axis with its five lines.
    const expected = Math.min(10, periods);
    assert.equal(drawn.candles, expected, JSON.stringify(drawn));
    assert.equal(drawn.bodies, expected, JSON.stringify(drawn));
    assert.equal(drawn.grid.length, 5, JSON.stringify(drawn));
    assert.ok(drawn.grid.every((v) => /^-?\d+$/.test(v)), JSON.stringify(drawn.grid));
    assert.ok(drawn.labels.every((l) => l !== '') && drawn.sublabels.every((l) => l !== ''), JSON.stringify(drawn));
    assert.deepEqual(await chartTextFaults(driver, CHART), []);
  },
};

describe('the Lingji workspace', () => {
  let app;
  before(async () => {
    await holdReports({ saveDir, pdfPath });
    // Reports take three seconds to write: the tools follow their progress.
    await standin('/__standin/report-jobs', { method: 'POST', body: { hold: false, durationMs: 3000 } });
    app = await openApp();
    await selectLanguage(app.driver, 'en', { matches: langFamily });
    await recordToasts(app.driver);
  });
  after(async () => {
    await closeSignedOut(app);
    await releaseReports();
  });

  it('searches the catalogue, shows the empty result and clears it', async () => {
    const { driver } = app;
    await openCatalogue(driver);
    await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 17;', 'the catalogue does not list seventeen tools', {
      args: [CARDS],
    });
    await setField(driver, '.lingji-search input', 'dream');
    await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length < 17;', 'typing did not filter the catalogue', { args: [CARDS] });
    const found = await shownCards(driver);
    assert.ok(found.includes('jiemeng'), `the dream tool is not found: ${found}`);
    const texts = await driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((c) => c.textContent.toLowerCase());', CARDS);
    assert.ok(texts.every((t) => t.includes('dream')), `a card without the word is shown: ${texts}`);

    await setField(driver, '.lingji-search input', 'zqxv');
    await visible(driver, '.lingji-workspace .lingji-empty', 15000);
    assert.equal((await shownCards(driver)).length, 0);
    const empty = await text(driver, '.lingji-workspace .lingji-empty');
    assert.ok(empty.includes(english('desktop', 'lingji.noResults')), empty);
    assert.ok(empty.includes(english('desktop', 'lingji.noResultsDescription')), empty);
    await click(driver, '.lingji-workspace .lingji-empty button');
    await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 17;', 'clearing did not bring the tools back', { args: [CARDS] });
    assert.equal(await driver.executeScript('return document.querySelector(".lingji-search input").value;'), '');
  });

  it('opens the almanac and the daily hexagram from their entries without signing in', async () => {
    const { driver } = app;
    await openCatalogue(driver);
    await click(driver, '.lingji-card[data-tool-id="zeji"]');
    await visible(driver, '.calendar-workspace', 20000);
    await visible(driver, '.rail-button[data-target=calendar][aria-current=page]');
    await openCatalogue(driver);
    await click(driver, '.lingji-card[data-tool-id="dailyHexagram"]');
    await visible(driver, '.divination-workspace', 20000);
    await visible(driver, '.rail-button[data-target=divination][aria-current=page]');
  });

  it('works out the bone weight of a typed birth before signing in', async () => {
    const { driver } = app;
    await openTool(driver, 'chenggu');
    await enter(driver, '.chenggu-input-card input[data-kind=date]', '1990-01-27');
    await enter(driver, '.chenggu-input-card input[data-kind=time]', '12:00');
    await click(driver, '.chenggu-calculate');
    await visible(driver, '.chenggu-result', 15000);
    // The first day of the first lunar month of a 庚午 year.
    const shown = await text(driver, '.chenggu-result');
    assert.match(shown, /庚午/);
    await screenshot(driver, 'lingji-chenggu.png');
  });

  it('asks a new user to sign in for a record tool, then opens it with the chart records made in the editor', async () => {
    const { driver } = app;
    await openTool(driver, 'taohua');
    await visible(driver, '.auth-dialog[role=dialog]', 15000);
    await signInByCode(driver, { method: 'email', destination: freshDestination('email') });
    await click(driver, '.rail-button[data-target=workspace]');
    await makeChartRecord(driver, { name: FIRST, birthLocal: '1990-05-01T10:30' });
    await makeChartRecord(driver, { name: SECOND, birthLocal: '1992-08-15T14:00', female: true });
    await openTool(driver, 'taohua');
    await visible(driver, `${TOOL('taohua')} .lingji-compose`, 20000);
    await visible(driver, `${TOOL('taohua')} .lingji-history-empty`, 20000);
  });

  it('opens the bazi report panel at the report type of a destiny entry', async () => {
    const { driver } = app;
    await openTool(driver, 'dayun');
    await visible(driver, '.rail-button[data-target=workspace][aria-current=page]', 20000);
    await visible(driver, '.bazi-reports-panel article[data-type="dayun_analysis"][data-lingji-target="true"]', 30000);
    assert.equal(await driver.executeScript('return document.querySelectorAll(".bazi-reports-panel [data-lingji-target]").length;'), 1);
  });

  for (const tool of TOOLS) {
    it(`${tool.id}: fills the form, saves, lists, reads the written report and deletes the record`, async () => {
      const { driver } = app;
      await openTool(driver, tool.id);
      await visible(driver, `${TOOL(tool.id)} .lingji-compose`, 20000);
      await tool.fill(driver);
      // The life k-line draws a candle for each luck period the form lays out.
      const periods = await driver.executeScript('return document.querySelectorAll(arguments[0]).length;', `${TOOL(tool.id)} .lingji-timeline li`);
      await saveReading(driver, tool.id);
      const report = await orderReport(driver, tool.id);
      assert.ok(report.length > 20, `${tool.id}: ${report}`);
      await DRAWN[tool.id]?.(driver, { periods });
      await screenshot(driver, `lingji-${tool.id}-report.png`);

      // The printed report carries the report's words.
      const printed = await printReport(driver, tool.id, pdfPath);
      const words = longWords(report);
      const carried = words.filter((w) => printed.includes(w));
      assert.ok(carried.length >= words.length / 2, `${tool.id}: the PDF carries ${carried.length} of ${words.length} words: ${printed.slice(0, 400)}`);
      if (tool.id === 'kline') {
        // The page does not scroll: every candle of the chart is on it.
        const ages = await driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((t) => t.textContent.trim());', `${TOOL('kline')} .kline-chart .kline-sublabel`);
        assert.deepEqual(ages.filter((age) => !printed.includes(age)), [], `the printed chart lacks candles: ${printed}`);
      }

      const listed = await command(driver, tool.list, { query: {}, locale: 'en' });
      assert.equal(listed.ok, true, JSON.stringify(listed));
      assert.equal(listed.value.items.length, 1);
      await deleteReading(driver, tool.id);
      const after = await command(driver, tool.list, { query: {}, locale: 'en' });
      assert.equal(after.ok, true, JSON.stringify(after));
      assert.equal(after.value.items.length, 0);
    });
  }

  it('shows a refused save in the window language and keeps the input', async () => {
    const { driver } = app;
    await openTool(driver, 'jiemeng');
    const dream = 'A second dream: a bridge of stone over a quiet river at dusk.';
    await setField(driver, `${TOOL('jiemeng')} textarea`, dream);
    await standin('/__standin/faults', {
      method: 'POST',
      body: { path: '/v1/jiemeng', method: 'POST', status: 503, body: 'busy', times: 1 },
    });
    await click(driver, `${TOOL('jiemeng')} .lingji-compose-actions button:not(.primary)`);
    const shown = await waitFor(driver, 'return document.querySelector(arguments[0])?.textContent.trim() || null;', 'no failure shown', {
      args: [`${TOOL('jiemeng')} .lingji-error`],
      timeout: 20000,
    });
    assert.doesNotMatch(shown, /[\u4e00-\u9fff]|_/u, `the failure is not in English: ${shown}`);
    assert.equal(await driver.executeScript('return document.querySelector(arguments[0]).value;', `${TOOL('jiemeng')} textarea`), dream);
    await standin('/__standin/faults', { method: 'DELETE' }).catch(() => undefined);
  });
});
