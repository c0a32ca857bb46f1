// Steps the Lingji end-to-end files share: a chart record made in the record
// editor, an option chosen by its text, a tool opened from the Lingji
// catalogue through the rail, each record tool's form filled as a user fills
// it, and a reading saved, its report ordered and read, printed and deleted.
import { readFileSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import assert from 'node:assert/strict';
import { root } from './harness.mjs';
import { click, screenshot, text, type, visible, waitFor, waitGone } from './signin.mjs';
import { answerConfirm, clickByText, enter, pdfText, setField, waitPdf } from './steps.mjs';

const EDITOR = '.record-editor[role=dialog]';
const PICKER = '.region-dialog[role=dialog]';

/** The page of the record tool `id`. */
export const TOOL = (id) => `.lingji-tool[data-tool="${id}"]`;

/** Makes a chart record in the chart workspace's record editor, born in Beijing at `birthLocal`. */
export async function makeChartRecord(driver, { name, birthLocal, female }) {
  // The record list is the chart workspace's sidebar.
  await click(driver, '.rail-button[data-target=workspace]');
  await click(driver, '.sidebar-heading .icon-button');
  await visible(driver, EDITOR);
  await setField(driver, `${EDITOR} input[name=name]`, name);
  if (female) await click(driver, `${EDITOR} .record-editor-segments[aria-labelledby$="-gender"] button:nth-child(2)`);
  await setField(driver, `${EDITOR} input[name=birthTimezone]`, 'Asia/Shanghai');
  await setField(driver, `${EDITOR} input[name=birthLocal]`, birthLocal);
  await click(driver, `${EDITOR} .record-editor-region`);
  await visible(driver, PICKER);
  await click(driver, `${PICKER} [data-mode=china]`);
  await visible(driver, `${PICKER} select[name=district]`, 15000);
  await setField(driver, `${PICKER} input[name=chinaQuery]`, '朝阳区');
  await clickByText(driver, `${PICKER} .region-results button`, '北京城区', { whole: false });
  await waitFor(driver, `return document.querySelector("${PICKER} select[name=district]")?.value === "朝阳区";`, 'the district was not chosen');
  await click(driver, `${PICKER} .region-confirm`);
  await waitGone(driver, PICKER, 'the picker stayed open');
  await click(driver, `${EDITOR} .record-editor-save`);
  await waitGone(driver, EDITOR, `the editor stayed open saving ${name}`, 20000);
  await waitFor(
    driver,
    'return [...document.querySelectorAll(".record-card .record-card-title strong")].some((e) => e.textContent === arguments[0]);',
    `${name} is not listed`,
    { args: [name], timeout: 20000 },
  );
}

/** Chooses, in the `index`th select matching `css`, the option whose text holds `label`. */
export async function chooseOption(driver, css, label, index = 0) {
  const value = await waitFor(
    driver,
    `const select = document.querySelectorAll(arguments[0])[arguments[2]];
     const option = select && [...select.options].find((o) => o.textContent.includes(arguments[1]) && !o.disabled);
     return option ? option.value : null;`,
    `no option "${label}" in ${css}`,
    { args: [css, label, index], timeout: 20000 },
  );
  await enter(driver, css, value, { index });
}

/** Back to the catalogue of the Lingji workspace, whatever it showed. */
export async function openCatalogue(driver) {
  await click(driver, '.rail-button[data-target=lingji]');
  if (await driver.executeScript('return !!document.querySelector(".lingji-tool .lingji-back, .chenggu-back");')) {
    await click(driver, '.lingji-tool .lingji-back, .chenggu-back');
  }
  await visible(driver, '.lingji-workspace .lingji-toolbar', 20000);
}

/** Opens the Lingji workspace from the rail and the tool `id` from its catalogue. */
export async function openTool(driver, id) {
  await openCatalogue(driver);
  await click(driver, `.lingji-card[data-tool-id="${id}"]`, { timeout: 20000 });
}

/** The rows of the tool's history. */
export const HISTORY_ROWS = (id) => `${TOOL(id)} .lingji-history-list li`;

/** The path the stand-in answers the tool's records on (the marriage match keeps its older word). */
export const SERVER_WORD = { qiming: 'qiming', taohua: 'taohua', hehun: 'heyuan', hehuo: 'hehuo', haoma: 'haoma', jiemeng: 'jiemeng', kline: 'kline' };

/**
 * Each record tool: how a user fills its form with the chart records `first`
 * (and `second` where two people are asked for), and the command that lists
 * what the server holds for it.
 */
export function recordTools({ first, second }) {
  return [
    {
      id: 'qiming',
      list: 'list_qiming_records',
      async fill(driver) {
        await chooseOption(driver, `${TOOL('qiming')} .lingji-field select`, first);
        await setField(driver, `${TOOL('qiming')} .lingji-field input`, '林');
        await setField(driver, `${TOOL('qiming')} .lingji-tags-field input`, '思远');
        await click(driver, `${TOOL('qiming')} .lingji-tags-field button`);
        await visible(driver, `${TOOL('qiming')} .lingji-tag-list li`);
      },
    },
    {
      id: 'taohua',
      list: 'list_taohua_records',
      async fill(driver) {
        await chooseOption(driver, `${TOOL('taohua')} .lingji-field select`, first);
        await visible(driver, `${TOOL('taohua')} .lingji-profile-card`);
        await setField(driver, `${TOOL('taohua')} textarea`, 'When will I meet the right person?');
      },
    },
    {
      id: 'hehun',
      list: 'list_hehun_records',
      async fill(driver) {
        await chooseOption(driver, `${TOOL('hehun')} .lingji-pair-side select`, first, 0);
        await chooseOption(driver, `${TOOL('hehun')} .lingji-pair-side select`, second, 1);
        await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 2;', 'the two people are not shown', {
          args: [`${TOOL('hehun')} .lingji-pair-side .lingji-person:not(.lingji-person-empty)`],
        });
      },
    },
    {
      id: 'hehuo',
      list: 'list_hehuo_records',
      async fill(driver) {
        await chooseOption(driver, `${TOOL('hehuo')} .lingji-team-card select`, first, 0);
        await chooseOption(driver, `${TOOL('hehuo')} .lingji-team-card select`, second, 1);
        await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 2;', 'the two partners are not ready', {
          args: [`${TOOL('hehuo')} .lingji-team-card[data-ready="true"]`],
        });
      },
    },
    {
      id: 'haoma',
      list: 'list_haoma_records',
      async fill(driver) {
        await type(driver, `${TOOL('haoma')} .lingji-chip-input input`, '13800138000');
        await click(driver, `${TOOL('haoma')} .lingji-chip-input button`);
        await visible(driver, `${TOOL('haoma')} .lingji-chips li`);
      },
    },
    {
      id: 'jiemeng',
      list: 'list_dream_records',
      async fill(driver) {
        await setField(driver, `${TOOL('jiemeng')} textarea`, 'I dreamt of a clear stream in the mountains and a white crane.');
      },
    },
    {
      id: 'kline',
      list: 'list_kline_records',
      async fill(driver) {
        await chooseOption(driver, `${TOOL('kline')} .lingji-field select`, first);
        await visible(driver, `${TOOL('kline')} .lingji-timeline`, 20000);
      },
    },
  ];
}

