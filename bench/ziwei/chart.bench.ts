// Rate of full ziwei charts: 10,000 births spread in time order over 1900-2050,
// every time index and both genders, each chart with its decadal, yearly and
// monthly scopes for a date thirty years on. Prints charts per second.
// Run with bench/ziwei/run.

import { bySolar } from '../../web/src/engine/ziwei';

const N = 10_000;

function births(n: number): [string, number, '男' | '女', string][] {
  const first = Date.UTC(1900, 0, 1);
  const span = Date.UTC(2020, 11, 31) - first;
  const out: [string, number, '男' | '女', string][] = [];
  for (let i = 0; i < n; i++) {
    const d = new Date(first + Math.floor((span * i) / n));
    const y = d.getUTCFullYear();
    const ymd = `${y}-${d.getUTCMonth() + 1}-${d.getUTCDate()}`;
    out.push([ymd, i % 13, i % 2 === 0 ? '男' : '女', `${y + 30}-${d.getUTCMonth() + 1}-1`]);
  }
  return out;
}

const input = births(N);

it(`${N} charts with their scopes`, () => {
  const run = () => {
    const start = performance.now();
    for (const [date, t, gender, target] of input) bySolar(date, t, gender).horoscope(target);
    return performance.now() - start;
  };
  run(); // warm-up
  const times = [run(), run(), run()].sort((a, b) => a - b);
  const ms = times[1]!;
  console.log(`ziwei: ${N} charts with scopes in ${ms.toFixed(0)} ms: ${Math.round((N * 1000) / ms)} charts/s (median of 3)`);
});
