// The hour-based qimen dunjia chart of one moment: pillars, ju (by chaibu or
// zhirun), earth and heaven plates, stars, doors, spirits, hidden stems,
// void palaces and the horse star, followed by the chart analysis.
import { divinationCalendar } from '../calendar';
import type { DivinationCalendar, WallClock } from '../calendarPort';
import { requireSupportedDate, wallClockOf } from '../calendarPort';
import type { GeJu, PalaceAnalysis, QimenReading } from './analysis';
import { analyzeQimen } from './analysis';
import type { DunType, PalaceId, Plate } from './tables';
import {
  BRANCH_PALACE,
  COMBINED_STAR,
  DOOR_BY_PALACE,
  HORSE_BRANCH,
  LATE_ZI_HOUR,
  QIYI_ORDER,
  RING_CLOCKWISE,
  RING_COUNTERCLOCKWISE,
  SPIRIT_ORDER,
  STAR_BY_PALACE,
  XUN_VOID_BRANCHES,
  YUAN_BY_FUTOU_BRANCH,
  YUAN_NAMES,
  ZHIRUN_LEAP_MIN_DAYS,
  ZHIRUN_LEAP_TERMS,
  ZHIRUN_LOOKBACK_DAYS,
  ZHIRUN_PERIOD_DAYS,
  ZHIRUN_YUAN_DAYS,
  emptyPlate,
  fuTouBranchOf,
  ganZhiIndex,
  juRowOf,
  nextPalace,
  ringIndex,
  xunHeadOf,
  xunShouYiOf,
} from './tables';

export type DingJuMethod = 'chaibu' | 'zhirun';

export interface TrueSolarSetting {
  cityName: string;
  longitude: number;
}

export interface QimenInput {
  date: Date;
  lateZiSect: number;
  dingJuMethod?: string;
  trueSolar?: TrueSolarSetting | null;
  purpose?: string;
  location?: string;
}

export interface QimenTimeContext {
  wallClock: { year: number; month: number; day: number; hour: number; minute: number };
  siZhu: { year: string; month: string; day: string; time: string };
  jieQiName: string;
  timeXun: string;
  dayXun: string;
  timeZhi: string;
  lateZiApplied: boolean;
  solarString: string;
  lunarString: string;
}

export interface QimenJuShu {
  jieQiName: string;
  type: DunType;
  number: string;
  yuanIndex: number;
  yuan: string;
  fuTouZhi: string;
  fullName: string;
  formatCode: string;
}

export interface QimenPan {
  basicInfo: {
    date: string;
    lunarDate: string;
    method: '时家';
    purpose: string;
    location: string;
    lateZiSect: number;
    lateZiApplied: boolean;
    dingJuMethod: DingJuMethod;
    trueSolar: TrueSolarSetting | null;
  };
  siZhu: { year: string; month: string; day: string; time: string };
  juShu: QimenJuShu;
  xunShou: string;
  dayXunShou: string;
  luoGongGan: string;
  diPan: Plate;
  tianPan: Plate;
  jiuXing: Plate;
  baMen: Plate;
  baShen: Plate;
  anGan: Plate;
  zhiFuGong: string;
  zhiFuYuanGong: string;
  zhiFuXing: string;
  zhiShiGong: string;
  zhiShiGongRaw: string;
  zhiShiMen: string;
  kongWangZhi: string[];
  kongWangGong: string[];
  maStar: { zhi: string; gong: string };
  jiuGongAnalysis: Record<PalaceId, PalaceAnalysis>;
  geju: GeJu[];
  analysis: QimenReading;
}

const MS_PER_DAY = 86_400_000;

function dayOfYear(moment: Date): number {
  const newYear = new Date(moment.getFullYear(), 0, 1);
  newYear.setFullYear(moment.getFullYear());
  return Math.floor((moment.getTime() - newYear.getTime()) / MS_PER_DAY) + 1;
}

function equationOfTime(n: number): number {
  const b = ((2 * Math.PI) / 365) * (n - 81);
  return 9.87 * Math.sin(2 * b) - 7.53 * Math.cos(b) - 1.5 * Math.sin(b);
}

