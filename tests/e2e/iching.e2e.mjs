// The I Ching views in the real window: the daily hexagram is drawn once and
// comes back the same after a restart on the same date; the library finds a
// hexagram by name in simplified Chinese and in English; a reading shows the
// stand-in's picture and the hexagram sign when the picture route fails.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, patience, waitStored } from './harness.mjs';
import { click, screenshot, standin, type, waitFor } from './signin.mjs';
import { selectLanguage } from './steps.mjs';

const RESULT = '.yijing-daily--result';
const DRAW = 'button.yijing-draw';
const LIBRARY = '.yijing-modes button:nth-child(2)';
const HERO_IMAGE = '.yijing-hero__picture img';

// Done once the title bar's switcher holds the language.
const setLanguage = (driver, code) =>
  selectLanguage(driver, code, {
    reached: async () => (await driver.executeScript('return document.querySelector(".language-switcher select")?.value;')) === code,
    timeout: 10000,
    message: `the window did not switch to ${code}`,
  });

async function openYijing(driver) {
  await click(driver, '.navigation-rail [data-target="divination"]');
  await waitFor(driver, 'return !!document.querySelector(".yijing-workspace");', 'the yijing tool did not open', {
    timeout: 20000,
  });
}

const dailyShown = (driver) =>
  driver.executeScript(`
    const r = document.querySelector('${RESULT}');
    return r ? { date: r.dataset.dateKey, hexagram: r.dataset.hexagram, name: document.querySelector('.yijing-hero__name')?.textContent } : null;`);

/** Waits until the hero shows a decoded WebP picture from the stand-in. */
async function waitPicture(driver, message) {
  await waitFor(
    driver,
    `const img = document.querySelector('${HERO_IMAGE}');
     return !!img && img.getAttribute('src').startsWith('data:image/webp;base64,UklGR') && img.complete && img.naturalWidth > 0;`,
    message,
    { timeout: 20000 },
  );
  // Decoded and painted before a screenshot is taken.
  await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     document.querySelector('${HERO_IMAGE}').decode().then(
       () => requestAnimationFrame(() => requestAnimationFrame(() => done(true))),
       () => done(false));`,
  );
}

const resultNames = (driver) =>
  driver.executeScript(`return [...document.querySelectorAll('.yijing-result__name')].map((n) => n.textContent);`);

describe('daily hexagram and library', () => {
  let app;
  let startLanguage;
  before(async () => {
    await standin('/__standin/faults', { method: 'DELETE' });
    app = await openApp();
    startLanguage = await app.driver.executeScript('return document.querySelector(".language-switcher select").value;');
  });
  after(async () => {
    await standin('/__standin/faults', { method: 'DELETE' });
    try {
      if (app && startLanguage) {
        await setLanguage(app.driver, startLanguage);
        await waitStored(app.driver, startLanguage);
      }
    } finally {
      await app?.close();
    }
  });

  it('draws the daily hexagram once and shows the same one after a restart', async () => {
    const { driver } = app;
    await openYijing(driver);
    await waitFor(driver, `return !!document.querySelector('${DRAW}') || !!document.querySelector('${RESULT}');`, 'neither the draw nor a result showed');
    // A draw kept by an earlier run on this date is shown at once.
    if (!(await dailyShown(driver))) {
      await click(driver, DRAW);
      await waitFor(driver, `return !!document.querySelector('${RESULT}');`, 'the draw did not finish', { timeout: 15000 });
    }
    const drawn = await dailyShown(driver);
    assert.match(drawn.date, /^\d{4}-\d\d-\d\d$/);
    assert.ok(Number(drawn.hexagram) >= 1 && Number(drawn.hexagram) <= 64, `hexagram ${drawn.hexagram}`);
    assert.equal(await driver.executeScript(`return document.querySelector('${DRAW}');`), null);
    await waitPicture(driver, `the picture of hexagram ${drawn.hexagram} did not show`);
    await screenshot(driver, 'iching-daily-drawn.png');

    await app.close();
    app = await openApp();
    await openYijing(app.driver);
    await waitFor(app.driver, `return !!document.querySelector('${RESULT}');`, 'the kept draw did not come back', {
      timeout: 15000,
    });
    assert.deepEqual(await dailyShown(app.driver), drawn);
    assert.equal(await app.driver.executeScript(`return document.querySelector('${DRAW}');`), null);
    await waitPicture(app.driver, 'the picture did not show after the restart');
    await screenshot(app.driver, 'iching-daily-after-restart.png');
  });

  it('finds a hexagram by name in simplified Chinese and in English', async () => {
    const { driver } = app;
    await setLanguage(driver, 'zh-Hans');
    await openYijing(driver);
    await click(driver, LIBRARY);
    await type(driver, '.yijing-search input', '泰');
    await waitFor(driver, `return [...document.querySelectorAll('.yijing-result__name')].map((n) => n.textContent).join() === '地天泰';`, '泰 did not find 地天泰');
    assert.deepEqual(await resultNames(driver), ['地天泰']);
    await screenshot(driver, 'iching-library-zh-Hans.png');

    await setLanguage(driver, 'en');
    await type(driver, '.yijing-search input', 'Peace');
    await waitFor(driver, `return [...document.querySelectorAll('.yijing-result__name')].map((n) => n.textContent).join() === 'Tai - Peace';`, 'Peace did not find Tai - Peace');
    await screenshot(driver, 'iching-library-en.png');
  });

  it('shows the stand-in picture, and the hexagram sign when the picture fails', async () => {
    const { driver } = app;
    await openYijing(driver);
    await click(driver, '.yijing-modes button:nth-child(1)');
    await click(driver, LIBRARY);
    // The library starts at hexagram 1.
    await waitPicture(driver, 'the picture of hexagram 1 did not show');
    await waitFor(driver, `return document.querySelector('.yijing-source')?.dataset.source === 'remote';`, 'the online reading did not arrive');
    await screenshot(driver, 'iching-reading-picture.png');

    await standin('/__standin/requests', { method: 'DELETE' });
    await standin('/__standin/faults', { method: 'POST', body: { path: '/dumar/64hexagram_guaxiang/2.webp', status: 404, times: 0 } });
    await click(driver, '.yijing-stepper button:nth-child(2)');
    // The sign stands in for the picture while it loads too, so first wait
    // until the picture was asked for, then for the loading to end.
    await driver.wait(
      async () => (await standin('/__standin/requests')).some((r) => r.path === '/dumar/64hexagram_guaxiang/2.webp'),
      patience(20000),
      'the picture of hexagram 2 was not asked for',
    );
    await waitFor(
      driver,
      `return document.querySelector('.yijing-hero__number')?.textContent === 'Hexagram 2' && !document.querySelector('.yijing-hero .yijing-loader')
         && !document.querySelector('${HERO_IMAGE}') && document.querySelector('.yijing-hero__symbol')?.textContent === '䷁';`,
      'the hexagram sign did not take the place of the failed picture',
      { timeout: 20000 },
    );
    await screenshot(driver, 'iching-reading-sign.png');
  });
});
