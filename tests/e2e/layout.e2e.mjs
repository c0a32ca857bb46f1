// Every workspace's first screen at 1366×768 in the seven languages: no text
// is cut (a text box whose content is wider than the box), except where a box
// is made to scroll or to end in an ellipsis. One window; the language is
// switched through the title bar's switcher, the screens through the rail.
import { after, before, describe, it } from 'node:test';
import { openApp, waitStored } from './harness.mjs';
import { click, openSignInDialog, waitFor, waitGone } from './signin.mjs';
import { assertNothingCut, selectLanguage } from './steps.mjs';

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

describe('layout in seven languages at 1366×768', () => {
  let app;
  let startLanguage;
  before(async () => {
    app = await openApp();
    startLanguage = await app.driver.executeScript(`return document.querySelector('.language-switcher select').value;`);
    await app.driver.manage().window().setRect({ width: 1366, height: 768 });
    await waitFor(app.driver, 'return window.innerWidth <= 1366 && window.innerHeight <= 768;', 'the window did not become 1366×768');
  });
  after(async () => {
    try {
      if (app && startLanguage) {
        await selectLanguage(app.driver, startLanguage);
        await waitStored(app.driver, startLanguage);
      }
    } finally {
      await app?.close();
    }
  });

  for (const code of LANGUAGES) {
    it(`cuts no text in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code);
      for (const screen of SCREENS) {
        await showScreen(driver, screen);
        await assertNothingCut(driver, `${screen.name} in ${code}`);
      }
      await openSignInDialog(driver);
      await assertNothingCut(driver, `the sign-in dialog in ${code}`);
      await click(driver, '.auth-dialog .auth-close');
      await waitGone(driver, '.auth-dialog', 'the sign-in dialog stayed open');
    });
  }
});
