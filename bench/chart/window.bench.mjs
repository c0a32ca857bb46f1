// Selecting a record to a painted chart in the real window: a click on a
// record card until the frame after the chart view shows that record, timed
// inside the page, alternating between two stored records. Prints the median
// beside its target. Needs the stand-in; run with bench/chart/run.
import { openWithTwoRecords } from '../twoRecords.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 41);

const app = await openWithTwoRecords();
try {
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
