// The Chinese lunisolar calendar: lunar months numbered from the new moons and the
// solar terms, leap months, and the Lunar date that also carries its Gregorian
// year's term table and its four-pillar indexes.

import { J2000, newMoonDay } from './astro';
import { EightChar } from './eightchar';
import { JIE_QI_IN_USE, TERM_TABLE_MAX_YEAR, TERM_TABLE_MIN_YEAR, computeTermDays, computeYearTerms, isJie, jieQiName } from './jieqi';
import { SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR, outOfRange } from './range';
import { Solar } from './solar';
import { BRANCHES, STEMS } from '../ganzhi';

export const LUNAR_MONTH_NAMES = ['正', '二', '三', '四', '五', '六', '七', '八', '九', '十', '冬', '腊'] as const;
export const LUNAR_DAY_NAMES = [
  '初一', '初二', '初三', '初四', '初五', '初六', '初七', '初八', '初九', '初十',
  '十一', '十二', '十三', '十四', '十五', '十六', '十七', '十八', '十九', '二十',
  '廿一', '廿二', '廿三', '廿四', '廿五', '廿六', '廿七', '廿八', '廿九', '三十',
] as const;
const YEAR_DIGITS = ['〇', '一', '二', '三', '四', '五', '六', '七', '八', '九'] as const;

const mod = (n: number, m: number): number => ((n % m) + m) % m;

export class LunarMonth {
  constructor(
    private readonly year: number,
    private readonly month: number,
    private readonly dayCount: number,
    private readonly firstJulianDay: number,
    private readonly index: number,
  ) {}

  /** The month m (negative for leap) of lunar year y. */
  static fromYm(year: number, month: number): LunarMonth | null {
    return LunarYear.fromYear(year).getMonth(month);
  }

  getYear(): number {
    return this.year;
  }
  /** 1 to 12, negative for a leap month. */
  getMonth(): number {
    return this.month;
  }
  isLeap(): boolean {
    return this.month < 0;
  }
  getDayCount(): number {
    return this.dayCount;
  }
  /** Julian day of noon of the month's first day on the UTC+8 calendar. */
  getFirstJulianDay(): number {
    return this.firstJulianDay;
  }
  /** Position 0-14 in its Gregorian year's list of months. */
  getIndex(): number {
    return this.index;
  }
}

/** A term table entry as the queries use it: key, instant and its two comparison texts. */
interface TermEntry {
  key: string;
  name: string;
  jie: boolean;
  solar: Solar;
  ymd: string;
  ymdHms: string;
}

/**
 * The months between two winter solstices (a 岁): the lunar months are numbered
 * within it, since a leap month is the first month without a middle term of a
 * 岁 that holds thirteen months.
 */
interface Sui {
  /** 16 new-moon days from the one that opens the month holding 冬至 of the previous year. */
  moons: number[];
  /** Position of the leap month among the months opened by `moons`, −1 when the 岁 has none. */
  leap: number;
}

/**
 * The 岁 ending at 冬至 of Gregorian year `year`, by year. Each is read by the lunar
 * years of `year` and the year before, so it is found once, from the year's term
 * days when the caller has them.
 */
const suis = new Map<number, Sui>();

function suiOf(year: number, termDays?: readonly number[]): Sui {
  let sui = suis.get(year);
  if (sui === undefined) {
    const o = termDays ?? computeTermDays(year);
    let f = newMoonDay(o[0]!);
    if (f > o[0]!) f -= 29.53;
    const moons: number[] = [];
    for (let c = 0; c < 16; c++) moons.push(newMoonDay(f + 29.5306 * c));
    let leap = -1;
    // Thirteen months begin between the two solstices: the first one that ends
    // before its middle term is leap. One always does, since twelve months share
    // the eleven middle terms between the two solstices.
    if (moons[13]! <= o[24]!) {
      for (let c = 1; c < 13; c++) {
        if (moons[c + 1]! <= o[2 * c]!) {
          leap = c;
          break;
        }
      }
    }
    sui = { moons, leap };
    suis.set(year, sui);
  }
  return sui;
}

