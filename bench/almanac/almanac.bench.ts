// Timings of the almanac: a month view (42 days of full day almanac plus the
// selected day's thirteen hours) and a 366-day planner search. Prints medians
// beside their targets; asserts nothing about speed.

import { buildDayAlmanac, buildHourAlmanacs, findAuspiciousDates, noonDate, toDateKey } from '../../web/src/engine/almanac';

const RUNS = 41;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

function time(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

/** The 42 days of the grid of a month: six weeks from the Sunday on or before the first. */
function monthDays(year: number, monthIndex: number): Date[] {
  const first = noonDate(year, monthIndex, 1);
  return Array.from({ length: 42 }, (_, i) => noonDate(year, monthIndex, 1 - first.getDay() + i));
}

function line(name: string, ms: number, target: number): string {
  return `${name.padEnd(44)} median ${ms.toFixed(2).padStart(8)} ms   target < ${target} ms   ${ms < target ? 'ok' : 'OVER'}`;
}

it('prints the almanac timings', () => {
  // Warm the tables and the engine's code paths once.
  buildDayAlmanac(noonDate(2024, 0, 1));

  const month: number[] = [];
  for (let r = 0; r < RUNS; r++) {
    const year = 1901 + ((r * 37) % 149);
    const m = (r * 5) % 12;
    month.push(
      time(() => {
        for (const day of monthDays(year, m)) buildDayAlmanac(day);
        buildHourAlmanacs(noonDate(year, m, 15));
      }),
    );
  }

  const search: number[] = [];
  for (let r = 0; r < RUNS; r++) {
    const start = noonDate(1950 + r, r % 12, 1);
    const end = noonDate(start.getFullYear(), start.getMonth(), start.getDate() + 366);
    search.push(
      time(() => {
        findAuspiciousDates({
          activityKey: r % 2 === 0 ? '嫁娶' : '诸事不宜',
          startDateKey: toDateKey(start),
          endDateKey: toDateKey(end),
          type: r % 2 === 0 ? 0 : 1,
          weekendOnly: false,
        });
      }),
    );
  }

  console.log(
    [
      '',
      'almanac (Node, medians of ' + RUNS + ' runs)',
      line('month view: 42 day almanacs + 13 hours', median(month), 50),
      line('planner: 366-day search', median(search), 500),
      '',
    ].join('\n'),
  );
  expect(month.length).toBe(RUNS);
});
