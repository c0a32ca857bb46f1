import { describe, expect, it } from 'vitest';
import {
  CalendarRangeError,
  Lunar,
  LunarMonth,
  LunarYear,
  Solar,
  formatLunarWallClock,
  lunarDayCount,
  lunarMonthDays,
  lunarMonthsForYear,
  lunarWallClockToSolar,
  solarWallClockToLunar,
} from './index';

describe('lunar dates', () => {
  it.each([
    ['2024-02-10', '二〇二四年正月初一'],
    ['2024-02-09', '二〇二三年腊月三十'],
    ['2025-01-28', '二〇二四年腊月廿九'],
    ['2025-01-29', '二〇二五年正月初一'],
    ['2023-04-19', '二〇二三年闰二月廿九'],
    ['1900-01-31', '一九〇〇年正月初一'],
  ])('%s is %s', (ymd, text) => {
    const [y, m, d] = ymd.split('-').map(Number) as [number, number, number];
    const lunar = Lunar.fromSolar(Solar.fromYmd(y, m, d));
    expect(lunar.toString()).toBe(text);
    const back = Lunar.fromYmd(lunar.getYear(), lunar.getMonth(), lunar.getDay()).getSolar();
    expect(back.toYmd()).toBe(ymd);
  });

  it.each([
    [2023, 2, '2023-03-22'],
    [2020, 4, '2020-05-23'],
    [2025, 6, '2025-07-25'],
    [1900, 8, null],
    [1800, 4, null],
    [2024, 0, null],
  ])('lunar year %i has leap month %i', (year, leap, first) => {
    const ly = LunarYear.fromYear(year);
    expect(ly.getLeapMonth()).toBe(leap);
    if (first !== null) {
      expect(Solar.fromJulianDay(ly.getMonth(-leap)!.getFirstJulianDay()).toYmd()).toBe(first);
    }
  });

  it('sets the leap 11th month of 2033 and reads it the same through 2034', () => {
    expect(lunarMonthsForYear(2033)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -11, 12]);
    const solar = Solar.fromYmd(2033, 12, 28);
    const fromThisYear = Lunar.fromSolar(solar);
    const viaNextYear = LunarYear.fromYear(2034)
      .getMonths()
      .find((m) => m.getYear() === fromThisYear.getYear() && m.getMonth() === fromThisYear.getMonth())!;
    expect(fromThisYear.getMonth()).toBe(-11);
    expect(solar.getNoonJulianDay() - viaNextYear.getFirstJulianDay() + 1).toBe(fromThisYear.getDay());
  });

  it('holds for every supported lunar year: 12 or 13 months of 29 or 30 days', () => {
    for (let y = 1800; y <= 2050; y++) {
      const months = LunarYear.fromYear(y).getMonths();
      const own = months.filter((m) => m.getYear() === y);
      expect([12, 13], `${y}`).toContain(own.length);
      for (const m of months) expect([29, 30]).toContain(m.getDayCount());
      for (let i = 1; i < months.length; i++) {
        expect(months[i]!.getFirstJulianDay()).toBe(months[i - 1]!.getFirstJulianDay() + months[i - 1]!.getDayCount());
      }
      expect(lunarMonthsForYear(y)).toHaveLength(own.length);
    }
  });

  it.each([
    [() => Lunar.fromYmd(2024, -4, 1), 'wrong lunar year 2024 month -4'],
    [() => Lunar.fromYmd(2024, 13, 1), 'wrong lunar year 2024 month 13'],
    [() => Lunar.fromYmd(2024, 1, 0), 'lunar day must bigger than 0'],
    [() => Lunar.fromYmd(2024, 12, 30), 'only 29 days in lunar year 2024 month 12'],
  ])('refuses a lunar date that does not exist (%#)', (build, message) => {
    expect(build).toThrow(message);
  });

  it.each([
    () => Lunar.fromSolar(Solar.fromYmd(1799, 12, 31)),
    () => Lunar.fromSolar(Solar.fromYmd(2201, 1, 1)),
    () => Lunar.fromYmd(2201, 1, 1),
    () => LunarYear.fromYear(1700),
    () => LunarYear.fromYear(2202),
  ])('refuses dates outside 1800-2200 (%#)', (build) => {
    expect(build).toThrow(CalendarRangeError);
  });

  it.each([
    ['2200-12-31', '二二〇〇年冬月廿五'],
    ['2100-01-01', '二〇九九年冬月廿一'],
  ])('converts %s, in the years after 2050, to %s and back', (ymd, text) => {
    const [y, m, d] = ymd.split('-').map(Number) as [number, number, number];
    const lunar = Lunar.fromSolar(Solar.fromYmd(y, m, d));
    expect(lunar.toString()).toBe(text);
    expect(Lunar.fromYmd(lunar.getYear(), lunar.getMonth(), lunar.getDay()).getSolar().toYmd()).toBe(ymd);
  });

  it('builds the last lunar date of 2200 in January 2201, with that year\'s term table', () => {
    const last = LunarYear.fromYear(2201).getMonths().filter((m) => m.getYear() === 2200).at(-1)!;
    const lunar = Lunar.fromYmd(2200, last.getMonth(), last.getDayCount());
    expect(lunar.getSolar().getYear()).toBe(2201);
    expect(lunar.getJieQiSolar('立春')!.getYear()).toBe(2201);
  });

  it('gives month lengths and the next day', () => {
    expect(LunarMonth.fromYm(2024, 12)!.getDayCount()).toBe(29);
    expect(lunarMonthDays(2023, -2)).toBe(29);
    expect(lunarMonthDays(2024, -2)).toBe(0);
    expect(Lunar.fromYmd(2023, 12, 30).next(1).toString()).toBe('二〇二四年正月初一');
  });
});

