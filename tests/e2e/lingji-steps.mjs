// Steps the Lingji end-to-end files share: a chart record made in the record
// editor, an option chosen by its text, a tool opened from the Lingji
// catalogue through the rail, and a record tool's reading saved and its
// report ordered and waited for.
import { click, screenshot, text, visible, waitFor, waitGone } from './signin.mjs';
import { clickByText, enter, setField } from './steps.mjs';

const EDITOR = '.record-editor[role=dialog]';
const PICKER = '.region-dialog[role=dialog]';

/** The page of the record tool `id`. */
export const TOOL = (id) => `.lingji-tool[data-tool="${id}"]`;
/** The rows of the record tool `id`'s history. */
export const HISTORY_ROWS = (id) => `${TOOL(id)} .lingji-history-list li`;

/** Makes a chart record in the record editor, born in Beijing at `birthLocal`. */
export async function makeChartRecord(driver, { name, birthLocal, female }) {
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

/** Opens the Lingji workspace from the rail and the tool `id` from its catalogue. */
export async function openTool(driver, id) {
  await click(driver, '.rail-button[data-target=lingji]');
  // The workspace keeps the tool it showed; back to the catalogue first.
  if (await driver.executeScript('return !!document.querySelector(".lingji-tool .lingji-back, .chenggu-back");')) {
    await click(driver, '.lingji-tool .lingji-back, .chenggu-back');
  }
  await click(driver, `.lingji-card[data-tool-id="${id}"]`, { timeout: 20000 });
}

/** The compose form's Save, then the saved record open with its row in the history; answers the row count. */
export async function saveReading(driver, id) {
  const save = `${TOOL(id)} .lingji-compose-actions button:not(.primary)`;
  await click(driver, save);
  try {
    await visible(driver, `${TOOL(id)} .lingji-result .lingji-block[data-block="saved"]`, 20000);
  } catch (error) {
    const said = await driver.executeScript(
      'return [...document.querySelectorAll(".lingji-error, .lingji-form-error")].map((e) => e.textContent).concat(window.__e2eToasts ?? []);',
    );
    await screenshot(driver, `lingji-${id}-save.png`);
    throw new Error(`${error.message}: ${JSON.stringify(said)}`);
  }
  await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 1;', `${id}: the saved record is not in the history`, {
    args: [HISTORY_ROWS(id)],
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
  await waitFor(driver, 'return document.querySelector(arguments[0])?.dataset.status === "completed";', `${id}: the history row is not completed`, {
    args: [HISTORY_ROWS(id)],
    timeout: 20000,
  });
  return text(driver, `${TOOL(id)} .lingji-report`);
}