/**
 * Every lunar year built so far, by Gregorian year. Building one costs the year's
 * term table and new moons, so dates met in any order (a list of records, the
 * flowing years of a luck cycle) each pay for their year once. Only the supported
 * years (and the one after) can be built, which bounds the map.
 */
const builtYears = new Map<number, LunarYear>();

export class LunarYear {
  private entries: TermEntry[] | null = null;

  private constructor(
    private readonly year: number,
    private readonly months: LunarMonth[],
    private readonly leapMonth: number,
    private readonly jieQiJulianDays: number[],
  ) {}

  /** The lunar calendar of Gregorian year `year`, built once and then kept. */
  static fromYear(year: number): LunarYear {
    let built = builtYears.get(year);
    if (built === undefined) {
      built = LunarYear.build(year);
      builtYears.set(year, built);
    }
    return built;
  }

  private static build(year: number): LunarYear {
    // The year after the last supported one is built only for the term table of a
    // late lunar date of that last year, which falls in its January or February.
    if (!Number.isInteger(year) || year < SUPPORTED_MIN_YEAR || year > SUPPORTED_MAX_YEAR + 1) {
      throw outOfRange(year);
    }
    const { julianDays, days } = computeYearTerms(year);
    // The 15 months run past 冬至 of `year` into the next 岁, which alone decides
    // whether one of those last months is leap (a leap 11th or 12th month of the
    // lunar year `year`): they are numbered as the next year's months are.
    const here = suiOf(year, days);
    const next = suiOf(year + 1);
    const solstice = here.leap >= 0 ? 13 : 12;
    const starts = [...here.moons.slice(0, solstice), ...next.moons.slice(0, 16 - solstice)];

    const months: LunarMonth[] = [];
    let lunarYear = year - 1;
    let previous = 0;
    let leapNumber = 0;
    for (let c = 0; c < 15; c++) {
      const [at, leap] = c < solstice ? [c, here.leap] : [c - solstice, next.leap];
      const seq = leap >= 0 && at >= leap ? at - 1 : at;
      const number = mod(seq + 10, 12) + 1;
      if (c > 0 && number < previous) lunarYear++;
      previous = number;
      const isLeap = at === leap;
      if (isLeap && lunarYear === year) leapNumber = number;
      months.push(new LunarMonth(lunarYear, isLeap ? -number : number, starts[c + 1]! - starts[c]!, starts[c]! + J2000, c));
    }
    return new LunarYear(year, months, leapNumber, julianDays);
  }

  getYear(): number {
    return this.year;
  }
  /** The 15 months from the one holding 冬至 of the previous December. */
  getMonths(): readonly LunarMonth[] {
    return this.months;
  }
  /** Month m (negative for leap) of lunar year `year`, or null. */
  getMonth(m: number): LunarMonth | null {
    return this.months.find((x) => x.getYear() === this.year && x.getMonth() === m) ?? null;
  }
  /** The leap month of lunar year `year`, 0 when it has none. */
  getLeapMonth(): number {
    return this.leapMonth;
  }
  /** The 31 Julian days of the term table (UTC+8 wall clock). */
  getJieQiJulianDays(): readonly number[] {
    return this.jieQiJulianDays;
  }

  /** @internal The term table with its comparison texts, built once per year. */
  termEntries(): readonly TermEntry[] {
    if (this.entries === null) {
      this.entries = this.jieQiJulianDays.map((jd, i) => {
        const solar = Solar.fromJulianDay(jd);
        const key = JIE_QI_IN_USE[i]!;
        return { key, name: jieQiName(key), jie: isJie(key), solar, ymd: solar.toYmd(), ymdHms: solar.toYmdHms() };
      });
    }
    return this.entries;
  }
}

/** Term tables of the years around the supported ones, which have no lunar year. */
const outerTables = new Map<number, readonly number[]>();

