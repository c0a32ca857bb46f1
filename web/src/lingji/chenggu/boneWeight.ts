// Bone weighing (称骨): the weight of a birth moment, summed in 钱 from its
// lunar year, lunar month, lunar day and two-hour period, and the classical
// verse for that weight. Everything here is computed locally from the calendar
// engine.
//
// A birth time is a wall clock: the lunar date is read from its own fields and
// never passes through the computer's time zone, so a birth at a time the
// computer's zone skips for daylight saving is weighed like any other.

import { Lunar, Solar, chartWallClock, parseWallClock, type BirthTimeFields, type WallClock } from '../../engine/calendar';
import { HOUR_BRANCH_WEIGHTS, LUNAR_DAY_WEIGHTS, LUNAR_MONTH_WEIGHTS, YEAR_PILLAR_WEIGHTS } from './tables';
import { BONE_WEIGHT_VERSES, type BoneWeightVerse } from './verses';

export const BONE_WEIGHT_MIN_YEAR = 1800;
export const BONE_WEIGHT_MAX_YEAR = 2050;

export const INVALID_BIRTH_DATE = 'Invalid Chenggu birth date.';
export const UNSUPPORTED_LUNAR_DATE = 'Unsupported Chenggu lunar date.';
export const NO_SOURCE_ENTRY = 'No Chenggu source entry is available.';

export type BoneWeightGender = 'male' | 'female';
export type BoneWeightGrade = 'light' | 'medium' | 'good' | 'rich';

export interface BoneWeightResult {
  /** Year stem, year branch, month stem, month branch, day stem, day branch, hour stem, hour branch. */
  bazi: string[];
  fortune: { title: string; verse: string; notes: string };
  gender: string;
  grade: BoneWeightGrade;
  leapMonth: {
    isLeap: boolean;
    /** The lunar month's number, 1 to 12. */
    originalMonth: number;
    /** The day is after the leap month's 15th (its second half). */
    afterFifteenth: boolean;
    /** The next month's weight was used (a leap month after its 15th day, but for the twelfth). */
    shiftedAfterFifteenth: boolean;
    /** The month number whose weight was used, 1 to 12. */
    weightedMonth: number;
  };
  liang: number;
  qian: number;
  totalQian: number;
  weightKey: string;
  /** For example 一九九〇年正月初一 · 午时. */
  lunarText: string;
  parts: {
    yearGanZhi: string;
    yearQian: number;
    lunarMonth: string;
    monthQian: number;
    lunarDay: string;
    dayQian: number;
    timeZhi: string;
    hourQian: number;
  };
}

/** The record fields a weighing reads. */
export type BoneWeightRecord = BirthTimeFields & { gender: string; isUnknownTime: boolean };

const BONE_WALL_CLOCK = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/;

/**
 * The birth wall clock of a text "YYYY-MM-DD HH:MM" (or with "T"), minutes
 * only, naming a real date and time of the years 1800 to 2050; null otherwise.
 */
export function parseBoneWeightWallClock(text: string): WallClock | null {
  const t = text.trim().replace(' ', 'T');
  if (!BONE_WALL_CLOCK.test(t)) return null;
  const w = parseWallClock(t);
  if (w === null || w.year < BONE_WEIGHT_MIN_YEAR || w.year > BONE_WEIGHT_MAX_YEAR) return null;
  return w;
}

const KEY_NUMERALS = ['零', '一', '二', '三', '四', '五', '六', '七', '八', '九'] as const;

const numeral = (n: number): string => KEY_NUMERALS[n] ?? String(n);

/** 30 → "三两", 45 → "四两五钱". */
export function boneWeightKey(totalQian: number): string {
  const liang = Math.floor(totalQian / 10);
  const qian = totalQian % 10;
  return `${numeral(liang)}两${qian === 0 ? '' : `${numeral(qian)}钱`}`;
}

export function boneWeightGrade(totalQian: number): BoneWeightGrade {
  if (totalQian < 30) return 'light';
  if (totalQian < 45) return 'medium';
  if (totalQian < 60) return 'good';
  return 'rich';
}

const READABLE_KEY = /^([一二三四五六七八九])两(?:([一二三四五六七八九])钱)?$/;

function keyWeight(key: string): number | null {
  const m = READABLE_KEY.exec(key);
  if (m === null) return null;
  const liang = KEY_NUMERALS.indexOf(m[1] as (typeof KEY_NUMERALS)[number]);
  const qian = m[2] === undefined ? 0 : KEY_NUMERALS.indexOf(m[2] as (typeof KEY_NUMERALS)[number]);
  return liang * 10 + qian;
}

/**
 * The verse row of a total: the row of its weight key, else the nearest row by
 * weight (the lighter one on a tie), else 二两一钱.
 */
