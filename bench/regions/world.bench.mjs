// The world-city search of the birthplace picker in the real window: two
// letters typed into the city search of a country, timed inside the page from
// the second keystroke until the frame after the search's results are drawn
// in the city list. The search waits CITY_SEARCH_DELAY_MS after the last
// keystroke before it asks the server, so the figure that matters is what
// comes after that pause (the goal: within 150 ms). Beside it: the time from
// the search's start (its "loading" line shown) to the drawn list. Needs the
// stand-in; run with bench/regions/run.
import { openApp } from '../../tests/e2e/harness.mjs';
import { click, freshDestination, isSignedIn, openSignInDialog, signInByCode, visible, waitFor } from '../../tests/e2e/signin.mjs';

const SAMPLES = Number(process.env.BENCH_RUNS ?? 21);
const DEBOUNCE_MS = 280; // CITY_SEARCH_DELAY_MS of useWorldCities.ts

const app = await openApp();
try {
  // The China pane's benchmark before this one, in the same home, may have left a session behind.
  if (!(await isSignedIn(app.driver))) {
    await openSignInDialog(app.driver);
    await signInByCode(app.driver, { method: 'email', destination: freshDestination('email') });
  }
  await click(app.driver, '.sidebar-heading .icon-button');
  await visible(app.driver, '.record-editor');
  await click(app.driver, '.record-editor .record-editor-region');
  await visible(app.driver, '.region-dialog');
  await click(app.driver, '.region-dialog [data-mode=international]');
  await visible(app.driver, '.region-dialog select[name=country]', 20000);
  await waitFor(
    app.driver,
    `const s = document.querySelector('.region-dialog select[name=country]');
     return s && !s.disabled && [...s.options].some((o) => o.value === 'US');`,
    'no country list',
    { timeout: 20000 },
  );
  await app.driver.manage().setTimeouts({ script: 300000 });
  const result = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const samples = arguments[0];
     const dialog = document.querySelector('.region-dialog');
     const pick = (el, value) => {
       const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
       el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
     };
     const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
     const loading = () => !!dialog.querySelector('.region-status[role=status]');
     const settled = async () => { while (loading()) await frame(); await frame(); };
     (async () => {
       pick(dialog.querySelector('select[name=country]'), 'US');
       await frame();
       await settled();
       const queries = ['sa', 'lo', 'ne', 'ch', 'bo', 'po', 'ma', 'ri', 'co', 'wa', 'ha'];
       const totals = [];
       const afterStart = [];
       for (let i = 0; i < samples + 2; i++) {
         const q = queries[i % queries.length];
         const box = dialog.querySelector('input[name=cityQuery]');
         pick(box, '');
         await settled();
         // One letter lists the country's cities again at once (the search
         // itself needs two): that load ends before the timed keystroke.
         pick(box, q[0]);
         await frame();
         await settled();
         let started = 0;
         const painted = new Promise((resolve) => {
           const watch = new MutationObserver(() => {
             if (!started && loading()) started = performance.now();
             if (started && !loading()) {
               watch.disconnect();
               void document.body.offsetHeight;
               resolve();
             }
           });
           watch.observe(dialog, { childList: true, subtree: true });
         });
         const t = performance.now();
         pick(box, q);
         await painted;
         await frame();
         const end = performance.now();
         if (i >= 2) {
           totals.push(end - t);
           afterStart.push(end - started);
         }
       }
       done({ totals, afterStart, options: dialog.querySelector('select[name=internationalCity]').options.length });
     })().catch((e) => done({ error: String(e) }));`,
    SAMPLES,
  );
  if (result.error) throw new Error(result.error);
  const stats = (list) => {
    const s = [...list].sort((a, b) => a - b);
    return `${s[s.length >> 1].toFixed(1)} ms (${s[0].toFixed(1)}–${s[s.length - 1].toFixed(1)})`;
  };
  console.log(
    `world-city search, second letter to drawn list: ${stats(result.totals)}; after the ${DEBOUNCE_MS} ms pause: ` +
      `${stats(result.totals.map((v) => v - DEBOUNCE_MS))} (target: within 150 ms); search start to drawn list ${stats(result.afterStart)}; ` +
      `${result.options} cities in the last list`,
  );
} finally {
  await app.close();
}
