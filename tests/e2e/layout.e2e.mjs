// Every workspace's first screen at 1366×768 and at 1440×900 in the seven
// languages: no text is cut (a text box whose content is wider than the box),
// except where a box is made to scroll or to end in an ellipsis over the
// user's own content. Then, signed in as a new user: the record editor and
// its region picker each keep their × in their own header, and the ziwei
// chart of a record made in the editor shows its header whole with the board
// inside the window. One window; the language is switched through the title
// bar's switcher, the screens through the rail.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, waitStored } from './harness.mjs';
import { click, closeSignedOut, openSignInDialog, signInAsNewUser, visible, waitFor, waitGone } from './signin.mjs';
import { assertNothingCut, selectLanguage, setField } from './steps.mjs';

const SIZES = [
  { width: 1366, height: 768 },
  { width: 1440, height: 900 },
];

const LANGUAGES = ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th'];

// The first screen of each built workspace: how to reach it from anywhere.
const SYSTEM = (n) => `.metaphysics-system-switch button:nth-child(${n})`;
const SCREENS = [
  { name: 'bazi', target: 'workspace', system: 1 },
  { name: 'ziwei', target: 'workspace', system: 2 },
  { name: 'divination', target: 'divination' },
  { name: 'calendar', target: 'calendar' },
  { name: 'lingji', target: 'lingji' },
  { name: 'messages', target: 'messages' },
  { name: 'settings', target: 'settings' },
];

async function showScreen(driver, screen) {
  await click(driver, `.rail-button[data-target=${screen.target}]`);
  if (screen.system) {
    await click(driver, SYSTEM(screen.system));
    await waitFor(driver, `return document.querySelector(arguments[0])?.getAttribute('aria-pressed') === 'true';`, `no ${screen.name} chart`, {
      args: [SYSTEM(screen.system)],
    });
  }
  // Drawn once the workspace stands in place of its loading line, with the
  // fonts in (the chart workspace is drawn beside the record list, the others
  // in the module pane).
  await waitFor(
    driver,
    `const pane = document.querySelector('.module-content');
     const drawn = arguments[0] ? !pane : !!pane && pane.childElementCount > 0;
     return drawn && !document.querySelector('.module-loading') && document.fonts.status === 'loaded';`,
    `the ${screen.name} screen did not appear`,
    { timeout: 30000, args: [Boolean(screen.system)] },
  );
}

// The ziwei board lies inside the workspace and the window, under the
// header: a header that grows must not push it out of sight.
const BOARD_PLACE = `
  const board = document.querySelector('.ziwei-board');
  const pane = document.querySelector('.ziwei-workspace');
  const header = document.querySelector('.ziwei-header');
  if (!board || !pane || !header) return 'no board';
  const b = board.getBoundingClientRect();
  const p = pane.getBoundingClientRect();
  const h = header.getBoundingClientRect();
  const fits = b.top >= h.bottom && b.bottom <= Math.min(p.bottom, window.innerHeight) + 1 && b.right <= p.right + 1 && pane.scrollTop === 0;
  return fits ? '' : 'board ' + Math.round(b.top) + '–' + Math.round(b.bottom) + ' in a pane ending at ' + Math.round(p.bottom) + ' (window ' + window.innerHeight + ')';`;

// Where a dialog's × stands against its own header: '' when inside it.
const CLOSE_PLACE = `
  const header = document.querySelector(arguments[0]);
  const x = header?.querySelector('.dialog-close-x');
  if (!x) return 'no ×';
  const h = header.getBoundingClientRect();
  const r = x.getBoundingClientRect();
  const inside = r.width > 0 && r.top >= h.top - 1 && r.bottom <= h.bottom + 1 && r.left >= h.left - 1 && r.right <= h.right + 1;
  return inside ? '' : '× at ' + [r.left, r.top, r.right, r.bottom].map(Math.round) + ' outside the header ' + [h.left, h.top, h.right, h.bottom].map(Math.round);`;

async function setSize(driver, { width, height }) {
  await driver.manage().window().setRect({ width, height });
  await waitFor(driver, 'return window.innerWidth <= arguments[0] && window.innerHeight <= arguments[1] && window.innerWidth > arguments[0] - 40;', `the window did not become ${width}×${height}`, {
    args: [width, height],
  });
}

async function assertBoardInPlace(driver, where) {
  try {
    await waitFor(driver, `return (() => { ${BOARD_PLACE} })() === '';`, 'board', { timeout: 6000 });
  } catch {
    assert.equal(await driver.executeScript(BOARD_PLACE), '', `the ziwei board is out of place on ${where}`);
  }
}

