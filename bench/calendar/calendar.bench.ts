// Timings of the calendar engine: the 31-term tables of 1800-2200, 100,000 lunar
// conversions and 100,000 four-pillar charts, with astronomy-engine (npm) finding
// the same 24 terms of every year in the same run for comparison. Both engines are
// warmed up alike and timed in alternating rounds; the median round counts, and the
// first round is printed too. Prints figures; asserts only that the two engines
// agree on the terms.

import * as Astronomy from 'astronomy-engine';
import { Lunar, Solar } from '../../web/src/engine/calendar';
import { computeYearTerms } from '../../web/src/engine/calendar/jieqi';

const FIRST = 1800;
const LAST = 2200;
const N = 100_000;

function time<T>(run: () => T): { ms: number; value: T } {
  const start = performance.now();
  const value = run();
  return { ms: performance.now() - start, value };
}

const median = (xs: number[]): number => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

/** The median of the rounds with their range, and the first round. */
const rounds = (xs: number[]): string =>
  `${median(xs).toFixed(1)} ms (median of ${xs.length}, ${Math.min(...xs).toFixed(1)}-${Math.max(...xs).toFixed(1)}; first ${xs[0]!.toFixed(1)} ms)`;

/** Dates spread evenly, in time order, over the supported years. */
function dates(n: number): [number, number, number, number, number][] {
  const first = Date.UTC(FIRST, 0, 1);
  const span = Date.UTC(LAST, 11, 31, 23, 59) - first;
  const out: [number, number, number, number, number][] = [];
  for (let i = 0; i < n; i++) {
    const d = new Date(first + Math.floor((span * i) / n));
    out.push([d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes()]);
  }
  return out;
}

function ourTables(first: number, last: number): number[][] {
  const tables: number[][] = [];
  for (let y = first; y <= last; y++) tables.push(computeYearTerms(y).julianDays);
  return tables;
}

function theirTerms(first: number, last: number): number[][] {
  const years: number[][] = [];
  for (let y = first; y <= last; y++) {
    const terms: number[] = [];
    // 小寒 (285°) to 冬至 (270°) of the year, each searched from 5 days before its mean date.
    for (let k = 0; k < 24; k++) {
      const lon = (285 + 15 * k) % 360;
      const start = Astronomy.MakeTime(new Date(Date.UTC(y, 0, 1) + (k * 15.2184 + 0.5) * 86400000));
      const t = Astronomy.SearchSunLongitude(lon, start, 20);
      if (t === null) throw new Error(`astronomy-engine found no term ${lon}° in ${y}`);
      terms.push(t.ut);
    }
    years.push(terms);
  }
  return years;
}

/** The same dates in an order that jumps between years (a fixed shuffle). */
function shuffled<T>(list: readonly T[]): T[] {
  const out = [...list];
  let seed = 20240204;
  for (let i = out.length - 1; i > 0; i--) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    const j = seed % (i + 1);
    [out[i], out[j]] = [out[j]!, out[i]!];
  }
  return out;
}

it('times the calendar engine beside astronomy-engine', () => {
  // Warm both engines up on the same years, on both sides of 1960 where our term
  // days change method, so that neither pays for compilation in the timed rounds.
  ourTables(1950, 1969);
  theirTerms(1950, 1969);

  const ROUNDS = 7;
  const oursMs: number[] = [];
  const theirsMs: number[] = [];
  let ours: number[][] = [];
  let theirs: number[][] = [];
  for (let r = 0; r < ROUNDS; r++) {
    const a = time(() => ourTables(FIRST, LAST));
    const b = time(() => theirTerms(FIRST, LAST));
    oursMs.push(a.ms);
    theirsMs.push(b.ms);
    ours = a.value;
    theirs = b.value;
  }

  // Positions 2..25 of our table are 小寒 of the year to its 冬至; ours are UTC+8 Julian days.
  let worst = 0;
  ours.forEach((table, i) => {
    for (let k = 0; k < 24; k++) {
      const diff = Math.abs(table[k + 2]! - 2451545 - 1 / 3 - theirs[i]![k]!) * 86400;
      worst = Math.max(worst, diff);
    }
  });

  const list = dates(N);
  const convert = (order: typeof list): number => {
    let sum = 0;
    for (const [y, m, d] of order) sum += Lunar.fromSolar(Solar.fromYmd(y, m, d)).getDay();
    return sum;
  };
  // Random order first, while no lunar year is built yet: it pays for every year once.
  const random = time(() => convert(shuffled(list)));
  const lunar = time(() => convert(list));
  const pillars = time(() => {
    let sum = 0;
    for (const [y, m, d, h, mi] of list) sum += Lunar.fromSolar(Solar.fromYmdHms(y, m, d, h, mi, 0)).getEightChar().toString().length;
    return sum;
  });

  const years = LAST - FIRST + 1;
  const ourMs = median(oursMs);
  const theirMs = median(theirsMs);
  const lines = [
    `term tables ${FIRST}-${LAST} (${years} × 31 terms): ${rounds(oursMs)}`,
    `astronomy-engine, the same years (${years} × 24 terms): ${rounds(theirsMs)}`,
    `ratio (their time / our time): ${(theirMs / ourMs).toFixed(1)}x for whole tables warm (the median round; target: at least 10x), ` +
      `${((theirMs / (years * 24)) / (ourMs / (years * 31))).toFixed(1)}x per term; ` +
      `${(theirsMs[0]! / oursMs[0]!).toFixed(1)}x cold (the first round of each, right after the warm-up; target: at least 10x)`,
    `largest difference between the two engines' terms: ${worst.toFixed(1)} s`,
    `${N} lunar conversions (dates in random order, every year built once): ${random.ms.toFixed(1)} ms`,
    `${N} lunar conversions (dates in time order): ${lunar.ms.toFixed(1)} ms`,
    `${N} four-pillar charts (dates in time order): ${pillars.ms.toFixed(1)} ms`,
  ];
  console.log(`\n${lines.join('\n')}\n`);
  // The engines use different ΔT models and solar theories of different precision
  // (about 20 to 60 seconds apart over these years); minutes apart would mean a fault.
  expect(worst).toBeLessThan(120);
});
