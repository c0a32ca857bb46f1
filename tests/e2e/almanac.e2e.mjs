// The almanac in the real window: months forward and back, a picked day's
// almanac, the date finder for one activity, and, signed in, a note written
// for the picked day.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { command, openApp, root } from './harness.mjs';
import {
  click,
  closeSignedOut,
  recordToasts,
  standin,
  exists,
  freshDestination,
  screenshot,
  signInByCode,
  text,
  type,
  visible,
  waitFor,
  waitGone,
  waitText,
  waitToast,
} from './signin.mjs';
import { pickActivity } from './steps.mjs';

const { Key } = createRequire(resolve(root, 'web/package.json'))('selenium-webdriver');

const SELECTED_DAY = '.month-grid .day-cell.selected';
const PREVIOUS = '.month-controls .icon-button:not(.flip)';
const NEXT = '.month-controls .icon-button.flip';
const NOTE_TITLE = '.notes-list .note-item strong';
const PLANNER_BUTTON = '.almanac-header .header-actions .primary-button';

/** The window's texts of the desktop table, for the language it shows. */
async function desktopTexts(driver) {
  const lang = await driver.executeScript('return document.documentElement.lang;');
  const code = ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th'].find((c) => c === lang || c.slice(0, 2) === lang.slice(0, 2));
  return JSON.parse(readFileSync(resolve(root, `web/src/locales/${code ?? 'en'}/desktop.json`), 'utf8'));
}

const activeDate = (driver) => driver.executeScript('return document.activeElement?.dataset?.date ?? null;');
const keys = (driver, ...sequence) => driver.actions().sendKeys(...sequence).perform();

const waitSelected = (driver, dateKey, message) =>
  waitFor(driver, `return document.querySelector('${SELECTED_DAY}')?.dataset.date === arguments[0];`, message, {
    args: [dateKey],
  });

/** What the month card and the day panel show right now. */
const shown = (driver) =>
  driver.executeScript(`
    const q = (css) => document.querySelector(css);
    const inMonth = [...document.querySelectorAll('.month-grid .day-cell:not(.outside-month)')].map((c) => c.dataset.date);
    return {
      title: q('.month-title').textContent,
      firstOfMonth: inMonth[0],
      lastOfMonth: inMonth[inMonth.length - 1],
      selected: q('${SELECTED_DAY}')?.dataset.date ?? null,
      ariaSelected: q('${SELECTED_DAY}')?.getAttribute('aria-selected') ?? null,
      dateInput: q('.date-actions input[data-kind=date]').dataset.value,
      heading: q('#detail-heading').textContent,
      dayNumber: q('.detail-date strong').textContent,
      lunar: q('.lunar-line').textContent,
      pillars: [...document.querySelectorAll('.pillar-line b')].map((b) => b.textContent),
      yi: [...document.querySelectorAll('.detail-card .yiji-column.is-yi .activity-chip')].map((b) => b.textContent),
      yiji: [...document.querySelectorAll('.detail-card .yiji-column')].map((c) => c.textContent.length),
    };`);

function monthKey(year, month) {
  const d = new Date(Date.UTC(year, month, 1));
  return `${d.getUTCFullYear()}-${String(d.getUTCMonth() + 1).padStart(2, '0')}`;
}

function addMonths(ym, n) {
  const [y, m] = ym.split('-').map(Number);
  return monthKey(y, m - 1 + n);
}

function lastDay(ym) {
  const [y, m] = ym.split('-').map(Number);
  return new Date(Date.UTC(y, m, 0)).getUTCDate();
}

// The sexagenary day, counted on from 1 January 2000, a 戊午 day: an
// independent reckoning of the day pillar the panel should show.
function dayPillar(dateKey) {
  const [y, m, d] = dateKey.split('-').map(Number);
  const days = Math.round((Date.UTC(y, m - 1, d) - Date.UTC(2000, 0, 1)) / 86_400_000);
  const index = (((54 + days) % 60) + 60) % 60;
  return '甲乙丙丁戊己庚辛壬癸'[index % 10] + '子丑寅卯辰巳午未申酉戌亥'[index % 12];
}

async function waitMonth(driver, ym) {
  await waitFor(
    driver,
    `const first = document.querySelector('.month-grid .day-cell:not(.outside-month)');
     return !!first && first.dataset.date === arguments[0] + '-01';`,
    `the grid never showed ${ym}`,
    { args: [ym] },
  );
  const now = await shown(driver);
  assert.equal(now.lastOfMonth, `${ym}-${String(lastDay(ym)).padStart(2, '0')}`);
  // Moving a month carries the selection along into it.
  assert.equal(now.selected.slice(0, 7), ym);
  assert.equal(now.dateInput, now.selected);
  return now;
}

