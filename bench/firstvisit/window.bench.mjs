// First visits in the real window: a fresh start of the program (signed out),
// then
// - on every other start, an early click: the divination workspace, clicked
//   as soon as the front end has taken over the first screen (a user who
//   clicks at once), timed from the click until the frame after its pane is
//   shown (no loading pane left), with the moment of the click after the page
//   began loading; then back to the chart workspace;
// - a pause of a user who has just seen the first screen, then a click on
//   each rail target in turn (each from a settled window; divination only on
//   the starts without the early click), each its first visit of this run,
//   timed the same way, with the style and layout the window does for the
//   pane it shows (forced as soon as the pane is in the page);
// - the first opening of the sign-in dialog and, once signed in through it,
//   of the record editor.
// Several starts give each its median. Goal: every first visit within
// 150 ms, the early click's too. Needs the stand-in; run with
// bench/firstvisit/run.
import { openApp } from '../../tests/e2e/harness.mjs';
import { closeSignedOut, freshDestination, signInByCode, visible } from '../../tests/e2e/signin.mjs';

// Every other start clicks the divination workspace early; the rest give its settled first visit.
const STARTS = Number(process.env.BENCH_RUNS ?? 10);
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
  const layouts = {};
  const timedClick = async (selector, ready, name) => {
    const t = performance.now();
    document.querySelector(selector).click();
    await shown(ready);
    const styled = performance.now();
    void document.body.offsetHeight;
    if (name) layouts[name] = performance.now() - styled;
    await frame();
    return performance.now() - t;
  };`;

const EARLY = 'divination';
const samples = Object.fromEntries(
  [`${EARLY} (early click)`, `${EARLY} (settled)`, ...TARGETS.filter((t) => t !== EARLY), 'sign-in dialog', 'record editor'].map((t) => [t, []]),
);
const layoutSamples = Object.fromEntries(TARGETS.map((t) => [t, []]));
const clickedAt = [];
for (let run = 0; run < STARTS; run++) {
  const app = await openApp();
  try {
    await visible(app.driver, '.navigation-rail .rail-button[data-target=divination]', 30000);
    await app.driver.manage().setTimeouts({ script: 120000 });
    const result = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const [targets, pause, settle, early_, clickEarly] = arguments;
       ${PAGE_HELPERS}
       const paneReady = () => {
         const pane = document.querySelector('.module-content');
         return !!pane && pane.firstElementChild !== null && !pane.querySelector('.module-loading');
       };
       const rail = (target) => '.navigation-rail .rail-button[data-target=' + target + ']';
       (async () => {
         const times = {};
         let early = null;
         if (clickEarly) {
           early = performance.now();
           times[early_ + ' (early click)'] = await timedClick(rail(early_), paneReady);
           await frame();
           await frame();
           // Back to the chart workspace, for the pause of a user who looks at it.
           document.querySelector(rail('workspace')).click();
         }
         await new Promise((r) => setTimeout(r, pause));
         for (const target of clickEarly ? targets.filter((t) => t !== early_) : targets) {
           const name = target === early_ ? early_ + ' (settled)' : target;
           times[name] = await timedClick(rail(target), paneReady, target);
           // The next click comes from a settled window, as a user's does:
           // the frames this visit still paints are not the next one's cost.
           await frame();
           await frame();
           await new Promise((r) => setTimeout(r, settle));
         }
         times['sign-in dialog'] = await timedClick('.status-bar .status-login', () =>
           !!document.querySelector('.auth-dialog[role=dialog]'));
         done({ times, layouts, early });
       })().catch((e) => done({ error: String(e) }));`,
      TARGETS,
      PAUSE_MS,
      SETTLE_MS,
      EARLY,
      run % 2 === 0,
    );
    if (result.error) throw new Error(result.error);
    for (const [target, ms] of Object.entries(result.times)) samples[target].push(ms);
    for (const [target, ms] of Object.entries(result.layouts)) layoutSamples[target].push(ms);
    if (result.early !== null) clickedAt.push(result.early);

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
const show = ({ median, min, max }) => `${median.toFixed(1)} ms (${min.toFixed(1)}–${max.toFixed(1)})`;
for (const [target, list] of Object.entries(samples)) {
  const figures = stats(list);
  worst = Math.max(worst, figures.median);
  const layout = layoutSamples[target.replace(' (settled)', '')];
  console.log(
    `first visit of ${target}: ${show(figures)}` +
      (target.endsWith('(early click)') ? `, clicked ${show(stats(clickedAt))} after the page began loading` : '') +
      (layout?.length ? `; style and layout of its pane ${show(stats(layout))}` : ''),
  );
}
console.log(`slowest first visit: median ${worst.toFixed(1)} ms (target: within 150 ms)`);
