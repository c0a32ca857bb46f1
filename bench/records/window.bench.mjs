// The record list at three sizes in the real window: for each size a new
// account gets that many records stored by the stand-in (plus the pages that
// are timed), the window pages through the list until that many are listed,
// then times, inside the page:
// - a search keystroke: the search field goes through "Seed 12" and back to
//   "S" a letter at a time (never blank, and each keystroke well within the
//   search's pause, so the list searched is the one paged to), each keystroke
//   from its input event until the frame after the first cards in view are
//   the first records that match, split into the page's script, the wait
//   until its frame begins and that frame's style, layout and paint; beside
//   it, a one-word change of the list's title to the frame after, taken
//   just before the typing (what any redraw costs the window on this
//   machine), and the longest time between two frames while the keystrokes
//   run (how long the window stopped answering);
// - then, with the search cleared and the list paged to that size again,
//   loading each further page (the list scrolled to its end, a press of
//   "Load more" until the frame after the page's first card is in the list)
//   and selecting a record (a click on a card until the frame after the chart
//   shows it).
// Only the cards in the list's view are in the page, each with its place in
// the list (aria-posinset) and the list's length (aria-setsize): the number
// listed is read from those, and the names the search must show are read
// once, untimed, by scrolling the list through.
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
       // Only the cards in the list's view (and a few beyond) are in the page,
       // each telling its place in the whole list and the list's length.
       const shownCards = () => [...list.querySelectorAll('.record-card-item')];
       const listed = () => Number(list.querySelector('.record-card-item')?.getAttribute('aria-setsize') ?? 0);
       const cardAt = (place) => list.querySelector('.record-card-item[aria-posinset="' + place + '"]');
       const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
       // The next frame's callback, and when that frame's style, layout and
       // paint are done (a task queued from the callback runs after them).
       const framePainted = () => new Promise((r) => requestAnimationFrame(() => {
         const framed = performance.now();
         const c = new MessageChannel();
         c.port1.onmessage = () => r({ framed, painted: performance.now() });
         c.port2.postMessage(0);
       }));
       const more = () => document.querySelector('.record-load-more:not([disabled])');
       // The page's first card is in the list: the list is at its end, as a
       // user's is who pressed "Load more" to see what follows.
       const arrived = (before) => listed() > before && cardAt(before + 1) !== null;
       const grown = (before) => new Promise((resolve) => {
         if (arrived(before)) return resolve();
         const watch = new MutationObserver(() => {
           if (!arrived(before)) return;
           watch.disconnect();
           resolve();
         });
         // Cards may go into a run of the list already drawn, not only as its children.
         watch.observe(list, { childList: true, subtree: true });
       });
       const toEnd = async () => {
         list.scrollTop = list.scrollHeight;
         await frame();
       };
       const nextPage = async () => {
         while (!more()) await frame();
         await toEnd();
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
       const nameOf = (card) => card.querySelector('.record-card-title strong').textContent;
       const cardNames = (n) => shownCards().slice(0, n).map(nameOf);
       // Every listed record's name, read by scrolling the list through once.
       const everyName = async () => {
         const names = [];
         for (let top = 0; ; top += Math.max(1, list.clientHeight)) {
           list.scrollTop = top;
           await frame();
           for (const card of shownCards()) names[Number(card.getAttribute('aria-posinset')) - 1] = nameOf(card);
           if (list.scrollTop + list.clientHeight >= list.scrollHeight - 1) break;
         }
         list.scrollTop = 0;
         await frame();
         return names;
       };
       // The search goes on in the window: after each keystroke the first
       // cards in view must be the first listed records whose names hold the
       // query (every record's other fields match "s" alike, none matches
       // "seed 1").
       const searchTimes = async (keystrokes) => {
         const names = await everyName();
         if (names.length !== listed() || names.includes(undefined)) throw new Error('read ' + names.length + ' names of ' + listed());
         // What any change costs the window here: one word of the list's title
         // changed, to the frame after, just before the typing (taken between
         // the keystrokes, it would stretch their pace past the search's pause).
         const title = document.querySelector('.sidebar-title');
         const word = title.textContent;
         const redraws = [];
         for (let i = 0; i < Math.max(11, keystrokes >> 1); i++) {
           const r = performance.now();
           title.textContent = word + ' ' + i;
           const redrawn = await framePainted();
           redraws.push(redrawn.framed - r);
           title.textContent = word;
           await frame();
           await frame();
         }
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
         // The share of a keystroke spent in the page's script (the input's handlers, the list drawn anew),
         // then until the frame begins, and that frame's style, layout and paint.
         const scripted = [];
         const toFrame = [];
         const painting = [];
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
           const typed = performance.now();
           if (changes) scripted.push(typed - t);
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
           const { framed, painted } = await framePainted();
           times.push(framed - t);
           if (changes) {
             changing.push(framed - t);
             toFrame.push(framed - typed);
             painting.push(painted - framed);
           }
           // The next keystroke after a short pause, as a typist's comes.
           await frame();
           await frame();
         }
         typing = false;
         await frames;
         gaps.sort((a, b) => b - a);
         return { times, changing, scripted, toFrame, painting, redraws, longest: gaps[0], late: gaps.filter((g) => g > 34).length, frames: gaps.length, next: gaps.slice(1, 3) };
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
           const target = cards.find((c) => nameOf(c).trim() !== shownName());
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
    const redraw = stats(result.search.redraws);
    // The keystroke's own share: beyond what a one-word change of the same window costs.
    const own = keystroke.median - redraw.median;
    rows.push({ size, page, select, keystroke, own, longest: result.search.longest });
    console.log(
      `records ${size} (timed from ${result.startedAt} listed to ${result.listed}): load a page ${show(page)}; select a record to its painted chart ${show(select)}`,
    );
    console.log(
      `records ${size} (${result.searchedAt} listed): a search keystroke that changes the list, to the frame after its matches are in view ${show(keystroke)} ` +
        `(any keystroke ${show(anyKeystroke)}; of a keystroke that changes the list, in the page's script ${show(stats(result.search.scripted))}, ` +
        `then until its frame begins ${show(stats(result.search.toFrame))}, and that frame's style, layout and paint ${show(stats(result.search.painting))}); ` +
        `a one-word change of the list's title to its frame ${show(redraw)}, so the keystroke's own share ${own.toFixed(1)} ms; ` +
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
      `a search keystroke that changes the list ${(row.keystroke.median / smallest.keystroke.median).toFixed(2)}x (target: within 1.2x); ` +
      `its own share beyond a one-word change ${row.own.toFixed(1)} against ${smallest.own.toFixed(1)} ms`,
  );
}
console.log(
  `longest time between two frames while typing: ${rows.map((r) => `${r.longest.toFixed(1)} ms at ${r.size}`).join(', ')} (target: within two frames, about 33 ms: no frame missed by more than one)`,
);
