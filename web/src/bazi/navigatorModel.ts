// The luck-cycle navigator without React: the five level lists derived from a
// selection, the luck columns they give the chart, and the periods handed on to
// the reports and the prediction notes.
import {
  Lunar,
  Solar,
  fortuneDays,
  fortuneHours,
  currentFortuneIndices,
  fortuneMonths,
  fortuneYears,
  parseWallClock,
  type FortuneModel,
  type FortunePeriod,
} from '../engine/calendar';

export type NavigatorLevel = 'decade' | 'year' | 'month' | 'day' | 'hour';

export interface FortuneSelection {
  recordId: string;
  decade: number;
  year: number;
  month: number;
  day: number;
  hour: number;
}

export interface FortuneContextPeriod {
  dateTime: string;
  startDate: string;
  endDate: string;
  ganZhi: string;
  label: string;
  level: 'dayun' | 'liunian' | 'liuyue' | 'liuri';
}

export interface FortuneContext {
  recordId: string;
  periods: FortuneContextPeriod[];
}

export interface NavigatorLevels {
  decades: FortunePeriod[];
  years: FortunePeriod[];
  months: FortunePeriod[];
  days: FortunePeriod[];
  hours: FortunePeriod[];
  index: Omit<FortuneSelection, 'recordId'>;
  decade?: FortunePeriod;
  year?: FortunePeriod;
  month?: FortunePeriod;
  day?: FortunePeriod;
  hour?: FortunePeriod;
}

const two = (n: number): string => String(n).padStart(2, '0');

function inside(i: number, list: readonly unknown[]): number {
  return Number.isInteger(i) && i >= 0 && i < list.length ? i : 0;
}

/**
 * The twelve months of a year in the order of their instants. The calendar
 * answers its January 小寒 after 大雪; walking the months in time order keeps
 * each month's end after its start.
 */
export function monthsInOrder(referenceStem: string, year: number): FortunePeriod[] {
  return fortuneMonths(referenceStem, year).sort((a, b) => (a.dateTime ?? '').localeCompare(b.dateTime ?? ''));
}

/**
 * The engine's indexes of the present moment, its month index moved to the
 * same month in the navigator's time order.
 */
export function presentIndices(model: FortuneModel, now: Date = new Date()): Omit<FortuneSelection, 'recordId'> {
  const at = currentFortuneIndices(model, now);
  const decade = model.decades[at.decade];
  const year = decade === undefined ? undefined : fortuneYears(model, decade)[at.year]?.year;
  if (year === undefined) return at;
  const id = fortuneMonths(model.dayStem, year)[at.month]?.id;
  return { ...at, month: Math.max(0, monthsInOrder(model.dayStem, year).findIndex((m) => m.id === id)) };
}

/** The five lists and the chosen item of each, for a selection (indexes outside a list count as 0). */
export function deriveLevels(
  model: FortuneModel | null,
  selection: Omit<FortuneSelection, 'recordId'>,
  referenceStem: string,
): NavigatorLevels {
  const levels: NavigatorLevels = {
    decades: model?.decades ?? [],
    years: [],
    months: [],
    days: [],
    hours: [],
    index: { decade: 0, year: 0, month: 0, day: 0, hour: 0 },
  };
  if (model === null) return levels;
  levels.index.decade = inside(selection.decade, levels.decades);
  levels.decade = levels.decades[levels.index.decade];
  if (!levels.decade) return levels;
  levels.years = fortuneYears(model, levels.decade);
  levels.index.year = inside(selection.year, levels.years);
  levels.year = levels.years[levels.index.year];
  if (!levels.year || levels.year.year === undefined) return levels;
  levels.months = monthsInOrder(referenceStem, levels.year.year);
  levels.index.month = inside(selection.month, levels.months);
  levels.month = levels.months[levels.index.month];
  if (!levels.month) return levels;
  levels.days = fortuneDays(referenceStem, levels.month);
  levels.index.day = inside(selection.day, levels.days);
  levels.day = levels.days[levels.index.day];
  if (!levels.day) return levels;
  levels.hours = fortuneHours(referenceStem, levels.day);
  levels.index.hour = inside(selection.hour, levels.hours);
  levels.hour = levels.hours[levels.index.hour];
  return levels;
}

