// The academy in the real window, as a new user finds it from the rail: a
// book found by search and one of its chapters read in translation and in the
// original, a course lesson's video playing through the shell's media server,
// a news article, a failing library route shown in the window's language with
// a retry that brings the books back, and every screen at 1366×768 in the
// seven languages with no text cut.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { openApp, waitStored } from './harness.mjs';
import { click, screenshot, standin, text, waitFor } from './signin.mjs';
import { clickByText, langScript, selectLanguage, setField } from './steps.mjs';

const LANGUAGES = ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th'];
const BOOKS_ROUTE = '/v1/academy/books';

// Elements whose content may be wider than their box on purpose.
const MEANT_TO_SCROLL = ['.safe-rich-table-wrap', 'select', 'input', 'textarea', 'video', '.visually-hidden'];

// Text boxes in the academy whose content is wider than the box.
const FIND_CUTS = `
  const allowed = arguments[0];
  const cuts = [];
  for (const el of document.querySelectorAll('.academy-shell, .academy-shell *')) {
    if (allowed.some((css) => el.closest(css))) continue;
    const style = getComputedStyle(el);
    if (style.display === 'inline' || style.display === 'contents' || style.visibility === 'hidden') continue;
    if (el.getClientRects().length === 0) continue;
    const ownText = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
    if (!ownText) continue;
    if (el.scrollWidth > el.clientWidth + 1) {
      const name = el.tagName.toLowerCase() + (typeof el.className === 'string' && el.className ? '.' + el.className.trim().split(/\\s+/).join('.') : '');
      cuts.push(name + ' "' + el.textContent.trim().slice(0, 40) + '" ' + el.scrollWidth + '>' + el.clientWidth);
    }
  }
  return cuts;
`;

const rowTitles = (driver) =>
  driver.executeScript(`return [...document.querySelectorAll('.academy-book strong')].map((e) => e.textContent);`);

async function openSection(driver, section) {
  await click(driver, `.academy-section-tabs button[data-section=${section}]`);
  await waitFor(
    driver,
    `return document.querySelector('.academy-section-tabs button[aria-current=page]')?.dataset.section === arguments[0];`,
    `the ${section} tab is not current`,
    { args: [section] },
  );
}

/** Waits until the library column lists items and the reader shows the first one's head. */
async function waitFirstOpened(driver, what, headCss = '.academy-reader-head h2') {
  await waitFor(
    driver,
    `return document.querySelectorAll('.academy-book').length > 0 && !!document.querySelector(arguments[0])?.textContent;`,
    `no ${what} opened`,
    { timeout: 30000, args: [headCss] },
  );
}

async function openFirstChapter(driver) {
  await click(driver, '.academy-chapter-list button');
  await waitFor(driver, `return !!document.querySelector('.academy-chapter-text')?.textContent;`, 'the chapter text did not come', {
    timeout: 30000,
  });
}

async function openFirstLesson(driver) {
  await click(driver, '.academy-chapter-list button');
  await waitFor(driver, `return !!document.querySelector('.academy-video-shell video')?.getAttribute('src');`, 'the lesson has no video', {
    timeout: 30000,
  });
}

async function assertNothingCut(driver, when) {
  await driver.executeAsyncScript(
    'const done = arguments[0]; document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));',
  );
  const cuts = await driver.executeScript(FIND_CUTS, MEANT_TO_SCROLL);
  if (cuts.length > 0) await screenshot(driver, `academy-cut-${when.replace(/\W+/g, '-')}.png`);
  assert.deepEqual(cuts, [], `text cut: ${when}`);
}

