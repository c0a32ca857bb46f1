// The report archive at full size in the real window, with the inbox and a
// Lingji tool's history beside it. A new account gets reports of all nineteen
// types stored through the stand-in's own routes (each completed, so the
// inbox holds a notice of each, and the dream tool's history holds its
// readings); then, timed inside the page:
//   - the archive's first load: a click on the rail until the frame after the
//     merged list is drawn (and a press of its refresh, the same load again);
//   - a further page of the archive with BENCH_REPORTS (1,000) reports listed:
//     a press of "Load more" until the frame after the new rows are in the list;
//   - a search keystroke with that many listed: one character typed into the
//     search until the frame after the list shows what it matches;
//   - opening a report: a click on a row until the frame after its reader has
//     drawn the whole document (the renderer's own time included);
//   - a further page of the inbox and of the dream tool's history with as many
//     listed.
// Each figure is split into where its time went: the page's work before it
// asked the shell anything, the reads (first question to the shell until the
// last answer, the answers of all the families asked side by side), the
// page's work after the reads (merging, React's render and commit), and the
// window's style, layout and paint (the frame after). The window and the
// stand-in are the optimised builds bench/reports/run makes (the release build
// carries no automation; the front end is packed the same in every build).
// Needs the stand-in; run with bench/reports/run.
import { relative } from 'node:path';
import { binary, openApp, root } from '../../tests/e2e/harness.mjs';
import { click, freshDestination, openSignInDialog, signInByCode, standin, visible } from '../../tests/e2e/signin.mjs';
import { seedReports, TYPES } from './seed.mjs';

const LISTED = Number(process.env.BENCH_REPORTS ?? 1000);
const PAGES = Number(process.env.BENCH_PAGES ?? 11);
const RUNS = Number(process.env.BENCH_RUNS ?? 11);
// What is timed (all by default): the window's own redraw, the archive's first load, its further pages, search
// keystrokes and openings, the inbox's and the dream tool's history's further pages.
const PHASES = new Set((process.env.BENCH_PHASES ?? 'frame,load,page,search,open,inbox,history').split(','));
// Every type but the dream readings gets a few pages' worth (all listed after
// the first further page); the dream readings are as many as the figures are
// taken at, and the pages timed after, so that the archive's further pages go
// on past LISTED, and the dream tool's history and the inbox hold as many.
const PER_TYPE = 40;
const DREAM_PAGE = 30;
const counts = Object.fromEntries(Object.keys(TYPES).map((type) => [type, PER_TYPE]));
counts.jiemeng = LISTED + DREAM_PAGE * (PAGES + 2);
const stored = Object.values(counts).reduce((sum, n) => sum + n, 0);

// The page's probe: every command the page sends and when its answer came,
// every change of the page, and a timed step split at the reads.
const PROBE = `
  if (!window.__probe) {
    const channel = window.webkit.messageHandlers.kestrane;
    const send = channel.postMessage.bind(channel);
    const probe = (window.__probe = { calls: [], mutations: 0 });
    channel.postMessage = (message) => {
      const call = { cmd: message.cmd, sent: performance.now(), answered: null };
      probe.calls.push(call);
      const answer = send(message);
      const done = () => { call.answered = performance.now(); };
      answer.then(done, done);
      return answer;
    };
    probe.frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
    // A task queued from a frame's callback runs once that frame is laid out and painted.
    probe.painted = () => new Promise((r) => requestAnimationFrame(() => {
      const c = new MessageChannel();
      c.port1.onmessage = () => r(performance.now());
      c.port2.postMessage(0);
    }));
    // Resolves when test() holds after a change of the page; fails after a minute without.
    probe.until = (test) => new Promise((resolve, reject) => {
      if (test()) return resolve(performance.now());
      const timer = setTimeout(() => {
        watch.disconnect();
        reject(new Error('the page never reached ' + test));
      }, 60000);
      const watch = new MutationObserver(() => {
        if (!test()) return;
        watch.disconnect();
        clearTimeout(timer);
        resolve(performance.now());
      });
      watch.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
    });
    // Runs act() at t0, waits until done() holds, then for the frame after;
    // answers the whole time and its parts.
    probe.step = async (act, done) => {
      await probe.painted();
      const from = probe.calls.length;
      const t0 = performance.now();
      act();
      const shown = await probe.until(done);
      const framed = await probe.frame();
      const painted = await probe.painted();
      const calls = probe.calls.slice(from).filter((c) => c.answered !== null && c.answered <= shown);
      const firstSent = calls.length ? Math.min(...calls.map((c) => c.sent)) : t0;
      const lastAnswer = calls.length ? Math.max(...calls.map((c) => c.answered)) : t0;
      return {
        total: painted - t0,
        before: firstSent - t0,
        reads: lastAnswer - firstSent,
        after: shown - lastAnswer,
        paint: painted - shown,
        styleLayoutPaint: painted - framed,
        calls: calls.length,
        // The longest single read, and all of them end to end (what they would take one after the other).
        slowest: calls.length ? Math.max(...calls.map((c) => c.answered - c.sent)) : 0,
        serial: calls.reduce((sum, c) => sum + (c.answered - c.sent), 0),
      };
    };
  }`;

