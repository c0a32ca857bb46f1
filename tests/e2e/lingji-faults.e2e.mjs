// The Lingji record tools when the server fails them, in the real window
// against the stand-in's fault control: for each tool a refused save, then a
// refused report order. Each failure is shown as a sentence in the window's
// language (English here: no code, no Chinese) and the form keeps everything
// the user entered. One signed-in new user with two chart records made in the
// record editor serves every tool.
import { after, afterEach, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from './harness.mjs';
import { click, closeSignedOut, screenshot, signInAsNewUser, standin, visible, waitFor } from './signin.mjs';
import { langFamily, selectLanguage } from './steps.mjs';
import { composeInput, english, englishFailure, HISTORY_ROWS, makeChartRecord, openTool, recordTools, SERVER_WORD, TOOL } from './lingji-steps.mjs';

const stamp = Date.now() % 100000;
const TOOLS = recordTools({ first: `Fault ${stamp}`, second: `Other ${stamp}` });

/** Makes the stand-in answer the next request to `path` with a server failure. */
const failNext = (path) => standin('/__standin/faults', { method: 'POST', body: { path, method: 'POST', status: 503, body: 'busy', times: 1 } });
const clearFaults = () => standin('/__standin/faults', { method: 'DELETE' }).catch(() => undefined);

describe('the Lingji record tools when the server fails', () => {
  let app;
  before(async () => {
    app = await openApp();
    const { driver } = app;
    await selectLanguage(driver, 'en', { matches: langFamily });
    await signInAsNewUser(driver);
    await makeChartRecord(driver, { name: `Fault ${stamp}`, birthLocal: '1990-05-01T10:30' });
    await makeChartRecord(driver, { name: `Other ${stamp}`, birthLocal: '1992-08-15T14:00', female: true });
  });
  afterEach(clearFaults);
  after(async () => {
    await clearFaults();
    await closeSignedOut(app);
  });

  for (const tool of TOOLS.filter((t) => t.id !== 'jiemeng')) {
    it(`${tool.id}: a refused save and a refused report order are told in English and lose no input`, async () => {
      const { driver } = app;
      const ns = tool.id;
      await openTool(driver, tool.id);
      await visible(driver, `${TOOL(tool.id)} .lingji-compose`, 20000);
      await tool.fill(driver);
      const entered = await composeInput(driver, tool.id);

      // The save fails: the compose pane stays with its input and says why.
      await failNext(`/v1/${SERVER_WORD[tool.id]}`);
      await click(driver, `${TOOL(tool.id)} .lingji-compose-actions button:not(.primary)`);
      try {
        const said = await englishFailure(driver, `${TOOL(tool.id)} .lingji-compose .lingji-error`, `${tool.id} save`);
        assert.ok(said.toLowerCase().includes(english(ns, 'saveFailed').toLowerCase()), `${tool.id}: ${said}`);
      } catch (error) {
        await screenshot(driver, `lingji-fault-${tool.id}-save.png`);
        throw error;
      }
      assert.deepEqual(await composeInput(driver, tool.id), entered, `${tool.id}: the input changed after the failed save`);
      assert.equal(await driver.executeScript('return document.querySelectorAll(arguments[0]).length;', HISTORY_ROWS(tool.id)), 0);

      // Generate: the save goes through, the report order fails; the record stays saved and says why.
      await failNext(`/v1/${SERVER_WORD[tool.id]}/generate-report`);
      await click(driver, `${TOOL(tool.id)} .lingji-compose-actions button.primary`);
      try {
        const said = await englishFailure(driver, `${TOOL(tool.id)} .lingji-result .lingji-error`, `${tool.id} report order`);
        assert.ok(said.toLowerCase().includes(english(ns, 'generateFailed').toLowerCase()), `${tool.id}: ${said}`);
      } catch (error) {
        await screenshot(driver, `lingji-fault-${tool.id}-generate.png`);
        throw error;
      }
      await visible(driver, `${TOOL(tool.id)} .lingji-result[data-status="saved"] .lingji-block[data-block="saved"]`);
      await waitFor(driver, 'return document.querySelectorAll(arguments[0]).length === 1;', `${tool.id}: the saved record is not listed once`, {
        args: [`${HISTORY_ROWS(tool.id)}[data-status="saved"]`],
        timeout: 20000,
      });

      // Back to the form: everything entered is still there.
      await click(driver, `${TOOL(tool.id)} .lingji-result-toolbar button:first-child`);
      await visible(driver, `${TOOL(tool.id)} .lingji-compose`);
      assert.deepEqual(await composeInput(driver, tool.id), entered, `${tool.id}: the input changed after the failed order`);
    });
  }
});