/**
 * The term table (key → instant) of Gregorian year `year`, the same as
 * getJieQiTable of any of its dates; it is also answered for the few years around
 * the supported ones whose terms are computed (TERM_TABLE_MIN_YEAR to
 * TERM_TABLE_MAX_YEAR), which a walk over the terms of several years may reach.
 */
export function jieQiTableOfYear(year: number): Record<string, Solar> {
  let julianDays: readonly number[];
  if (Number.isInteger(year) && year >= SUPPORTED_MIN_YEAR && year <= SUPPORTED_MAX_YEAR + 1) {
    julianDays = LunarYear.fromYear(year).getJieQiJulianDays();
  } else {
    if (!Number.isInteger(year) || year < TERM_TABLE_MIN_YEAR || year > TERM_TABLE_MAX_YEAR) throw outOfRange(year);
    let held = outerTables.get(year);
    if (held === undefined) {
      held = computeYearTerms(year).julianDays;
      outerTables.set(year, held);
    }
    julianDays = held;
  }
  const table: Record<string, Solar> = {};
  julianDays.forEach((jd, i) => {
    table[JIE_QI_IN_USE[i]!] = Solar.fromJulianDay(jd);
  });
  return table;
}

/** Answer of a term query: the term's Chinese name ("" when none) and its instant. */
export class JieQi {
  constructor(
    private readonly name: string,
    private readonly solar: Solar | null,
  ) {}
  getName(): string {
    return this.name;
  }
  getSolar(): Solar | null {
    return this.solar;
  }
  isJie(): boolean {
    return this.name !== '' && isJie(this.name);
  }
  toString(): string {
    return this.name;
  }
}

export interface PillarIndexes {
  yearGanIndex: number;
  yearZhiIndex: number;
  yearGanIndexByLiChun: number;
  yearZhiIndexByLiChun: number;
  yearGanIndexExact: number;
  yearZhiIndexExact: number;
  monthGanIndex: number;
  monthZhiIndex: number;
  monthGanIndexExact: number;
  monthZhiIndexExact: number;
  dayGanIndex: number;
  dayZhiIndex: number;
  dayGanIndexExact: number;
  dayZhiIndexExact: number;
  dayGanIndexExact2: number;
  dayZhiIndexExact2: number;
  timeGanIndex: number;
  timeZhiIndex: number;
}

/** Month position k of a moment: −2 from the previous 大雪, 0 from 立春, 10 from this year's 大雪. */
function monthPosition(entries: readonly TermEntry[], text: string, exact: boolean): number {
  let last = 0;
  for (let p = 0; p < entries.length; p += 2) {
    const e = entries[p]!;
    if ((exact ? e.ymdHms : e.ymd) <= text) last = p;
    else break;
  }
  return (last - 4) / 2;
}

function monthStem(yearStem: number, k: number): number {
  const y = k < 0 ? yearStem + 1 : yearStem;
  const base = (((y % 5) + 1) * 2) % 10;
  return ((k < 0 ? k + 10 : k) + base) % 10;
}

