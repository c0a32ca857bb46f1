// The almanac of one calendar value: yi and ji, clash and sha, deities,
// officer, mansion, god directions, Peng Zu taboos, festivals and date texts.

import { Lunar, Solar, getDaysOfMonth } from '../calendar';
import { BRANCHES } from '../ganzhi';
import {
  LUNAR_FESTIVAL,
  LUNAR_OTHER_FESTIVAL,
  SOLAR_FESTIVAL,
  SOLAR_OTHER_FESTIVAL,
  SOLAR_WEEK_FESTIVAL,
} from './festivals';
import {
  ANIMAL,
  CHONG,
  CHONG_GAN,
  DAY,
  GONG,
  MONTH,
  PENGZU_GAN,
  PENGZU_ZHI,
  POSITION_CAI,
  POSITION_DESC,
  POSITION_FU_2,
  POSITION_XI,
  SHA,
  SHENGXIAO,
  TIAN_SHEN,
  TIAN_SHEN_TYPE,
  TIAN_SHEN_TYPE_LUCK,
  XIU,
  XIU_LUCK,
  ZHENG,
  ZHI_TIAN_SHEN_OFFSET,
  ZHI_XING,
} from './tables';
import { dayJi, dayYi, timeJi, timeYi } from './yiji';

const mod = (a: number, n: number): number => ((a % n) + n) % n;
/** Sexagenary index 0 (甲子) to 59 (癸亥) of a stem and branch index pair. */
const jiaZi = (stem: number, branch: number): number => mod(6 * stem - 5 * branch, 60);
const at = <T>(list: readonly T[], i: number): T | '' => list[i] ?? '';

// --- yi and ji ---------------------------------------------------------------

export function getDayYi(lunar: Lunar): string[] {
  return dayYi(
    jiaZi(lunar.getDayGanIndex(), lunar.getDayZhiIndex()),
    jiaZi(lunar.getMonthGanIndex(), lunar.getMonthZhiIndex()),
  );
}

export function getDayJi(lunar: Lunar): string[] {
  return dayJi(
    jiaZi(lunar.getDayGanIndex(), lunar.getDayZhiIndex()),
    jiaZi(lunar.getMonthGanIndex(), lunar.getMonthZhiIndex()),
  );
}

const exactDay = (lunar: Lunar): number => jiaZi(lunar.getDayGanIndexExact(), lunar.getDayZhiIndexExact());
const hourPillar = (lunar: Lunar): number => jiaZi(lunar.getTimeGanIndex(), lunar.getTimeZhiIndex());

export function getTimeYi(lunar: Lunar): string[] {
  return timeYi(exactDay(lunar), hourPillar(lunar));
}

export function getTimeJi(lunar: Lunar): string[] {
  return timeJi(exactDay(lunar), hourPillar(lunar));
}

// --- clash and sha -------------------------------------------------------------

function chongDesc(stem: number, branch: number): string {
  const zhi = at(CHONG, branch);
  const animal = zhi === '' ? '' : at(SHENGXIAO, BRANCHES.indexOf(zhi as (typeof BRANCHES)[number]));
  return `(${at(CHONG_GAN, stem)}${zhi})${animal}`;
}

export function getDayChongDesc(lunar: Lunar): string {
  return chongDesc(lunar.getDayGanIndex(), lunar.getDayZhiIndex());
}

export function getTimeChongDesc(lunar: Lunar): string {
  return chongDesc(lunar.getTimeGanIndex(), lunar.getTimeZhiIndex());
}

export function getDaySha(lunar: Lunar): string {
  return at(SHA, lunar.getDayZhiIndex());
}

// --- deities -------------------------------------------------------------------

function deity(branch: number, offsetBranch: number): string {
  const offset = ZHI_TIAN_SHEN_OFFSET[offsetBranch];
  if (offset === undefined) return '';
  return at(TIAN_SHEN, mod(branch + offset, 12) + 1);
}

const typeOf = (name: string): string => TIAN_SHEN_TYPE[name] ?? '';
const luckOf = (type: string): string => TIAN_SHEN_TYPE_LUCK[type] ?? '';

/** The deity of the day, counted from the month branch (the month beginning on its jie day). */
export function getDayTianShen(lunar: Lunar): string {
  return deity(lunar.getDayZhiIndex(), lunar.getMonthZhiIndex());
}
export const getDayTianShenType = (lunar: Lunar): string => typeOf(getDayTianShen(lunar));
export const getDayTianShenLuck = (lunar: Lunar): string => luckOf(getDayTianShenType(lunar));

/** The deity of the hour, counted from the exact day branch. */
export function getTimeTianShen(lunar: Lunar): string {
  return deity(lunar.getTimeZhiIndex(), lunar.getDayZhiIndexExact());
}
export const getTimeTianShenType = (lunar: Lunar): string => typeOf(getTimeTianShen(lunar));
export const getTimeTianShenLuck = (lunar: Lunar): string => luckOf(getTimeTianShenType(lunar));

// --- directions, taboos, officer, mansion -------------------------------------------------