/**
 * Local mean time by longitude plus the equation of time, in minutes. The
 * zone meridian follows the moment's own offset, so summer time counts.
 */
export function toTrueSolarTime(moment: Date, setting: { longitude: number }): Date {
  if (typeof setting.longitude !== 'number' || !Number.isFinite(setting.longitude)) return moment;
  const meridian = (-moment.getTimezoneOffset() / 60) * 15;
  const shift = (setting.longitude - meridian) * 4 + equationOfTime(dayOfYear(moment));
  return new Date(moment.getTime() + shift * 60_000);
}

export function resolveTimeContext(
  moment: Date,
  lateZiSect: number,
  trueSolar: { longitude: number } | null | undefined,
  calendar: DivinationCalendar = divinationCalendar,
): QimenTimeContext {
  const corrected = trueSolar ? toTrueSolarTime(moment, trueSolar) : moment;
  const full = requireSupportedDate(corrected, calendar);
  const wall: WallClock = { ...full, second: 0 };
  const siZhu = calendar.eightChar(wall, lateZiSect);
  const pad = (n: number, w = 2) => String(n).padStart(w, '0');
  return {
    wallClock: { year: wall.year, month: wall.month, day: wall.day, hour: wall.hour, minute: wall.minute },
    siZhu,
    jieQiName: calendar.prevJieQiName(wall),
    timeXun: xunHeadOf(siZhu.time),
    dayXun: xunHeadOf(siZhu.day),
    timeZhi: siZhu.time.charAt(1),
    lateZiApplied: wall.hour === LATE_ZI_HOUR && lateZiSect === 1,
    solarString: `${pad(wall.year, 4)}-${pad(wall.month)}-${pad(wall.day)} ${pad(wall.hour)}:${pad(wall.minute)}:00 星期${calendar.weekdayInChinese(wall)}`,
    lunarString: calendar.lunar(wall).text,
  };
}

function juShuOf(term: string, numbers: string, type: DunType, yuanIndex: number, fuTouZhi: string, isRun: boolean): QimenJuShu {
  const number = numbers.charAt(yuanIndex);
  const yuan = YUAN_NAMES[yuanIndex]!;
  return {
    jieQiName: term,
    type,
    number,
    yuanIndex,
    yuan,
    fuTouZhi,
    fullName: `${type === 'yang' ? '阳遁' : '阴遁'}${number}局 (${yuan}${isRun ? '·闰奇' : ''})`,
    formatCode: `${type}-${number}`,
  };
}

/** Chaibu: the current term's row and the yuan of the day's fu-tou. */
export function calculateJuShu(term: string, dayGanZhi: string): QimenJuShu {
  const row = juRowOf(term);
  if (!row) throw new Error(`[qimen] 未知节气「${term}」，无法定局`);
  const fuTouZhi = fuTouBranchOf(dayGanZhi);
  const yuanIndex = YUAN_BY_FUTOU_BRANCH[fuTouZhi] ?? 2;
  return juShuOf(term, row.numbers, row.type, yuanIndex, fuTouZhi, false);
}

export interface ZhirunPeriod {
  startJd: number;
  jieQiName: string;
  isRun: boolean;
}

function isUpperYuanHead(jd: number, calendar: DivinationCalendar): boolean {
  const i = ganZhiIndex(calendar.dayGanZhiOfJulianDay(jd));
  return i >= 0 && i % 15 === 0;
}

function collectSolarTerms(from: number, to: number, year: number, calendar: DivinationCalendar): { name: string; jd: number }[] {
  const seen = new Set<string>();
  const terms: { name: string; jd: number }[] = [];
  for (let y = year - 3; y <= year + 2; y += 1) {
    for (const term of calendar.jieQiDays(y)) {
      if (!juRowOf(term.name)) continue;
      const jd = calendar.julianDayNumber(term.year, term.month, term.day);
      if (jd < from || jd > to) continue;
      const key = `${term.name}@${jd}`;
      if (seen.has(key)) continue;
      seen.add(key);
      terms.push({ name: term.name, jd });
    }
  }
  return terms.sort((a, b) => a.jd - b.jd);
}