function computePillars(solar: Solar, lunarYear: number, entries: readonly TermEntry[]): PillarIndexes {
  const ymd = solar.toYmd();
  const ymdHms = solar.toYmdHms();
  const liChun = entries[4]!;
  const g = solar.getYear();
  const yearByDay = ymd >= liChun.ymd ? g : g - 1;
  const yearExact = ymdHms >= liChun.ymdHms ? g : g - 1;
  const yearStemByDay = mod(yearByDay - 4, 10);
  const yearStemExact = mod(yearExact - 4, 10);

  const kDay = monthPosition(entries, ymd, false);
  const kExact = monthPosition(entries, ymdHms, true);

  const n = solar.getNoonJulianDay() - 11;
  const dayGan = mod(n, 10);
  const dayZhi = mod(n, 12);
  const late = solar.getHour() === 23;
  const dayGanExact = late ? (dayGan + 1) % 10 : dayGan;
  const dayZhiExact = late ? (dayZhi + 1) % 12 : dayZhi;

  // The same as getTimeZhiIndex of the HH:MM text, without building it for every date:
  // each branch spans two whole hours, 子 running from 23:00 to 00:59.
  const timeZhi = Math.floor((solar.getHour() + 1) / 2) % 12;
  const timeGan = ((dayGanExact % 5) * 2 + timeZhi) % 10;

  return {
    yearGanIndex: mod(lunarYear - 4, 10),
    yearZhiIndex: mod(lunarYear - 4, 12),
    yearGanIndexByLiChun: yearStemByDay,
    yearZhiIndexByLiChun: mod(yearByDay - 4, 12),
    yearGanIndexExact: yearStemExact,
    yearZhiIndexExact: mod(yearExact - 4, 12),
    monthGanIndex: monthStem(yearStemByDay, kDay),
    monthZhiIndex: mod(kDay + 2, 12),
    monthGanIndexExact: monthStem(yearStemExact, kExact),
    monthZhiIndexExact: mod(kExact + 2, 12),
    dayGanIndex: dayGan,
    dayZhiIndex: dayZhi,
    dayGanIndexExact: dayGanExact,
    dayZhiIndexExact: dayZhiExact,
    dayGanIndexExact2: dayGan,
    dayZhiIndexExact2: dayZhi,
    timeGanIndex: timeGan,
    timeZhiIndex: timeZhi,
  };
}

const XUN_KONG = ['戌亥', '申酉', '午未', '辰巳', '寅卯', '子丑'] as const;

/** The two void branches of a pillar given by stem and branch index. */
export function xunKongOf(stem: number, branch: number): string {
  return XUN_KONG[Math.floor(mod(stem - branch, 12) / 2)]!;
}

const pillarText = (gan: number, zhi: number): string => STEMS[gan]! + BRANCHES[zhi]!;

export class Lunar {
  private readonly p: PillarIndexes;
  private readonly eightChar: EightChar;

  private constructor(
    private readonly year: number,
    private readonly month: number,
    private readonly day: number,
    private readonly solar: Solar,
    private readonly entries: readonly TermEntry[],
  ) {
    this.p = computePillars(solar, year, entries);
    this.eightChar = new EightChar(this);
  }

  /** The lunar date of a Solar date-time (the supported Gregorian years). */
  static fromSolar(solar: Solar): Lunar {
    const y = solar.getYear();
    if (y < SUPPORTED_MIN_YEAR || y > SUPPORTED_MAX_YEAR) throw outOfRange(y);
    const ly = LunarYear.fromYear(y);
    const noon = solar.getNoonJulianDay();
    for (const m of ly.getMonths()) {
      const diff = noon - m.getFirstJulianDay();
      if (diff >= 0 && diff < m.getDayCount()) {
        return new Lunar(m.getYear(), m.getMonth(), diff + 1, solar, ly.termEntries());
      }
    }
    // The 15 months cover every day of their Gregorian year; reaching here is a defect.
    throw new Error(`no lunar month holds ${solar.toYmd()}`);
  }

  /** The lunar date y, m (negative for leap), d at a wall-clock time. */
  static fromYmdHms(year: number, month: number, day: number, hour = 0, minute = 0, second = 0): Lunar {
    if (!Number.isInteger(year) || year < SUPPORTED_MIN_YEAR || year > SUPPORTED_MAX_YEAR) throw outOfRange(year);
    const m = Number.isInteger(month) ? LunarYear.fromYear(year).getMonth(month) : null;
    if (m === null) throw new Error(`wrong lunar year ${year} month ${month}`);
    if (!Number.isInteger(day) || day < 1) throw new Error('lunar day must bigger than 0');
    const count = m.getDayCount();
    if (day > count) throw new Error(`only ${count} days in lunar year ${year} month ${month}`);
    const date = Solar.fromJulianDay(m.getFirstJulianDay() + day - 1);
    const solar = Solar.fromYmdHms(date.getYear(), date.getMonth(), date.getDay(), hour, minute, second);
    const entries = LunarYear.fromYear(solar.getYear()).termEntries();
    return new Lunar(year, month, day, solar, entries);
  }

  static fromYmd(year: number, month: number, day: number): Lunar {
    return Lunar.fromYmdHms(year, month, day, 0, 0, 0);
  }

