// Xiao liu ren: three counts walked over a ring of six states.
import { castMomentOf } from './castTime';
import { divinationCalendar } from './calendar';
import type { DivinationCalendar, LunarFacts } from './calendarPort';
import { requireSupportedDate } from './calendarPort';
import { EARTHLY_BRANCHES } from './iching';

export const XIAO_LIU_REN_STATES = ['daan', 'liulian', 'suxi', 'chikou', 'xiaoji', 'kongwang'] as const;
export type XiaoLiuRenState = (typeof XIAO_LIU_REN_STATES)[number];

export const XIAO_LIU_REN_STATE_NAMES: Readonly<Record<XiaoLiuRenState, string>> = {
  daan: '大安', liulian: '留连', suxi: '速喜', chikou: '赤口', xiaoji: '小吉', kongwang: '空亡',
};

export interface XiaoLiuRenPalace {
  result: XiaoLiuRenState;
  element: 'wood' | 'fire' | 'earth' | 'metal' | 'water';
  activePalace: string;
  order: string;
  position: string;
  staticPalace: string;
}

export const XIAO_LIU_REN_PALACES: readonly XiaoLiuRenPalace[] = [
  { result: 'liulian', element: 'earth', activePalace: 'tianzai', order: '2,8', position: '7,8', staticPalace: 'nupu' },
  { result: 'suxi', element: 'fire', activePalace: 'ganqing', order: '3,9', position: '6,9', staticPalace: 'fuqi' },
  { result: 'chikou', element: 'metal', activePalace: 'jiee', order: '4,10', position: '1,2', staticPalace: 'xiongdi' },
  { result: 'daan', element: 'wood', activePalace: 'shiye', order: '1,7', position: '4,5', staticPalace: 'minggong' },
  { result: 'kongwang', element: 'earth', activePalace: 'fuyou', order: '6,12', position: '5,10', staticPalace: 'fumu' },
  { result: 'xiaoji', element: 'water', activePalace: 'yima', order: '5,11', position: '3,8', staticPalace: 'zini' },
];

export type XiaoLiuRenCast = XiaoLiuRenState[];

/** The first count starts on daan itself; each later one where the last stopped. */
export function walkXiaoLiuRen(numbers: readonly number[]): XiaoLiuRenState[] {
  let at = 0;
  return numbers.map((n) => {
    at = (((at + n - 1) % 6) + 6) % 6;
    return XIAO_LIU_REN_STATES[at]!;
  });
}

const HEART_NUMBER_ERROR = 'Heart number must contain three non-zero digits.';

export function castXiaoLiuRenByHeartNumber(text: string): XiaoLiuRenCast {
  const chars = Array.from(typeof text === 'string' ? text : '');
  if (chars.length !== 3 || !chars.every((ch) => /^[1-9]$/.test(ch))) throw new Error(HEART_NUMBER_ERROR);
  return walkXiaoLiuRen(chars.map(Number));
}

/**
 * The three counts of a lunar moment: month (a leap month counts as its own
 * number through day 15 and as the next from day 16, so a late leap twelfth
 * month gives 13), day, and hour branch (子 1 ... 亥 12).
 */
export function xiaoLiuRenCountsOf(lunar: Pick<LunarFacts, 'month' | 'day' | 'timeZhi'>): [number, number, number] {
  let month = lunar.month;
  if (month < 0) {
    month = Math.abs(month);
    if (lunar.day > 15) month += 1;
  }
  return [month, lunar.day, EARTHLY_BRANCHES.indexOf(lunar.timeZhi) + 1];
}

export function castXiaoLiuRenByLunar(lunar: Pick<LunarFacts, 'month' | 'day' | 'timeZhi'>): XiaoLiuRenCast {
  return walkXiaoLiuRen(xiaoLiuRenCountsOf(lunar));
}

export function castXiaoLiuRenByTime(date: Date, calendar: DivinationCalendar = divinationCalendar): XiaoLiuRenCast {
  return castXiaoLiuRenByLunar(calendar.lunar(requireSupportedDate(date, calendar)));
}

/** The members of a stored xiao liu ren record the rebuild reads. */
export interface XiaoLiuRenRecordLike {
  method?: number | null;
  heartNumber?: number | null;
  qikeTime?: string | null;
}

export function xiaoLiuRenFromRecord(
  record: XiaoLiuRenRecordLike,
  calendar: DivinationCalendar = divinationCalendar,
): XiaoLiuRenCast | undefined {
  if (typeof record.qikeTime !== 'string') return undefined;
  const date = castMomentOf(record.qikeTime);
  if (date === null) return undefined;
  try {
    if (record.method === 1) {
      if (record.heartNumber == null) return undefined;
      return castXiaoLiuRenByHeartNumber(String(record.heartNumber));
    }
    return castXiaoLiuRenByTime(date, calendar);
  } catch {
    return undefined;
  }
}

/** The saved `result` text: 速喜 / 大安 / 速喜 午时. */
export function xiaoLiuRenResultText(cast: XiaoLiuRenCast, hourBranch: string): string {
  return `${cast.map((state) => XIAO_LIU_REN_STATE_NAMES[state]).join(' / ')} ${hourBranch}时`;
}