/**
 * All periods from the anchor up to a month past `jd`, in order. The calendar
 * answers the term tables of every year the walk reaches, also around the ends of
 * its span, so every supported day has its periods; a walk that still finds no
 * anchor or no terms means a fault in the calendar, and throws.
 */
export function zhirunPeriods(jd: number, year: number, calendar: DivinationCalendar): ZhirunPeriod[] {
  let anchor: number | undefined;
  for (let d = jd - ZHIRUN_LOOKBACK_DAYS; d < jd - ZHIRUN_LOOKBACK_DAYS + ZHIRUN_PERIOD_DAYS; d += 1) {
    if (isUpperYuanHead(d, calendar)) {
      anchor = d;
      break;
    }
  }
  if (anchor === undefined || !isUpperYuanHead(anchor, calendar)) {
    const at = anchor ?? jd - ZHIRUN_LOOKBACK_DAYS;
    const ganzhi = calendar.dayGanZhiOfJulianDay(at);
    throw new Error(`[qimen] 置闰锚点 jd=${at}(${ganzhi})不是上元符头 —— 坐标换算有误`);
  }
  const terms = collectSolarTerms(anchor, jd + 30, year, calendar);
  if (terms.length === 0) throw new Error(`[qimen] 置闰法在 jd=${anchor}-${jd + 30} 找不到节气`);
  const periods: ZhirunPeriod[] = [];
  let s = anchor;
  for (const term of terms) {
    while (term.jd - s >= ZHIRUN_PERIOD_DAYS) s += ZHIRUN_PERIOD_DAYS;
    const lead = term.jd - s;
    periods.push({ startJd: s, jieQiName: term.name, isRun: false });
    s += ZHIRUN_PERIOD_DAYS;
    if (ZHIRUN_LEAP_TERMS.includes(term.name) && lead >= ZHIRUN_LEAP_MIN_DAYS) {
      periods.push({ startJd: s, jieQiName: term.name, isRun: true });
      s += ZHIRUN_PERIOD_DAYS;
    }
  }
  return periods;
}

/**
 * The period holding `jd`. The walk starts some 800 days back, so a leap period
 * has brought it in step with the terms long before `jd` and the periods around
 * `jd` follow each other without gaps; a day outside every period means a fault.
 */
export function findZhirunPeriod(jd: number, year: number, calendar: DivinationCalendar): ZhirunPeriod {
  let found: ZhirunPeriod | undefined;
  for (const period of zhirunPeriods(jd, year, calendar)) {
    if (period.startJd <= jd && jd < period.startJd + ZHIRUN_PERIOD_DAYS) found = period;
  }
  if (found === undefined) throw new Error(`[qimen] 置闰法找不到 jd=${jd} 所在的节气段`);
  return found;
}

/** Zhirun follows the civil date of the uncorrected moment. */
export function calculateZhirunJuShu(moment: Date, calendar: DivinationCalendar = divinationCalendar): QimenJuShu {
  const wall = wallClockOf(moment);
  const jd = calendar.julianDayNumber(wall.year, wall.month, wall.day);
  const period = findZhirunPeriod(jd, wall.year, calendar);
  // Every period is named after a term that has a row.
  const row = juRowOf(period.jieQiName)!;
  const yuanIndex = Math.floor((jd - period.startJd) / ZHIRUN_YUAN_DAYS);
  const fuTouZhi = calendar.dayGanZhiOfJulianDay(period.startJd).charAt(1);
  return juShuOf(period.jieQiName, row.numbers, row.type, yuanIndex, fuTouZhi, period.isRun);
}

export function getDiPan(type: DunType, ju: number): Plate {
  const plate = emptyPlate();
  let p = ju;
  for (const stem of QIYI_ORDER) {
    plate[String(p) as PalaceId] = stem;
    p = nextPalace(p, type);
  }
  return plate;
}

