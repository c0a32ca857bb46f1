// The workspace's chart snapshot and the rules around it: reading the birth
// text and the analysis date, building the chart through the engine, picking
// the active period, the selected palace and the active stem, and the inputs
// of a palace reading. Pure functions; the screen calls them on every change.
import { bySolar, config, timeToIndex } from '../../engine/ziwei';
import type { Astrolabe, DayDivide, Horoscope, HoroscopeItem, Palace, Star } from '../../engine/ziwei';
import { FOUR_TRANSFORMATIONS, type Hua } from '../board/geometry';

export const LAYERS = ['natal', 'decadal', 'yearly', 'monthly'] as const;
export type Layer = (typeof LAYERS)[number];
export type PeriodLayer = Exclude<Layer, 'natal'>;

export interface ZiweiStar {
  name: string;
  brightness?: string;
  mutagen?: string;
  scope: string;
  type: string;
}

export interface ZiweiPalace {
  adjectiveStars: ZiweiStar[];
  ages: number[];
  boshi12: string;
  changsheng12: string;
  decadal: { earthlyBranch: string; heavenlyStem: string; min: number; max: number };
  earthlyBranch: string;
  heavenlyStem: string;
  index: number;
  isBodyPalace: boolean;
  isOriginalPalace: boolean;
  jiangqian12: string;
  majorStars: ZiweiStar[];
  minorStars: ZiweiStar[];
  name: string;
  suiqian12: string;
}

export interface ZiweiPeriod {
  earthlyBranch: string;
  heavenlyStem: string;
  /** Palace index of the period's 命宫. */
  index: number;
  /** The four transformed stars, in the order 禄 权 科 忌. */
  mutagen: string[];
  name: string;
  palaceNames: string[];
  stars: ZiweiStar[][];
  /** False for a decade asked of a date outside every decade; the rest then repeats the natal 命宫. */
  available: boolean;
}

export interface ZiweiChart {
  body: string;
  chineseDate: string;
  earthlyBranchOfBodyPalace: string;
  earthlyBranchOfSoulPalace: string;
  fiveElementsClass: string;
  gender: string;
  lunarDate: string;
  sign: string;
  solarDate: string;
  soul: string;
  time: string;
  timeRange: string;
  zodiac: string;
  palaces: ZiweiPalace[];
  horoscope: {
    solarDate: string;
    lunarDate: string;
    decadal: ZiweiPeriod;
    yearly: ZiweiPeriod;
    monthly: ZiweiPeriod;
  };
}

export interface ZiweiBirth {
  year: number;
  month: number;
  day: number;
  hour: number;
}

export type ChartOutcome =
  | { chart: ZiweiChart; reason: null }
  | { chart: null; reason: 'unknownHour' | 'invalid' | 'dateOutOfRange' };

const BIRTH_TEXT = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::\d{2})?(?:\.\d{1,3})?$/;
const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

function isRealDate(year: number, month: number, day: number): boolean {
  const d = new Date(year, month - 1, day);
  return d.getFullYear() === year && d.getMonth() === month - 1 && d.getDate() === day;
}

/** Year, month, day and hour of a birth wall clock; minutes play no part in the chart. */
export function parseZiweiBirthText(text: string): ZiweiBirth {
  const m = BIRTH_TEXT.exec(text.trim());
  if (!m) throw new Error('INVALID_ZIWEI_BIRTH_DATE');
  const [year, month, day, hour, minute] = m.slice(1, 6).map(Number) as [number, number, number, number, number];
  const valid =
    year >= 1900 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && hour <= 23 && minute <= 59 &&
    isRealDate(year, month, day);
  if (!valid) throw new Error('INVALID_ZIWEI_BIRTH_DATE');
  return { year, month, day, hour };
}

/** Time index 0 to 12 of a clock hour: 0 早子, 23 晚子. */
export function ziweiTimeIndex(hour: number): number {
  if (!Number.isInteger(hour) || hour < 0 || hour > 23) throw new Error('INVALID_ZIWEI_HOUR');
  return timeToIndex(hour);
}

/** The analysis date at local noon. */
export function parseZiweiAnalysisDate(text: string): Date {
  const m = DATE_TEXT.exec(text);
  if (!m) throw new Error('INVALID_ZIWEI_ANALYSIS_DATE');
  const [year, month, day] = m.slice(1, 4).map(Number) as [number, number, number];
  if (!isRealDate(year, month, day)) throw new Error('INVALID_ZIWEI_ANALYSIS_DATE');
  return new Date(year, month - 1, day, 12);
}

