// The natal ziwei chart, built from a birth whose lunar date is already known.
// Every rule works on palace indices counted from 寅; see tables.ts.

import {
  AGE_START_BY_TRIAD,
  BODY_STARS,
  BOSHI_12,
  BRANCHES,
  BUREAU_BY_SUM,
  BUREAUS,
  CHANGSHENG_12,
  DIGITS,
  FEILIAN_BY_BRANCH,
  GUASU_BY_BRANCH,
  GUCHEN_BY_BRANCH,
  HUAGAI_BY_BRANCH,
  HUOXING_START_BY_TRIAD,
  JIANGQIAN_12,
  JIANGXING_BY_TRIAD,
  JIELU_BY_STEM,
  JIESHEN_BY_MONTH,
  KONGWANG_BY_STEM,
  KUI_BY_STEM,
  LINGXING_START_BY_TRIAD,
  LUCUN_BY_STEM,
  MONTH_NAMES,
  NIANJIE_BY_BRANCH,
  PALACE_CHEN,
  PALACE_CHOU,
  PALACE_HAI,
  PALACE_MAO,
  PALACE_NAMES,
  PALACE_SI,
  PALACE_WU,
  PALACE_XU,
  PALACE_YIN,
  PALACE_YOU,
  POSUI_BY_BRANCH,
  SOUL_STARS,
  STEMS,
  SUIQIAN_12,
  TIANCHU_BY_STEM,
  TIANFU_STAR_BY_STEM,
  TIANGUAN_BY_STEM,
  TIANMA_BY_TRIAD,
  TIANWU_BY_MONTH,
  TIANYUE_BY_MONTH,
  TIME_NAMES,
  TIME_RANGES,
  XIANCHI_BY_BRANCH,
  YINSHA_BY_MONTH,
  YUE_BY_STEM,
  ZODIAC_ANIMALS,
  branchOfPalace,
  fixIndex,
  getBrightness,
  getMutagen,
  palaceOfBranch,
  tigerStem,
  triadOf,
  lunarDayName,
  type Bureau,
} from './tables';
import type {
  Astrolabe,
  DecadalRange,
  Gender,
  LunarYmd,
  NatalInput,
  Palace,
  RawDates,
  Star,
  StarType,
  StemBranch,
} from './types';

/** The twelve palace names by palace index for a 命宫 at `soulIndex`. */
export function getPalaceNames(soulIndex: number): string[] {
  return Array.from({ length: 12 }, (_, p) => PALACE_NAMES[fixIndex(p - soulIndex)]!);
}

/** The bureau of a 命宫 of the given stem and branch indices. */
export function getFiveElementsClass(stem: number, branch: number): Bureau {
  const a = Math.floor(stem / 2) + 1;
  const b = Math.floor((branch % 6) / 2) + 1;
  let s = a + b;
  while (s > 5) s -= 5;
  return BUREAU_BY_SUM[s - 1]!;
}

/** The bureau record of a bureau name, or undefined for an unknown name. */
export function bureauByName(name: string): Bureau | undefined {
  return BUREAUS.find((b) => b.name === name);
}

/** 长生 and 博士 cycles and the decades run forward for a 男 of a yang year or a 女 of a yin year. */
export function runsForward(gender: Gender, yearBranch: number): boolean {
  return (gender === '男') === (yearBranch % 2 === 0);
}

/** The lunar date written in words, such as 一九九〇年腊月初五 or 二〇二〇年闰四月十六. */
export function lunarDateText(lunar: LunarYmd): string {
  const year = [...String(lunar.year)].map((c) => DIGITS[Number(c)] ?? c).join('');
  const leap = lunar.isLeap ? '闰' : '';
  return `${year}年${leap}${MONTH_NAMES[fixIndex(lunar.month - 1)]}月${lunarDayName(lunar.day)}`;
}

/** Western zodiac sign of a Gregorian month and day. */
export function signOf(month: number, day: number): string {
  const v = month * 100 + day;
  if (v >= 321 && v <= 419) return '白羊座';
  if (v >= 420 && v <= 520) return '金牛座';
  if (v >= 521 && v <= 621) return '双子座';
  if (v >= 622 && v <= 722) return '巨蟹座';
  if (v >= 723 && v <= 822) return '狮子座';
  if (v >= 823 && v <= 922) return '处女座';
  if (v >= 923 && v <= 1023) return '天秤座';
  if (v >= 1024 && v <= 1122) return '天蝎座';
  if (v >= 1123 && v <= 1221) return '射手座';
  if (v >= 1222 || v <= 119) return '摩羯座';
  if (v >= 120 && v <= 218) return '水瓶座';
  return '双鱼座';
}

