// The divination workspace in the real window: the ribbon switches tools, only
// the chosen tool is drawn, and the last tool chosen comes back after a
// restart. The tool is set back to the daily hexagram at the end, where the
// other files expect the divination area to open.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { command, openApp, patience } from './harness.mjs';
import { click, screenshot, waitFor } from './signin.mjs';

const WORKSPACE = '.divination-workspace';
const tool = (id) => `.workshop-ribbon button[data-tool="${id}"]`;
const shownTool = (driver) =>
  driver.executeScript(`
    const current = document.querySelector('.workshop-ribbon [aria-current="page"]');
    const area = document.querySelector('.workshop-active-tool');
    return current && area ? { ribbon: current.dataset.tool, area: area.dataset.tool, accent: area.style.getPropertyValue('--tool-accent') } : null;`);

async function openDivination(driver) {
  await click(driver, '.navigation-rail [data-target="divination"]');
  await waitFor(driver, `return !!document.querySelector('${WORKSPACE} .workshop-ribbon');`, 'the divination workspace did not open', {
    timeout: 20000,
  });
}

async function waitStoredTool(driver, id) {
  await driver.wait(
    async () => {
      const answer = await command(driver, 'get_desktop_preferences');
      return answer.ok && answer.value.divinationTool === id;
    },
    patience(10000),
    `the tool ${id} was not stored`,
  );
}

async function choose(driver, id) {
  await click(driver, tool(id));
  await waitFor(driver, `return document.querySelector('.workshop-active-tool')?.dataset.tool === '${id}';`, `${id} did not become the active tool`);
}

describe('divination workspace', () => {
  let app;
  before(async () => {
    app = await openApp();
  });
  after(async () => {
    try {
      if (app) {
        await command(app.driver, 'set_desktop_divination_tool', { divinationTool: 'yijing' });
        await waitStoredTool(app.driver, 'yijing');
      }
    } finally {
      await app?.close();
    }
  });

  it('switches tools from the ribbon, drawing only the chosen one', async () => {
    const { driver } = app;
    await openDivination(driver);
    const ids = await driver.executeScript(`return [...document.querySelectorAll('.workshop-ribbon button')].map((b) => b.dataset.tool);`);
    assert.deepEqual(ids, ['yijing', 'xiaoliuren', 'liuyao', 'meihua', 'qimen']);

    await choose(driver, 'yijing');
    await waitFor(driver, `return !!document.querySelector('.workshop-active-tool .yijing-workspace');`, 'the daily hexagram did not show');
    await screenshot(driver, 'divination-workspace-yijing.png');

    for (const [id, accent] of [
      ['liuyao', '#2f7471'],
      ['meihua', '#9c4054'],
    ]) {
      await choose(driver, id);
      assert.deepEqual(await shownTool(driver), { ribbon: id, area: id, accent });
      assert.equal(await driver.executeScript(`return document.querySelectorAll('.workshop-active-tool > *').length;`), 1);
      assert.equal(await driver.executeScript(`return !!document.querySelector('.yijing-workspace');`), false);
      await screenshot(driver, `divination-workspace-${id}.png`);
    }
  });

  it('opens on the last tool chosen after a restart', async () => {
    await openDivination(app.driver);
    await choose(app.driver, 'qimen');
    await waitStoredTool(app.driver, 'qimen');

    await app.close();
    app = await openApp();
    await openDivination(app.driver);
    await waitFor(app.driver, `return document.querySelector('.workshop-active-tool')?.dataset.tool === 'qimen';`, 'qimen did not come back after the restart');
    assert.deepEqual(await shownTool(app.driver), { ribbon: 'qimen', area: 'qimen', accent: '#4859a8' });
    await screenshot(app.driver, 'divination-workspace-restored-qimen.png');
  });
});
