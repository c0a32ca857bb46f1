// The luck-cycle navigator's model: ten-year periods (大运), flowing years (流年),
// months (流月), days (流日) and two-hour periods (流时) of a birth chart. Every
// operation answers null or an empty list instead of throwing.

import { analyzePillar } from '../bazi/analysis';
import { elementOf, isStem, stemIndex, tenGodOf } from '../ganzhi';
import { chartWallClock, oppositeBranch, parseWallClock, type BirthTimeFields } from './birthtime';
import { JIA_ZI, getJiaZiIndex } from './eightchar';
import { Lunar } from './lunar';
import { Solar } from './solar';

/** The 60 pillars from 甲子. */
export const SEXAGENARY_CYCLE: readonly string[] = JIA_ZI;

/** The twelve jie in the order of the flowing months, January's 小寒 last. */
export const FORTUNE_JIE = ['立春', '惊蛰', '清明', '立夏', '芒种', '小暑', '立秋', '白露', '寒露', '立冬', '大雪', '小寒'] as const;

/** Start times of the 13 two-hour slots of a day, the late 子 hour last. */
export const HOUR_SLOT_LABELS = [
  '00:00', '01:00', '03:00', '05:00', '07:00', '09:00', '11:00', '13:00', '15:00', '17:00', '19:00', '21:00', '23:00',
] as const;

export type FortuneLevel = 'decade' | 'year' | 'month' | 'day' | 'hour';

export interface FortunePeriod {
  id: string;
  level: FortuneLevel;
  pillarLabel: '大运' | '流年' | '流月' | '流日' | '流时';
  label: string;
  ganZhi: string;
  stem: string;
  branch: string;
  tenGod: string;
  startYear?: number;
  endYear?: number;
  startAge?: number;
  year?: number;
  dateTime?: string;
  detail?: string;
}

export interface FortuneModel {
  /** The birth wall clock used, YYYY-MM-DDTHH:MM. */
  birthDate: string;
  dayStem: string;
  decades: FortunePeriod[];
  currentDecadeIndex: number;
  qiYun: { year: number; month: number; day: number };
  shunPai: boolean;
}

/** The fields of a chart record the luck cycles read. */
export interface FortuneRecord extends BirthTimeFields {
  bazi?: string | null;
  gender?: string | null;
  isSouth?: boolean | null;
  pillars?: readonly { stem?: string }[] | null;
}

export interface FortuneOptions {
  isMangPai?: boolean;
  lateZiSect?: boolean;
}

export interface FortuneIndices {
  decade: number;
  year: number;
  month: number;
  day: number;
  hour: number;
}

const mod = (n: number, m: number): number => ((n % m) + m) % m;
const two = (n: number): string => String(n).padStart(2, '0');

/** A period item, or null when the pillar is not a stem followed by a branch. */
function period(
  fields: Omit<FortunePeriod, 'ganZhi' | 'stem' | 'branch' | 'tenGod'>,
  ganZhi: string,
  dayStem: string,
): FortunePeriod | null {
  const chars = [...ganZhi];
  if (chars.length !== 2 || getJiaZiIndex(ganZhi) < 0) return null;
  return { ...fields, ganZhi, stem: chars[0]!, branch: chars[1]!, tenGod: tenGodOf(dayStem, chars[0]!) };
}

function push(list: FortunePeriod[], item: FortunePeriod | null): void {
  if (item !== null) list.push(item);
}

/** True when the luck runs forward: a yang year stem for "男", a yin one for "女"; true for a non-stem. */
export function isFortuneForward(yearStem: string, gender: string): boolean {
  if (!isStem(yearStem)) return true;
  return stemIndex(yearStem) % 2 === 1 ? gender === '女' : gender === '男';
}

function solarOfWallClock(text: string): Solar | null {
  const w = parseWallClock(text.trim().replace(' ', 'T'));
  return w === null ? null : Solar.fromYmdHms(w.year, w.month, w.day, w.hour, w.minute, w.second);
}

/** Index of the decade holding a year; before the first 0, after the last the last. */
function decadeIndexOf(decades: readonly FortunePeriod[], year: number): number {
  const i = decades.findIndex((d) => d.startYear! <= year && year <= d.endYear!);
  if (i >= 0) return i;
  if (decades.length === 0 || year < decades[0]!.startYear!) return 0;
  return decades.length - 1;
}

