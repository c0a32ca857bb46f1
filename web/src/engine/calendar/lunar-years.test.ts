// Every day and every lunar year of the supported span: converting each day, a
// year's own month list and its leap month tell the same calendar, and a day read
// back from its lunar date is the same day. The lunar years are numbered across
// two Gregorian years (a leap 11th or 12th month opens in the next one), so the
// checks walk days in time order and compare with the years built on demand.
import { beforeAll, describe, expect, it } from 'vitest';
import { LUNAR_YEAR_MAX, LUNAR_YEAR_MIN, Lunar, LunarYear, Solar, lunarDayCount, lunarMonthsForYear } from './index';
import { SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR } from './range';

interface SeenMonth {
  month: number;
  firstJulianDay: number;
  days: number;
}

/** The lunar months met while converting every day of the span, by lunar year, in order. */
function convertEveryDay(): { seen: Map<number, SeenMonth[]>; faults: string[] } {
  const seen = new Map<number, SeenMonth[]>();
  const faults: string[] = [];
  const last = Solar.fromYmd(SUPPORTED_MAX_YEAR, 12, 31).getNoonJulianDay();
  for (let jd = Solar.fromYmd(SUPPORTED_MIN_YEAR, 1, 1).getNoonJulianDay(); jd <= last; jd++) {
    const solar = Solar.fromJulianDay(jd);
    const lunar = Lunar.fromSolar(solar);
    const y = lunar.getYear();
    const m = lunar.getMonth();
    const d = lunar.getDay();
    let months = seen.get(y);
    if (months === undefined) seen.set(y, (months = []));
    const current = months[months.length - 1];
    if (current !== undefined && current.month === m && d === current.days + 1) {
      current.days = d;
    } else if (d === 1 || jd === Solar.fromYmd(SUPPORTED_MIN_YEAR, 1, 1).getNoonJulianDay()) {
      months.push({ month: m, firstJulianDay: jd - d + 1, days: d });
    } else {
      faults.push(`${solar.toYmd()} is ${lunar.toString()}, which does not follow the day before`);
    }
    if (y < SUPPORTED_MIN_YEAR) continue;
    let back: string;
    try {
      back = Lunar.fromYmd(y, m, d).getSolar().toYmd();
    } catch (err) {
      back = String(err);
    }
    if (back !== solar.toYmd()) faults.push(`${solar.toYmd()} is ${lunar.toString()}, which reads back as ${back}`);
  }
  return { seen, faults };
}

describe('the lunar calendar of every supported year', () => {
  let seen = new Map<number, SeenMonth[]>();
  let faults: string[] = [];
  // About a second and a half alone; far more beside the rest of the suite on a busy machine.
  beforeAll(() => {
    ({ seen, faults } = convertEveryDay());
  }, 120000);

  it('converts every day to the day after the one before and back to itself', () => {
    expect(faults).toEqual([]);
    expect(seen.size).toBe(SUPPORTED_MAX_YEAR - SUPPORTED_MIN_YEAR + 2);
  });

  // The last lunar year runs into the next Gregorian year, which is not converted.
  const whole = Array.from({ length: SUPPORTED_MAX_YEAR - SUPPORTED_MIN_YEAR }, (_, i) => SUPPORTED_MIN_YEAR + i);

  it('gives each lunar year the months, lengths and leap month its days have', () => {
    const differ: string[] = [];
    for (const y of whole) {
      const converted = seen.get(y)!;
      const ly = LunarYear.fromYear(y);
      const own = ly
        .getMonths()
        .filter((m) => m.getYear() === y)
        .map((m) => ({ month: m.getMonth(), firstJulianDay: m.getFirstJulianDay(), days: m.getDayCount() }));
      const leap = converted.find((m) => m.month < 0)?.month ?? 0;
      const expected = converted.map((m) => m.month);
      const numbers = Array.from({ length: 12 }, (_, i) => i + 1).flatMap((m) => (m === -leap ? [m, -m] : [m]));
      if (JSON.stringify(expected) !== JSON.stringify(numbers)) differ.push(`${y}: converted months ${expected}`);
      if (JSON.stringify(own) !== JSON.stringify(converted)) differ.push(`${y}: month list ${JSON.stringify(own)}`);
      if (ly.getLeapMonth() !== -leap) differ.push(`${y}: leap month ${ly.getLeapMonth()}, converted ${-leap}`);
      for (const m of converted) {
        const month = ly.getMonth(m.month);
        if (month?.getFirstJulianDay() !== m.firstJulianDay || month.getDayCount() !== m.days) {
          differ.push(`${y}: month ${m.month} is not found as converted`);
        }
      }
      for (let m = 1; m <= 12; m++) {
        if (m !== -leap && ly.getMonth(-m) !== null) differ.push(`${y}: has a leap month ${m} it does not use`);
      }
      if (y >= LUNAR_YEAR_MIN && y <= LUNAR_YEAR_MAX) {
        if (JSON.stringify(lunarMonthsForYear(y)) !== JSON.stringify(expected)) differ.push(`${y}: lunarMonthsForYear`);
        if (converted.some((m) => lunarDayCount(y, m.month) !== m.days)) differ.push(`${y}: lunarDayCount`);
      }
    }
    expect(differ).toEqual([]);
  });

  it('reads the leap 12th month of 1889 the same way by conversion, month list and leap month', () => {
    expect(Lunar.fromSolar(Solar.fromYmd(1890, 1, 21)).toString()).toBe('一八八九年闰腊月初一');
    expect(LunarYear.fromYear(1889).getLeapMonth()).toBe(12);
    expect(lunarMonthsForYear(1889)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -12]);
    expect(Lunar.fromYmd(1889, -12, 1).getSolar().toYmd()).toBe('1890-01-21');
    expect(LunarYear.fromYear(1890).getLeapMonth()).toBe(0);
  });
});
