// Records the ziwei chart engine returns, and the calendar quantities it starts from.

export type Gender = '男' | '女';

/** How a birth in the late Zi hour (23:00 to 00:00) is charted. */
export type DayDivide = 'forward' | 'current';

export type StarType = 'major' | 'soft' | 'tough' | 'lucun' | 'tianma' | 'flower' | 'helper' | 'adjective';
export type StarScope = 'origin' | 'decadal' | 'yearly' | 'monthly';

export interface Star {
  name: string;
  type: StarType;
  scope: StarScope;
  /** 庙 旺 得 利 平 不 陷, or empty. */
  brightness: string;
  /** 禄 权 科 忌, or empty. */
  mutagen: string;
}

export interface DecadalRange {
  /** First and last nominal age. */
  range: [number, number];
  heavenlyStem: string;
  earthlyBranch: string;
}

export interface Palace {
  index: number;
  name: string;
  isBodyPalace: boolean;
  isOriginalPalace: boolean;
  heavenlyStem: string;
  earthlyBranch: string;
  majorStars: Star[];
  minorStars: Star[];
  adjectiveStars: Star[];
  changsheng12: string;
  boshi12: string;
  jiangqian12: string;
  suiqian12: string;
  decadal: DecadalRange;
  ages: number[];
}

/** A stem and a branch, as texts. */
export type StemBranch = [string, string];

export interface RawDates {
  lunarDate: {
    lunarYear: number;
    /** 1 to 12; a leap month carries the number of the month it repeats. */
    lunarMonth: number;
    lunarDay: number;
    isLeap: boolean;
  };
  chineseDate: {
    yearly: StemBranch;
    monthly: StemBranch;
    daily: StemBranch;
    hourly: StemBranch;
  };
}

export interface Astrolabe {
  gender: Gender;
  solarDate: string;
  lunarDate: string;
  chineseDate: string;
  rawDates: RawDates;
  time: string;
  timeRange: string;
  sign: string;
  zodiac: string;
  earthlyBranchOfBodyPalace: string;
  earthlyBranchOfSoulPalace: string;
  soul: string;
  body: string;
  fiveElementsClass: string;
  palaces: Palace[];
}

export interface HoroscopeItem {
  /** Palace index of the scope's 命宫. */
  index: number;
  /** 大限, 童限, 流年, 流月, or 无大限 when the date lies outside every decade. */
  name: string;
  heavenlyStem: string;
  earthlyBranch: string;
  palaceNames: string[];
  mutagen: string[];
  stars: Star[][];
  /**
   * False when the scope is not defined for the date (a decadal scope before the
   * birth year or past the last decade); the other fields then repeat the natal
   * 命宫 so a view can still draw, and `stars` is empty.
   */
  available: boolean;
}

export interface Horoscope {
  solarDate: string;
  lunarDate: string;
  decadal: HoroscopeItem;
  yearly: HoroscopeItem;
  monthly: HoroscopeItem;
}

/** A Gregorian calendar date. */
export interface SolarYmd {
  year: number;
  month: number;
  day: number;
}

/** A lunar date as the calendar gives it. */
export interface LunarYmd {
  /** The lunar year, which begins on 正月初一. */
  year: number;
  /** 1 to 12; a leap month carries the number of the month it repeats. */
  month: number;
  isLeap: boolean;
  /** 1 to 30. */
  day: number;
}

/** Everything the natal chart is built from, with the calendar work already done. */
export interface NatalInput {
  /** The date text as the caller passed it; returned unchanged. */
  solarDate: string;
  solar: SolarYmd;
  lunar: LunarYmd;
  /** Number of days (29 or 30) of the birth's lunar month. */
  lunarMonthDays: number;
  /** Stem and branch indices of the day pillar of the Gregorian date (before 23:00). */
  dayStem: number;
  dayBranch: number;
  /** 0 to 12. */
  timeIndex: number;
  gender: Gender;
  fixLeap: boolean;
  dayDivide: DayDivide;
}

/** The target date of the scopes, with the calendar work already done. */
export interface TargetInput {
  solar: SolarYmd;
  lunar: LunarYmd;
}