/**
 * Stem and branch indices of the month pillar by the lunar month. The second half
 * of a leap month counts as the following month; after a leap twelfth month that
 * is 正月 of the next year, whose 寅 stem is two on from this year's, so counting
 * k = 12 straight on gives the right pillar instead of running off the table.
 */
export function monthPillar(yearStem: number, month: number, isLeap: boolean, day: number): [number, number] {
  const k = month - 1 + (isLeap && day > 15 ? 1 : 0);
  return [fixIndex(tigerStem(yearStem) + k, 10), fixIndex(k + 2)];
}

/** Hour branch index of a time index: 子 for both 0 and 12. */
export function hourBranchOf(timeIndex: number): number {
  return timeIndex === 12 ? 0 : timeIndex;
}

/** The quantities every placement rule reads, derived once per chart. */
export interface NatalBasis {
  gender: Gender;
  /** The time index the rules use (after the day divide). */
  t: number;
  /** Hour branch index. */
  h: number;
  yearStem: number;
  yearBranch: number;
  monthIndex: number;
  dayIndex: number;
  lunar: LunarYmd;
  lunarMonthDays: number;
}

/** Month index 0 (正月) to 11; the second half of a leap month may count as the next month. */
export function fixLunarMonthIndex(lunar: LunarYmd, fixLeap: boolean, t: number): number {
  const leapShift = lunar.isLeap && fixLeap && lunar.day > 15 && t !== 12 ? 1 : 0;
  return fixIndex(lunar.month - 1 + leapShift);
}

/** Day index: the day before the lunar day, or the lunar day itself for a late Zi birth. */
export function fixLunarDayIndex(day: number, t: number): number {
  return t === 12 ? day : day - 1;
}

export function natalBasis(input: NatalInput): NatalBasis {
  const t = input.dayDivide === 'current' && input.timeIndex >= 12 ? 0 : input.timeIndex;
  const { lunar } = input;
  return {
    gender: input.gender,
    t,
    h: hourBranchOf(t),
    yearStem: fixIndex(lunar.year - 4, 10),
    yearBranch: fixIndex(lunar.year - 4),
    monthIndex: fixLunarMonthIndex(lunar, input.fixLeap, t),
    dayIndex: fixLunarDayIndex(lunar.day, t),
    lunar,
    lunarMonthDays: input.lunarMonthDays,
  };
}

/** 命宫 and 身宫 palace indices. */
export function getSoulAndBody(basis: NatalBasis): { soulIndex: number; bodyIndex: number } {
  return {
    soulIndex: fixIndex(basis.monthIndex - basis.h),
    bodyIndex: fixIndex(basis.monthIndex + basis.h),
  };
}

/** Palace indices of 紫微 and 天府 for a lunar day and a bureau number. */
export function getStartIndex(
  day: number,
  monthDays: number,
  bureau: number,
  lateZi: boolean,
): { ziwei: number; tianfu: number } {
  let u = lateZi ? day + 1 : day;
  if (u > monthDays) u -= monthDays;
  let x = 0;
  while ((u + x) % bureau !== 0) x++;
  const q = fixIndex((u + x) / bureau);
  let z = q - 1;
  z = x % 2 === 0 ? z + x : z - x;
  const ziwei = fixIndex(z);
  return { ziwei, tianfu: fixIndex(12 - ziwei) };
}

function emptyLists(): Star[][] {
  return Array.from({ length: 12 }, () => []);
}

function star(name: string, type: StarType, brightness = '', mutagen = ''): Star {
  return { name, type, scope: 'origin', brightness, mutagen };
}

