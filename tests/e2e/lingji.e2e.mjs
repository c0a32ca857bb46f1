// The Lingji workspace in the real window against the stand-in, as a new user
// meets it: the bone weight worked out from a typed birth before signing in;
// then, signed in with two chart records made in the record editor, each
// record tool (naming, peach blossom, marriage match, partnership, lucky
// number, dream, life k-line) filled in through its form, saved, found in its
// history, its report ordered and read once the stand-in has written it, and
// the record deleted after the confirmation. One report is printed to a PDF,
// and a server fault shows its text in the window's language with the input
// kept. The stand-in's report jobs run at once, so nothing waits on a clock.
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
  type,
  visible,
  waitFor,
  waitGone,
} from './signin.mjs';
import { answerConfirm, enter, langFamily, pdfText, selectLanguage, setField, waitPdf } from './steps.mjs';
import { chooseOption, HISTORY_ROWS, makeChartRecord, openTool, orderReport, saveReading, TOOL } from './lingji-steps.mjs';


const saveDir = resolve(outputDir, 'lingji');
const pdfPath = resolve(saveDir, 'lingji-report.pdf');

const stamp = Date.now() % 100000;
const FIRST = `Lin ${stamp}`;
const SECOND = `Qiao ${stamp}`;

/**
 * Accepts the confirmation a deletion asks for. The record tools ask through
 * the system's dialog (window.confirm) today; when they ask through the
 * program's own dialog, this is the one place to change.
 */
async function confirmDeletion(driver) {
  await answerConfirm(driver, { accept: true });
}

/** Selects the one record of the history, deletes it after the confirmation and waits until the history is empty. */
async function deleteReading(driver, id) {
  await click(driver, `${HISTORY_ROWS(id)} input[type=checkbox]`);
  await click(driver, `${TOOL(id)} .lingji-selection-bar button.danger`);
  await confirmDeletion(driver);
  await waitGone(driver, HISTORY_ROWS(id), `${id}: the deleted record is still listed`, 20000);
  await visible(driver, `${TOOL(id)} .lingji-compose`);
}

// Each record tool: how a user fills its form, and the command that lists
// what the server holds for it.
const TOOLS = [
  {
    id: 'qiming',
    list: 'list_qiming_records',
    async fill(driver) {
      await chooseOption(driver, `${TOOL('qiming')} .lingji-field select`, FIRST);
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
      await chooseOption(driver, `${TOOL('taohua')} .lingji-field select`, FIRST);
      await visible(driver, `${TOOL('taohua')} .lingji-profile-card`);
      await setField(driver, `${TOOL('taohua')} textarea`, 'When will I meet the right person?');
    },
  },
  {
    id: 'hehun',
    list: 'list_hehun_records',
    async fill(driver) {
      await chooseOption(driver, `${TOOL('hehun')} .lingji-pair-side select`, FIRST, 0);
      await chooseOption(driver, `${TOOL('hehun')} .lingji-pair-side select`, SECOND, 1);
      await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 2;', 'the two people are not shown', {
        args: [`${TOOL('hehun')} .lingji-pair-side .lingji-person:not(.lingji-person-empty)`],
      });
    },
  },
  {
    id: 'hehuo',
    list: 'list_hehuo_records',
    async fill(driver) {
      await chooseOption(driver, `${TOOL('hehuo')} .lingji-team-card select`, FIRST, 0);
      await chooseOption(driver, `${TOOL('hehuo')} .lingji-team-card select`, SECOND, 1);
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
      await chooseOption(driver, `${TOOL('kline')} .lingji-field select`, FIRST);
      await visible(driver, `${TOOL('kline')} .lingji-timeline`, 20000);
    },
  },
];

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

  for (const tool of TOOLS) {
    it(`${tool.id}: fills the form, saves, lists, reads the written report and deletes the record`, async () => {
      const { driver } = app;
      await openTool(driver, tool.id);
      await visible(driver, `${TOOL(tool.id)} .lingji-compose`, 20000);
      await tool.fill(driver);
      await saveReading(driver, tool.id);
      const report = await orderReport(driver, tool.id);
      assert.ok(report.length > 20, `${tool.id}: ${report}`);
      await screenshot(driver, `lingji-${tool.id}-report.png`);

      if (tool.id === 'qiming') {
        await click(driver, `${TOOL('qiming')} .lingji-print`);
        await waitPdf(driver, pdfPath);
        assert.ok(pdfText(pdfPath).trim().length > 0, 'the printed report holds no text');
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