/** The decades of a chart record, or null when it has no usable birth time or day stem. */
export function buildFortuneModel(
  record: FortuneRecord,
  year: number = new Date().getFullYear(),
  options: FortuneOptions = {},
): FortuneModel | null {
  try {
    const bazi = (record.bazi ?? '').replace(/\s+/g, '');
    const chars = [...bazi];
    const dayStem = chars[4] ?? record.pillars?.[2]?.stem ?? '';
    const yearStem = chars[0] ?? record.pillars?.[0]?.stem ?? '';
    const birthDate = chartWallClock(record);
    const birth = birthDate === '' ? null : solarOfWallClock(birthDate);
    if (birth === null || !isStem(dayStem)) return null;

    const gender = record.gender ?? '';
    const lunar = Lunar.fromSolar(birth);
    const eightChar = lunar.getEightChar();
    eightChar.setSect(options.lateZiSect ? 1 : 2);
    const yun = eightChar.getYun(gender === '男' ? 1 : 0);
    const y = lunar.getYear();
    const shunPai = isFortuneForward(yearStem, gender);

    let h: number;
    if (options.isMangPai) {
      const jie = (shunPai ? lunar.getNextJie(false) : lunar.getPrevJie(false)).getSolar();
      if (jie === null) return null;
      const ms = (s: Solar) => Date.UTC(s.getYear(), s.getMonth() - 1, s.getDay(), s.getHour(), s.getMinute(), s.getSecond());
      const g = Math.trunc(Math.abs(ms(jie) - ms(birth)) / 86400000);
      h = Math.floor(g / 3) + (g % 3 === 2 ? 1 : 0);
      if (h === 0) h = 1;
    } else {
      h = Lunar.fromSolar(yun.getStartSolar()).getYear() - y + 1;
    }

    const decades: FortunePeriod[] = [];
    for (const dy of yun.getDaYun(12)) {
      const f = dy.getIndex();
      let ganZhi = dy.getGanZhi();
      if (ganZhi === '') continue;
      if (record.isSouth) ganZhi = ganZhi[0]! + oppositeBranch(ganZhi[1]!);
      const startYear = y + (f - 1) * 10 + h - 1;
      push(
        decades,
        period(
          {
            id: `decade-${f}-${startYear}`,
            level: 'decade',
            pillarLabel: '大运',
            label: String(startYear),
            startYear,
            endYear: y + 10 * f + h - 2,
            startAge: (f - 1) * 10 + h,
          },
          ganZhi,
          dayStem,
        ),
      );
    }
    if (decades.length === 0) return null;
    return {
      birthDate,
      dayStem,
      decades,
      currentDecadeIndex: decadeIndexOf(decades, year),
      qiYun: { year: yun.getStartYear(), month: yun.getStartMonth(), day: yun.getStartDay() },
      shunPai,
    };
  } catch {
    return null;
  }
}

/** The flowing years of a decade, each with its minor-luck pillar (小运) as detail. */
export function fortuneYears(model: FortuneModel, decade: FortunePeriod): FortunePeriod[] {
  try {
    if (decade.startYear === undefined || decade.endYear === undefined) return [];
    const birth = solarOfWallClock(model.birthDate);
    if (birth === null) return [];
    const lunar = Lunar.fromSolar(birth);
    const n = lunar.getYear();
    const s = getJiaZiIndex(lunar.getYearInGanZhi());
    if (s < 0) return [];
    const t = getJiaZiIndex(lunar.getTimeInGanZhi());
    const step = model.shunPai ? 1 : -1;
    const list: FortunePeriod[] = [];
    for (let o = decade.startYear; o <= decade.endYear; o++) {
      const detail = t < 0 ? '' : JIA_ZI[mod(t + step * (o + 1 - n), 60)]!;
      push(
        list,
        period(
          { id: `year-${o}`, level: 'year', pillarLabel: '流年', label: String(o), year: o, detail },
          JIA_ZI[mod(s + o - n, 60)]!,
          model.dayStem,
        ),
      );
    }
    return list;
  } catch {
    return [];
  }
}

/** The twelve flowing months of a Gregorian year, from 立春 to the 小寒 of its January last. */
export function fortuneMonths(dayStem: string, year: number): FortunePeriod[] {
  try {
    const table = Lunar.fromYmd(year, 3, 12).getJieQiTable();
    const list: FortunePeriod[] = [];
    for (const name of FORTUNE_JIE) {
      const instant = table[name];
      if (instant === undefined) return [];
      const dateTime = instant.toYmdHms();
      push(
        list,
        period(
          {
            id: `month-${dateTime}`,
            level: 'month',
            pillarLabel: '流月',
            label: name,
            year,
            dateTime,
            detail: `${two(instant.getMonth())}/${two(instant.getDay())}`,
          },
          Lunar.fromSolar(instant).getMonthInGanZhi(),
          dayStem,
        ),
      );
    }
    return list;
  } catch {
    return [];
  }
}