export function getMajorStar(basis: NatalBasis, bureau: number): Star[][] {
  const lists = emptyLists();
  const { ziwei, tianfu } = getStartIndex(basis.lunar.day, basis.lunarMonthDays, bureau, basis.t === 12);
  const yearStem = STEMS[basis.yearStem]!;
  const place: [string, number][] = [
    ['紫微', ziwei],
    ['天机', ziwei - 1],
    ['太阳', ziwei - 3],
    ['武曲', ziwei - 4],
    ['天同', ziwei - 5],
    ['廉贞', ziwei - 8],
    ['天府', tianfu],
    ['太阴', tianfu + 1],
    ['贪狼', tianfu + 2],
    ['巨门', tianfu + 3],
    ['天相', tianfu + 4],
    ['天梁', tianfu + 5],
    ['七杀', tianfu + 6],
    ['破军', tianfu + 10],
  ];
  for (const [name, at] of place) {
    const p = fixIndex(at);
    lists[p]!.push(star(name, 'major', getBrightness(name, p), getMutagen(name, yearStem)));
  }
  return lists;
}

export function getMinorStar(basis: NatalBasis): Star[][] {
  const lists = emptyLists();
  const { h, monthIndex: m, yearStem: s, yearBranch: b } = basis;
  const stem = STEMS[s]!;
  const triad = triadOf(b);
  const lucun = LUCUN_BY_STEM[s]!;
  const place: [string, StarType, number, boolean][] = [
    ['左辅', 'soft', PALACE_CHEN + m, true],
    ['右弼', 'soft', PALACE_XU - m, true],
    ['文昌', 'soft', PALACE_XU - h, true],
    ['文曲', 'soft', PALACE_CHEN + h, true],
    ['天魁', 'soft', KUI_BY_STEM[s]!, false],
    ['天钺', 'soft', YUE_BY_STEM[s]!, false],
    ['禄存', 'lucun', lucun, false],
    ['天马', 'tianma', TIANMA_BY_TRIAD[triad]!, false],
    ['地空', 'tough', PALACE_HAI - h, false],
    ['地劫', 'tough', PALACE_HAI + h, false],
    ['火星', 'tough', HUOXING_START_BY_TRIAD[triad]! + h, false],
    ['铃星', 'tough', LINGXING_START_BY_TRIAD[triad]! + h, false],
    ['擎羊', 'tough', lucun + 1, false],
    ['陀罗', 'tough', lucun - 1, false],
  ];
  for (const [name, type, at, transforms] of place) {
    const p = fixIndex(at);
    lists[p]!.push(star(name, type, getBrightness(name, p), transforms ? getMutagen(name, stem) : ''));
  }
  return lists;
}

/** The palace of 旬空: of the two branches the year's ten-day cycle leaves empty, the one of b's parity. */
function xunkongPalace(yearStem: number, yearBranch: number): number {
  const first = fixIndex(yearBranch - yearStem + 10);
  const second = fixIndex(yearBranch - yearStem + 11);
  return palaceOfBranch(first % 2 === yearBranch % 2 ? first : second);
}