describe('almanac', () => {
  let app;
  let picked;

  before(async () => {
    app = await openApp();
  });
  after(async () => {
    await closeSignedOut(app);
  });

  it('opens from the rail on today and moves months forward and back', async () => {
    const { driver } = app;
    await click(driver, '.rail-button[data-target=calendar]');
    await visible(driver, '.calendar-workspace .month-grid .day-cell');
    const start = await shown(driver);
    const today = await driver.executeScript(
      `const d = new Date();
       return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n) => String(n).padStart(2, '0')).join('-');`,
    );
    assert.equal(start.selected, today);
    assert.equal(start.ariaSelected, 'true');
    assert.equal(await exists(driver, `.month-grid .day-cell.today[data-date="${today}"]`), true);
    const month = today.slice(0, 7);

    await click(driver, NEXT);
    const next = await waitMonth(driver, addMonths(month, 1));
    await click(driver, NEXT);
    const afterNext = await waitMonth(driver, addMonths(month, 2));
    await click(driver, PREVIOUS);
    const back = await waitMonth(driver, addMonths(month, 1));
    assert.equal(back.title, next.title);
    assert.notEqual(afterNext.title, next.title);
    assert.notEqual(next.title, start.title);
    await click(driver, PREVIOUS);
    await click(driver, PREVIOUS);
    const before = await waitMonth(driver, addMonths(month, -1));
    assert.notEqual(before.title, start.title);
    await click(driver, NEXT);
    await click(driver, NEXT);
    await waitMonth(driver, addMonths(month, 1));
    await screenshot(driver, 'almanac-month.png');
  });

  it('moves the selected day with the keyboard, the grid being one Tab stop', async () => {
    const { driver } = app;
    const start = await shown(driver);
    const stops = await driver.executeScript(
      `return [...document.querySelectorAll('.month-grid [role=gridcell]')].filter((c) => c.tabIndex === 0).map((c) => c.dataset.date);`,
    );
    assert.deepEqual(stops, [start.selected]);
    // Shift+Tab from the control after the grid (the day's first activity)
    // lands on the selected day, not on the grid's last cell.
    await driver.executeScript(`document.querySelector('.detail-card .activity-chip').focus();`);
    await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
    await waitFor(driver, `return document.activeElement?.dataset?.date === arguments[0];`, 'Shift+Tab did not reach the selected day', {
      args: [start.selected],
    });
    const [y, m, d] = start.selected.split('-').map(Number);
    const key = (date) => `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
    const plusDays = (n) => key(new Date(y, m - 1, d + n));
    await keys(driver, Key.ARROW_RIGHT);
    await waitSelected(driver, plusDays(1), 'ArrowRight did not move a day on');
    await keys(driver, Key.ARROW_DOWN);
    await waitSelected(driver, plusDays(8), 'ArrowDown did not move a week on');
    assert.equal(await activeDate(driver), plusDays(8));
    await keys(driver, Key.ARROW_UP, Key.ARROW_LEFT);
    await waitSelected(driver, start.selected, 'the arrows did not come back');
    // Page Down turns the month, and focus goes along into the new grid.
    await keys(driver, Key.PAGE_DOWN);
    const nextMonth = await waitMonth(driver, addMonths(start.selected.slice(0, 7), 1));
    assert.equal(await activeDate(driver), nextMonth.selected);
    await keys(driver, Key.PAGE_UP);
    await waitMonth(driver, start.selected.slice(0, 7));
    // One Tab leaves the grid for the day's first activity.
    await keys(driver, Key.TAB);
    await waitFor(
      driver,
      `return document.activeElement === document.querySelector('.detail-card .activity-chip');`,
      'Tab stayed in the grid',
    );
  });

  it("picks a day and shows that day's almanac", async () => {
    const { driver } = app;
    const before = await shown(driver);
    const ym = before.selected.slice(0, 7);
    picked = before.selected === `${ym}-15` ? `${ym}-16` : `${ym}-15`;
    await click(driver, `.month-grid .day-cell[data-date="${picked}"]`);
    await waitSelected(driver, picked, `${picked} was not selected`);
    const day = await shown(driver);
    assert.equal(day.ariaSelected, 'true');
    assert.equal(day.dateInput, picked);
    assert.equal(day.dayNumber, String(Number(picked.slice(8))));
    assert.notEqual(day.heading, before.heading);
    assert.notEqual(day.lunar, before.lunar);
    assert.equal(day.pillars.length, 3);
    assert.equal(day.pillars[2], dayPillar(picked));
    assert.notEqual(day.pillars[2], before.pillars[2]);
    assert.ok(day.yiji.every((length) => length > 0), 'the yi and ji columns are empty');
    // Each panel belongs to its day: the day before has its own pillar.
    const dayBefore = `${ym}-${String(Number(picked.slice(8)) - 1).padStart(2, '0')}`;
    await click(driver, `.month-grid .day-cell[data-date="${dayBefore}"]`);
    await waitText(driver, '.pillar-line span:nth-child(3) b', dayPillar(dayBefore), 'the panel kept the other day');
    await click(driver, `.month-grid .day-cell[data-date="${picked}"]`);
    await waitSelected(driver, picked, `${picked} was not selected again`);
    await screenshot(driver, 'almanac-day.png');
  });

  it('gives focus back to its button when the planner closes with Escape', async () => {
    const { driver } = app;
    await driver.executeScript(`document.querySelector('${PLANNER_BUTTON}').focus();`);
    await keys(driver, Key.ENTER);
    await visible(driver, '.planner-dialog[role=dialog]');
    await waitFor(driver, `return !!document.activeElement?.closest('.planner-dialog');`, 'the planner did not take focus');
    await keys(driver, Key.ESCAPE);
    await waitGone(driver, '.planner-dialog', 'Escape did not close the planner');
    await waitFor(
      driver,
      `return document.activeElement === document.querySelector('${PLANNER_BUTTON}');`,
      'focus did not come back to the planner button',
    );
  });

  it('finds the dates for an activity in the planner and jumps to one', async () => {
    const { driver } = app;
    await click(driver, PLANNER_BUTTON);
    await visible(driver, '.planner-dialog[role=dialog]');
    const range = await driver.executeScript(
      'return [...document.querySelectorAll(".planner-dialog .range-row input[data-kind=date]")].map((i) => i.dataset.value);',
    );
    assert.equal(range[0], picked);
    assert.equal(range[1], `${addMonths(picked.slice(0, 7), 3)}-${picked.slice(8)}`);

    // Activities are found by their traditional name in every language.
    const label = await pickActivity(driver, '.planner-dialog', '嫁娶');
    assert.ok(label, 'no search hit was 嫁娶');

    const rows = '.planner-dialog .result-list .result-row';
    await waitFor(driver, `return document.querySelectorAll('${rows}').length > 0;`, 'no dates found for 嫁娶');
    const results = await driver.executeScript(`
      return {
        summary: document.querySelector('.planner-dialog .result-summary strong').textContent,
        dates: [...document.querySelectorAll('${rows} .result-date strong')].map((s) => s.textContent.trim()),
      };`);
    assert.match(results.summary, new RegExp(`\\b${results.dates.length}\\b`));
    assert.ok(results.dates.every((d) => d.length > 0));
    assert.equal(new Set(results.dates).size, results.dates.length);
    await screenshot(driver, 'almanac-planner.png');

    // The confirmation of a favourite is seen above the dialog's backdrop:
    // the toast is what the window shows at its own centre. The toast lives
    // 2.6 s, which a busy machine can spend between two polls, so the page
    // probes it itself the moment it is shown.
    await driver.executeScript(`
      const toast = document.querySelector('.toast');
      if (!toast) throw new Error('no .toast');
      window.__toastOnTop = undefined;
      const observer = new MutationObserver(() => {
        if (!toast.classList.contains('visible') || !toast.textContent) return;
        if (!document.querySelector('.planner-dialog')) return;
        const box = toast.getBoundingClientRect();
        // The toast lets presses through; for the probe it takes them.
        toast.style.pointerEvents = 'auto';
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        toast.style.pointerEvents = '';
        window.__toastOnTop = { text: toast.textContent, onTop: toast.contains(hit), hit: hit?.className ?? null };
        observer.disconnect();
      });
      observer.observe(toast, { attributes: true, attributeFilter: ['class'], subtree: true, childList: true, characterData: true });`);
    await click(driver, `${rows}:first-child .heart-button`);
    const probe = await waitFor(driver, 'return window.__toastOnTop ?? null;', 'no toast over the planner', { timeout: 60000 });
    assert.ok(probe.onTop, `the toast "${probe.text}" is hidden under the planner by ${probe.hit}`);
    await screenshot(driver, 'almanac-planner-toast.png');

    // A found date opens in the calendar, and 嫁娶 is among its yi.
    await click(driver, `${rows}:first-child .result-main`);
    await waitGone(driver, '.planner-dialog', 'the planner stayed open');
    const jumped = await shown(driver);
    assert.ok(jumped.selected >= picked, `${jumped.selected} is before ${picked}`);
    assert.ok(jumped.selected <= range[1], `${jumped.selected} is after ${range[1]}`);
    assert.ok(jumped.yi.includes(label), `${label} is not in the yi of ${jumped.selected}: ${jumped.yi.join(', ')}`);
    assert.equal(jumped.pillars[2], dayPillar(jumped.selected));
    picked = jumped.selected;
  });

  it('writes a note for the picked day once signed in and lists it', async () => {
    const { driver } = app;
    // Signed out, the notes card invites to sign in.
    await click(driver, '.notes-card .notes-invite .primary-button');
    await visible(driver, '.auth-dialog[role=dialog]');
    await signInByCode(driver, { method: 'phone', destination: freshDestination('phone') });
    await visible(driver, '.notes-card .notes-empty');

    await click(driver, '.notes-card .card-head .primary-button');
    await visible(driver, '.note-dialog[role=dialog]');
    const moment = await driver.executeScript(
      'return document.querySelector(".note-dialog input[data-kind=datetime]").dataset.value;',
    );
    assert.equal(moment.slice(0, 10), picked);
    const title = `Almanac note ${Date.now() % 100000}`;
    const content = '择吉日 — written by the end-to-end test.';
    await type(driver, '.note-dialog .note-form label.field > input[type=text]:not([data-kind])', title);
    await type(driver, '.note-dialog .note-form textarea', content);
    await click(driver, '.note-dialog .chip-row .tag-chip:first-child');
    const tag = await text(driver, '.note-dialog .chip-row .tag-chip.active');
    await click(driver, '.note-dialog button[type=submit]');
    await waitGone(driver, '.note-dialog', 'the note dialog stayed open');
    await waitText(driver, NOTE_TITLE, title, 'the note is not listed');
    assert.equal(await text(driver, '.notes-list .note-item .note-content'), content);
    assert.equal(await text(driver, '.notes-list .note-item .tag-chip'), `#${tag}`);
    await screenshot(driver, 'almanac-note.png');

    // The note is the picked day's: another day has none, and it comes back
    // from the server with its day.
    const other = await driver.executeScript(
      `return [...document.querySelectorAll('.month-grid .day-cell:not(.outside-month)')]
         .map((c) => c.dataset.date)
         .find((d) => d !== arguments[0]);`,
      picked,
    );
    await click(driver, `.month-grid .day-cell[data-date="${other}"]`);
    await visible(driver, '.notes-card .notes-empty');
    await click(driver, `.month-grid .day-cell[data-date="${picked}"]`);
    await waitText(driver, NOTE_TITLE, title, 'the note did not come back');
  });

  it("tells a failed note list in the window's language and loads it again on request", async () => {
    const { driver } = app;
    const texts = await desktopTexts(driver);
    await recordToasts(driver);
    await driver.executeScript('window.__e2eToasts.length = 0;');
    await standin('/__standin/faults', {
      method: 'POST',
      body: { path: '/v1/note/get_note_by_date', method: 'POST', drop: 'before_head', times: 1 },
    });
    try {
      const other = await driver.executeScript(
        `return [...document.querySelectorAll('.month-grid .day-cell:not(.outside-month)')]
           .map((c) => c.dataset.date).find((d) => d !== arguments[0]);`,
        picked,
      );
      await click(driver, `.month-grid .day-cell[data-date="${other}"]`);
      await visible(driver, '.notes-card .notes-failed');
      // The feature's sentence and the failure's kind (a dropped connection),
      // never the shell's code.
      const said = texts['failureRule.compose']
        .replace('{{action}}', texts['almanac.notes.loadFailed'])
        .replace('{{detail}}', texts['failureRule.kind.network']);
      assert.equal(await text(driver, '.notes-card .notes-failed p'), said);
      assert.equal(await exists(driver, '.notes-card .notes-empty'), false);
      const toast = await waitToast(driver, /\S/);
      assert.equal(toast, said);
      assert.ok(!toast.includes('NETWORK_ERROR'), toast);
      await click(driver, '.notes-card .notes-failed button');
      await visible(driver, '.notes-card .notes-empty');
    } finally {
      await standin('/__standin/faults', { method: 'DELETE' });
    }
  });

  it("has the server's messages in the request's language", async () => {
    const { driver } = app;
    for (const [locale, expected] of [
      ['en', 'The note does not exist.'],
      ['th', 'The note does not exist.'],
      ['zh-Hans', '笔记不存在'],
      ['zh-Hant', '笔记不存在'],
    ]) {
      const answer = await command(driver, 'delete_calendar_note', { uuid: 'no-such-note', locale });
      assert.deepEqual(answer, { ok: false, error: expected }, locale);
    }
  });
});