/** What the user has entered in the tool's compose pane: every field's value and every chip or tag. */
export const composeInput = (driver, id) =>
  driver.executeScript(
    `const pane = document.querySelector(arguments[0]);
     if (!pane) return null;
     return {
       fields: [...pane.querySelectorAll('input, select, textarea')].map((e) => e.type === 'checkbox' || e.type === 'radio' ? e.checked : e.value),
       chips: [...pane.querySelectorAll('.lingji-tag-list li, .lingji-chips li')].map((e) => e.textContent.trim()),
     };`,
    `${TOOL(id)} .lingji-compose`,
  );

/** The compose form's Save, then the saved record open with its row in the history (`rows` rows in all). */
export async function saveReading(driver, id, { rows = 1 } = {}) {
  await click(driver, `${TOOL(id)} .lingji-compose-actions button:not(.primary)`);
  try {
    await visible(driver, `${TOOL(id)} .lingji-result .lingji-block[data-block="saved"]`, 20000);
  } catch (error) {
    const said = await driver.executeScript(
      'return [...document.querySelectorAll(".lingji-error, .lingji-form-error")].map((e) => e.textContent).concat(window.__e2eToasts ?? []);',
    );
    await screenshot(driver, `lingji-${id}-save.png`);
    throw new Error(`${error.message}: ${JSON.stringify(said)}`);
  }
  await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === arguments[1];', `${id}: the saved record is not in the history`, {
    args: [HISTORY_ROWS(id), rows],
    timeout: 20000,
  });
}

/** Orders the open record's report and waits until the written report is shown; answers its text. */
export async function orderReport(driver, id) {
  await click(driver, `${TOOL(id)} .lingji-block[data-block="saved"] button.primary`);
  try {
    await visible(driver, `${TOOL(id)} .lingji-result[data-status="completed"] .lingji-report`, 60000);
  } catch (error) {
    await screenshot(driver, `lingji-${id}-report.png`);
    throw error;
  }
  await waitFor(driver, 'return document.querySelector(arguments[0])?.textContent.trim().length > 20;', `${id}: the report is empty`, {
    args: [`${TOOL(id)} .lingji-report`],
  });
  // The newest record is the history's first row.
  await waitFor(driver, 'return document.querySelector(arguments[0])?.dataset.status === "completed";', `${id}: the history row is not completed`, {
    args: [HISTORY_ROWS(id)],
    timeout: 20000,
  });
  return text(driver, `${TOOL(id)} .lingji-report`);
}

