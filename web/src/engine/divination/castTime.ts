import { instantToWallClock, wallClockToInstant } from '../calendar';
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

/**
 * Saved casts keep the wall clock they were cast at, whatever the zone of the
 * computer that opens them: the stored instant is that wall clock read in
 * China's zone, and the wall clock comes back from it the same way. A cast made
 * in China is stored at its true instant.
 */
export const CAST_ZONE = 'Asia/Shanghai';

const two = (n: number): string => String(n).padStart(2, '0');

/** The stored instant (YYYY-MM-DDTHH:MM:SS.sssZ) of a cast made at the local wall clock of `moment`; null when it has none. */
export function castInstantOf(moment: Date): string | null {
  if (!(moment instanceof Date) || Number.isNaN(moment.getTime())) return null;
  const wall = `${String(moment.getFullYear()).padStart(4, '0')}-${two(moment.getMonth() + 1)}-${two(moment.getDate())}T${two(
    moment.getHours(),
  )}:${two(moment.getMinutes())}`;
  return wallClockToInstant(wall, CAST_ZONE);
}

/** The casting-time text (YYYY-MM-DDTHH:MM) a stored instant stands for; null when it is no instant. */
export function castWallClockOf(qikeTime: string): string | null {
  const wall = instantToWallClock(qikeTime.trim(), CAST_ZONE);
  return wall === '' ? null : wall;
}

/** The moment the engines cast for a stored instant: a date whose local wall clock is the cast's; null when unreadable. */
export function castMomentOf(qikeTime: string): Date | null {
  const wall = castWallClockOf(qikeTime);
  return wall === null ? null : parseLocalDateTime(wall);
}
