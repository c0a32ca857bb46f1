// The activity search: every date of a range (at most 367 days) whose day yi
// (type 0) or ji (type 1) list holds the activity.

import { Solar } from '../calendar';
import { daysBetween, noonDate, parseDateKey, toDateKey } from './dates';
import { lunarAt } from './day';
import { getLanguage, setLanguage } from './language';
import * as L from './lunarAlmanac';

export const MAX_RANGE_DAYS = 366;
export const MAX_ACTIVITY_LENGTH = 32;

export interface PlannerDate {
  date: Date;
  dateKey: string;
  week: number;
  daysFromToday: number;
  lunarMonthName: string;
  lunarDayName: string;
  dayGanZhi: string;
  dayTianShen: string;
  dayTianShenLuck: string;
  dayZodiac: string;
  zhiXing: string;
  xiu: string;
  xiuLuck: string;
}

export interface PlannerSearch {
  activityKey: string;
  startDateKey: string;
  endDateKey: string;
  type: 0 | 1;
  weekendOnly: boolean;
  today?: Date;
}

/** A search failure carrying one of the planner's codes. */
export class PlannerError extends Error {
  constructor(readonly code: string) {
    super(code);
    this.name = 'PlannerError';
  }
}

export function findAuspiciousDates(search: PlannerSearch): PlannerDate[] {
  const start = parseDateKey(search.startDateKey);
  const end = parseDateKey(search.endDateKey);
  const n = daysBetween(end, start);
  if (n < 0) throw new PlannerError('INVALID_ALMANAC_DATE_RANGE');
  if (n > MAX_RANGE_DAYS) throw new PlannerError('ALMANAC_DATE_RANGE_TOO_LARGE');
  const key = search.activityKey;
  if (key.trim() === '' || key.length > MAX_ACTIVITY_LENGTH) throw new PlannerError('INVALID_ALMANAC_ACTIVITY');

  const today = search.today ?? new Date();
  const previous = getLanguage();
  setLanguage('chs');
  try {
    const out: PlannerDate[] = [];
    for (let i = 0; i <= n; i++) {
      const date = noonDate(start.getFullYear(), start.getMonth(), start.getDate() + i);
      const week = Solar.fromYmd(date.getFullYear(), date.getMonth() + 1, date.getDate()).getWeek();
      if (search.weekendOnly && week !== 0 && week !== 6) continue;
      const lunar = lunarAt(date, 12);
      const list = search.type === 1 ? L.getDayJi(lunar) : L.getDayYi(lunar);
      if (!list.includes(key)) continue;
      out.push({
        date,
        dateKey: toDateKey(date),
        week,
        daysFromToday: daysBetween(date, today),
        lunarMonthName: L.getMonthInChinese(lunar),
        lunarDayName: L.getDayInChinese(lunar),
        dayGanZhi: lunar.getDayInGanZhi(),
        dayTianShen: L.getDayTianShen(lunar),
        dayTianShenLuck: L.getDayTianShenLuck(lunar),
        dayZodiac: L.getDayShengXiao(lunar),
        zhiXing: L.getZhiXing(lunar),
        xiu: L.getXiu(lunar),
        xiuLuck: L.getXiuLuck(lunar),
      });
    }
    return out;
  } finally {
    setLanguage(previous);
  }
}
