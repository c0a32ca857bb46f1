// The term and new-moon computations are tuned for speed; these checks hold them to
// recorded outputs: for 1800-2050 those of the plain implementation they replaced,
// for 2051-2200 those of the engine that first computed those years (checked
// against an independent ephemeris and a published table by far-years.test.ts and
// published-months.test.ts). Each span has the full instants of a sample of years
// and digests over every year of the instants (bit for bit and to the second), the
// term days and the lunar months.
import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import recorded from './data/terms-recorded.json';
import { LunarYear, Solar } from './index';
import { computeYearTerms } from './jieqi';

interface Recorded {
  from: number;
  to: number;
  digests: { exact: string; seconds: string; months: string };
  sample: Record<string, { julianDays: number[]; days: number[] }>;
}

function digestsOf(from: number, to: number): Recorded['digests'] {
  const exact = createHash('sha256');
  const seconds = createHash('sha256');
  const months = createHash('sha256');
  for (let y = from; y <= to; y++) {
    const t = computeYearTerms(y);
    exact.update(`${y}:${t.julianDays.join(',')}|${t.days.join(',')}\n`);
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
    const t = computeYearTerms(year);
    expect(t.julianDays).toEqual(julianDays);
    expect(t.days).toEqual(days);
  });

  it('are unchanged in every year, with the lunar months built on them', () => {
    expect(digestsOf(from, to)).toEqual(digests);
  });
});