/**
 * Prints the open, completed report through its toolbar button to `pdfPath`
 * (the window prints to that file in the tests) and answers the PDF's text.
 */
export async function printReport(driver, id, pdfPath) {
  rmSync(pdfPath, { force: true });
  await click(driver, `${TOOL(id)} .lingji-print`);
  await waitPdf(driver, pdfPath);
  const printed = pdfText(pdfPath).normalize('NFKC');
  assert.ok(printed.replace(/\s+/g, '').length > 20, `${id}: the printed report holds no text: ${printed}`);
  return printed;
}

/** Selects the one record of the history, deletes it after the confirmation and waits until the history is empty. */
export async function deleteReading(driver, id) {
  await click(driver, `${HISTORY_ROWS(id)} input[type=checkbox]`);
  await click(driver, `${TOOL(id)} .lingji-selection-bar button.danger`);
  await answerConfirm(driver, { accept: true });
  await waitGone(driver, HISTORY_ROWS(id), `${id}: the deleted record is still listed`, 20000);
  await visible(driver, `${TOOL(id)} .lingji-compose`);
}

const englishTexts = new Map();
/** The English text `key` of the namespace `ns`, as the window shows it in English. */
export function english(ns, key) {
  if (!englishTexts.has(ns)) englishTexts.set(ns, JSON.parse(readFileSync(resolve(root, `web/src/locales/en/${ns}.json`), 'utf8')));
  return englishTexts.get(ns)[key];
}

/**
 * Waits for the failure line shown in `css` and answers it, failing when it
 * is not English words: no Chinese, no bare code.
 */
export async function englishFailure(driver, css, what) {
  const shown = await waitFor(driver, 'return document.querySelector(arguments[0])?.textContent.trim() || null;', `${what}: no failure shown`, {
    args: [css],
    timeout: 20000,
  });
  assert.doesNotMatch(shown, /[\u3400-\u9fff]/u, `${what}: the failure is in Chinese in an English window: ${shown}`);
  assert.doesNotMatch(shown, /\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b/u, `${what}: the failure shows a code: ${shown}`);
  return shown;
}

/**
 * The text labels inside the SVG chart `css` that are cut or overlap: a label
 * is cut when part of it lies outside a box that clips it (the SVG itself
 * unless it lets its content show, or any element around it that hides what
 * overflows, up to the first that scrolls, which clips only what lies before
 * its start), or outside the window when nothing scrolls; two labels overlap when their boxes share more than a
 * pixel each way. Answers one line per fault.
 */
export const chartTextFaults = (driver, css) =>
  driver.executeScript(
    `const svg = document.querySelector(arguments[0]);
     if (!svg) return ['no chart ' + arguments[0]];
     const faults = [];
     const labels = [...svg.querySelectorAll('text')].filter((t) => t.textContent.trim() !== '' && t.getClientRects().length > 0);
     const name = (t) => '"' + t.textContent.trim() + '"';
     const clippers = [];
     for (let el = svg; el && el !== document.documentElement; el = el.parentElement) {
       const style = getComputedStyle(el);
       const x = style.overflowX, y = style.overflowY;
       if (x === 'visible' && y === 'visible') continue;
       const scrolls = x === 'auto' || x === 'scroll' || y === 'auto' || y === 'scroll';
       clippers.push({ el, scrolls });
       // What a scrolling box holds can be scrolled to: the boxes around it clip the box, not the chart.
       if (scrolls) break;
     }
     for (const t of labels) {
       const r = t.getBoundingClientRect();
       for (const { el, scrolls } of clippers) {
         const box = el.getBoundingClientRect();
         const left = box.left + el.clientLeft - el.scrollLeft;
         const top = box.top + el.clientTop - el.scrollTop;
         const right = scrolls ? left + el.scrollWidth : box.left + el.clientLeft + el.clientWidth;
         const bottom = scrolls ? top + el.scrollHeight : box.top + el.clientTop + el.clientHeight;
         if (r.left < left - 1 || r.top < top - 1 || r.right > right + 1 || r.bottom > bottom + 1) {
           faults.push(name(t) + ' cut by ' + (el.className.baseVal ?? el.className) + ' ' + JSON.stringify([r.left, r.top, r.right, r.bottom].map(Math.round)) + ' in ' + JSON.stringify([left, top, right, bottom].map(Math.round)));
         }
       }
       const scrolled = clippers.some(({ scrolls }) => scrolls);
       if (!scrolled && (r.left < -1 || r.right > window.innerWidth + 1)) faults.push(name(t) + ' outside the window');
     }
     for (let i = 0; i < labels.length; i++) {
       for (let j = i + 1; j < labels.length; j++) {
         const a = labels[i].getBoundingClientRect(), b = labels[j].getBoundingClientRect();
         const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
         const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
         if (w > 1 && h > 1) faults.push(name(labels[i]) + ' overlaps ' + name(labels[j]));
       }
     }
     return faults;`,
    css,
  );
