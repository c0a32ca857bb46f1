// The term and new-moon days of 1900-1959, which the engine takes from a
// low-precision formula and a table of day corrections, against the rule the table
// was derived by (tools/lunar-corrections/generate.mjs): the day of the precise
// instant on the clock the calendar of the time was reckoned on, Beijing local mean
// time (UTC+7:45:40) up to 1928 and UTC+8 from 1929. Checked where the engine
// uses them: the term days of each year and the first days of the lunar months.
import { describe, expect, it } from 'vitest';
import { J2000, newMoonDifferenceNear, newMoonInstant, termNear } from './astro';
import { LunarYear, Solar } from './index';
import { computeTermDays } from './jieqi';

const FROM = Solar.fromYmd(1900, 1, 1).getNoonJulianDay() - J2000 - 0.5;
const TO = Solar.fromYmd(1960, 1, 1).getNoonJulianDay() - J2000 - 0.5;
const BEIJING_FROM = Solar.fromYmd(1929, 1, 1).getNoonJulianDay() - J2000 - 0.5;
const BEIJING = (14 * 60 + 20) / 86400;

/** The calendar day of a precise UTC+8 moment on the clock of its time. */
const dayOnClock = (d: number): number => Math.floor(d - (d < BEIJING_FROM ? BEIJING : 0) + 0.5);
const text = (day: number): string => Solar.fromJulianDay(day + J2000).toYmd();

describe('the calendar of 1900-1959', () => {
  it('puts every term on the day of its precise instant on the clock of the time', () => {
    const wrong: string[] = [];
    let checked = 0;
    for (let y = 1900; y <= 1960; y++) {
      for (const day of computeTermDays(y)) {
        if (day < FROM || day >= TO) continue;
        checked++;
        const want = dayOnClock(termNear(day));
        if (day !== want) wrong.push(`${text(day)} for ${text(want)}`);
      }
    }
    expect(wrong).toEqual([]);
    expect(checked).toBeGreaterThan(24 * 59);
  });

  it('opens every month on the day of its precise new moon on the clock of the time', () => {
    const wrong: string[] = [];
    const starts = new Set<number>();
    for (let y = 1900; y <= 1960; y++) for (const m of LunarYear.fromYear(y).getMonths()) starts.add(m.getFirstJulianDay() - J2000);
    for (const day of starts) {
      if (day < FROM || day >= TO) continue;
      const want = dayOnClock(newMoonInstant(newMoonDifferenceNear(day + J2000)));
      if (day !== want) wrong.push(`${text(day)} for ${text(want)}`);
    }
    expect(wrong).toEqual([]);
    expect(starts.size).toBeGreaterThan(12 * 60);
  });

  // Events that the low-precision formula puts on the wrong day, so that only a
  // correction puts them right; the 1950s ones are those of the calendar then in use.
  it.each([
    ['a term', '1950-04-20', () => computeTermDays(1950)],
    ['a term', '1951-12-23', () => computeTermDays(1952)],
    ['a term on Beijing time', '1928-06-21', () => computeTermDays(1928)],
    ['a new moon', '1954-02-03', () => LunarYear.fromYear(1954).getMonths().map((m) => m.getFirstJulianDay() - J2000)],
    ['a new moon', '1957-03-02', () => LunarYear.fromYear(1957).getMonths().map((m) => m.getFirstJulianDay() - J2000)],
    ['a new moon on Beijing time', '1920-11-10', () => LunarYear.fromYear(1920).getMonths().map((m) => m.getFirstJulianDay() - J2000)],
  ])('has %s on %s', (_kind, date, days) => {
    expect(days().map(text)).toContain(date);
  });
});
