// The almanac of a whole date and of its thirteen two-hour periods.

import { Lunar, Solar } from '../calendar';
import { BuddhistDate } from './buddhist';
import { dedupeTexts } from './dates';
import * as L from './lunarAlmanac';
import { HOUR_SLOTS, type HourSlotKey } from './tables';
import { TaoistDate } from './taoist';

export interface DayAlmanac {
  solarDate: string;
  weekInYear: number;
  lunarMonth: number;
  lunarMonthName: string;
  lunarDay: number;
  lunarDayName: string;
  yearGanZhi: string;
  monthGanZhi: string;
  dayGanZhi: string;
  dayZodiac: string;
  festivals: string[];
  dayTianShen: string;
  dayTianShenType: string;
  dayTianShenLuck: string;
  zhiXing: string;
  xiu: string;
  xiuLuck: string;
  xiuMeta: string;
  chong: string;
  sha: string;
  pengZu: string[];
  positions: { key: 'xi' | 'fu' | 'cai'; value: string }[];
  yi: string[];
  ji: string[];
  buddhistYear: number;
  taoistYear: number;
  buddhistObservances: string[];
  taoistObservances: string[];
}

export interface HourAlmanac {
  hour: number;
  key: HourSlotKey;
  label: string;
  range: string;
  ganZhi: string;
  zodiac: string;
  chong: string;
  tianShen: string;
  tianShenType: string;
  tianShenLuck: string;
  yi: string[];
  ji: string[];
}

/** The calendar value of a platform date's calendar day at the given local hour. */
export function lunarAt(date: Date, hour: number): Lunar {
  return Lunar.fromSolar(Solar.fromYmdHms(date.getFullYear(), date.getMonth() + 1, date.getDate(), hour, 0, 0));
}

export class SolarWeek {
  private constructor(
    private readonly solar: Solar,
    private readonly start: number,
  ) {}

  static fromDate(date: Date, start: number): SolarWeek {
    return new SolarWeek(Solar.fromYmd(date.getFullYear(), date.getMonth() + 1, date.getDate()), start);
  }

  /** Week number within the year; week 1 holds 1 January and weeks begin on weekday `start`. */
  getIndexInYear(): number {
    const first = Solar.fromYmd(this.solar.getYear(), 1, 1);
    const offset = (((first.getWeek() - this.start) % 7) + 7) % 7;
    const dayOfYear = Math.round(this.solar.getNoonJulianDay() - first.getNoonJulianDay()) + 1;
    return Math.ceil((dayOfYear + offset) / 7);
  }
}

function festivalsOf(lunar: Lunar): string[] {
  const solar = lunar.getSolar();
  return dedupeTexts([
    ...L.getSolarFestivals(solar),
    ...L.getLunarFestivals(lunar),
    lunar.getJieQi(),
    ...L.getSolarOtherFestivals(solar),
    ...L.getLunarOtherFestivals(lunar),
  ]);
}

export function collectDayFestivals(date: Date): string[] {
  return festivalsOf(lunarAt(date, 12));
}

export function collectBuddhistObservances(b: BuddhistDate): string[] {
  return dedupeTexts([
    ...b.getOtherFestivals(),
    ...b.getFestivals().map((f) => f.getName()),
    b.isMonthZhai() ? '月斋' : '',
    b.isDayZhaiTen() ? '十斋日' : '',
    b.isDayZhaiSix() ? '六斋日' : '',
    b.isDayZhaiShuoWang() ? '朔望斋' : '',
    b.isDayZhaiGuanYin() ? '观音斋' : '',
    b.isDayYangGong() ? '杨公忌' : '',
  ]);
}

export function collectTaoistObservances(t: TaoistDate): string[] {
  return dedupeTexts([
    ...t.getFestivals().map((f) => f.getName()),
    t.isDaySanHui() ? '三会日' : '',
    t.isDaySanYuan() ? '三元日' : '',
    t.isDayBaJie() ? '八节日' : '',
    t.isDayWuLa() ? '五腊日' : '',
    t.isDayBaHui() ? '八会日' : '',
    t.isDayWu() ? '戊日' : '',
    t.isDayTianShe() ? '天赦日' : '',
  ]);
}

/** The almanac of a date's calendar day; the time the date carries does not matter. */
export function buildDayAlmanac(date: Date): DayAlmanac {
  const lunar = lunarAt(date, 12);
  const buddhist = BuddhistDate.fromLunar(lunar);
  const taoist = TaoistDate.fromLunar(lunar);
  return {
    solarDate: lunar.getSolar().toYmd(),
    weekInYear: SolarWeek.fromDate(date, 0).getIndexInYear(),
    lunarMonth: lunar.getMonth(),
    lunarMonthName: L.getMonthInChinese(lunar),
    lunarDay: lunar.getDay(),
    lunarDayName: L.getDayInChinese(lunar),
    yearGanZhi: lunar.getYearInGanZhi(),
    monthGanZhi: lunar.getMonthInGanZhi(),
    dayGanZhi: lunar.getDayInGanZhi(),
    dayZodiac: L.getDayShengXiao(lunar),
    festivals: festivalsOf(lunar),
    dayTianShen: L.getDayTianShen(lunar),
    dayTianShenType: L.getDayTianShenType(lunar),
    dayTianShenLuck: L.getDayTianShenLuck(lunar),
    zhiXing: L.getZhiXing(lunar),
    xiu: L.getXiu(lunar),
    xiuLuck: L.getXiuLuck(lunar),
    xiuMeta: `${L.getGong(lunar)}方 \u00b7 ${L.getZheng(lunar)} \u00b7 ${L.getAnimal(lunar)}`,
    chong: L.getDayChongDesc(lunar),
    sha: L.getDaySha(lunar),
    pengZu: dedupeTexts([L.getPengZuGan(lunar), L.getPengZuZhi(lunar)]),
    positions: [
      { key: 'xi', value: L.getDayPositionXiDesc(lunar) },
      { key: 'fu', value: L.getDayPositionFuDesc(lunar) },
      { key: 'cai', value: L.getDayPositionCaiDesc(lunar) },
    ],
    yi: L.getDayYi(lunar),
    ji: L.getDayJi(lunar),
    buddhistYear: buddhist.getYear(),
    taoistYear: taoist.getYear(),
    buddhistObservances: collectBuddhistObservances(buddhist),
    taoistObservances: collectTaoistObservances(taoist),
  };
}

/**
 * The thirteen periods of a date. Early Zi (00:00) belongs to the date's own
 * day; late Zi (23:00) already takes the next day's pillar, deity and yi/ji.
 */
export function buildHourAlmanacs(date: Date): HourAlmanac[] {
  return HOUR_SLOTS.map((slot) => {
    const lunar = lunarAt(date, slot.hour);
    return {
      hour: slot.hour,
      key: slot.key,
      label: slot.label,
      range: slot.range,
      ganZhi: lunar.getTimeInGanZhi(),
      zodiac: L.getTimeShengXiao(lunar),
      chong: L.getTimeChongDesc(lunar),
      tianShen: L.getTimeTianShen(lunar),
      tianShenType: L.getTimeTianShenType(lunar),
      tianShenLuck: L.getTimeTianShenLuck(lunar),
      yi: L.getTimeYi(lunar),
      ji: L.getTimeJi(lunar),
    };
  });
}
