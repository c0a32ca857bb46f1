// The calendar engine: civil dates, solar terms, lunar dates, four pillars, luck
// cycles and birth times. Pure computation; every text it answers is simplified
// Chinese, and solar terms and new moons are wall-clock times of UTC+8.

export { Solar, isLeapYear, getDaysOfMonth, getDaysInYear, julianDay } from './solar';
export {
  Lunar,
  LunarYear,
  LunarMonth,
  JieQi,
  jieQiTableOfYear,
  xunKongOf,
  LUNAR_MONTH_NAMES,
  LUNAR_DAY_NAMES,
} from './lunar';
export type { PillarIndexes } from './lunar';
export { EightChar, Yun, DaYun, JIA_ZI, MONTH_ZHI, getJiaZiIndex, getTimeZhiIndex } from './eightchar';
export { fromBaZi } from './frombazi';
export { JIE_QI, JIE, JIE_QI_IN_USE, jieQiName, isJie } from './jieqi';
export { SUPPORTED_MIN_YEAR, SUPPORTED_MAX_YEAR, CalendarRangeError } from './range';
export {
  DEFAULT_TIME_ZONE,
  parseWallClock,
  wallClockInZone,
  isValidTimeZone,
  wallClockToInstant,
  instantToWallClock,
  shiftWallClock,
  equationOfTimeMinutes,
  trueSolarWallClock,
  trueSolarInstant,
  chartWallClock,
  eightCharAt,
  eightCharOfRecord,
  palacePillars,
  lunarDayLabel,
  oppositeBranch,
  effectiveBirthWallTime,
  wallTimeToInstant,
} from './birthtime';
export type { WallClock, BirthTimeFields, PalaceCell } from './birthtime';
export { PILLAR_LABELS, pillarCells, applyChartSettings, rechartAtWallClock } from './chartrecord';
export type { PillarLabel, PillarCell, BaziChartRecord, ChartableRecord, PillarSettings } from './chartrecord';
export {
  LUNAR_YEAR_MIN,
  LUNAR_YEAR_MAX,
  solarWallClockToLunar,
  lunarWallClockToSolar,
  lunarMonthsForYear,
  lunarDayCount,
  formatLunarWallClock,
} from './lunarclock';
export type { LunarWallClock } from './lunarclock';

import { getDaysOfMonth } from './solar';
import { LunarMonth } from './lunar';

/** Days of a Gregorian month (the same as getDaysOfMonth). */
export const solarMonthDays = getDaysOfMonth;

/** Days (29 or 30) of a lunar month given its lunar year and month (negative for leap), or 0. */
export function lunarMonthDays(year: number, month: number): number {
  return LunarMonth.fromYm(year, month)?.getDayCount() ?? 0;
}

export {
  SEXAGENARY_CYCLE,
  FORTUNE_JIE,
  HOUR_SLOT_LABELS,
  isFortuneForward,
  buildFortuneModel,
  fortuneYears,
  fortuneMonths,
  fortuneDays,
  fortuneHours,
  currentFortuneIndices,
  movingPillarsForPeriods,
} from './fortune';
export type { FortunePeriod, FortuneModel, FortuneRecord, FortuneOptions, FortuneIndices, FortuneLevel } from './fortune';