  /** The lunar date of a platform date-time read in the computer's own time zone. */
  static fromDate(date: Date): Lunar {
    return Lunar.fromSolar(Solar.fromDate(date));
  }

  getYear(): number {
    return this.year;
  }
  /** 1 to 12, negative for a leap month. */
  getMonth(): number {
    return this.month;
  }
  getDay(): number {
    return this.day;
  }
  getHour(): number {
    return this.solar.getHour();
  }
  getMinute(): number {
    return this.solar.getMinute();
  }
  getSecond(): number {
    return this.solar.getSecond();
  }
  getSolar(): Solar {
    return this.solar;
  }
  getWeek(): number {
    return this.solar.getWeek();
  }
  isLeap(): boolean {
    return this.month < 0;
  }

  /** The lunar date the given number of calendar days later (earlier when negative). */
  next(days: number): Lunar {
    return Lunar.fromSolar(this.solar.next(days));
  }

  getMonthInChinese(): string {
    return (this.month < 0 ? '闰' : '') + LUNAR_MONTH_NAMES[Math.abs(this.month) - 1]!;
  }
  getDayInChinese(): string {
    return LUNAR_DAY_NAMES[this.day - 1]!;
  }
  getYearInChinese(): string {
    return String(this.year)
      .split('')
      .map((c) => (c >= '0' && c <= '9' ? YEAR_DIGITS[Number(c)]! : c))
      .join('');
  }
  toString(): string {
    return `${this.getYearInChinese()}年${this.getMonthInChinese()}月${this.getDayInChinese()}`;
  }

  // --- solar terms -------------------------------------------------------

  /** The term table of the date's Gregorian year, key → instant. */
  getJieQiTable(): Record<string, Solar> {
    const table: Record<string, Solar> = {};
    for (const e of this.entries) table[e.key] = e.solar;
    return table;
  }
  /** The table's 31 keys in order. */
  getJieQiList(): string[] {
    return this.entries.map((e) => e.key);
  }
  /** The instant of a term of the table by its key (Chinese name or Latin key), or null. */
  getJieQiSolar(key: string): Solar | null {
    return this.entries.find((e) => e.key === key)?.solar ?? null;
  }

  private query(jieOnly: boolean, previous: boolean, wholeDay: boolean): JieQi {
    const now = wholeDay ? this.solar.toYmd() : this.solar.toYmdHms();
    let best: TermEntry | null = null;
    for (const e of this.entries) {
      if (jieOnly && !e.jie) continue;
      const t = wholeDay ? e.ymd : e.ymdHms;
      const bt = best === null ? null : wholeDay ? best.ymd : best.ymdHms;
      if (previous) {
        if (t <= now && (bt === null || t > bt)) best = e;
      } else if (t > now && (bt === null || t < bt)) {
        best = e;
      }
    }
    return best === null ? new JieQi('', null) : new JieQi(best.name, best.solar);
  }

  /** The latest jie at or before the moment. */
  getPrevJie(wholeDay = false): JieQi {
    return this.query(true, true, wholeDay);
  }
  /** The first jie strictly after the moment. */
  getNextJie(wholeDay = false): JieQi {
    return this.query(true, false, wholeDay);
  }
  /** The latest term of either kind at or before the moment. */
  getPrevJieQi(wholeDay = false): JieQi {
    return this.query(false, true, wholeDay);
  }
  /** The first term of either kind strictly after the moment. */
  getNextJieQi(wholeDay = false): JieQi {
    return this.query(false, false, wholeDay);
  }
  /** The name of a term whose instant falls on the date's calendar day, else "". */
  getJieQi(): string {
    const ymd = this.solar.toYmd();
    return this.entries.find((e) => e.ymd === ymd)?.name ?? '';
  }

  // --- pillars -------------------------------------------------------------