describe('lunar wall-clock helpers', () => {
  it('converts in both directions', () => {
    expect(solarWallClockToLunar(' 2024-02-10T08:15 ')).toEqual({ year: 2024, month: 1, day: 1, hour: 8, minute: 15 });
    expect(lunarWallClockToSolar({ year: 2023, month: -2, day: 1, hour: 23, minute: 5 })).toBe('2023-03-22T23:05');
  });

  it.each(['1800-01-15T12:00', '2051-01-01T00:00', '2023-02-30T10:00', '2024-02-10 08:15', 'x'])(
    'solarWallClockToLunar(%s) is null',
    (text) => {
      expect(solarWallClockToLunar(text)).toBeNull();
    },
  );

  it.each([
    { year: 2024, month: -4, day: 1, hour: 0, minute: 0 },
    { year: 2024, month: 12, day: 30, hour: 0, minute: 0 },
    { year: 2024, month: 1, day: 1, hour: 24, minute: 0 },
    { year: 2024, month: 1, day: 1, hour: 0, minute: 1.5 },
    { year: 1799, month: 1, day: 1, hour: 0, minute: 0 },
  ])('lunarWallClockToSolar(%j) is null', (value) => {
    expect(lunarWallClockToSolar(value)).toBeNull();
  });

  it('counts days only for months the year has', () => {
    expect(lunarDayCount(2024, -4)).toBe(0);
    expect(lunarDayCount(2020, -4)).toBe(29);
    expect(lunarMonthsForYear(2020)).toEqual([1, 2, 3, 4, -4, 5, 6, 7, 8, 9, 10, 11, 12]);
    expect(lunarMonthsForYear(1799)).toEqual([]);
    expect(lunarMonthsForYear(2024.5)).toEqual([]);
  });

  it('formats a wall clock as a lunar date with its hour', () => {
    expect(formatLunarWallClock('2024-02-10 00:30')).toBe('二〇二四年正月初一 子时');
    expect(formatLunarWallClock('2024-02-10T00:30', true)).toBe('二〇二四年正月初一 未知');
    expect(formatLunarWallClock('2024-02-10T13:10')).toBe('二〇二四年正月初一 未时');
    expect(formatLunarWallClock('2024-02-30T13:10')).toBeNull();
    expect(formatLunarWallClock('1700-02-10T13:10')).toBeNull();
  });
});
