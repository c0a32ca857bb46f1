// A search keystroke in the birthplace picker of the real window: the query
// is set as a keystroke sets it, and the time runs until the result list has
// been drawn; several keystrokes per sample because the page's clock is
// coarse. Prints the median beside its target. Needs the stand-in; run with
// bench/regions/run.
import { openApp } from '../../tests/e2e/harness.mjs';
import { click, freshDestination, openSignInDialog, signInByCode, visible, waitFor } from '../../tests/e2e/signin.mjs';

const SAMPLES = Number(process.env.BENCH_RUNS ?? 41);

const app = await openApp();
try {
  await openSignInDialog(app.driver);
  await signInByCode(app.driver, { method: 'email', destination: freshDestination('email') });
  await click(app.driver, '.sidebar-heading .icon-button');
  await visible(app.driver, '.record-editor');
  await click(app.driver, '.record-editor .record-editor-region');
  await visible(app.driver, '.region-dialog');
  await click(app.driver, '.region-dialog [data-mode=china]');
  await visible(app.driver, '.region-dialog select[name=district]', 20000);
  await waitFor(app.driver, 'return !!document.querySelector(".region-dialog input[name=chinaQuery]");', 'no China search box');
  await app.driver.manage().setTimeouts({ script: 120000 });
  const result = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const samples = arguments[0];
     const box = document.querySelector('.region-dialog input[name=chinaQuery]');
     const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     // Each pair is a first keystroke and the one after it, as typed.
     const keystrokes = ['朝', '朝阳', '城', '城区', '东', '东莞', '海', '海淀', '新', '新疆', '南', '南京'];
     const type = (text) => {
       setter.call(box, text);
       box.dispatchEvent(new Event('input', { bubbles: true }));
     };
     // Drawn: the results of this query (or, under two characters, the selects) are in the page.
     const drawn = (text) => text.length < 2 ? !!document.querySelector('.region-dialog select[name=district]')
       : box.value === text && !!document.querySelector('.region-results');
     (async () => {
       const per = [];
       for (let s = 0; s < samples + 3; s++) {
         const t = performance.now();
         for (const k of keystrokes) {
           type(k);
           // React applies an input's update in a microtask after the event;
           // only a list still not drawn then waits for a frame.
           await Promise.resolve();
           await Promise.resolve();
           if (!drawn(k)) await new Promise((r) => requestAnimationFrame(() => r()));
         }
         const each = (performance.now() - t) / keystrokes.length;
         if (s >= 3) per.push(each);
       }
       per.sort((a, b) => a - b);
       done({ median: per[per.length >> 1], p90: per[Math.floor(per.length * 0.9)] });
     })().catch((e) => done({ error: String(e) }));`,
    SAMPLES,
  );
  if (result.error) throw new Error(result.error);
  console.log(
    `China search keystroke in the window: median ${result.median.toFixed(2)} ms, p90 ${result.p90.toFixed(2)} ms (target: median under 5 ms)`,
  );
} finally {
  await app.close();
}