function findZhiFuYuanGong(earth: Plate, xunShou: string): PalaceId {
  return RING_CLOCKWISE.find((p) => earth[p] === xunShou) ?? '2';
}

function findZhiFuGong(earth: Plate, hourStem: string, home: PalaceId): PalaceId {
  const onRing = RING_CLOCKWISE.find((p) => earth[p] === hourStem);
  if (onRing) return onRing;
  if (earth['5'] === hourStem) return '2';
  return home;
}

const rotation = (from: string, to: string) => (ringIndex(to) - ringIndex(from) + 8) % 8;

export function distributeTianPan(earth: Plate, home: string, landing: string): Plate {
  const heaven = emptyPlate();
  const r = rotation(home, landing);
  RING_CLOCKWISE.forEach((palace, s) => {
    heaven[RING_CLOCKWISE[(s + r) % 8]!] = earth[palace];
  });
  heaven['5'] = earth['5'];
  return heaven;
}

export function distributeJiuXing(
  _earth: Plate,
  home: string,
  landing: string,
): { zhiFuGong: string; zhiFuLuoGong: string; zhiFuXing: string; jiuXing: Plate } {
  const jiuXing = emptyPlate();
  const r = rotation(home, landing);
  RING_CLOCKWISE.forEach((u, s) => {
    jiuXing[RING_CLOCKWISE[(s + r) % 8]!] = u === '2' ? COMBINED_STAR : STAR_BY_PALACE[u];
  });
  return { zhiFuGong: home, zhiFuLuoGong: landing, zhiFuXing: STAR_BY_PALACE[home as PalaceId] ?? '', jiuXing };
}

export function distributeBaMen(
  home: string,
  hourGanZhi: string,
  type: DunType,
): { zhiShiGong: string; zhiShiGongRaw: string; zhiShiMen: string; baMen: Plate } {
  const zhiShiMen = DOOR_BY_PALACE[home as PalaceId] ?? '';
  const index = ganZhiIndex(hourGanZhi);
  const steps = index < 0 ? 0 : index % 10;
  let p = Number(home);
  for (let k = 0; k < steps; k += 1) p = nextPalace(p, type);
  const zhiShiGongRaw = String(p);
  const zhiShiGong = p === 5 ? '2' : zhiShiGongRaw;
  const g = rotation(home, zhiShiGong);
  const baMen = emptyPlate();
  RING_CLOCKWISE.forEach((palace, f) => {
    baMen[RING_CLOCKWISE[(f + g) % 8]!] = DOOR_BY_PALACE[palace];
  });
  return { zhiShiGong, zhiShiGongRaw, zhiShiMen, baMen };
}

export function distributeBaShen(landing: string, type: DunType): Plate {
  const ring = type === 'yang' ? RING_CLOCKWISE : RING_COUNTERCLOCKWISE;
  const start = landing === '5' ? '2' : landing;
  const a = ring.indexOf(start as PalaceId);
  const baShen = emptyPlate();
  SPIRIT_ORDER.forEach((spirit, j) => {
    baShen[ring[(a + j) % 8]!] = spirit;
  });
  return baShen;
}

export function calculateAnGan(hourStem: string, xunShou: string, zhiShiGongRaw: string, type: DunType): Plate {
  const xunHour = hourStem === '甲';
  const startStem = xunHour ? xunShou : hourStem;
  let p = xunHour ? 5 : Number(zhiShiGongRaw);
  const c = Math.max(0, QIYI_ORDER.indexOf(startStem));
  const plate = emptyPlate();
  for (let j = 0; j < 9; j += 1) {
    plate[String(p) as PalaceId] = QIYI_ORDER[(c + j) % 9]!;
    p = nextPalace(p, type);
  }
  return plate;
}

export function getKongWangZhi(xunHead: string): string[] {
  return [...(XUN_VOID_BRANCHES[xunHead] ?? [])];
}

export function getKongWangGong(branches: readonly string[]): string[] {
  return branches.flatMap((b) => (BRANCH_PALACE[b] ? [BRANCH_PALACE[b]] : []));
}

