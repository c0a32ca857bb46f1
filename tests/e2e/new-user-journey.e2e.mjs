// A new user's first walk through the bazi workspace, in the real window and
// only through it: a fresh account makes a record in the editor with a
// birthplace from the picker (the stand-in works its pillars out), opens its
// chart, orders a natal report and reads it once the stand-in has written it,
// then jumps to today in the luck-cycle navigator and writes a note for the
// current month. What the server holds is only read back, never seeded.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { command, openApp } from './harness.mjs';
import {
  click,
  closeSignedOut,
  recordToasts,
  screenshot,
  signInAsNewUser,
  text,
  type,
  visible,
  waitFor,
  waitGone,
  waitToast,
} from './signin.mjs';
import { langFamily, selectLanguage, setField } from './steps.mjs';

const EDITOR = '.record-editor[role=dialog]';
const PICKER = '.region-dialog[role=dialog]';
const REPORTS = '.bazi-inspector .bazi-reports-panel';
const NATAL = `${REPORTS} article[data-layer="natal"]`;
const NOTES = '.bazi-inspector .prediction-notes-panel';
const NOTE_EDITOR = '.bazi-inspector .prediction-note-editor';
const NAME = `Journey ${Date.now() % 100000}`;
const STEM_BRANCH = /^[甲乙丙丁戊己庚辛壬癸][子丑寅卯辰巳午未申酉戌亥]$/;

const two = (n) => String(n).padStart(2, '0');

