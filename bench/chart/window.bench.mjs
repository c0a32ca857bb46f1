// Selecting a record to a painted chart in the real window: a click on a
// record card until the frame after the chart view shows that record, timed
// inside the page, alternating between two stored records. Prints the median
// beside its target. Needs the stand-in; run with bench/chart/run.
import { randomUUID } from 'node:crypto';
import { command, openApp } from '../../tests/e2e/harness.mjs';
import { freshDestination, openSignInDialog, signInByCode, visible, waitFor } from '../../tests/e2e/signin.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 41);

function recordInput(name, birthTime) {
  return {
    bazi: '', birthLatitude: 31, birthLocation: 'Shanghai', birthLongitude: 121, birthTime, birthTimezone: 'Asia/Shanghai',
    category: 'friend', gender: 'female', id: randomUUID(), isDST: false, isSolarTime: false, isSouth: false, isUnknownTime: false,
    location: 'Shanghai', name, note: '', solarTime: birthTime,
  };
}

let app = await openApp();
try {
  await openSignInDialog(app.driver);
  await signInByCode(app.driver, { method: 'email', destination: freshDestination('email') });
  for (const [name, time] of [['Bench A', '1984-02-04T08:00:00.000Z'], ['Bench B', '1996-09-21T22:15:00.000Z']]) {
    const saved = await command(app.driver, 'save_bazi_record', { input: recordInput(name, time) });
    if (!saved.ok) throw new Error(`could not store a record: ${saved.error}`);
  }
  await app.close();
  app = await openApp();
  await app.driver.manage().setTimeouts({ script: 120000 });
  await visible(app.driver, '.bazi-chart-view', 30000);
  await waitFor(app.driver, 'return document.querySelectorAll(".record-card-item button, .record-card-item").length >= 2;', 'two records', {
    timeout: 30000,
  });
  const result = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const runs = arguments[0];
     const cards = () => [...document.querySelectorAll('.record-card-item')];
     const shownName = () => document.querySelector('.bazi-record-name')?.firstChild?.textContent.trim() ?? '';
     const clickable = (item) => item.querySelector('button') ?? item;
     const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
     (async () => {
       const times = [];
       for (let i = 0; i < runs + 4; i++) {
         const target = cards().find((c) => !c.textContent.includes(shownName()));
         const name = target.querySelector('.record-card-title').textContent.trim();
         const t = performance.now();
         clickable(target).click();
         while (!document.querySelector('.bazi-table') || !name.startsWith(shownName()) || shownName() === '') await frame();
         await frame();
         if (i >= 4) times.push(performance.now() - t);
       }
       times.sort((a, b) => a - b);
       done({ median: times[times.length >> 1], p90: times[Math.floor(times.length * 0.9)] });
     })().catch((e) => done({ error: String(e) }));`,
    RUNS,
  );
  if (result.error) throw new Error(result.error);
  console.log(
    `record selected to painted chart: median ${result.median.toFixed(1)} ms, p90 ${result.p90.toFixed(1)} ms (target: median under 100 ms)`,
  );
} finally {
  await app.close();
}