const PARTS = ['before', 'reads', 'after', 'paint', 'styleLayoutPaint', 'slowest', 'serial'];
const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
function summary(name, steps, goal) {
  const total = steps.map((s) => s.total);
  const sorted = [...total].sort((a, b) => a - b);
  const parts = Object.fromEntries(PARTS.map((p) => [p, median(steps.map((s) => s[p]))]));
  const calls = median(steps.map((s) => s.calls));
  console.log(
    `${name}: median ${median(total).toFixed(1)} ms (${sorted[0].toFixed(1)}–${sorted[sorted.length - 1].toFixed(1)}, ${steps.length} runs)` +
      (goal ? ` (target: ${goal})` : ''),
  );
  console.log(
    `    where it goes (medians): page before the reads ${parts.before.toFixed(1)} ms; reads ${parts.reads.toFixed(1)} ms` +
      ` (${calls} command${calls === 1 ? '' : 's'} side by side` +
      (calls > 1 ? `, the slowest ${parts.slowest.toFixed(1)} ms, all end to end ${parts.serial.toFixed(1)} ms` : '') +
      `); page after the reads (merge, render, commit) ${parts.after.toFixed(1)} ms;` +
      ` to the frame after, painted ${parts.paint.toFixed(1)} ms (of which the frame's style, layout and paint ${parts.styleLayoutPaint.toFixed(1)} ms)`,
  );
}