describe('a new user’s first chart, report and note', () => {
  let app;
  before(async () => {
    app = await openApp();
  });
  after(async () => {
    await closeSignedOut(app);
  });

  it('makes a record in the editor with a birthplace from the picker and sees its computed chart', async () => {
    const { driver } = app;
    await selectLanguage(driver, 'en', { matches: langFamily });
    await recordToasts(driver);
    await signInAsNewUser(driver);
    await visible(driver, '.record-empty-workspace');

    await click(driver, '.record-empty-workspace .primary-button');
    await visible(driver, EDITOR);
    await setField(driver, `${EDITOR} input[name=name]`, NAME);
    await setField(driver, `${EDITOR} input[name=birthLocal]`, '1990-08-20T10:10');

    // Typing a city's name chooses that city, not a look-alike listed before it.
    await click(driver, `${EDITOR} .record-editor-region`);
    await visible(driver, PICKER);
    await click(driver, `${PICKER} [data-mode=international]`);
    await waitFor(driver, `return [...(document.querySelector("${PICKER} select[name=country]")?.options ?? [])].some((o) => o.value === "JP");`, 'no countries', {
      timeout: 20000,
    });
    await setField(driver, `${PICKER} select[name=country]`, 'JP');
    await setField(driver, `${PICKER} input[name=cityQuery]`, 'Osaka');
    // Where the picker stood when Osaka was not chosen: this step once failed
    // under a heavy load with nothing on show, and the state tells a search
    // that never ran from one that named no city.
    const pickerState = () =>
      driver.executeScript(`const q = (s) => document.querySelector("${PICKER} " + s);
        return { country: q("select[name=country]")?.value, cityQuery: q("input[name=cityQuery]")?.value,
          city: q("select[name=city]")?.value, cities: q("select[name=city]")?.options.length ?? 0,
          status: q(".region-status")?.textContent ?? null, preview: q("[data-testid=region-preview]")?.textContent ?? null };`);
    await waitFor(driver, `return document.querySelector("${PICKER} [data-testid=region-preview]")?.textContent.startsWith("Japan · Osaka");`, 'Osaka was not chosen', {
      timeout: 20000,
    }).catch(async (error) => {
      error.message += `\nthe picker: ${JSON.stringify(await pickerState().catch(() => 'unreadable'))}`;
      throw error;
    });
    await click(driver, `${PICKER} .region-confirm`);
    await waitGone(driver, PICKER, 'the picker stayed open');
    await waitFor(driver, `return document.querySelector("${EDITOR} input[name=birthTimezone]")?.value === "Asia/Tokyo";`, 'the zone is not Osaka’s');

    await click(driver, `${EDITOR} .record-editor-save`);
    await waitGone(driver, EDITOR, 'the editor stayed open after saving', 20000);
    await waitToast(driver, /^The chart record was saved and synced\.$/);
    await waitFor(driver, 'return document.querySelector(".bazi-record-name")?.textContent.includes(arguments[0]);', 'the chart of the new record is not shown', {
      args: [NAME],
      timeout: 20000,
    });

    // 10:10 in Osaka on 1990-08-20: 庚午 year, 甲申 month, 丁巳 day, 乙巳 hour.
    const pillars = await driver.executeScript(
      'const cells = (row) => [...document.querySelectorAll(`.bazi-chart-pane table tr[data-row="${row}"] td`)].map((td) => td.textContent[0]); const b = cells("branch"); return cells("stem").map((s, i) => s + b[i]);',
    );
    assert.deepEqual(pillars, ['庚午', '甲申', '丁巳', '乙巳']);
    const stored = (await command(driver, 'list_bazi_records', { category: 'default', limit: 20, page: 1, searchQuery: '', locale: 'en' })).value.items.find(
      (item) => item.name === NAME,
    );
    assert.equal(stored.birthLocation, 'Japan,Osaka');
    assert.equal(stored.bazi.replace(/\s/g, ''), '庚午甲申丁巳乙巳', 'the server worked out the pillars the chart shows');
    await screenshot(driver, 'journey-chart.png');
  });

  it('orders a natal report and reads it once the stand-in has written it', async () => {
    const { driver } = app;
    await click(driver, '.bazi-inspector-tabs [data-tab="reports"]');
    await visible(driver, NATAL, 20000);
    await waitFor(driver, `return document.querySelector(arguments[0])?.textContent === 'Not generated';`, 'the natal card is not ready to order', {
      args: [`${NATAL} .ziwei-report-status`],
      timeout: 20000,
    });
    await click(driver, `${NATAL} footer button`);
    await waitToast(driver, /^The report is queued/);
    // The stand-in writes the report over a few seconds; the panel polls for it.
    await waitFor(driver, `return document.querySelector(arguments[0])?.dataset.status === '2';`, 'the report was never finished', {
      args: [`${NATAL} .ziwei-report-status`],
      timeout: 90000,
    });
    await click(driver, `${NATAL} footer .ziwei-report-action`);
    const document = `${REPORTS}.ziwei-report-reader .ziwei-report-document`;
    await visible(driver, document, 20000);
    const hero = await text(driver, `${document} .bazi-report-hero`);
    assert.ok(hero.includes(NAME), hero);
    assert.ok(await driver.executeScript('return !!document.querySelector(arguments[0]);', `${document} .ziwei-report-disclaimer`));
    await screenshot(driver, 'journey-report.png');
  });

  it('jumps to today in the navigator and writes a note for the current month', async () => {
    const { driver } = app;
    await click(driver, '.bazi-tab[data-tab="professional"]');
    await visible(driver, 'select[data-level="day"]', 20000);
    await click(driver, '.bazi-fortune-today');
    await waitToast(driver, /^Jumped to today's fortune\.$/);
    const now = new Date();
    const today = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
    const dayLabel = await driver.executeScript('const s = document.querySelector(\'select[data-level="day"]\'); return s.options[s.selectedIndex].textContent;');
    assert.ok(dayLabel.startsWith(`${now.getMonth() + 1}/${now.getDate()} · `), `today opened ${dayLabel}`);

    await click(driver, '.bazi-inspector-tabs [data-tab="history"]');
    await visible(driver, `${NOTES} .prediction-notes-add`, 20000);
    await click(driver, `${NOTES} .prediction-notes-add`);
    await visible(driver, NOTE_EDITOR);
    await click(driver, `${NOTE_EDITOR} .prediction-note-scopes [data-scope="liuyue"]`);
    const [start, end] = await driver.executeScript(
      `return [...document.querySelectorAll('${NOTE_EDITOR} .prediction-note-dates input')].map((i) => i.dataset.value);`,
    );
    assert.ok(start <= today && today <= end, `the month ${start} – ${end} does not hold ${today}`);
    const path = await text(driver, `${NOTE_EDITOR} .prediction-note-path strong`);
    const [, , month] = path.split(' → ');
    assert.match(month ?? '', STEM_BRANCH, path);
    await click(driver, `${NOTE_EDITOR} .prediction-note-judgment:not(.feedback) [data-judgment="1"]`);
    await type(driver, `${NOTE_EDITOR} .prediction-note-textarea:not(.compact) textarea`, 'A calm month for new plans');
    await click(driver, `${NOTE_EDITOR} footer button[type="submit"]`);
    await waitGone(driver, NOTE_EDITOR, 'the note editor stayed open');
    await visible(driver, `${NOTES} .prediction-note-card`);
    assert.equal(await text(driver, `${NOTES} .prediction-note-card .prediction-note-copy`), 'A calm month for new plans');
    assert.equal(await text(driver, `${NOTES} .prediction-note-card .prediction-note-card-path`), path);
    await screenshot(driver, 'journey-note.png');
  });
});
