// Selecting a record to its painted ziwei board in the real window: with the
// record list's chart system on ziwei, a click on a record card until the
// frame after the board shows that record's chart, timed inside the page,
// alternating between two stored records (each click builds the other's
// chart afresh). Beside it, the same click until the board is in the page
// and laid out (the program's own share), and the frame after a one-word
// change of the page (what any redraw of the window costs on this machine).
// Prints the medians beside the target. Needs the stand-in; run with
// bench/ziwei/run.
import { openWithTwoRecords } from '../twoRecords.mjs';
import { click, closeSignedOut, visible } from '../../tests/e2e/signin.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 41);

const app = await openWithTwoRecords();
try {
  await click(app.driver, '.metaphysics-system-switch button:nth-child(2)');
  await visible(app.driver, '.ziwei-board', 30000);
  const result = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const runs = arguments[0];
     const cards = () => [...document.querySelectorAll('.record-card-item')];
     const shownName = () => document.querySelector('.ziwei-record-name')?.textContent.trim() ?? '';
     const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
     const boardOf = (name) => {
       const board = document.querySelector('.ziwei-board');
       return !!board && shownName() === name && board.querySelectorAll('.ziwei-palace').length === 12;
     };
     (async () => {
       const times = [];
       const layouts = [];
       for (let i = 0; i < runs + 4; i++) {
         const target = cards().find((c) => c.querySelector('.record-card-title strong').textContent.trim() !== shownName());
         const name = target.querySelector('.record-card-title strong').textContent.trim();
         const shown = new Promise((resolve) => {
           const watch = new MutationObserver(() => {
             if (!boardOf(name)) return;
             watch.disconnect();
             void document.body.offsetHeight;
             resolve(performance.now());
           });
           watch.observe(document.querySelector('.workspace-grid'), { childList: true, subtree: true, characterData: true });
         });
         const t = performance.now();
         target.querySelector('button').click();
         const laidOut = await shown;
         await frame();
         if (i >= 4) {
           times.push(performance.now() - t);
           layouts.push(laidOut - t);
         }
       }
       const title = document.querySelector('.ziwei-record-name');
       const kept = title.textContent;
       const redraws = [];
       for (let i = 0; i < runs; i++) {
         const t = performance.now();
         title.textContent = kept + (i % 2 ? '' : ' ');
         await frame();
         redraws.push(performance.now() - t);
       }
       title.textContent = kept;
       const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
       const sorted = [...times].sort((a, b) => a - b);
       done({ median: median(times), p90: sorted[Math.floor(sorted.length * 0.9)], laidOut: median(layouts), redraw: median(redraws) });
     })().catch((e) => done({ error: String(e) }));`,
    RUNS,
  );
  if (result.error) throw new Error(result.error);
  console.log(
    `record selected to its painted ziwei board: median ${result.median.toFixed(1)} ms, p90 ${result.p90.toFixed(1)} ms (target: median under 70 ms); ` +
      `to the board laid out ${result.laidOut.toFixed(1)} ms; a one-word change to its frame ${result.redraw.toFixed(1)} ms`,
  );
} finally {
  await closeSignedOut(app);
}
