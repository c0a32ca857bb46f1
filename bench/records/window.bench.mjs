// The record list at three sizes in the real window: for each size a new
// account gets that many records stored by the stand-in (plus the pages that
// are timed), the window pages through the list until that many are listed,
// then times, inside the page, loading each further page (a press of "Load
// more" until the frame after its cards are in the list) and selecting a
// record (a click on a card until the frame after the chart shows it). The
// goal is the same cost at 10,000 records listed as at 10 (within 2x). Needs
// the stand-in; run with bench/records/run.
import { openApp } from '../../tests/e2e/harness.mjs';
import {
  freshDestination,
  isSignedIn,
  openSignInDialog,
  signInByCode,
  signOutFromStatusBar,
  standin,
  visible,
  waitFor,
} from '../../tests/e2e/signin.mjs';

const SIZES = (process.env.BENCH_SIZES ?? '10,1000,10000').split(',').map(Number);
const PAGES = Number(process.env.BENCH_PAGES ?? 11);
const SELECTS = Number(process.env.BENCH_RUNS ?? 21);
const PAGE_SIZE = 20;

const stats = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], min: sorted[0], max: sorted[sorted.length - 1] };
};
const show = ({ median, min, max }) => `${median.toFixed(1)} ms (${min.toFixed(1)}–${max.toFixed(1)})`;

const rows = [];
for (const size of SIZES) {
  let app = await openApp();
  try {
    if (await isSignedIn(app.driver)) await signOutFromStatusBar(app.driver);
    const email = freshDestination('email');
    await openSignInDialog(app.driver);
    await signInByCode(app.driver, { method: 'email', destination: email });
    // The timed pages come after `size` records are listed.
    await standin('/__standin/records/seed', { method: 'POST', body: { email, count: size + PAGE_SIZE * (PAGES + 1) } });
    await app.close();
    app = await openApp();
    await app.driver.manage().setTimeouts({ script: 3_600_000 });
    await visible(app.driver, '.bazi-chart-view', 30000);
    await waitFor(app.driver, 'return document.querySelectorAll(".record-card-item").length >= 2;', 'records listed', {
      timeout: 30000,
    });
    const result = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const [size, pages, selects] = arguments;
       const list = document.querySelector('.record-list');
       const listed = () => list.querySelectorAll('.record-card-item').length;
       const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
       const more = () => document.querySelector('.record-load-more:not([disabled])');
       const grown = (before) => new Promise((resolve) => {
         if (listed() > before) return resolve();
         const watch = new MutationObserver(() => {
           if (listed() <= before) return;
           watch.disconnect();
           resolve();
         });
         // Cards may go into a run of the list already drawn, not only as its children.
         watch.observe(list, { childList: true, subtree: true });
       });
       const nextPage = async () => {
         while (!more()) await frame();
         const before = listed();
         const t = performance.now();
         more().click();
         await grown(before);
         await frame();
         return performance.now() - t;
       };
       const shownName = () => document.querySelector('.bazi-record-name')?.firstChild?.textContent.trim() ?? '';
       (async () => {
         while (listed() < size) await nextPage();
         const startedAt = listed();
         const pageTimes = [];
         for (let i = 0; i < pages; i++) pageTimes.push(await nextPage());
         const cards = [...list.querySelectorAll('.record-card-item')].slice(0, 3);
         const selectTimes = [];
         for (let i = 0; i < selects + 2; i++) {
           const target = cards.find((c) => !c.textContent.includes(shownName()));
           const name = target.querySelector('.record-card-title strong').textContent.trim();
           const t = performance.now();
           target.querySelector('button').click();
           while (!document.querySelector('.bazi-table') || shownName() !== name) await frame();
           await frame();
           if (i >= 2) selectTimes.push(performance.now() - t);
         }
         done({ startedAt, listed: listed(), pageTimes, selectTimes });
       })().catch((e) => done({ error: String(e) }));`,
      size,
      PAGES,
      SELECTS,
    );
    if (result.error) throw new Error(result.error);
    const page = stats(result.pageTimes);
    const select = stats(result.selectTimes);
    rows.push({ size, page, select });
    console.log(
      `records ${size} (timed from ${result.startedAt} listed to ${result.listed}): load a page ${show(page)}; select a record to its painted chart ${show(select)}`,
    );
  } finally {
    await app.close();
  }
}
const smallest = rows[0];
for (const row of rows.slice(1)) {
  console.log(
    `${row.size} against ${smallest.size}: load a page ${(row.page.median / smallest.page.median).toFixed(2)}x, select ${(row.select.median / smallest.select.median).toFixed(2)}x (target: within 2x)`,
  );
}
