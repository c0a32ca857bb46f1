// The term and new-moon computations are tuned for speed; these checks hold them to
// the outputs recorded from the plain implementation they replaced: the full
// instants of a sample of years, and digests over every year 1800-2050 of the
// instants (bit for bit and to the second), the term days and the lunar months.
import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import recorded from './data/terms-recorded.json';
import { LunarYear, Solar } from './index';
import { computeYearTerms } from './jieqi';
import { SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR } from './range';

const sample = Object.entries(recorded.sample).map(([y, v]) => [Number(y), v] as const);

describe('recorded term instants', () => {
  it.each(sample)('are unchanged in %i', (year, { julianDays, days }) => {
    const t = computeYearTerms(year);
    expect(t.julianDays).toEqual(julianDays);
    expect(t.days).toEqual(days);
  });

  it('are unchanged in every supported year, with the lunar months built on them', () => {
    const exact = createHash('sha256');
    const seconds = createHash('sha256');
    const months = createHash('sha256');
    for (let y = SUPPORTED_MIN_YEAR; y <= SUPPORTED_MAX_YEAR; y++) {
      const t = computeYearTerms(y);
      exact.update(`${y}:${t.julianDays.join(',')}|${t.days.join(',')}\n`);
      const texts = t.julianDays.map((jd) => Solar.fromJulianDay(jd).toYmdHms());
      seconds.update(`${y}:${texts.join(',')}|${t.days.join(',')}\n`);
      const ly = LunarYear.fromYear(y);
      const list = ly
        .getMonths()
        .map((m) => `${m.getYear()}/${m.getMonth()}/${m.getFirstJulianDay()}/${m.getDayCount()}`);
      months.update(`${y}:${ly.getLeapMonth()}:${list.join(',')}\n`);
    }
    expect(seconds.digest('hex')).toBe(recorded.digests.seconds);
    expect(exact.digest('hex')).toBe(recorded.digests.exact);
    expect(months.digest('hex')).toBe(recorded.digests.months);
  });
});
