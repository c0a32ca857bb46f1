import { divinationCalendar } from './calendar';
import type { DivinationCalendar } from './calendarPort';
import { requireSupportedDate } from './calendarPort';

/** The calendar values shown with a liuyao cast and written into its summary. */
export interface LiuyaoCastTime {
  yearGanzhi: string;
  monthGanzhi: string;
  dayGanzhi: string;
  hourGanzhi: string;
  dayXunKong: string;
}

export function liuyaoCastTime(instant: Date, calendar: DivinationCalendar = divinationCalendar): LiuyaoCastTime {
  if (!(instant instanceof Date) || Number.isNaN(instant.getTime())) {
    throw new Error('Invalid Liuyao cast time.');
  }
  const lunar = calendar.lunar(requireSupportedDate(instant, calendar));
  return {
    yearGanzhi: lunar.yearGanZhi,
    monthGanzhi: lunar.monthGanZhi,
    dayGanzhi: lunar.dayGanZhi,
    hourGanzhi: lunar.timeGanZhi,
    dayXunKong: lunar.dayXunKong,
  };
}

/**
 * Reads a date-time field value (YYYY-MM-DDTHH:mm, optionally :ss, or with a
 * blank instead of T) as local time. Anything else, or a date that does not
 * exist (2024-02-30), gives null.
 */
export function parseLocalDateTime(text: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2}))?$/.exec(text.trim());
  if (!m) return null;
  const [y, mo, d, h, mi, s] = m.slice(1).map((v) => (v === undefined ? 0 : Number(v))) as [
    number, number, number, number, number, number,
  ];
  if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return null;
  const date = new Date(y, mo - 1, d, h, mi, s, 0);
  date.setFullYear(y); // years below 100 would otherwise map to 19xx
  if (date.getMonth() !== mo - 1 || date.getDate() !== d) return null;
  return date;
}
