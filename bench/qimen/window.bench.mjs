// Casting and drawing a qimen chart in the real window: a press of the cast
// button until the frame after the nine palaces of the new chart are shown,
// timed inside the page. Each sample casts another moment, so every chart is
// computed afresh; the first samples, which also fetch the engine, are left
// out. Beside it: the same press until the chart is in the page and laid out
// (the tool's own share), and the frame after a one-word change of the page
// (what any redraw of the window costs on this machine). Prints the medians
// beside the target. Needs the stand-in; run with bench/qimen/run.
import { openApp } from '../../tests/e2e/harness.mjs';
import { click, visible } from '../../tests/e2e/signin.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 41);
const FORM = '.qimen-tool .qimen-form';

const app = await openApp();
try {
  await app.driver.manage().setTimeouts({ script: 120000 });
  await click(app.driver, '.navigation-rail [data-target="divination"]');
  await click(app.driver, '.workshop-ribbon [data-tool="qimen"]', { timeout: 20000 });
  await visible(app.driver, FORM, 20000);
  const result = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const [runs, form] = arguments;
     const field = (css) => document.querySelector(form + ' ' + css);
     const enter = (el, value) => {
       const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype
         : el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
       el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
     };
     const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
     const chart = () => document.querySelector('.qimen-tool .qimen-chart .qimen-grid .qimen-cell');
     (async () => {
       enter(field('select'), 'career');
       enter(field('textarea'), 'Benchmark');
       const times = [];
       const layouts = [];
       for (let i = 0; i < runs + 4; i++) {
         const moment = '2024-03-' + String(1 + (i % 28)).padStart(2, '0') + 'T' + String(i % 24).padStart(2, '0') + ':30';
         enter(field('input[data-kind="datetime"]'), moment);
         while (chart()) await frame();
         const shown = new Promise((resolve) => {
           const watch = new MutationObserver(() => {
             if (!chart()) return;
             watch.disconnect();
             void document.body.offsetHeight;
             resolve(performance.now());
           });
           watch.observe(document.querySelector('.qimen-tool'), { childList: true, subtree: true });
         });
         const t = performance.now();
         field('.workshop-cast-button').click();
         const laidOut = await shown;
         await frame();
         if (i >= 4) {
           times.push(performance.now() - t);
           layouts.push(laidOut - t);
         }
       }
       const title = document.querySelector('.qimen-tool .qimen-result-title');
       const kept = title.textContent;
       const redraws = [];
       for (let i = 0; i < runs; i++) {
         const t = performance.now();
         title.textContent = kept + (i % 2 ? '' : ' ');
         await frame();
         redraws.push(performance.now() - t);
       }
       const median = (list) => list.sort((a, b) => a - b)[list.length >> 1];
       done({
         median: median(times),
         p90: times[Math.floor(times.length * 0.9)],
         laidOut: median(layouts),
         redraw: median(redraws),
       });
     })().catch((e) => done({ error: String(e) }));`,
    RUNS,
    FORM,
  );
  if (result.error) throw new Error(result.error);
  console.log(
    `qimen chart cast and drawn: median ${result.median.toFixed(1)} ms, p90 ${result.p90.toFixed(1)} ms (target: median under 50 ms); ` +
      `cast to chart laid out ${result.laidOut.toFixed(1)} ms; a one-word change to its frame ${result.redraw.toFixed(1)} ms`,
  );
} finally {
  await app.close();
}