export function getAdjectiveStar(basis: NatalBasis, soulIndex: number, bodyIndex: number): Star[][] {
  const lists = emptyLists();
  const { h, monthIndex: m, dayIndex: e, yearStem: s, yearBranch: b } = basis;
  const hongluan = PALACE_MAO - b;
  const place: [string, StarType, number][] = [
    ['红鸾', 'flower', hongluan],
    ['天喜', 'flower', hongluan + 6],
    ['天姚', 'flower', PALACE_CHOU + m],
    ['咸池', 'flower', XIANCHI_BY_BRANCH[b]!],
    ['解神', 'helper', JIESHEN_BY_MONTH[m]!],
    ['三台', 'adjective', PALACE_CHEN + m + e],
    ['八座', 'adjective', PALACE_XU - m - e],
    ['恩光', 'adjective', PALACE_XU - h + e - 1],
    ['天贵', 'adjective', PALACE_CHEN + h + e - 1],
    ['龙池', 'adjective', PALACE_CHEN + b],
    ['凤阁', 'adjective', PALACE_XU - b],
    ['天才', 'adjective', soulIndex + b],
    ['天寿', 'adjective', bodyIndex + b],
    ['台辅', 'adjective', PALACE_WU + h],
    ['封诰', 'adjective', PALACE_YIN + h],
    ['天巫', 'adjective', TIANWU_BY_MONTH[m]!],
    ['华盖', 'adjective', HUAGAI_BY_BRANCH[b]!],
    ['天官', 'adjective', TIANGUAN_BY_STEM[s]!],
    ['天福', 'adjective', TIANFU_STAR_BY_STEM[s]!],
    ['天厨', 'adjective', TIANCHU_BY_STEM[s]!],
    ['天月', 'adjective', TIANYUE_BY_MONTH[m]!],
    ['天德', 'adjective', PALACE_YOU + b],
    ['月德', 'adjective', PALACE_SI + b],
    ['天空', 'adjective', palaceOfBranch(b) + 1],
    ['旬空', 'adjective', xunkongPalace(s, b)],
    ['截路', 'adjective', JIELU_BY_STEM[s]!],
    ['空亡', 'adjective', KONGWANG_BY_STEM[s]!],
    ['孤辰', 'adjective', GUCHEN_BY_BRANCH[b]!],
    ['寡宿', 'adjective', GUASU_BY_BRANCH[b]!],
    ['蜚廉', 'adjective', FEILIAN_BY_BRANCH[b]!],
    ['破碎', 'adjective', POSUI_BY_BRANCH[b]!],
    ['天刑', 'adjective', PALACE_YOU + m],
    ['阴煞', 'adjective', YINSHA_BY_MONTH[m]!],
    ['天哭', 'adjective', PALACE_WU - b],
    ['天虚', 'adjective', PALACE_WU + b],
    ['天使', 'adjective', soulIndex + 7],
    ['天伤', 'adjective', soulIndex + 5],
    ['年解', 'helper', NIANJIE_BY_BRANCH[b]!],
  ];
  for (const [name, type, at] of place) lists[fixIndex(at)]!.push(star(name, type));
  return lists;
}

/** Lays a cycle of twelve names from a start palace, forward or backward. */
function layCycle(names: readonly string[], start: number, forward: boolean): string[] {
  const out = new Array<string>(12);
  names.forEach((name, k) => {
    out[fixIndex(start + (forward ? k : -k))] = name;
  });
  return out;
}

/** The 长生 cycle by palace index, from the bureau's start palace. */
export function getchangsheng12(bureau: Bureau, forward: boolean): string[] {
  return layCycle(CHANGSHENG_12, bureau.changshengStart, forward);
}

/** The 博士 cycle by palace index, from the palace of 禄存. */
export function getBoShi12(yearStem: number, forward: boolean): string[] {
  return layCycle(BOSHI_12, LUCUN_BY_STEM[yearStem]!, forward);
}

/** The 将前 and 岁前 cycles by palace index; both always run forward. */
export function getYearly12(yearBranch: number): { jiangqian12: string[]; suiqian12: string[] } {
  return {
    jiangqian12: layCycle(JIANGQIAN_12, JIANGXING_BY_TRIAD[triadOf(yearBranch)]!, true),
    suiqian12: layCycle(SUIQIAN_12, palaceOfBranch(yearBranch), true),
  };
}

/** The palace where the minor-limit ages start, by the year branch. */
export function getAgeIndex(yearBranch: number): number {
  return AGE_START_BY_TRIAD[triadOf(yearBranch)]!;
}

/**
 * Decadal ranges and minor-limit ages by palace index. The decades run from the
 * 命宫 in the cycle direction, each holding its palace's stem and branch; the ages
 * run forward for 男 and backward for 女, ten rising nominal ages per palace.
 */
export function getHoroscope(
  gender: Gender,
  yearBranch: number,
  soulIndex: number,
  bureau: number,
  palaceStems: readonly number[],
): { decadals: DecadalRange[]; ages: number[][] } {
  const forward = runsForward(gender, yearBranch);
  const decadals = new Array<DecadalRange>(12);
  for (let k = 0; k < 12; k++) {
    const p = fixIndex(soulIndex + (forward ? k : -k));
    const first = bureau + 10 * k;
    decadals[p] = {
      range: [first, first + 9],
      heavenlyStem: STEMS[palaceStems[p]!]!,
      earthlyBranch: BRANCHES[branchOfPalace(p)]!,
    };
  }
  const start = getAgeIndex(yearBranch);
  const ages: number[][] = Array.from({ length: 12 }, () => []);
  for (let k = 0; k < 12; k++) {
    const p = fixIndex(start + (gender === '男' ? k : -k));
    ages[p] = Array.from({ length: 10 }, (_, i) => k + 1 + 12 * i);
  }
  return { decadals, ages };
}

