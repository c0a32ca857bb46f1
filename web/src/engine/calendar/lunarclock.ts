// Wall-clock helpers for lunar input and display. Lunar input is offered for the
// lunar years 1800 to 2050 only, fewer than the calendar computes; the display of
// a lunar date has no limit of its own. Each answers null, [] or 0 instead of throwing.

import { parseWallClock } from './birthtime';
import { Lunar, LunarYear } from './lunar';
import { Solar } from './solar';

export const LUNAR_YEAR_MIN = 1800;
export const LUNAR_YEAR_MAX = 2050;

export interface LunarWallClock {
  year: number;
  /** 1 to 12, negative for a leap month. */
  month: number;
  day: number;
  hour: number;
  minute: number;
}

const two = (n: number): string => String(n).padStart(2, '0');

/** The lunar date and time of a Gregorian wall clock YYYY-MM-DDTHH:MM, or null. */
export function solarWallClockToLunar(text: string): LunarWallClock | null {
  const t = text.trim();
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/.test(t)) return null;
  const w = parseWallClock(t);
  if (w === null || w.year < LUNAR_YEAR_MIN || w.year > LUNAR_YEAR_MAX) return null;
  try {
    const lunar = Lunar.fromSolar(Solar.fromYmdHms(w.year, w.month, w.day, w.hour, w.minute, 0));
    const y = lunar.getYear();
    if (y < LUNAR_YEAR_MIN || y > LUNAR_YEAR_MAX) return null;
    return { year: y, month: lunar.getMonth(), day: lunar.getDay(), hour: w.hour, minute: w.minute };
  } catch {
    return null;
  }
}

/** The months of a lunar year in order, a leap month −L right after L; [] outside the supported years. */
export function lunarMonthsForYear(year: number): number[] {
  if (!Number.isInteger(year) || year < LUNAR_YEAR_MIN || year > LUNAR_YEAR_MAX) return [];
  try {
    const leap = LunarYear.fromYear(year).getLeapMonth();
    const list: number[] = [];
    for (let m = 1; m <= 12; m++) {
      list.push(m);
      if (m === leap) list.push(-m);
    }
    return list;
  } catch {
    return [];
  }
}

/** Days (29 or 30) of a month of a lunar year, 0 when the year has no such month. */
export function lunarDayCount(year: number, month: number): number {
  if (!lunarMonthsForYear(year).includes(month)) return 0;
  try {
    return LunarYear.fromYear(year).getMonth(month)?.getDayCount() ?? 0;
  } catch {
    return 0;
  }
}

/** The Gregorian wall clock YYYY-MM-DDTHH:MM of a lunar date and time, or null. */
export function lunarWallClockToSolar(value: LunarWallClock): string | null {
  const { year, month, day, hour, minute } = value;
  const count = lunarDayCount(year, month);
  if (count === 0) return null;
  if (!Number.isInteger(day) || day < 1 || day > count) return null;
  if (!Number.isInteger(hour) || hour < 0 || hour > 23) return null;
  if (!Number.isInteger(minute) || minute < 0 || minute > 59) return null;
  try {
    const solar = Lunar.fromYmdHms(year, month, day, hour, minute, 0).getSolar();
    const back = Lunar.fromSolar(Solar.fromYmd(solar.getYear(), solar.getMonth(), solar.getDay()));
    if (back.getYear() !== year || back.getMonth() !== month || back.getDay() !== day) return null;
    return `${solar.toYmd()}T${two(hour)}:${two(minute)}`;
  } catch {
    return null;
  }
}

/**
 * The lunar date of a wall clock (YYYY-MM-DDTHH:MM or YYYY-MM-DD HH:MM) followed by
 * its hour branch and 时, or 未知 when the hour is unknown; null when malformed.
 */
export function formatLunarWallClock(text: string, unknownTime = false): string | null {
  const t = text.trim();
  if (!/^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}$/.test(t)) return null;
  const w = parseWallClock(t.replace(' ', 'T'));
  if (w === null) return null;
  try {
    const lunar = Lunar.fromSolar(Solar.fromYmdHms(w.year, w.month, w.day, w.hour, w.minute, 0));
    return `${lunar.toString()} ${unknownTime ? '未知' : `${lunar.getTimeZhi()}时`}`;
  } catch {
    return null;
  }
}