/** The flowing days of a month item, from its jie's day to the day before the next jie's day. */
export function fortuneDays(dayStem: string, month: FortunePeriod): FortunePeriod[] {
  try {
    if (!month.dateTime) return [];
    const start = solarOfWallClock(month.dateTime);
    if (start === null) return [];
    const next = Lunar.fromSolar(start).getNextJie(false).getSolar();
    if (next === null) return [];
    const list: FortunePeriod[] = [];
    for (let i = 0; i < 40; i++) {
      const day = start.next(i);
      // The month ends the day before the next jie's date, whatever the hour
      // of either jie: a day belongs to one month only.
      if (day.toYmd() >= next.toYmd()) break;
      const md = `${day.getMonth()}/${day.getDay()}`;
      push(
        list,
        period(
          {
            id: `day-${day.toYmd()}`,
            level: 'day',
            pillarLabel: '流日',
            label: md,
            year: month.year ?? day.getYear(),
            dateTime: day.toYmdHms(),
            detail: md,
          },
          Lunar.fromSolar(day).getDayInGanZhi(),
          dayStem,
        ),
      );
    }
    return list;
  } catch {
    return [];
  }
}

/** The 13 two-hour periods of a day item, the late 子 hour (晚子时) last. */
export function fortuneHours(dayStem: string, day: FortunePeriod): FortunePeriod[] {
  if (!isStem(day.stem)) return [];
  const first = (stemIndex(day.stem) % 5) * 2;
  return HOUR_SLOT_LABELS.map((label, i) => {
    const ganZhi = `${'甲乙丙丁戊己庚辛壬癸'[(first + i) % 10]}${'子丑寅卯辰巳午未申酉戌亥'[i % 12]}`;
    return period(
      {
        id: `hour-${day.id}-${i}`,
        level: 'hour',
        pillarLabel: '流时',
        label,
        ...(day.year === undefined ? {} : { year: day.year }),
        ...(i === 12 ? { detail: '晚子时' } : {}),
      },
      ganZhi,
      dayStem,
    )!;
  });
}

/** Where `now` falls in the five lists of a model. */
export function currentFortuneIndices(model: FortuneModel, now: Date = new Date()): FortuneIndices {
  const hourOf = (h: number) => (h === 23 ? 12 : h === 0 ? 0 : Math.floor((h + 1) / 2));
  const result: FortuneIndices = { decade: 0, year: 0, month: 0, day: 0, hour: hourOf(now.getHours()) };
  try {
    const today = Solar.fromDate(now).toYmd();
    // The month is the one whose days hold today: on a jie's own day that is
    // already the new month, as the day lists have it, and the first days of
    // January before 小寒 still belong to the 大雪 of the year before.
    let year = now.getFullYear();
    let months = fortuneMonths(model.dayStem, year);
    let month = monthHolding(months, today);
    if (month < 0) {
      const earlier = fortuneMonths(model.dayStem, year - 1);
      const found = monthHolding(earlier, today);
      if (found >= 0) {
        year -= 1;
        months = earlier;
        month = found;
      }
    }
    result.decade = decadeIndexOf(model.decades, year);
    const decade = model.decades[result.decade];
    if (decade !== undefined) {
      result.year = Math.max(0, fortuneYears(model, decade).findIndex((y) => y.year === year));
    }
    result.month = Math.max(0, month);
    const chosen = months[result.month];
    if (chosen !== undefined) {
      result.day = Math.max(0, fortuneDays(model.dayStem, chosen).findIndex((d) => d.id === `day-${today}`));
    }
  } catch {
    // Keep whatever was found; the rest stays at the first entry.
  }
  return result;
}

/** The index of the month that started last on or before the date YYYY-MM-DD, or -1. */
function monthHolding(months: readonly FortunePeriod[], date: string): number {
  let best = -1;
  let bestStart = '';
  months.forEach((m, i) => {
    const start = (m.dateTime ?? '').slice(0, 10);
    if (start !== '' && start <= date && start > bestStart) {
      best = i;
      bestStart = start;
    }
  });
  return best;
}

/** One analysed chart column per selected period. */
export function movingPillarsForPeriods(dayStem: string, items: readonly FortunePeriod[], bazi = '') {
  return items.map((item) => {
    const timeframe =
      item.startYear !== undefined && item.endYear !== undefined
        ? `${item.startYear}—${item.endYear}`
        : item.dateTime
          ? item.dateTime.slice(0, 16)
          : item.label;
    return analyzePillar(
      dayStem,
      {
        stem: item.stem,
        branch: item.branch,
        element: elementOf(item.stem),
        label: item.pillarLabel,
        tenGod: item.tenGod,
      },
      timeframe,
      { bazi, pillarIndex: 5 },
    );
  });
}
