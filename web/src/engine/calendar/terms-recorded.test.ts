// The term and new-moon computations are tuned for speed; these checks hold them to
// recorded outputs: for 1800-2050 those of the plain implementation they replaced,
// for 2051-2200 those of the engine that first computed those years (checked
// against an independent ephemeris by far-years.test.ts). Each span has the full
// instants of a sample of years and digests over every year of the instants (bit
// for bit and to the second), the term days and the lunar months.
//
// The recorded instants were computed with every term of the solar series summed
// one by one. The engine may sum the series another way, as long as no instant
// moves by more than a millisecond and none changes its calendar day: the
// instants summed term by term (`directTable` below) must still give the recorded
// digests bit for bit, and the engine's must lie within that tolerance of them for
// every year whose table can be computed.
import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { J2000, ONE_THIRD, deltaTDays, earthLongitude, nutationLongitude, solarAberration, solarApparentLongitude, solarSpeed } from './astro';
import recorded from './data/terms-recorded.json';
import { LunarYear, Solar } from './index';
import { TERM_TABLE_MAX_YEAR, TERM_TABLE_MIN_YEAR, computeTermDays, computeYearTerms } from './jieqi';

const MAX_MOVE_SECONDS = 0.001;

interface Recorded {
  from: number;
  to: number;
  digests: { exact: string; seconds: string; months: string };
  sample: Record<string, { julianDays: number[]; days: number[] }>;
}

const PI_12 = Math.PI / 12;
const TERM_SPAN = 15.2184;

/** The instant of the term of longitude w: two Newton steps, the second with the whole series summed term by term. */
function directInstant(w: number): number {
  let t = (w - 1.75347 - Math.PI) / 628.3319653318;
  t += (w - solarApparentLongitude(t, 10)) / solarSpeed(t);
  const full = earthLongitude(t, -1) + nutationLongitude(t) + solarAberration(t) + Math.PI;
  t += (w - full) / solarSpeed(t);
  const d = 36525 * t;
  return d - deltaTDays(d) + ONE_THIRD;
}

function directNear(d0: number): number {
  const w = Math.floor(((d0 + 293) / 365.2422) * 24) * PI_12;
  const s = directInstant(w);
  if (s - d0 > 5) return directInstant(w - PI_12);
  if (s - d0 < -5) return directInstant(w + PI_12);
  return s;
}

const directTables = new Map<number, number[]>();

/** The 31 instants of a year's table (UTC+8 Julian days) from `directInstant`. */
function directTable(year: number): number[] {
  let table = directTables.get(year);
  if (table === undefined) {
    const days = computeTermDays(year);
    table = [directNear(days[0]! - TERM_SPAN) + J2000];
    for (let c = 0; c < 26; c++) table.push(directNear(days[c]!) + J2000);
    for (let k = 1; k <= 4; k++) table.push(directNear(days[25]! + TERM_SPAN * k) + J2000);
    directTables.set(year, table);
  }
  return table;
}

function digestsOf(from: number, to: number): Recorded['digests'] {
  const exact = createHash('sha256');
  const seconds = createHash('sha256');
  const months = createHash('sha256');
  for (let y = from; y <= to; y++) {
    exact.update(`${y}:${directTable(y).join(',')}|${computeTermDays(y).join(',')}\n`);
    const t = computeYearTerms(y);
    const texts = t.julianDays.map((jd) => Solar.fromJulianDay(jd).toYmdHms());
    seconds.update(`${y}:${texts.join(',')}|${t.days.join(',')}\n`);
    const ly = LunarYear.fromYear(y);
    const list = ly.getMonths().map((m) => `${m.getYear()}/${m.getMonth()}/${m.getFirstJulianDay()}/${m.getDayCount()}`);
    months.update(`${y}:${ly.getLeapMonth()}:${list.join(',')}\n`);
  }
  return { exact: exact.digest('hex'), seconds: seconds.digest('hex'), months: months.digest('hex') };
}

const spans: Recorded[] = [recorded, recorded.extended];

describe.each(spans)('recorded term instants of $from-$to', ({ from, to, digests, sample }) => {
  it.each(Object.entries(sample).map(([y, v]) => [Number(y), v] as const))('are unchanged in %i', (year, { julianDays, days }) => {
    expect(directTable(year)).toEqual(julianDays);
    const t = computeYearTerms(year);
    expect(t.days).toEqual(days);
    t.julianDays.forEach((jd, i) => expect(Math.abs(jd - julianDays[i]!) * 86400).toBeLessThan(MAX_MOVE_SECONDS));
  });

  it('are unchanged in every year, with the lunar months built on them', () => {
    expect(digestsOf(from, to)).toEqual(digests);
  });
});

describe('the term tables of every year', () => {
  it(`lie within ${MAX_MOVE_SECONDS * 1000} ms of the series summed term by term, on the same days`, () => {
    const moved: string[] = [];
    for (let y = TERM_TABLE_MIN_YEAR; y <= TERM_TABLE_MAX_YEAR; y++) {
      const t = computeYearTerms(y);
      expect(t.days, `${y}`).toEqual(computeTermDays(y));
      const direct = directTable(y);
      t.julianDays.forEach((jd, i) => {
        const seconds = Math.abs(jd - direct[i]!) * 86400;
        const day = Solar.fromJulianDay(jd).toYmd();
        const directDay = Solar.fromJulianDay(direct[i]!).toYmd();
        if (!(seconds < MAX_MOVE_SECONDS) || day !== directDay) moved.push(`${y} term ${i}: ${seconds} s, ${day} for ${directDay}`);
      });
    }
    expect(moved).toEqual([]);
  });
});
