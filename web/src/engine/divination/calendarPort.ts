// The calendar facts the divination engines read, behind one small interface
// so every engine can be driven by a fixed calendar in tests. The real
// implementation (`calendar.ts`) wraps the shared calendar engine.

import type { WallClock } from '../calendar';

/** A local wall-clock reading, to the second. */
export type { WallClock };

/** What the casts read of the lunar date of a wall clock. */
export interface LunarFacts {
  /** Branch of the lunar year (changes at the lunar new year). */
  yearZhi: string;
  /** Lunar month 1..12, negative for a leap month. */
  month: number;
  /** Lunar day 1..30 of the calendar date (does not advance at 23:00). */
  day: number;
  /** Branch of the double hour: 子 from 23:00 to 00:59. */
  timeZhi: string;
  yearGanZhi: string;
  /** Month stem-branch changing on the calendar date of each jie. */
  monthGanZhi: string;
  /** Day stem-branch of the civil day (changes at midnight). */
  dayGanZhi: string;
  /** Hour stem-branch; 23:00-23:59 takes the next day's stem. */
  timeGanZhi: string;
  /** The two void branches of the day's decade. */
  dayXunKong: string;
  monthInChinese: string;
  dayInChinese: string;
  /** The lunar date as text, for example 二〇二四年正月初一. */
  text: string;
}

export interface FourPillars {
  year: string;
  month: string;
  day: string;
  time: string;
}

export interface TermDay {
  name: string;
  year: number;
  month: number;
  day: number;
}

export interface DivinationCalendar {
  /** First and last Gregorian year the calendar supports. */
  readonly minYear: number;
  readonly maxYear: number;
  lunar(wall: WallClock): LunarFacts;
  /** Eight characters with the given late-Zi sect (1 or 2). */
  eightChar(wall: WallClock, sect: number): FourPillars;
  /** Name of the latest of the 24 terms at or before the wall clock. */
  prevJieQiName(wall: WallClock): string;
  /**
   * The terms of the term table of the lunar date of 1 June of `year` (冬至 of
   * the December before through 大雪 under their Chinese names, the neighbouring
   * years' terms under other keys), with their calendar days. Answered from
   * three years before `minYear` to two after `maxYear`: a zhirun chart counts
   * its periods from the terms of those years around its own.
   */
  jieQiDays(year: number): TermDay[];
  /** floor of the Julian day of that date at noon. */
  julianDayNumber(year: number, month: number, day: number): number;
  /** Day stem-branch of a Julian day number. */
  dayGanZhiOfJulianDay(jd: number): string;
  /** 日 一 二 三 四 五 六 */
  weekdayInChinese(wall: WallClock): string;
}

export function wallClockOf(date: Date): WallClock {
  return {
    year: date.getFullYear(),
    month: date.getMonth() + 1,
    day: date.getDate(),
    hour: date.getHours(),
    minute: date.getMinutes(),
    second: date.getSeconds(),
  };
}

export class CalendarRangeError extends Error {
  constructor(year: number, minYear: number, maxYear: number) {
    super(`The year ${year} is outside the supported calendar years ${minYear}-${maxYear}.`);
    this.name = 'CalendarRangeError';
  }
}

/**
 * Refuses a moment the calendar cannot place: an invalid date, or a year
 * outside the supported span. Charts beyond it would be silently wrong.
 */
export function requireSupportedDate(date: Date, calendar: DivinationCalendar): WallClock {
  if (!(date instanceof Date) || Number.isNaN(date.getTime())) throw new Error('Invalid casting time.');
  const wall = wallClockOf(date);
  if (wall.year < calendar.minYear || wall.year > calendar.maxYear) {
    throw new CalendarRangeError(wall.year, calendar.minYear, calendar.maxYear);
  }
  return wall;
}