/** The selection after a level is chosen: the levels below start again at their first entry. */
export function chooseLevel(
  selection: FortuneSelection,
  level: NavigatorLevel,
  index: number,
): FortuneSelection {
  switch (level) {
    case 'decade':
      return { ...selection, decade: index, year: 0, month: 0, day: 0, hour: 0 };
    case 'year':
      return { ...selection, year: index, month: 0, day: 0, hour: 0 };
    case 'month':
      return { ...selection, month: index, day: 0, hour: 0 };
    case 'day':
      return { ...selection, day: index, hour: 0 };
    default:
      return { ...selection, hour: index };
  }
}

/** The chosen periods that become luck columns, in level order. */
export function luckColumnsOf(levels: NavigatorLevels, showLiuShi: boolean): FortunePeriod[] {
  const chosen = [levels.decade, levels.year, levels.month, levels.day, showLiuShi ? levels.hour : undefined];
  return chosen.filter((p): p is FortunePeriod => p !== undefined);
}

/** A column's timeframe: a decade's years, else the first 16 characters of its moment, else its label. */
export function timeframeOf(period: FortunePeriod): string {
  if (period.startYear !== undefined && period.endYear !== undefined) return `${period.startYear}—${period.endYear}`;
  return period.dateTime ? period.dateTime.slice(0, 16) : period.label;
}

/** The calendar date one day before a date-and-time's date, YYYY-MM-DD. */
function dayBefore(dateTime: string): string | null {
  const w = parseWallClock(dateTime.slice(0, 10) + 'T12:00');
  if (w === null) return null;
  const at = new Date(Date.UTC(w.year, w.month - 1, w.day - 1, 12));
  return at.toISOString().slice(0, 10);
}

/** The instant of the jie after a month's own, as the calendar writes it. */
function followingJie(month: FortunePeriod): string | null {
  const w = month.dateTime ? parseWallClock(month.dateTime.replace(' ', 'T')) : null;
  if (w === null) return null;
  try {
    const next = Lunar.fromSolar(Solar.fromYmdHms(w.year, w.month, w.day, w.hour, w.minute, w.second)).getNextJie(false);
    return next.getSolar()?.toYmdHms() ?? null;
  } catch {
    return null;
  }
}

/**
 * The last day of a month period: the day before the chronologically next jie
 * (the next month of the list, or for the year's last month the jie after it);
 * its own start date when neither is known.
 */
export function monthEndDate(months: readonly FortunePeriod[], index: number): string {
  const month = months[index]!;
  const start = (month.dateTime ?? '').slice(0, 10);
  const next = months[index + 1]?.dateTime ?? followingJie(month);
  const end = next ? dayBefore(next) : null;
  return end !== null && end >= start ? end : start;
}

/** The periods handed on to the reports and the notes, or null outside the professional tab or without a decade and year. */
export function fortuneContextOf(recordId: string, levels: NavigatorLevels): FortuneContext | null {
  const { decade, year, month, day } = levels;
  if (!decade || !year) return null;
  const periods: FortuneContextPeriod[] = [];
  if (decade.startYear !== undefined && decade.endYear !== undefined) {
    periods.push({
      dateTime: `${decade.startYear}-01-01 00:00:00`,
      startDate: `${decade.startYear}-01-01`,
      endDate: `${decade.endYear}-12-31`,
      ganZhi: decade.ganZhi,
      label: decade.label,
      level: 'dayun',
    });
  }
  if (year.year !== undefined) {
    periods.push({
      dateTime: `${year.year}-01-01 00:00:00`,
      startDate: `${year.year}-01-01`,
      endDate: `${year.year}-12-31`,
      ganZhi: year.ganZhi,
      label: year.label,
      level: 'liunian',
    });
  }
  if (month?.dateTime) {
    periods.push({
      dateTime: month.dateTime,
      startDate: month.dateTime.slice(0, 10),
      endDate: monthEndDate(levels.months, levels.index.month),
      ganZhi: month.ganZhi,
      label: month.label,
      level: 'liuyue',
    });
  }
  if (day?.dateTime) {
    const date = day.dateTime.slice(0, 10);
    periods.push({ dateTime: day.dateTime, startDate: date, endDate: date, ganZhi: day.ganZhi, label: day.label, level: 'liuri' });
  }
  return { recordId, periods };
}

/** "YYYY-MM-DD" of a local date. */
export function localDate(now: Date): string {
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}