async function inPage(driver, body, ...args) {
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     ${PROBE}
     const probe = window.__probe;
     (async () => { ${body} })().then(done, (e) => done({ error: String(e) + ' ' + (e && e.stack || '') }));`,
    ...args,
  );
  if (result && result.error) throw new Error(result.error);
  return result;
}

// Lists grow by a further page until `size` items are listed (untimed).
// How many items a list holds: a windowed list (the archive, the inbox) has only those in view in the page, each telling the
// size of the whole list; another has every item in the page.
const LISTED_COUNT = `
  const listed = () => {
    const size = document.querySelector(item)?.closest('[aria-setsize]')?.getAttribute('aria-setsize');
    return size ? Number(size) : document.querySelectorAll(item).length;
  };`;
const FILL = `
  const [more, item, size] = arguments;
  ${LISTED_COUNT}
  while (listed() < size) {
    await probe.until(() => document.querySelector(more + ':not([disabled])'));
    const before = listed();
    document.querySelector(more).click();
    await probe.until(() => listed() > before);
  }
  return listed();`;

// PAGES further pages, each timed.
const PAGE_STEPS = `
  const [more, item, pages] = arguments;
  ${LISTED_COUNT}
  const steps = [];
  for (let i = 0; i < pages; i++) {
    await probe.until(() => document.querySelector(more + ':not([disabled])'));
    const before = listed();
    steps.push(await probe.step(() => document.querySelector(more).click(), () => listed() > before));
  }
  return { steps, listed: listed() };`;

// The list stays in the page, hidden, while a report is read, and so do the rows a filter leaves out.
const ARCHIVE = '.report-archive-workspace:not([hidden])';
const ROW = `${ARCHIVE} .report-archive-list [role=listitem] article`;
const MORE = `${ARCHIVE} .report-archive-pagination button`;

await standin('/__standin/report-jobs', { method: 'POST', body: { durationMs: 0, hold: false, failNext: 0 } });
let app = await openApp();
try {
  const email = freshDestination('email');
  await openSignInDialog(app.driver);
  await signInByCode(app.driver, { method: 'email', destination: email });
  const seeding = performance.now();
  await seedReports(email, counts);
  console.log(
    `report archive: ${stored} reports stored (${PER_TYPE} of each type, ${counts.jiemeng} dream readings) in ${((performance.now() - seeding) / 1000).toFixed(0)} s; ` +
      `window: ${relative(root, binary)}, stand-in: ${relative(root, process.env.KESTRANE_STANDIN_BINARY ?? 'build/dev/kestrane-standin')}`,
  );
  await app.close();
  app = await openApp();
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 3_600_000 });
  await visible(driver, '.status-bar .status-button:not(.status-login):not(.status-api)', 30000);

  await click(driver, '.rail-button[data-target=reports]');
  await visible(driver, ROW, 60000);
  if (PHASES.has('frame')) {
    // What any change costs the window: one word of the page changed, to the frame after (style, layout and paint of
    // an unchanged page), with the first page of the archive listed.
    const frames = [];
    for (let i = 0; i < RUNS; i++) {
      frames.push(
        await inPage(
          driver,
          `const [i] = arguments;
           const heading = document.querySelector('.report-archive-hero h1');
           const word = heading.textContent;
           const step = await probe.step(() => { heading.textContent = word + ' ' + i; }, () => heading.textContent !== word);
           heading.textContent = word;
           return step;`,
          i,
        ),
      );
    }
    summary("the window's own redraw (a one-word change of the archive's page)", frames);
  }
  if (PHASES.has('load')) {
    // First load: the rail click (from the workspace), then the refresh button.
    await click(driver, '.rail-button[data-target=workspace]');
    await visible(driver, '.workspace-grid:not(.module-mode)', 30000);
    const firstLoads = [];
    for (let i = 0; i < Math.max(3, RUNS >> 1); i++) {
      firstLoads.push(
        await inPage(
          driver,
          `const [row] = arguments;
           return probe.step(() => document.querySelector('.rail-button[data-target=reports]').click(),
             () => document.querySelectorAll(row).length > 0 && !document.querySelector('.report-archive-loading'));`,
          ROW,
        ),
      );
      await click(driver, '.rail-button[data-target=workspace]');
      await visible(driver, '.workspace-grid:not(.module-mode)', 30000);
    }
    await click(driver, '.rail-button[data-target=reports]');
    await visible(driver, ROW, 60000);
    const refreshes = [];
    for (let i = 0; i < RUNS; i++) {
      refreshes.push(
        await inPage(
          driver,
          `const [row] = arguments;
           let went = false;
           return probe.step(() => document.querySelector('.report-archive-refresh').click(), () => {
             went ||= !!document.querySelector('.report-archive-loading');
             return went && document.querySelectorAll(row).length > 0 && !document.querySelector('.report-archive-loading');
           });`,
          ROW,
        ),
      );
    }
    const firstListed = await driver.executeScript(`const [item] = arguments; ${LISTED_COUNT} return listed();`, ROW);
    summary(`archive first load (rail click, ${firstListed} listed of ${stored})`, firstLoads);
    summary('archive refresh (the same load)', refreshes);
  }
  let listed = await driver.executeScript(`const [item] = arguments; ${LISTED_COUNT} return listed();`, ROW);
  if (PHASES.has('page')) {
    // Further pages with LISTED listed.
    const startedAt = await inPage(driver, FILL, MORE, ROW, LISTED);
    const pages = await inPage(driver, PAGE_STEPS, MORE, ROW, PAGES);
    summary(`archive further page (from ${startedAt} listed to ${pages.listed})`, pages.steps, 'median ≤ 150 ms');
    listed = pages.listed;
  } else {
    listed = await inPage(driver, FILL, MORE, ROW, LISTED);
  }
  if (PHASES.has('search')) {
    // Search keystrokes: a first character typed into the empty search, then taken back, for several characters.
    const keys = await inPage(
      driver,
      `const [rounds] = arguments;
       const input = document.querySelector('.report-archive-search input');
       const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
       const shown = () => (document.querySelector('.report-archive-result-heading span')?.textContent ?? '') +
         (document.querySelector('.report-archive-empty') ? ' (none)' : '');
       const steps = [];
       for (let i = 0; i < rounds + 1; i++) {
         for (const text of [['z', 'q', 'h', 'k', 'm', 'y'][i % 6], '']) {
           const before = shown();
           const step = await probe.step(() => {
             setValue.call(input, text);
             input.dispatchEvent(new Event('input', { bubbles: true }));
           }, () => shown() !== before);
           step.kind = text === '' ? 'cleared' : 'typed';
           if (i > 0) steps.push(step);
         }
       }
       return steps;`,
      RUNS,
    );
    summary(`archive search keystroke (${listed} listed; a letter typed into the empty search, then taken back)`, keys, 'median ≤ 50 ms');
    for (const [kind, what] of [['typed', 'a letter typed (most rows left out)'], ['cleared', 'the letter taken back (every row listed again)']]) {
      console.log(`    ${what}: median ${median(keys.filter((s) => s.kind === kind).map((s) => s.total)).toFixed(1)} ms`);
    }
  }
  if (PHASES.has('open')) {
    // Opening a report: a bazi natal report, a dream reading and a liuyao reading in turn, each back to the list after.
    const opens = await inPage(
      driver,
      `const [row, runs] = arguments;
       const steps = [];
       const back = [];
       const kinds = ['bazi_analysis', 'jiemeng', 'najia_liuyao'];
       for (let i = 0; i < runs + kinds.length; i++) {
         const kind = kinds[i % kinds.length];
         // Only the rows in view are in the page: the list is scrolled (untimed) until one of this kind is.
         const selector = row + '[data-report-type="' + kind + '"] button:not([disabled])';
         const main = document.querySelector('.report-archive-workspace:not([hidden]) .report-archive-main');
         for (let top = 0; !document.querySelector(selector) && top < main.scrollHeight; top += main.clientHeight) {
           main.scrollTop = top;
           await probe.painted();
         }
         const target = document.querySelector(selector);
         if (!target) throw new Error('no ' + kind + ' row to open');
         const step = await probe.step(() => target.click(),
           () => !!document.querySelector('.report-archive-reading .report-archive-document .ziwei-report-disclaimer'));
         step.kind = kind;
         if (i >= kinds.length) steps.push(step);
         const closed = await probe.step(() => document.querySelector('.report-archive-reading .report-archive-back').click(),
           () => document.querySelectorAll(row).length > 0);
         if (i >= kinds.length) back.push(closed);
       }
       return { steps, back };`,
      ROW,
      RUNS,
    );
    summary(`archive report opened (bazi natal, dream, liuyao in turn; ${listed} listed)`, opens.steps, 'median ≤ 300 ms');
    for (const kind of ['bazi_analysis', 'jiemeng', 'najia_liuyao']) {
      const mine = opens.steps.filter((s) => s.kind === kind).map((s) => s.total);
      if (mine.length) console.log(`    ${kind}: median ${median(mine).toFixed(1)} ms`);
    }
    summary('archive back from the reader to the list', opens.back);

  }
  if (PHASES.has('inbox')) {
    // The inbox: the notices of the reports written.
    await click(driver, '.rail-button[data-target=messages]');
    await visible(driver, '.message-list .message-list-item', 60000);
    const inboxFrom = await inPage(driver, FILL, '.message-pagination button', '.message-list .message-list-item', LISTED);
    const inbox = await inPage(driver, PAGE_STEPS, '.message-pagination button', '.message-list .message-list-item', PAGES);
    summary(`inbox further page (from ${inboxFrom} listed to ${inbox.listed})`, inbox.steps, 'median ≤ 150 ms');

  }
  if (PHASES.has('history')) {
    // The dream tool's history.
    await click(driver, '.rail-button[data-target=lingji]');
    await visible(driver, '.lingji-workspace .lingji-toolbar', 30000);
    await click(driver, '.lingji-card[data-tool-id="jiemeng"]', { timeout: 20000 });
    const HISTORY = '.lingji-tool[data-tool="jiemeng"] .lingji-history-list li';
    const LINGJI_MORE = '.lingji-tool[data-tool="jiemeng"] .lingji-load-more';
    await visible(driver, HISTORY, 60000);
    const historyFrom = await inPage(driver, FILL, LINGJI_MORE, HISTORY, LISTED);
    const history = await inPage(driver, PAGE_STEPS, LINGJI_MORE, HISTORY, PAGES);
    summary(`Lingji dream history further page (from ${historyFrom} listed to ${history.listed})`, history.steps, 'median ≤ 150 ms');
  }
} finally {
  await app.close();
  await standin('/__standin/report-jobs', { method: 'DELETE' }).catch(() => undefined);
}
