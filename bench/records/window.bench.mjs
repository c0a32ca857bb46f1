// The record list at three sizes in the real window: for each size a new
// account gets that many records stored by the stand-in (plus the pages that
// are timed), the window pages through the list until that many are listed,
// then times, inside the page:
// - a search keystroke: the search field goes through "Seed 12" and back to
//   "S" a letter at a time (never blank, and each keystroke well within the
//   search's pause, so the list searched is the one paged to), each keystroke
//   from its input event until the frame after the first cards in view are
//   the first records that match; beside it, the longest time between two
//   frames while the keystrokes run (how long the window stopped answering);
// - then, with the search cleared and the list paged to that size again,
//   loading each further page (a press of "Load more" until the frame after
//   its cards are in the list) and selecting a record (a click on a card
//   until the frame after the chart shows it).
// The goals: the same cost at 10,000 records listed as at 20 (a page and a
// selection within 2x, a keystroke within 1.2x), and no pause of more than
// one frame while typing. Needs the stand-in; run with bench/records/run.
import { openApp } from '../../tests/e2e/harness.mjs';
import {
  closeSignedOut,
  freshDestination,
  isSignedIn,
  openSignInDialog,
  signInByCode,
  signOutFromStatusBar,
  standin,
  visible,
  waitFor,
} from '../../tests/e2e/signin.mjs';

const SIZES = (process.env.BENCH_SIZES ?? '20,1000,10000').split(',').map(Number);
const PAGES = Number(process.env.BENCH_PAGES ?? 11);
const SELECTS = Number(process.env.BENCH_RUNS ?? 21);
// Keystrokes of the search timed at each size.
const KEYSTROKES = Number(process.env.BENCH_KEYSTROKES ?? 36);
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
       const [size, pages, selects, keystrokes] = arguments;
       const list = document.querySelector('.record-list');
       // The cards shown: a list changed a moment ago may still hold the cards
       // of the one before, hidden from everyone, until they are taken out.
       // Read through the list's shown containers only: walking the hidden
       // cards too (ten thousand after a keystroke at that size) would put the
       // benchmark's own reading into the frames it times.
       const shownBoxes = () => [...list.children].filter((box) => box.getAttribute('aria-hidden') !== 'true');
       const shownCards = () => shownBoxes().flatMap((box) => [...box.querySelectorAll('.record-card-item')]);
       const listed = () => shownBoxes().reduce((n, box) => n + box.querySelectorAll('.record-card-item').length, 0);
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
       const input = document.getElementById('record-search-input');
       const type = (value) => {
         Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
         input.dispatchEvent(new Event('input', { bubbles: true }));
       };
       const cardNames = (n) => {
         const names = [];
         for (const box of shownBoxes()) {
           for (const card of box.querySelectorAll('.record-card-item')) {
             if (names.length >= n) return names;
             names.push(card.querySelector('.record-card-title strong').textContent);
           }
         }
         return names;
       };
       // The search goes on in the window: after each keystroke the first
       // cards in view must be the first listed records whose names hold the
       // query (every record's other fields match "s" alike, none matches
       // "seed 1").
       const searchTimes = async (keystrokes) => {
         const names = cardNames(Infinity);
         const steps = ['S', 'Se', 'See', 'Seed', 'Seed ', 'Seed 1', 'Seed 12', 'Seed 1', 'Seed ', 'Seed', 'See', 'Se'];
         const times = [];
         const gaps = [];
         let last = performance.now();
         let typing = true;
         const frames = (async () => {
           while (typing) {
             await frame();
             const now = performance.now();
             gaps.push(now - last);
             last = now;
           }
         })();
         const changing = [];
         let matchedBefore = names.length;
         for (let i = 0; i < keystrokes; i++) {
           const query = steps[i % steps.length];
           const needle = query.toLowerCase();
           const matched = names.filter((n) => needle.trim() === 's' || n.toLowerCase().includes(needle));
           const changes = matched.length !== matchedBefore;
           matchedBefore = matched.length;
           const want = matched.slice(0, 10);
           const shows = () => cardNames(want.length).join('|') === want.join('|');
           const t = performance.now();
           type(query);
           const deadline = t + 20000;
           await new Promise((resolve, reject) => {
             if (shows()) return resolve();
             const watch = new MutationObserver(() => {
               if (!shows()) return;
               watch.disconnect();
               resolve();
             });
             watch.observe(list, { childList: true, subtree: true, characterData: true });
             setTimeout(() => { watch.disconnect(); reject(new Error('the list did not show the matches of ' + JSON.stringify(query))); }, deadline - t);
           });
           await frame();
           times.push(performance.now() - t);
           if (changes) changing.push(performance.now() - t);
           // The next keystroke after a short pause, as a typist's comes.
           await frame();
           await frame();
         }
         typing = false;
         await frames;
         gaps.sort((a, b) => b - a);
         return { times, changing, longest: gaps[0], late: gaps.filter((g) => g > 34).length, frames: gaps.length, next: gaps.slice(1, 3) };
       };
       (async () => {
         while (listed() < size) await nextPage();
         const searchedAt = listed();
         const search = await searchTimes(keystrokes);
         // Cleared, the list starts again from its first page.
         type('');
         await frame();
         await frame();
         while (!document.querySelector('.sidebar-source i.source-server') || !more()) await frame();
         while (listed() < size) await nextPage();
         const startedAt = listed();
         const pageTimes = [];
         for (let i = 0; i < pages; i++) pageTimes.push(await nextPage());
         const cards = shownCards().slice(0, 3);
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
         done({ searchedAt, search, startedAt, listed: listed(), pageTimes, selectTimes });
       })().catch((e) => done({ error: String(e) }));`,
      size,
      PAGES,
      SELECTS,
      KEYSTROKES,
    );
    if (result.error) throw new Error(result.error);
    const page = stats(result.pageTimes);
    const select = stats(result.selectTimes);
    const keystroke = stats(result.search.changing);
    const anyKeystroke = stats(result.search.times);
    rows.push({ size, page, select, keystroke, longest: result.search.longest });
    console.log(
      `records ${size} (timed from ${result.startedAt} listed to ${result.listed}): load a page ${show(page)}; select a record to its painted chart ${show(select)}`,
    );
    console.log(
      `records ${size} (${result.searchedAt} listed): a search keystroke that changes the list, to the frame after its matches are in view ${show(keystroke)} ` +
        `(any keystroke ${show(anyKeystroke)}); ` +
        `while typing, the longest time between two frames ${result.search.longest.toFixed(1)} ms (then ${result.search.next.map((g) => g.toFixed(1)).join(', ')}), ` +
        `${result.search.late} of ${result.search.frames} frames more than two frame times after the one before`,
    );
  } finally {
    // Signed out again, so that the next size starts as a new user's window.
    await closeSignedOut(app);
  }
}
const smallest = rows[0];
for (const row of rows.slice(1)) {
  console.log(
    `${row.size} against ${smallest.size}: load a page ${(row.page.median / smallest.page.median).toFixed(2)}x, select ${(row.select.median / smallest.select.median).toFixed(2)}x (target: within 2x); ` +
      `a search keystroke that changes the list ${(row.keystroke.median / smallest.keystroke.median).toFixed(2)}x (target: within 1.2x)`,
  );
}
console.log(
  `longest time between two frames while typing: ${rows.map((r) => `${r.longest.toFixed(1)} ms at ${r.size}`).join(', ')} (target: within two frames, about 33 ms: no frame missed by more than one)`,
);