export function findBoneWeightVerse(
  totalQian: number,
  table: Readonly<Record<string, BoneWeightVerse>> = BONE_WEIGHT_VERSES,
): BoneWeightVerse {
  const own = Object.hasOwn(table, boneWeightKey(totalQian)) ? table[boneWeightKey(totalQian)] : undefined;
  if (own !== undefined) return own;
  let best: { distance: number; verse: BoneWeightVerse } | null = null;
  for (const [key, verse] of Object.entries(table)) {
    const weight = keyWeight(key);
    if (weight === null) continue;
    const distance = Math.abs(weight - totalQian);
    if (best === null || distance < best.distance) best = { distance, verse };
  }
  if (best !== null) return best.verse;
  const fallback = Object.hasOwn(table, '二两一钱') ? table['二两一钱'] : undefined;
  if (fallback !== undefined) return fallback;
  throw new Error(NO_SOURCE_ENTRY);
}

function isRealWallClock(w: WallClock): boolean {
  const fields = [w.year, w.month, w.day, w.hour, w.minute, w.second];
  if (!fields.every(Number.isInteger)) return false;
  const two = (n: number) => String(n).padStart(2, '0');
  const text = `${String(w.year).padStart(4, '0')}-${two(w.month)}-${two(w.day)}T${two(w.hour)}:${two(w.minute)}:${two(w.second)}`;
  return w.year >= 0 && w.year <= 9999 && parseWallClock(text) !== null;
}

/** The weighing of a birth wall clock; gender "female" reads the woman's texts, anything else the man's. */
export function computeBoneWeight(dateTime: WallClock, gender: string): BoneWeightResult {
  if (!isRealWallClock(dateTime)) throw new Error(INVALID_BIRTH_DATE);
  let lunar;
  try {
    lunar = Lunar.fromSolar(Solar.fromYmdHms(dateTime.year, dateTime.month, dateTime.day, dateTime.hour, dateTime.minute, 0));
  } catch {
    // Outside the calendar's years.
    throw new Error(INVALID_BIRTH_DATE);
  }
  const yearGanZhi = lunar.getYearInGanZhi();
  const signedMonth = lunar.getMonth();
  const day = lunar.getDay();
  const timeZhi = lunar.getTimeZhi();

  const isLeap = signedMonth < 0;
  const originalMonth = Math.abs(signedMonth);
  // A leap month's second half weighs as the month after it; the twelfth month has none after it.
  const afterFifteenth = isLeap && day > 15;
  const shifted = afterFifteenth && originalMonth < 12;
  const weightedMonth = shifted ? originalMonth + 1 : originalMonth;

  const yearQian = Object.hasOwn(YEAR_PILLAR_WEIGHTS, yearGanZhi) ? YEAR_PILLAR_WEIGHTS[yearGanZhi] : undefined;
  const monthQian = LUNAR_MONTH_WEIGHTS[weightedMonth - 1];
  const dayQian = LUNAR_DAY_WEIGHTS[day - 1];
  const hourQian = Object.hasOwn(HOUR_BRANCH_WEIGHTS, timeZhi) ? HOUR_BRANCH_WEIGHTS[timeZhi] : undefined;
  if (yearQian === undefined || monthQian === undefined || dayQian === undefined || hourQian === undefined) {
    throw new Error(UNSUPPORTED_LUNAR_DATE);
  }

  const totalQian = yearQian + monthQian + dayQian + hourQian;
  const verse = findBoneWeightVerse(totalQian);
  const female = gender === 'female';
  const eight = lunar.getEightChar();
  const lunarMonth = `${lunar.getMonthInChinese()}月`;
  const lunarDay = lunar.getDayInChinese();

  return {
    bazi: [
      eight.getYearGan(),
      eight.getYearZhi(),
      eight.getMonthGan(),
      eight.getMonthZhi(),
      eight.getDayGan(),
      eight.getDayZhi(),
      eight.getTimeGan(),
      eight.getTimeZhi(),
    ],
    fortune: female
      ? { title: verse.typesWoman, verse: verse.woman, notes: verse.notesWoman }
      : { title: verse.typesMan, verse: verse.man, notes: verse.notesMan },
    gender,
    grade: boneWeightGrade(totalQian),
    leapMonth: { isLeap, originalMonth, afterFifteenth, shiftedAfterFifteenth: shifted, weightedMonth },
    liang: Math.floor(totalQian / 10),
    qian: totalQian % 10,
    totalQian,
    weightKey: boneWeightKey(totalQian),
    lunarText: `${lunar.getYearInChinese()}年${lunarMonth}${lunarDay} · ${timeZhi}时`,
    parts: {
      yearGanZhi,
      yearQian,
      lunarMonth,
      monthQian,
      lunarDay,
      dayQian,
      timeZhi: `${timeZhi}时`,
      hourQian,
    },
  };
}

/**
 * The weighing of a birth record at its effective birth wall clock (true solar
 * time, or an hour earlier under daylight saving), or null when its hour is
 * unknown or its birth time cannot be read.
 */
export function boneWeightForRecord(record: BoneWeightRecord): BoneWeightResult | null {
  if (record.isUnknownTime) return null;
  const wall = parseBoneWeightWallClock(chartWallClock(record));
  if (wall === null) return null;
  return computeBoneWeight(wall, record.gender === '女' ? 'female' : 'male');
}