export function getMaStar(hourBranch: string): { zhi: string; gong: string } {
  const zhi = HORSE_BRANCH[hourBranch];
  if (!zhi) return { zhi: '', gong: '' };
  return { zhi, gong: BRANCH_PALACE[zhi] ?? '' };
}

export { xunShouYiOf };

/** The plates of a ju for an hour pillar: every step after the ju is fixed. */
export function layPlates(type: DunType, ju: number, hourGanZhi: string) {
  const xunShou = xunShouYiOf(hourGanZhi);
  const hourStem = hourGanZhi.charAt(0);
  const diPan = getDiPan(type, ju);
  const home = findZhiFuYuanGong(diPan, xunShou);
  const landing = findZhiFuGong(diPan, hourStem, home);
  const tianPan = distributeTianPan(diPan, home, landing);
  const stars = distributeJiuXing(diPan, home, landing);
  const doors = distributeBaMen(home, hourGanZhi, type);
  const baShen = distributeBaShen(landing, type);
  const anGan = calculateAnGan(hourStem, xunShou, doors.zhiShiGongRaw, type);
  const kongWangZhi = getKongWangZhi(xunHeadOf(hourGanZhi));
  return {
    xunShou,
    luoGongGan: hourStem,
    diPan,
    tianPan,
    jiuXing: stars.jiuXing,
    baMen: doors.baMen,
    baShen,
    anGan,
    zhiFuGong: landing as string,
    zhiFuYuanGong: home as string,
    zhiFuXing: stars.zhiFuXing,
    zhiShiGong: doors.zhiShiGong,
    zhiShiGongRaw: doors.zhiShiGongRaw,
    zhiShiMen: doors.zhiShiMen,
    kongWangZhi,
    kongWangGong: getKongWangGong(kongWangZhi),
    maStar: getMaStar(hourGanZhi.charAt(1)),
  };
}

export function calculateQimen(input: QimenInput, calendar: DivinationCalendar = divinationCalendar): QimenPan {
  const purpose = input.purpose ?? '综合';
  const location = input.location ?? '';
  requireSupportedDate(input.date, calendar);
  const ctx = resolveTimeContext(input.date, input.lateZiSect, input.trueSolar ?? undefined, calendar);
  const method: DingJuMethod = input.dingJuMethod === 'zhirun' ? 'zhirun' : 'chaibu';
  const ju = method === 'zhirun' ? calculateZhirunJuShu(input.date, calendar) : calculateJuShu(ctx.jieQiName, ctx.siZhu.day);
  const plates = layPlates(ju.type, Number(ju.number), ctx.siZhu.time);
  const chart = {
    basicInfo: {
      date: ctx.solarString,
      lunarDate: ctx.lunarString,
      method: '时家' as const,
      purpose,
      location,
      lateZiSect: input.lateZiSect,
      lateZiApplied: ctx.lateZiApplied,
      dingJuMethod: method,
      trueSolar: input.trueSolar ?? null,
    },
    siZhu: { ...ctx.siZhu },
    juShu: ju,
    xunShou: plates.xunShou,
    dayXunShou: xunShouYiOf(ctx.siZhu.day),
    luoGongGan: plates.luoGongGan,
    diPan: plates.diPan,
    tianPan: plates.tianPan,
    jiuXing: plates.jiuXing,
    baMen: plates.baMen,
    baShen: plates.baShen,
    anGan: plates.anGan,
    zhiFuGong: plates.zhiFuGong,
    zhiFuYuanGong: plates.zhiFuYuanGong,
    zhiFuXing: plates.zhiFuXing,
    zhiShiGong: plates.zhiShiGong,
    zhiShiGongRaw: plates.zhiShiGongRaw,
    zhiShiMen: plates.zhiShiMen,
    kongWangZhi: plates.kongWangZhi,
    kongWangGong: plates.kongWangGong,
    maStar: plates.maStar,
  };
  const { jiuGongAnalysis, geju, analysis } = analyzeQimen({ ...chart, purpose });
  return { ...chart, jiuGongAnalysis, geju, analysis };
}
