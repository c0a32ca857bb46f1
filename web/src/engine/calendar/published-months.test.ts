// The computed lunar months of 2051-2099 against a published table of them
// (data/published-months.json, written once by tools/lunar-fixture/generate.py).
import { describe, expect, it } from 'vitest';
import published from './data/published-months.json';
import { J2000, newMoonInstant } from './astro';
import { LunarYear, Solar } from './index';

/**
 * Month starts where the computed calendar knowingly differs from the table: the
 * new moon lies within a minute of midnight (UTC+8), far less than the uncertainty
 * of ΔT in those years, and the ΔT extrapolation the engine uses puts it on the
 * other side of midnight from the table.
 */
const NEAR_MIDNIGHT = [{ published: '2057-09-28', computed: '2057-09-29' }];

const [fromYear, toYear] = [published.from, published.to].map((d) => Number(d.slice(0, 4))) as [number, number];

function computedStarts(): Map<string, string> {
  const starts = new Map<string, string>();
  for (let y = fromYear; y <= toYear; y++) {
    for (const m of LunarYear.fromYear(y).getMonths()) {
      const date = Solar.fromJulianDay(m.getFirstJulianDay()).toYmd();
      if (date >= published.from && date <= published.to) starts.set(date, `${m.getYear()}/${m.getMonth()}`);
    }
  }
  return starts;
}

describe(`lunar months of ${published.from} to ${published.to}`, () => {
  it('have the leap months of the published table', () => {
    const computed = Object.fromEntries(Object.keys(published.leapMonths).map((y) => [y, LunarYear.fromYear(Number(y)).getLeapMonth()]));
    expect(computed).toEqual(published.leapMonths);
  });

  it('begin on the days of the published table, except a new moon at midnight', () => {
    const computed = computedStarts();
    const table = new Map(published.monthStarts.map(([y, m, date]) => [date as string, `${y}/${m}`]));
    for (const { published: p, computed: c } of NEAR_MIDNIGHT) {
      expect(table.has(p) && computed.has(c)).toBe(true);
      table.set(c, table.get(p)!);
      table.delete(p);
    }
    expect(computed).toEqual(table);
  });

  it.each(NEAR_MIDNIGHT)('open a month on $computed, the table on $published: the new moon is within a minute of midnight', ({ computed }) => {
    const noon = Solar.fromYmd(...(computed.split('-').map(Number) as [number, number, number])).getNoonJulianDay();
    const w = Math.floor((noon + 14 - 2451551) / 29.5306) * 2 * Math.PI;
    const instant = newMoonInstant(w) + J2000;
    const midnight = noon - 0.5;
    expect(Math.abs(instant - midnight) * 86400).toBeLessThan(60);
  });
});
