// The month grids and day almanacs the workspace draws, kept for a while: a
// month's grid costs its 42 days of calendar work, which a return to a month
// (or to the workspace) need not pay again. `warmUp` builds what the
// workspace first shows (today's month, day and hours) while the window is
// idle after start-up, so that the first visit draws at once.

import { buildDayAlmanac, buildHourAlmanacs, noonDate, toDateKey, type DayAlmanac, type HourAlmanac } from '../engine/almanac';
import { buildMonthGrid, type CalendarMode, type MonthGridCell } from './monthGrid';
import { formatDate } from './text';
import { isUiLocale } from '../base/i18n';

// A few of each: months and days met one after another, not a whole history.
const KEPT = 8;

function remembered<T>(kept: Map<string, T>, key: string, build: () => T): T {
  let value = kept.get(key);
  if (value === undefined) {
    value = build();
    if (kept.size >= KEPT) kept.delete(kept.keys().next().value!);
    kept.set(key, value);
  }
  return value;
}

const grids = new Map<string, MonthGridCell[]>();
const days = new Map<string, DayAlmanac>();
const hourLists = new Map<string, HourAlmanac[]>();

/** The grid of a month in a mode, with today marked as of today's date. */
export function monthGridOf(year: number, monthIndex: number, mode: CalendarMode): MonthGridCell[] {
  const today = new Date();
  return remembered(grids, `${year}-${monthIndex}-${mode}-${toDateKey(today)}`, () => buildMonthGrid(year, monthIndex, mode, today));
}

/** The almanac of a calendar day (a date at noon). */
export function dayAlmanacOf(day: Date): DayAlmanac {
  return remembered(days, toDateKey(day), () => buildDayAlmanac(day));
}

/** The thirteen periods of a calendar day (a date at noon). */
export function hourAlmanacsOf(day: Date): HourAlmanac[] {
  return remembered(hourLists, toDateKey(day), () => buildHourAlmanacs(day));
}

/**
 * What the workspace first shows, built ahead: today's grid in its first
 * mode, today's almanac and hours, and the date formats of the language.
 * Each step is a task of its own, so the window stays responsive.
 */
export function warmUp(language: string = globalThis.document?.documentElement.lang ?? ''): Array<() => void> {
  const now = new Date();
  const today = noonDate(now.getFullYear(), now.getMonth(), now.getDate());
  return [
    () => void dayAlmanacOf(today),
    () => void hourAlmanacsOf(today),
    () => void monthGridOf(now.getFullYear(), now.getMonth(), 'ganzhi'),
    () => {
      if (!isUiLocale(language)) return;
      for (const options of WORKSPACE_FORMATS) formatDate(today, language, options);
    },
  ];
}

/** The date formats the workspace's first screen uses. */
const WORKSPACE_FORMATS: Intl.DateTimeFormatOptions[] = [
  { dateStyle: 'long' },
  { weekday: 'short' },
  { month: 'short' },
  { month: 'long', year: 'numeric' },
  { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' },
];
