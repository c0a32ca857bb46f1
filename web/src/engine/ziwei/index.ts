// The ziwei chart engine: natal chart and its decadal, yearly and monthly
// scopes. Pure and synchronous; the only state is the day-divide setting.

import { Lunar, Solar, getDaysOfMonth, lunarMonthDays } from '../calendar';
import { branchIndex, stemIndex } from '../ganzhi';
import { buildAstrolabe } from './natal';
import { buildHoroscope } from './scopes';
import type { Astrolabe, DayDivide, Gender, Horoscope, LunarYmd, SolarYmd } from './types';

export type * from './types';
export { buildAstrolabe, getFiveElementsClass, getPalaceNames } from './natal';
export { buildHoroscope, getHoroscopeStar, NO_DECADE } from './scopes';
export { getBrightness, getMutagen, getMutagensByHeavenlyStem } from './tables';

let dayDivide: DayDivide = 'forward';

/** Sets the engine setting; a key left out keeps its current value. */
export function config(options: { dayDivide?: DayDivide }): void {
  if (options.dayDivide !== undefined) {
    if (options.dayDivide !== 'forward' && options.dayDivide !== 'current') {
      throw new RangeError(`dayDivide must be "forward" or "current", not ${String(options.dayDivide)}`);
    }
    dayDivide = options.dayDivide;
  }
}

/** The current day-divide setting. */
export function currentDayDivide(): DayDivide {
  return dayDivide;
}

/** Time index 0 to 12 of a clock hour 0 to 23: 早子 for 0, 晚子 for 23. */
export function timeToIndex(hour: number): number {
  if (hour === 0) return 0;
  if (hour === 23) return 12;
  return Math.floor((hour + 1) / 2);
}

/** A natal chart that can answer its scopes for any date. */
export type ZiweiAstrolabe = Astrolabe & {
  /** The decadal, yearly and monthly scopes for a date (its time of day plays no part). */
  horoscope(date: Date | string): Horoscope;
};

/**
 * Reads year, month and day from a date text: the first three numbers, split at
 * blanks and at "-", ":", "/" and ".". Refuses anything that is not a real date.
 */
export function parseSolarDate(text: string): SolarYmd {
  const parts = String(text).trim().split(/[\s\-:/.]+/).filter((x) => x !== '');
  const [year, month, day] = parts.slice(0, 3).map((x) => (/^\d+$/.test(x) ? Number(x) : NaN));
  if (
    year === undefined || month === undefined || day === undefined ||
    !Number.isInteger(year) || !Number.isInteger(month) || !Number.isInteger(day) ||
    month < 1 || month > 12 || day < 1 || day > getDaysOfMonth(year, month)
  ) {
    throw new RangeError(`not a date: "${text}"`);
  }
  return { year, month, day };
}

function toSolar(date: Date | string): SolarYmd {
  if (typeof date === 'string') return parseSolarDate(date);
  if (!(date instanceof Date) || Number.isNaN(date.getTime())) throw new RangeError('not a date');
  return { year: date.getFullYear(), month: date.getMonth() + 1, day: date.getDate() };
}

/** The lunar date of a Gregorian date; the hour never moves it, so it is read at noon. */
function lunarOf(solar: SolarYmd) {
  const lunar = Lunar.fromSolar(Solar.fromYmdHms(solar.year, solar.month, solar.day, 12));
  const ymd: LunarYmd = {
    year: lunar.getYear(),
    month: Math.abs(lunar.getMonth()),
    isLeap: lunar.isLeap(),
    day: lunar.getDay(),
  };
  return { lunar, ymd };
}

/** The scopes of a natal chart for a target date. */
export function horoscope(astrolabe: Astrolabe, date: Date | string): Horoscope {
  const solar = toSolar(date);
  return buildHoroscope(astrolabe, { solar, lunar: lunarOf(solar).ymd });
}

/**
 * The natal chart of a Gregorian birth date, a time index 0 to 12 and a gender.
 * `fixLeap` counts a birth after the 15th of a leap month in the following
 * month's place. Only simplified Chinese texts are produced, whatever the
 * language asked for.
 */
export function bySolar(
  solarDate: string,
  timeIndex: number,
  gender: Gender,
  fixLeap = true,
  _language = 'zh-CN',
): ZiweiAstrolabe {
  const solar = parseSolarDate(solarDate);
  if (!Number.isInteger(timeIndex) || timeIndex < 0 || timeIndex > 12) {
    throw new RangeError(`time index must be 0 to 12, not ${String(timeIndex)}`);
  }
  if (gender !== '男' && gender !== '女') throw new RangeError(`gender must be 男 or 女, not ${String(gender)}`);
  const { lunar, ymd } = lunarOf(solar);
  const monthDays = lunarMonthDays(lunar.getYear(), lunar.getMonth());
  if (monthDays === 0) throw new RangeError(`no lunar month length for ${solarDate}`);
  const chart = buildAstrolabe({
    solarDate,
    solar,
    lunar: ymd,
    lunarMonthDays: monthDays,
    dayStem: stemIndex(lunar.getDayGan()),
    dayBranch: branchIndex(lunar.getDayZhi()),
    timeIndex,
    gender,
    fixLeap,
    dayDivide,
  });
  // Kept off the enumerable fields so the chart still reads (and copies) as plain data.
  Object.defineProperty(chart, 'horoscope', {
    value: (date: Date | string) => horoscope(chart, date),
    enumerable: false,
  });
  return chart as ZiweiAstrolabe;
}
