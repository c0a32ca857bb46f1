// First visits in the real window: a fresh start of the program (signed out),
// a pause of a user who has just seen the first screen, then a click on each
// rail target in turn (each from a settled window), each its first visit of
// this run, timed inside the page from the click until the frame after the
// target's pane is shown (no loading pane left), the first opening of the
// sign-in dialog and, once signed in through it, of the record editor.
// Several starts give each its median. Goal: every first visit within
// 150 ms. Needs the stand-in; run with bench/firstvisit/run.
import { openApp } from '../../tests/e2e/harness.mjs';
import { closeSignedOut, freshDestination, signInByCode, visible } from '../../tests/e2e/signin.mjs';

const STARTS = Number(process.env.BENCH_RUNS ?? 7);
const PAUSE_MS = Number(process.env.BENCH_PAUSE_MS ?? 3000);
// Between one visit's last frame and the next click.
const SETTLE_MS = Number(process.env.BENCH_SETTLE_MS ?? 500);
const TARGETS = ['divination', 'calendar', 'lingji', 'reports', 'academy', 'messages', 'settings'];

// What both timed scripts use in the page: the next frame, a wait until
// `ready()` holds (checked after each change to the page), and the time from
// a click on `selector` to the frame after `ready()` holds.
const PAGE_HELPERS = `
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const shown = (ready) => new Promise((resolve) => {
    if (ready()) return resolve();
    const watch = new MutationObserver(() => {
      if (!ready()) return;
      watch.disconnect();
      resolve();
    });
    watch.observe(document.body, { childList: true, subtree: true, attributes: true });
  });
  const timedClick = async (selector, ready) => {
    const t = performance.now();
    document.querySelector(selector).click();
    await shown(ready);
    void document.body.offsetHeight;
    await frame();
    return performance.now() - t;
  };`;

const samples = Object.fromEntries([...TARGETS, 'sign-in dialog', 'record editor'].map((t) => [t, []]));
for (let run = 0; run < STARTS; run++) {
  const app = await openApp();
  try {
    await visible(app.driver, '.navigation-rail .rail-button[data-target=divination]', 30000);
    await app.driver.manage().setTimeouts({ script: 120000 });
    const result = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const [targets, pause, settle] = arguments;
       ${PAGE_HELPERS}
       const paneReady = () => {
         const pane = document.querySelector('.module-content');
         return !!pane && pane.firstElementChild !== null && !pane.querySelector('.module-loading');
       };
       (async () => {
         await new Promise((r) => setTimeout(r, pause));
         const times = {};
         for (const target of targets) {
           times[target] = await timedClick('.navigation-rail .rail-button[data-target=' + target + ']', paneReady);
           // The next click comes from a settled window, as a user's does:
           // the frames this visit still paints are not the next one's cost.
           await frame();
           await frame();
           await new Promise((r) => setTimeout(r, settle));
         }
         times['sign-in dialog'] = await timedClick('.status-bar .status-login', () =>
           !!document.querySelector('.auth-dialog[role=dialog]'));
         done(times);
       })().catch((e) => done({ error: String(e) }));`,
      TARGETS,
      PAUSE_MS,
      SETTLE_MS,
    );
    if (result.error) throw new Error(result.error);
    for (const [target, ms] of Object.entries(result)) samples[target].push(ms);

    // The record editor, which asks for an account: signed in through the
    // dialog already open, back in the chart workspace, its first opening.
    await signInByCode(app.driver, { method: 'email', destination: freshDestination('email') });
    await app.driver.findElement({ css: '.navigation-rail .rail-button[data-target=workspace]' }).click();
    await visible(app.driver, '.sidebar-source i.source-server', 30000);
    const editor = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const [pause] = arguments;
       ${PAGE_HELPERS}
       (async () => {
         await new Promise((r) => setTimeout(r, pause));
         done(await timedClick('.sidebar-heading .icon-button.elevated', () =>
           !!document.querySelector('.record-editor[role=dialog]')));
       })().catch((e) => done({ error: String(e) }));`,
      PAUSE_MS,
    );
    if (typeof editor !== 'number') throw new Error(editor.error);
    samples['record editor'].push(editor);
  } finally {
    // Signed out again, so that the next start is a new user's too.
    await closeSignedOut(app);
  }
}
const stats = (list) => {
  const s = [...list].sort((a, b) => a - b);
  return { median: s[s.length >> 1], min: s[0], max: s[s.length - 1] };
};
let worst = 0;
for (const [target, list] of Object.entries(samples)) {
  const { median, min, max } = stats(list);
  worst = Math.max(worst, median);
  console.log(`first visit of ${target}: ${median.toFixed(1)} ms (${min.toFixed(1)}–${max.toFixed(1)})`);
}
console.log(`slowest first visit: median ${worst.toFixed(1)} ms (target: within 150 ms)`);