  getYearGan(): string {
    return STEMS[this.p.yearGanIndex]!;
  }
  getYearZhi(): string {
    return BRANCHES[this.p.yearZhiIndex]!;
  }
  getYearInGanZhi(): string {
    return pillarText(this.p.yearGanIndex, this.p.yearZhiIndex);
  }
  getYearInGanZhiByLiChun(): string {
    return pillarText(this.p.yearGanIndexByLiChun, this.p.yearZhiIndexByLiChun);
  }
  getYearInGanZhiExact(): string {
    return pillarText(this.p.yearGanIndexExact, this.p.yearZhiIndexExact);
  }
  getMonthGan(): string {
    return STEMS[this.p.monthGanIndex]!;
  }
  getMonthZhi(): string {
    return BRANCHES[this.p.monthZhiIndex]!;
  }
  getMonthInGanZhi(): string {
    return pillarText(this.p.monthGanIndex, this.p.monthZhiIndex);
  }
  getMonthInGanZhiExact(): string {
    return pillarText(this.p.monthGanIndexExact, this.p.monthZhiIndexExact);
  }
  getDayGan(): string {
    return STEMS[this.p.dayGanIndex]!;
  }
  getDayZhi(): string {
    return BRANCHES[this.p.dayZhiIndex]!;
  }
  getDayInGanZhi(): string {
    return pillarText(this.p.dayGanIndex, this.p.dayZhiIndex);
  }
  getDayGanExact(): string {
    return STEMS[this.p.dayGanIndexExact]!;
  }
  getDayZhiExact(): string {
    return BRANCHES[this.p.dayZhiIndexExact]!;
  }
  getDayInGanZhiExact(): string {
    return pillarText(this.p.dayGanIndexExact, this.p.dayZhiIndexExact);
  }
  getDayInGanZhiExact2(): string {
    return pillarText(this.p.dayGanIndexExact2, this.p.dayZhiIndexExact2);
  }
  getTimeGan(): string {
    return STEMS[this.p.timeGanIndex]!;
  }
  getTimeZhi(): string {
    return BRANCHES[this.p.timeZhiIndex]!;
  }
  getTimeInGanZhi(): string {
    return pillarText(this.p.timeGanIndex, this.p.timeZhiIndex);
  }
  /** The two void branches of the calendar-date day pillar. */
  getDayXunKong(): string {
    return xunKongOf(this.p.dayGanIndex, this.p.dayZhiIndex);
  }

  getYearGanIndex(): number {
    return this.p.yearGanIndex;
  }
  getYearZhiIndex(): number {
    return this.p.yearZhiIndex;
  }
  getYearGanIndexByLiChun(): number {
    return this.p.yearGanIndexByLiChun;
  }
  getYearZhiIndexByLiChun(): number {
    return this.p.yearZhiIndexByLiChun;
  }
  getYearGanIndexExact(): number {
    return this.p.yearGanIndexExact;
  }
  getYearZhiIndexExact(): number {
    return this.p.yearZhiIndexExact;
  }
  getMonthGanIndex(): number {
    return this.p.monthGanIndex;
  }
  getMonthZhiIndex(): number {
    return this.p.monthZhiIndex;
  }
  getMonthGanIndexExact(): number {
    return this.p.monthGanIndexExact;
  }
  getMonthZhiIndexExact(): number {
    return this.p.monthZhiIndexExact;
  }
  getDayGanIndex(): number {
    return this.p.dayGanIndex;
  }
  getDayZhiIndex(): number {
    return this.p.dayZhiIndex;
  }
  getDayGanIndexExact(): number {
    return this.p.dayGanIndexExact;
  }
  getDayZhiIndexExact(): number {
    return this.p.dayZhiIndexExact;
  }
  getDayGanIndexExact2(): number {
    return this.p.dayGanIndexExact2;
  }
  getDayZhiIndexExact2(): number {
    return this.p.dayZhiIndexExact2;
  }
  getTimeGanIndex(): number {
    return this.p.timeGanIndex;
  }
  getTimeZhiIndex(): number {
    return this.p.timeZhiIndex;
  }

  /** The chart view of this date; always the same object. */
  getEightChar(): EightChar {
    return this.eightChar;
  }
}