/** The four pillars as one text: year, month, day and hour, separated by blanks. */
export function translateChineseDate(c: RawDates['chineseDate']): string {
  return [c.yearly, c.monthly, c.daily, c.hourly].map((x) => x.join('')).join(' ');
}

function pair(stem: number, branch: number): StemBranch {
  return [STEMS[fixIndex(stem, 10)]!, BRANCHES[fixIndex(branch)]!];
}

/** Builds the natal chart from a birth whose lunar date is known. */
export function buildAstrolabe(input: NatalInput): Astrolabe {
  const basis = natalBasis(input);
  const { yearStem: s, yearBranch: b, h, t, lunar } = basis;
  const { soulIndex, bodyIndex } = getSoulAndBody(basis);

  const firstStem = tigerStem(s);
  const palaceStems = Array.from({ length: 12 }, (_, p) => fixIndex(firstStem + p, 10));
  const palaceBranches = Array.from({ length: 12 }, (_, p) => branchOfPalace(p));
  const names = getPalaceNames(soulIndex);
  const bureau = getFiveElementsClass(palaceStems[soulIndex]!, palaceBranches[soulIndex]!);

  const major = getMajorStar(basis, bureau.number);
  const minor = getMinorStar(basis);
  const adjective = getAdjectiveStar(basis, soulIndex, bodyIndex);

  const forward = runsForward(input.gender, b);
  const changsheng = getchangsheng12(bureau, forward);
  const boshi = getBoShi12(s, forward);
  const { jiangqian12: jiangqian, suiqian12: suiqian } = getYearly12(b);
  const { decadals, ages } = getHoroscope(input.gender, b, soulIndex, bureau.number, palaceStems);

  const palaces: Palace[] = Array.from({ length: 12 }, (_, p) => ({
    index: p,
    name: names[p]!,
    isBodyPalace: p === bodyIndex,
    // Indices 0 to 9 carry the ten stems once each; 子 and 丑 repeat 寅 and 卯.
    isOriginalPalace: p < 10 && palaceStems[p] === s,
    heavenlyStem: STEMS[palaceStems[p]!]!,
    earthlyBranch: BRANCHES[palaceBranches[p]!]!,
    majorStars: major[p]!,
    minorStars: minor[p]!,
    adjectiveStars: adjective[p]!,
    changsheng12: changsheng[p]!,
    boshi12: boshi[p]!,
    jiangqian12: jiangqian[p]!,
    suiqian12: suiqian[p]!,
    decadal: decadals[p]!,
    ages: ages[p]!,
  }));

  // Pillars at the clock time of the charted hour: a late Zi birth takes the
  // next day's pillar and its 子 hour.
  const [monthStem, monthBranch] = monthPillar(s, lunar.month, lunar.isLeap, lunar.day);
  const nextDay = t === 12 ? 1 : 0;
  const dayStem = fixIndex(input.dayStem + nextDay, 10);
  const dayBranch = fixIndex(input.dayBranch + nextDay);
  const hourStem = fixIndex(2 * (dayStem % 5) + h, 10);
  const chinese = {
    yearly: pair(s, b),
    monthly: pair(monthStem, monthBranch),
    daily: pair(dayStem, dayBranch),
    hourly: pair(hourStem, h),
  };

  return {
    gender: input.gender,
    solarDate: input.solarDate,
    lunarDate: lunarDateText(lunar),
    chineseDate: translateChineseDate(chinese),
    rawDates: {
      lunarDate: { lunarYear: lunar.year, lunarMonth: lunar.month, lunarDay: lunar.day, isLeap: lunar.isLeap },
      chineseDate: chinese,
    },
    time: TIME_NAMES[input.timeIndex]!,
    timeRange: TIME_RANGES[input.timeIndex]!,
    sign: signOf(input.solar.month, input.solar.day),
    zodiac: ZODIAC_ANIMALS[b]!,
    earthlyBranchOfBodyPalace: BRANCHES[palaceBranches[bodyIndex]!]!,
    earthlyBranchOfSoulPalace: BRANCHES[palaceBranches[soulIndex]!]!,
    soul: SOUL_STARS[palaceBranches[soulIndex]!]!,
    body: BODY_STARS[b]!,
    fiveElementsClass: bureau.name,
    palaces,
  };
}