async function assertCloseInHeader(driver, header, where) {
  assert.equal(await driver.executeScript(CLOSE_PLACE, header), '', `the × of ${where}`);
}

describe('layout in seven languages at 1366×768 and 1440×900', () => {
  let app;
  let startLanguage;
  before(async () => {
    app = await openApp();
    startLanguage = await app.driver.executeScript(`return document.querySelector('.language-switcher select').value;`);
  });
  after(async () => {
    try {
      if (app && startLanguage) {
        await selectLanguage(app.driver, startLanguage);
        await waitStored(app.driver, startLanguage);
      }
    } finally {
      await closeSignedOut(app);
    }
  });

  for (const code of LANGUAGES) {
    it(`cuts no text in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code);
      for (const size of SIZES) {
        await setSize(driver, size);
        const at = `${size.width}×${size.height}`;
        for (const screen of SCREENS) {
          await showScreen(driver, screen);
          await assertNothingCut(driver, `${screen.name} in ${code} at ${at}`);
        }
        await openSignInDialog(driver);
        await assertNothingCut(driver, `the sign-in dialog in ${code} at ${at}`);
        await click(driver, '.auth-dialog .auth-close');
        await waitGone(driver, '.auth-dialog', 'the sign-in dialog stayed open');
      }
    });
  }

  // After the sign-in dialog has been shown (and used): the editor's and the
  // picker's × stay in their headers, not in a corner of the window.
  const EDITOR = '.record-editor[role=dialog]';
  const PICKER = '.region-dialog[role=dialog]';
  it('signs in as a new user', async () => {
    const { driver } = app;
    await setSize(app.driver, SIZES[0]);
    await signInAsNewUser(driver);
    await click(driver, '.rail-button[data-target=workspace]');
    await visible(driver, '.record-empty-workspace .primary-button', 20000);
  });

  for (const code of LANGUAGES) {
    it(`keeps the editor's and the picker's × in their headers in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code);
      await click(driver, '.record-empty-workspace .primary-button');
      await visible(driver, EDITOR);
      await assertCloseInHeader(driver, `${EDITOR} .record-editor-header`, `the record editor in ${code}`);
      await click(driver, `${EDITOR} .record-editor-region`);
      await visible(driver, PICKER);
      await assertCloseInHeader(driver, `${PICKER} .region-header`, `the region picker in ${code}`);
      await click(driver, `${PICKER} .dialog-close-x`);
      await waitGone(driver, PICKER, 'the picker stayed open');
      await click(driver, `${EDITOR} .dialog-close-x`);
      await waitGone(driver, EDITOR, 'the editor stayed open');
    });
  }

  it('makes a record in the editor and opens its ziwei chart', async () => {
    const { driver } = app;
    await click(driver, '.record-empty-workspace .primary-button');
    await visible(driver, EDITOR);
    await setField(driver, `${EDITOR} input[name=name]`, 'Layout');
    await setField(driver, `${EDITOR} input[name=birthLocal]`, '1984-02-02T00:30');
    await setField(driver, `${EDITOR} input[name=birthTimezone]`, 'Asia/Shanghai');
    await click(driver, `${EDITOR} .record-editor-save`);
    await waitGone(driver, EDITOR, 'the editor stayed open after saving', 20000);
    await click(driver, SYSTEM(2));
    await visible(driver, '.ziwei-board', 30000);
  });

  // The record's two charts: the bazi chart and its table, then the ziwei
  // chart with its header and board.
  for (const code of LANGUAGES) {
    it(`shows the record's charts whole, the ziwei board in the window, in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code);
      for (const size of SIZES) {
        await setSize(driver, size);
        const at = `${size.width}×${size.height}`;
        await click(driver, SYSTEM(1));
        await waitFor(driver, `return !!document.querySelector('.bazi-chart-view') && document.fonts.status === 'loaded';`, 'no bazi chart', {
          timeout: 20000,
        });
        await assertNothingCut(driver, `the bazi chart in ${code} at ${at}`);
        await click(driver, SYSTEM(2));
        await waitFor(driver, `return !!document.querySelector('.ziwei-board') && document.fonts.status === 'loaded';`, 'no ziwei board', {
          timeout: 20000,
        });
        await assertNothingCut(driver, `the ziwei chart in ${code} at ${at}`);
        await assertBoardInPlace(driver, `${code} at ${at}`);
      }
    });
  }
});
