// Every list of the program when the server fails it, in the real window
// against the stand-in's fault switches: signed in as a new user (whose lists
// are all empty, so an empty state would be the easy mistake; one chart
// record made in the editor serves the lists that belong to a record), each
// list's route answers 503 until cleared; the list shows, in its own place,
// the feature's sentence with the failure's kind and a retry, never its empty
// state; once the route answers again, the retry brings the list back. The
// sentences all go through one view and one rule, so one language is enough
// for most lists: the inbox is checked in Chinese, the rest in English.
import { after, afterEach, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { openApp, root } from './harness.mjs';
import { click, closeSignedOut, exists, screenshot, signInAsNewUser, standin, text, visible, waitGone } from './signin.mjs';
import { makeChartRecord, openTool } from './lingji-steps.mjs';
import { langFamily, langScript, openDivinationTool, selectLanguage, setField } from './steps.mjs';

const FAILURE = '.list-failure[data-state="failed"][role="alert"]';

/** Makes the stand-in answer every request to `path` (and `method`) with 503 until the faults are cleared. */
const failRoute = (path, method) => standin('/__standin/faults', { method: 'POST', body: { path, method, status: 503, body: 'busy', times: 0 } });
const clearFaults = () => standin('/__standin/faults', { method: 'DELETE' }).catch(() => undefined);

const texts = new Map();
/** The text `key` of the desktop table in `language`. */
function desktopText(language, key) {
  if (!texts.has(language)) texts.set(language, JSON.parse(readFileSync(resolve(root, `web/src/locales/${language}/desktop.json`), 'utf8')));
  return texts.get(language)[key];
}
const composed = (language, action) =>
  desktopText(language, 'failureRule.compose')
    .replace('{{action}}', action)
    .replace('{{detail}}', desktopText(language, 'failureRule.kind.unavailable').replace('{{status}}', '503'));

/**
 * Waits for the failure in `list`, checks it says the kind and offers a retry
 * while the empty state `empty` is nowhere; clears the fault and retries, and
 * waits until the list stands without its failure. Answers the failure's line.
 */
async function failsInPlace(driver, { list, empty, name }) {
  const where = `${list} ${FAILURE}`;
  let line;
  try {
    await visible(driver, where, 30000);
    line = await text(driver, `${where} .list-failure-line`);
    assert.ok(!(await exists(driver, empty)), `${name}: the empty state shows beside the failure`);
    assert.ok(await exists(driver, `${where} button.list-failure-retry`), `${name}: no retry`);
  } catch (error) {
    await screenshot(driver, `list-failure-${name}.png`);
    throw error;
  }
  await clearFaults();
  await click(driver, `${where} button.list-failure-retry`);
  await waitGone(driver, where, `${name}: the failure stayed after a retry that worked`, 30000);
  return line;
}

describe('a failed list shows its failure in its place with a retry', () => {
  let app;
  before(async () => {
    app = await openApp();
    await selectLanguage(app.driver, 'zh-Hans', { matches: langScript });
    await signInAsNewUser(app.driver);
    // A chart record of the user's own, for the lists that belong to one (its reports and notes).
    await makeChartRecord(app.driver, { name: `Lists ${Date.now() % 100000}`, birthLocal: '1990-05-01T10:30' });
  });
  afterEach(clearFaults);
  after(async () => {
    await clearFaults();
    await closeSignedOut(app);
  });

  it('the inbox, in Chinese', async () => {
    const { driver } = app;
    await click(driver, '.rail-button[data-target=calendar]');
    await failRoute('/v1/notifications/system', 'GET');
    await click(driver, '.rail-button[data-target=messages]');
    const line = await failsInPlace(driver, { list: '.message-inbox', empty: '.message-inbox .message-empty', name: 'inbox' });
    assert.equal(line, composed('zh-Hans', desktopText('zh-Hans', 'messages.loadFailed')));
    await selectLanguage(driver, 'en', { matches: langFamily });
  });

  // Each list: how to bring it up afresh once its route fails, and where it stands.
  const LISTS = [
    {
      // A search reads the list again: the failure stands above the records it still shows.
      name: 'record list',
      route: ['/v1/bazi/get_list', 'GET'],
      sentence: 'record.loadFailedTitle',
      open: async (driver) => {
        await click(driver, '.rail-button[data-target=workspace]');
        await setField(driver, '.record-sidebar .search-field input', 'Lists');
      },
      list: '.record-sidebar',
      empty: '.record-sidebar .record-list-empty',
      after: (driver) => setField(driver, '.record-sidebar .search-field input', ''),
    },
    {
      name: 'feedback tickets',
      route: ['/v1/feedback', 'GET'],
      sentence: 'feedbackDesktop.listFailed',
      open: async (driver) => {
        await click(driver, '.rail-button[data-target=calendar]');
        await click(driver, '.rail-button[data-target=settings]');
        await click(driver, '.account-nav button:nth-child(2)', { timeout: 30000 });
      },
      list: '.feedback-tickets',
      empty: '.feedback-tickets .feedback-empty',
    },
    {
      name: 'academy books',
      route: ['/v1/academy/books', 'GET'],
      sentence: 'academyDesktop.loadFailed',
      open: async (driver) => {
        await click(driver, '.rail-button[data-target=calendar]');
        await click(driver, '.rail-button[data-target=academy]');
      },
      list: '.academy-library',
      empty: '.academy-library .academy-state',
    },
    {
      name: 'calendar notes',
      route: ['/v1/note/get_note_by_date', 'POST'],
      sentence: 'almanac.notes.loadFailed',
      open: async (driver) => {
        await click(driver, '.rail-button[data-target=messages]');
        await click(driver, '.rail-button[data-target=calendar]');
      },
      list: '.notes-card',
      empty: '.notes-card .notes-empty',
    },
    {
      // One source of the archive failing: the rest is listed, the failure says which part is missing.
      name: 'report archive',
      route: ['/v1/deepseek/getReportsByType', 'GET'],
      open: async (driver) => {
        await click(driver, '.rail-button[data-target=calendar]');
        await click(driver, '.rail-button[data-target=reports]');
      },
      list: '.report-archive-workspace',
      empty: '.report-archive-workspace .report-archive-empty',
    },
    {
      name: 'naming history',
      route: ['/v1/qiming', 'GET'],
      sentence: 'lingji.naming.historyLoadFailed',
      open: (driver) => openTool(driver, 'qiming'),
      list: '.lingji-tool[data-tool="qiming"] .lingji-history',
      empty: '.lingji-tool[data-tool="qiming"] .lingji-history-empty',
    },
    {
      name: 'meihua archive',
      route: ['/v1/meihua-yishu', 'GET'],
      open: async (driver) => {
        await openDivinationTool(driver, 'meihua', '.meihua-tool .workshop-form-card');
        await click(driver, '.meihua-tool .workshop-form-card .workshop-history-entry');
      },
      list: '.meihua-tool .workshop-history',
      empty: '.meihua-tool .workshop-history-empty',
    },
    {
      name: 'liuyao archive',
      route: ['/v1/liuyao', 'GET'],
      open: async (driver) => {
        await click(driver, '.rail-button[data-target=calendar]');
        await openDivinationTool(driver, 'liuyao', '.liuyao-tool .liuyao-form');
        await click(driver, '.liuyao-tool .liuyao-form .workshop-history-entry');
      },
      list: '.liuyao-tool .liuyao-history',
      empty: '.liuyao-tool .liuyao-history-empty',
    },
    {
      name: 'bazi reports',
      route: ['/v1/deepseek/getReports', 'POST'],
      sentence: 'baziReports.loadFailed',
      open: async (driver) => {
        await click(driver, '.rail-button[data-target=workspace]');
        await click(driver, '.metaphysics-system-switch button:nth-child(1)', { timeout: 20000 });
        await click(driver, '.bazi-inspector-tabs [data-tab="history"]', { timeout: 20000 });
        await click(driver, '.bazi-inspector-tabs [data-tab="reports"]');
      },
      list: '.bazi-reports-panel',
      empty: '.bazi-reports-panel .ziwei-report-card',
    },
    {
      name: 'prediction notes',
      route: ['/v1/bazi/prediction-notes', 'GET'],
      sentence: 'notesDesktop.loadFailed',
      open: async (driver) => {
        await click(driver, '.rail-button[data-target=workspace]');
        await click(driver, '.metaphysics-system-switch button:nth-child(1)', { timeout: 20000 });
        await click(driver, '.bazi-inspector-tabs [data-tab="reports"]', { timeout: 20000 });
        await click(driver, '.bazi-inspector-tabs [data-tab="history"]');
      },
      list: '.bazi-inspector',
      empty: '.bazi-inspector .prediction-notes-empty',
    },
    {
      name: 'ziwei reports',
      route: ['/v1/ziwei/getReportsByType', 'GET'],
      sentence: 'ziweiDesktop.reportLoadFailed',
      open: async (driver) => {
        await click(driver, '.rail-button[data-target=workspace]');
        await click(driver, '.metaphysics-system-switch button:nth-child(2)', { timeout: 20000 });
        await click(driver, '.ziwei-side-tabs [data-tab="reports"]', { timeout: 20000 });
      },
      list: '.ziwei-reports-panel',
      empty: '.ziwei-reports-panel .ziwei-report-card',
    },
  ];

  for (const entry of LISTS) {
    it(`the ${entry.name}, in English`, async () => {
      const { driver } = app;
      await failRoute(...entry.route);
      await entry.open(driver);
      const line = await failsInPlace(driver, entry);
      // Said in English, with the kind, never a code or the shell's Chinese.
      assert.doesNotMatch(line, /[\u3400-\u9fff]|\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b/u, `${entry.name}: ${line}`);
      assert.match(line, /\(server error 503\)$/, `${entry.name}: ${line}`);
      if (entry.sentence) assert.equal(line, composed('en', desktopText('en', entry.sentence)), entry.name);
      await entry.after?.(driver);
    });
  }
});