const direction = (trigram: string): string => POSITION_DESC[trigram] ?? '';
export const getDayPositionXiDesc = (lunar: Lunar): string => direction(at(POSITION_XI, lunar.getDayGanIndex()));
export const getDayPositionFuDesc = (lunar: Lunar): string => direction(at(POSITION_FU_2, lunar.getDayGanIndex()));
export const getDayPositionCaiDesc = (lunar: Lunar): string => direction(at(POSITION_CAI, lunar.getDayGanIndex()));

export const getPengZuGan = (lunar: Lunar): string => at(PENGZU_GAN, lunar.getDayGanIndex());
export const getPengZuZhi = (lunar: Lunar): string => at(PENGZU_ZHI, lunar.getDayZhiIndex());

/** 建 on the day whose branch is the month's, then 除, 满 ... 闭. */
export function getZhiXing(lunar: Lunar): string {
  return at(ZHI_XING, mod(lunar.getDayZhiIndex() - lunar.getMonthZhiIndex(), 12) + 1);
}

export function getXiu(lunar: Lunar): string {
  return XIU[`${lunar.getDayZhi()}${lunar.getWeek()}`] ?? '';
}
export const getXiuLuck = (lunar: Lunar): string => XIU_LUCK[getXiu(lunar)] ?? '';
export const getZheng = (lunar: Lunar): string => ZHENG[getXiu(lunar)] ?? '';
export const getAnimal = (lunar: Lunar): string => ANIMAL[getXiu(lunar)] ?? '';
export const getGong = (lunar: Lunar): string => GONG[getXiu(lunar)] ?? '';

export const getDayShengXiao = (lunar: Lunar): string => at(SHENGXIAO, lunar.getDayZhiIndex());
export const getTimeShengXiao = (lunar: Lunar): string => at(SHENGXIAO, lunar.getTimeZhiIndex());

// --- date texts ---------------------------------------------------------------

export function getMonthInChinese(lunar: Lunar): string {
  const m = lunar.getMonth();
  return (m < 0 ? '闰' : '') + at(MONTH, Math.abs(m) - 1);
}

export const getDayInChinese = (lunar: Lunar): string => at(DAY, lunar.getDay() - 1);

// --- lunar festivals -----------------------------------------------------------

const lunarKey = (lunar: Lunar): string => `${lunar.getMonth()}-${lunar.getDay()}`;

/** The festival of the lunar month-day, then 除夕 on the last day of the twelfth month. */
export function getLunarFestivals(lunar: Lunar): string[] {
  const out: string[] = [];
  const f = LUNAR_FESTIVAL[lunarKey(lunar)];
  if (f) out.push(f);
  if (Math.abs(lunar.getMonth()) === 12 && lunar.getDay() >= 29 && nextDayInOtherYear(lunar)) out.push('除夕');
  return out;
}

function nextDayInOtherYear(lunar: Lunar): boolean {
  try {
    return lunar.next(1).getYear() !== lunar.getYear();
  } catch {
    // The day after the calendar's last day cannot be computed; no eve is shown there.
    return false;
  }
}

/** The stem index of a Solar date's day. */
const dayStemOf = (solar: Solar): number => mod(solar.getNoonJulianDay() - 11, 10);

/** The 戊 day on or after a term's date, plus 40 days: the spring and autumn altar days. */
function sheDay(lunar: Lunar, term: string): string {
  const t = lunar.getJieQiSolar(term);
  if (!t) return '';
  const k = mod(4 - dayStemOf(t), 10);
  return t.next(k + 40).toYmd();
}

export function getLunarOtherFestivals(lunar: Lunar): string[] {
  const out = [...(LUNAR_OTHER_FESTIVAL[lunarKey(lunar)] ?? [])];
  const ymd = lunar.getSolar().toYmd();
  const qingMing = lunar.getJieQiSolar('清明');
  if (qingMing && qingMing.next(-1).toYmd() === ymd) out.push('寒食节');
  if (sheDay(lunar, '立春') === ymd) out.push('春社');
  if (sheDay(lunar, '立秋') === ymd) out.push('秋社');
  return out;
}

// --- solar festivals -----------------------------------------------------------

/** Fixed-date festival, then the n-th weekday festival, then the last-weekday one. */
export function getSolarFestivals(solar: Solar): string[] {
  const out: string[] = [];
  const m = solar.getMonth();
  const d = solar.getDay();
  const week = solar.getWeek();
  const fixed = SOLAR_FESTIVAL[`${m}-${d}`];
  if (fixed) out.push(fixed);
  const nth = SOLAR_WEEK_FESTIVAL[`${m}-${Math.ceil(d / 7)}-${week}`];
  if (nth) out.push(nth);
  if (d + 7 > getDaysOfMonth(solar.getYear(), m)) {
    const last = SOLAR_WEEK_FESTIVAL[`${m}-0-${week}`];
    if (last) out.push(last);
  }
  return out;
}

export function getSolarOtherFestivals(solar: Solar): string[] {
  return [...(SOLAR_OTHER_FESTIVAL[`${solar.getMonth()}-${solar.getDay()}`] ?? [])];
}