/** Today's local date as YYYY-MM-DD. */
export function localDateText(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

const FRIENDS_OLD = '仆役';
const FRIENDS = '交友';
const friends = (name: string) => (name === FRIENDS_OLD ? FRIENDS : name);

function star(s: Star): ZiweiStar {
  const out: ZiweiStar = { name: s.name ?? '', scope: s.scope || 'origin', type: s.type || 'adjective' };
  if (s.brightness) out.brightness = s.brightness;
  if (s.mutagen) out.mutagen = s.mutagen;
  return out;
}

function palace(p: Palace): ZiweiPalace {
  const range = p.decadal?.range;
  return {
    adjectiveStars: (p.adjectiveStars ?? []).map(star),
    ages: [...(p.ages ?? [])],
    boshi12: p.boshi12 ?? '',
    changsheng12: p.changsheng12 ?? '',
    decadal: {
      earthlyBranch: p.decadal?.earthlyBranch ?? '',
      heavenlyStem: p.decadal?.heavenlyStem ?? '',
      min: range?.[0] ?? 0,
      max: range?.[1] ?? 0,
    },
    earthlyBranch: p.earthlyBranch ?? '',
    heavenlyStem: p.heavenlyStem ?? '',
    index: p.index,
    isBodyPalace: p.isBodyPalace,
    isOriginalPalace: p.isOriginalPalace,
    jiangqian12: p.jiangqian12 ?? '',
    majorStars: (p.majorStars ?? []).map(star),
    minorStars: (p.minorStars ?? []).map(star),
    name: friends(p.name ?? ''),
    suiqian12: p.suiqian12 ?? '',
  };
}

function period(item: HoroscopeItem): ZiweiPeriod {
  return {
    earthlyBranch: item.earthlyBranch ?? '',
    heavenlyStem: item.heavenlyStem ?? '',
    index: item.index ?? 0,
    mutagen: [...(item.mutagen ?? [])],
    name: item.name ?? '',
    palaceNames: (item.palaceNames ?? []).map(friends),
    stars: (item.stars ?? []).map((list) => list.map(star)),
    available: item.available !== false,
  };
}

/** The snapshot the screen draws from, out of the engine's chart and its scopes. */
export function toZiweiChart(a: Astrolabe, h: Horoscope): ZiweiChart {
  return {
    body: a.body,
    chineseDate: a.chineseDate,
    earthlyBranchOfBodyPalace: a.earthlyBranchOfBodyPalace,
    earthlyBranchOfSoulPalace: a.earthlyBranchOfSoulPalace,
    fiveElementsClass: a.fiveElementsClass,
    gender: a.gender,
    lunarDate: a.lunarDate,
    sign: a.sign,
    solarDate: a.solarDate,
    soul: a.soul,
    time: a.time,
    timeRange: a.timeRange,
    zodiac: a.zodiac,
    palaces: a.palaces.map(palace),
    horoscope: {
      solarDate: h.solarDate,
      lunarDate: h.lunarDate,
      decadal: period(h.decadal),
      yearly: period(h.yearly),
      monthly: period(h.monthly),
    },
  };
}

export interface ChartInput {
  birthWallTime: string;
  gender: string;
  isUnknownTime: boolean;
  dayDivide: DayDivide;
  analysisDate: string;
}

/** The chart of a record for an analysis date; any failure is an unavailable chart with its reason. */
export function buildZiweiChart(input: ChartInput): ChartOutcome {
  if (input.isUnknownTime) return { chart: null, reason: 'unknownHour' };
  let natal: ReturnType<typeof bySolar>;
  try {
    const birth = parseZiweiBirthText(input.birthWallTime);
    config({ dayDivide: input.dayDivide });
    const gender = input.gender === '女' ? '女' : '男';
    natal = bySolar(`${birth.year}-${birth.month}-${birth.day}`, ziweiTimeIndex(birth.hour), gender, true, 'zh-CN');
  } catch {
    return { chart: null, reason: 'invalid' };
  }
  // The birth charts; what fails now is the analysis date, not the record.
  try {
    return { chart: toZiweiChart(natal, natal.horoscope(parseZiweiAnalysisDate(input.analysisDate))), reason: null };
  } catch {
    return { chart: null, reason: 'dateOutOfRange' };
  }
}

export function activePeriod(chart: ZiweiChart, layer: Layer): ZiweiPeriod | null {
  return layer === 'natal' ? null : chart.horoscope[layer];
}

/** The palace the inspector shows: the chosen branch, else the period's 命宫, else the natal 命宫. */
export function selectedPalace(chart: ZiweiChart, layer: Layer, selectedBranch: string): ZiweiPalace {
  const chosen = chart.palaces.find((p) => p.earthlyBranch === selectedBranch);
  if (chosen) return chosen;
  const period = activePeriod(chart, layer);
  const periodSoul = period ? chart.palaces.find((p) => p.index === period.index) : undefined;
  if (periodSoul) return periodSoul;
  const soul = chart.palaces.find((p) => p.earthlyBranch === chart.earthlyBranchOfSoulPalace);
  return soul ?? chart.palaces[0]!;
}

/** The active period's stem, or the natal year stem. */
export function activeStem(chart: ZiweiChart, layer: Layer): string {
  const period = activePeriod(chart, layer);
  if (period) return period.heavenlyStem;
  return [...chart.chineseDate.trim()][0] ?? '';
}

/** A palace's name in the active layer: the period's name for its index, else the natal name. */
export function layerPalaceName(palace: ZiweiPalace, period: ZiweiPeriod | null): string {
  return period ? (period.palaceNames[palace.index] ?? palace.name) : palace.name;
}

/** The transformation badge of a major star: the period's own in a period layer, else the natal one. */
export function starBadge(star: ZiweiStar, period: ZiweiPeriod | null): Hua | undefined {
  if (!period) return (star.mutagen as Hua | undefined) || undefined;
  const at = period.mutagen.indexOf(star.name);
  return at >= 0 && at < 4 ? FOUR_TRANSFORMATIONS[at] : undefined;
}

export function isPeriodSoul(palace: ZiweiPalace, period: ZiweiPeriod | null): boolean {
  return period !== null && palace.index === period.index;
}

/** Keeps readings of different records, languages, day divides and palaces apart. */
export function palaceReadingKey(recordId: string, language: string, dayDivide: DayDivide, natalName: string): string {
  return `${recordId}:${language}:${dayDivide}:${natalName}`;
}

/** brand-name-layer-date.png */
export function pngFileName(brand: string, name: string, layer: Layer, analysisDate: string): string {
  return `${brand}-${name}-${layer}-${analysisDate}.png`;
}