describe('academy workspace', () => {
  let app;
  let startLanguage;
  before(async () => {
    app = await openApp();
    const { driver } = app;
    startLanguage = await driver.executeScript(`return document.querySelector('.language-switcher select').value;`);
    await driver.manage().window().setRect({ width: 1366, height: 768 });
    await waitFor(driver, 'return innerWidth <= 1366 && innerHeight <= 768;', 'the window did not take 1366×768');
    await selectLanguage(driver, 'en', { matches: langScript });
    await click(driver, '.rail-button[data-target=academy]');
    await waitFor(driver, `return !!document.querySelector('.academy-section-tabs');`, 'the academy did not open', { timeout: 30000 });
  });
  after(async () => {
    try {
      await standin('/__standin/faults', { method: 'DELETE' }).catch(() => undefined);
      if (app && startLanguage) {
        await selectLanguage(app.driver, startLanguage, { matches: langScript });
        await waitStored(app.driver, startLanguage);
      }
    } finally {
      await app?.close();
    }
  });

  it('finds a book by its title and reads a chapter in translation and in the original', async () => {
    const { driver } = app;
    await waitFirstOpened(driver, 'book');
    await setField(driver, '.academy-search input', '  treatise ');
    await click(driver, '.academy-search button[type=submit]');
    await waitFor(
      driver,
      `const rows = [...document.querySelectorAll('.academy-book strong')].map((e) => e.textContent);
       return rows.length === 1 && rows[0] === 'The Great Treatise (Xici): selected chapters'
         && document.querySelector('.academy-reader-head h2')?.textContent === rows[0];`,
      'the search did not list and open the Great Treatise alone',
      { timeout: 30000 },
    );
    await waitFor(driver, `return document.querySelectorAll('.academy-chapter-list button').length === 4;`, 'no chapters listed', {
      timeout: 30000,
    });
    await openFirstChapter(driver);
    const translated = await driver.executeScript(`return document.querySelector('.academy-chapter-text').textContent;`);
    assert.match(translated, /Heaven is lofty and honourable/);
    await clickByText(driver, '.academy-version-switch button', 'View Original');
    await waitFor(
      driver,
      `return document.querySelector('.academy-chapter-text')?.textContent.includes('天尊地卑，乾坤定矣');`,
      'the original did not show',
    );
    await screenshot(driver, 'academy-chapter-en.png');
  });

  it('plays a course lesson', async () => {
    const { driver } = app;
    await openSection(driver, 'courses');
    await waitFirstOpened(driver, 'course');
    await openFirstLesson(driver);
    // The first lesson is an open preview; the waiting line goes once the video has its metadata.
    await driver.executeScript(
      `const v = document.querySelector('.academy-video-shell video');
       window.__academyVideoError = null;
       v.addEventListener('error', () => { window.__academyVideoError = 'media error ' + (v.error && v.error.code); });
       v.muted = true;
       v.play().catch((e) => { window.__academyVideoError = String(e); });`,
    );
    await waitFor(
      driver,
      `const v = document.querySelector('.academy-video-shell video');
       return window.__academyVideoError || (v.currentTime > 1 && !document.querySelector('.academy-video-status'));`,
      'the lesson video did not play',
      { timeout: 45000 },
    );
    const state = await driver.executeScript(
      `return { error: window.__academyVideoError, failed: !!document.querySelector('.academy-video-pending') };`,
    );
    assert.deepEqual(state, { error: null, failed: false });
    await screenshot(driver, 'academy-lesson-en.png');
  });

  it('opens a news article', async () => {
    const { driver } = app;
    await openSection(driver, 'news');
    await waitFirstOpened(driver, 'article', '.academy-news-article h2');
    await clickByText(driver, '.academy-book strong', 'Winter Solstice: the return of the first yang line');
    await waitFor(
      driver,
      `return document.querySelector('.academy-news-article h2')?.textContent === 'Winter Solstice: the return of the first yang line'
         && document.querySelector('.academy-news-body')?.textContent.includes('shortest day of the northern year');`,
      'the article did not open',
      { timeout: 30000 },
    );
    const eyebrow = await driver.executeScript(`return document.querySelector('.academy-news-article .eyebrow').textContent;`);
    assert.equal(eyebrow, 'Solar terms · Reading notes');
  });

  it('shows a failing library in the window language with a retry that brings the books back', async () => {
    const { driver } = app;
    await selectLanguage(driver, 'es', { matches: langScript });
    await standin('/__standin/faults', { method: 'POST', body: { path: BOOKS_ROUTE, method: 'GET', status: 503, times: 0 } });
    await openSection(driver, 'books');
    const expected = 'No se pudo cargar el contenido de la academia. Inténtalo de nuevo. (error del servidor 503)';
    await waitFor(
      driver,
      `return document.querySelector('.academy-library .academy-failure .list-failure-line')?.textContent === arguments[0];`,
      'the failure did not show in Spanish',
      { timeout: 30000, args: [expected] },
    );
    assert.equal(await text(driver, '.academy-library .academy-failure .list-failure-retry'), 'Reintentar');
    await screenshot(driver, 'academy-failure-es.png');
    await standin('/__standin/faults', { method: 'DELETE' });
    await click(driver, '.academy-library .academy-failure .list-failure-retry');
    await waitFirstOpened(driver, 'book after the retry');
    assert.equal(await driver.executeScript(`return !!document.querySelector('.academy-failure');`), false);
    assert.ok((await rowTitles(driver)).length > 0);
  });

  for (const code of LANGUAGES) {
    it(`cuts no text in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code, { matches: langScript });
      // Each section is opened afresh after the switch, so what is measured
      // was loaded in the new language (the loop ends on the courses).
      await openSection(driver, 'news');
      await waitFirstOpened(driver, 'article', '.academy-news-article h2');
      await assertNothingCut(driver, `news ${code}`);

      await openSection(driver, 'books');
      await waitFirstOpened(driver, 'book');
      await waitFor(driver, `return document.querySelectorAll('.academy-chapter-list button').length > 0;`, 'no chapters', { timeout: 30000 });
      await openFirstChapter(driver);
      await assertNothingCut(driver, `books ${code}`);

      await openSection(driver, 'courses');
      await waitFirstOpened(driver, 'course');
      await waitFor(driver, `return document.querySelectorAll('.academy-chapter-list button').length > 0;`, 'no lessons', { timeout: 30000 });
      await openFirstLesson(driver);
      await assertNothingCut(driver, `courses ${code}`);
      if (code === 'th' || code === 'es') await screenshot(driver, `academy-courses-${code}.png`);
    });
  }
});
