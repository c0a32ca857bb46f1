// The 24 solar terms and the 31-entry term table of a Gregorian year.

import { J2000, termDaysAt, termsNear } from './astro';
import { SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR, outOfRange } from './range';

/** The 24 terms from the winter solstice, 15° of solar longitude apart. */
export const JIE_QI = [
  '冬至', '小寒', '大寒', '立春', '雨水', '惊蛰', '春分', '清明', '谷雨', '立夏', '小满', '芒种',
  '夏至', '小暑', '大暑', '立秋', '处暑', '白露', '秋分', '寒露', '霜降', '立冬', '小雪', '大雪',
] as const;

/** The twelve jie (节), each opening a month. */
export const JIE = ['小寒', '立春', '惊蛰', '清明', '立夏', '芒种', '小暑', '立秋', '白露', '寒露', '立冬', '大雪'] as const;

/**
 * Keys of a year's term table in order: 大雪 of the previous December, then 冬至 of
 * the previous December through 大雪 of the year, then the terms of the next winter
 * and spring under Latin keys.
 */
export const JIE_QI_IN_USE = [
  'DA_XUE', '冬至', '小寒', '大寒', '立春', '雨水', '惊蛰', '春分', '清明', '谷雨', '立夏', '小满',
  '芒种', '夏至', '小暑', '大暑', '立秋', '处暑', '白露', '秋分', '寒露', '霜降', '立冬', '小雪',
  '大雪', 'DONG_ZHI', 'XIAO_HAN', 'DA_HAN', 'LI_CHUN', 'YU_SHUI', 'JING_ZHE',
] as const;

const LATIN_NAMES: Readonly<Record<string, string>> = {
  DA_XUE: '大雪',
  DONG_ZHI: '冬至',
  XIAO_HAN: '小寒',
  DA_HAN: '大寒',
  LI_CHUN: '立春',
  YU_SHUI: '雨水',
  JING_ZHE: '惊蛰',
};

/** The Chinese name of a table key (Latin keys translated). */
export function jieQiName(key: string): string {
  return LATIN_NAMES[key] ?? key;
}

const JIE_SET: ReadonlySet<string> = new Set(JIE);

export function isJie(name: string): boolean {
  return JIE_SET.has(jieQiName(name));
}

const TERM_SPAN = 15.2184;

/**
 * The Gregorian years whose term tables can be computed: a few more than the
 * supported ones. A lunar year needs the term days of the year after it to number
 * its last months, the table of the first supported year reaches back into the
 * December before, and a zhirun qimen chart counts its periods from term days up
 * to three years back and two ahead of its moment.
 */
export const TERM_TABLE_MIN_YEAR = SUPPORTED_MIN_YEAR - 3;
export const TERM_TABLE_MAX_YEAR = SUPPORTED_MAX_YEAR + 2;

export interface YearTerms {
  /** 26 term days (integer UTC+8 day numbers from J2000), from 冬至 of the previous year. */
  days: number[];
  /** The 31 instants of the table as Julian days of the UTC+8 wall clock. */
  julianDays: number[];
}

function checkTermYear(year: number): void {
  if (!Number.isInteger(year) || year < TERM_TABLE_MIN_YEAR || year > TERM_TABLE_MAX_YEAR) {
    throw outOfRange(year);
  }
}

/**
 * The 26 term days of `year` from 冬至 of the previous year, as termDaysAt finds
 * them (from the precise instants with `fromInstants`).
 */
function termDaysOf(year: number, fromInstants: boolean): number[] {
  checkTermYear(year);
  const y = Math.floor((year - 2000) * 365.2422 + 180);
  let f = Math.floor((y - 355 + 183) / 365.2422) * 365.2422 + 355;
  const days: number[] = [];
  termDaysAt(f, TERM_SPAN, 1, fromInstants, days);
  if (days[0]! > y) f -= 365.2422;
  termDaysAt(f, TERM_SPAN, 26, fromInstants, days);
  return days;
}

/** The 26 term days of Gregorian year `year`, from 冬至 of the previous year to 小寒 of the next. */
export function computeTermDays(year: number): number[] {
  return termDaysOf(year, false);
}

/** The days near the 31 terms of a year's table, and their instants (UTC+8 day numbers). */
const TABLE_NEAR = new Float64Array(31);
const TABLE_INSTANTS = new Float64Array(31);

/**
 * Term days and the 31 table instants of Gregorian year `year`. The days are those
 * of computeTermDays, taken from the instants the table needs anyway.
 */
export function computeYearTerms(year: number): YearTerms {
  const days = termDaysOf(year, true);
  const near = TABLE_NEAR;
  near[0] = days[0]! - TERM_SPAN;
  for (let c = 0; c < 26; c++) near[c + 1] = days[c]!;
  for (let k = 1; k <= 4; k++) near[26 + k] = days[25]! + TERM_SPAN * k;
  termsNear(near, 31, TABLE_INSTANTS);
  const julianDays: number[] = [];
  for (let i = 0; i < 31; i++) julianDays.push(TABLE_INSTANTS[i]! + J2000);
  return { days, julianDays };
}
