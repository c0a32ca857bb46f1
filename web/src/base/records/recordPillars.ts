// The four-pillar side of the record editor: which pillars may stand together,
// the pillars of a wall clock, and the birth times that carry a choice of four.
import { Lunar, Solar, applyChartSettings, chartWallClock, eightCharAt, fromBaZi, parseWallClock } from '../../engine/calendar';
import { BRANCHES, STEMS } from '../../engine/ganzhi';
import { birthTimeOfForm, toBaziChartRecord, type BirthTimeForm, type ChartRecord, type StoredBirthTime } from './chartRecord';

export interface PillarChoice {
  year: string;
  month: string;
  day: string;
  hour: string;
}

export interface PillarMatch {
  /** The four pillars as one eight-character text. */
  pillars: string;
  /** YYYY-MM-DD HH:MM */
  solarLabel: string;
  /** The lunar date, then the hour's stem and branch and 时. */
  lunarLabel: string;
  /** YYYY-MM-DDTHH:MM */
  wallClock: string;
}

export const EMPTY_CHOICE: PillarChoice = { year: '', month: '', day: '', hour: '' };

/** The first year the reverse lookup searches. */
export const REVERSE_LOOKUP_FIRST_YEAR = 1801;

/** The sixty pillars in cycle order, 甲子 first. */
export const SIXTY_PILLARS: readonly string[] = Array.from({ length: 60 }, (_, i) => STEMS[i % 10]! + BRANCHES[i % 12]!);

// The stem of the first month (寅) of a year, by the year's stem; of the first
// hour (子) of a day, by the day's stem.
const FIRST_MONTH_STEM = '丙戊庚壬甲丙戊庚壬甲';
const FIRST_HOUR_STEM = '甲丙戊庚壬甲丙戊庚壬';

function twelveFrom(firstStem: string, firstBranch: number): string[] {
  const s = STEMS.indexOf(firstStem as (typeof STEMS)[number]);
  return Array.from({ length: 12 }, (_, i) => STEMS[(s + i) % 10]! + BRANCHES[(firstBranch + i) % 12]!);
}

/** The twelve month pillars a year pillar allows, 寅 month first. */
export function monthPillarsOf(yearPillar: string): string[] {
  const s = STEMS.indexOf(yearPillar[0] as (typeof STEMS)[number]);
  if (!SIXTY_PILLARS.includes(yearPillar) || s < 0) return [];
  return twelveFrom(FIRST_MONTH_STEM[s]!, 2);
}

/**
 * The thirteen hour pillars a day pillar allows: the early 子 hour first, then
 * 丑 to 亥, and last the late 子 hour (23:00–24:00), whose stem is that of the
 * next day's 子 hour while the day pillar stays this day's.
 */
export function hourPillarsOf(dayPillar: string): string[] {
  const s = STEMS.indexOf(dayPillar[0] as (typeof STEMS)[number]);
  if (!SIXTY_PILLARS.includes(dayPillar) || s < 0) return [];
  return [...twelveFrom(FIRST_HOUR_STEM[s]!, 0), twelveFrom(FIRST_HOUR_STEM[(s + 1) % 10]!, 0)[0]!];
}

/** Whether an hour pillar is the late 子 hour of a day pillar. */
export function isLateZiHour(dayPillar: string, hourPillar: string): boolean {
  const hours = hourPillarsOf(dayPillar);
  return hours.length === 13 && hours[12] === hourPillar;
}

/** The four pillars of a text, when they are a possible combination; else null. */
export function pillarsOfText(text: string): PillarChoice | null {
  const chars = Array.from(text.replace(/\s+/g, ''));
  if (chars.length !== 8) return null;
  const [year, month, day, hour] = [0, 2, 4, 6].map((i) => chars[i]! + chars[i + 1]!) as [string, string, string, string];
  if (!SIXTY_PILLARS.includes(year) || !SIXTY_PILLARS.includes(day)) return null;
  if (!monthPillarsOf(year).includes(month) || !hourPillarsOf(day).includes(hour)) return null;
  return { year, month, day, hour };
}

/** The four pillars of a wall clock YYYY-MM-DDTHH:MM (late 子 hour counted in the next day); else null. */
export function pillarsOfWallClock(text: string): PillarChoice | null {
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/.test(text.trim())) return null;
  const w = parseWallClock(text);
  if (w === null) return null;
  try {
    const e = Lunar.fromSolar(Solar.fromYmdHms(w.year, w.month, w.day, w.hour, w.minute, 0)).getEightChar();
    return { year: e.getYear(), month: e.getMonth(), day: e.getDay(), hour: e.getTime() };
  } catch {
    return null;
  }
}

export function isCompleteChoice(choice: PillarChoice): boolean {
  return choice.year !== '' && choice.month !== '' && choice.day !== '' && choice.hour !== '';
}

const two = (n: number): string => String(n).padStart(2, '0');

/**
 * What a birth time found by its pillars is saved and charted with: the form's
 * zone, coordinates, true solar time and daylight saving (and the stored
 * instant, which the save keeps while the wall clock is unchanged), and the
 * chart's late-Zi setting.
 */
export interface LookupContext {
  form: Omit<BirthTimeForm, 'birthLocal'>;
  stored?: StoredBirthTime;
  lateZiSect: boolean;
}

/** The record the editor saves at this wall clock with the lookup's settings; null when it cannot be saved. */
function savedRecord(wallClock: string, context: LookupContext): ChartRecord | null {
  const birth = birthTimeOfForm({ ...context.form, birthLocal: wallClock }, context.stored);
  return birth.ok ? toBaziChartRecord({ ...birth.value, bazi: '', isUnknownTime: false }) : null;
}

/**
 * The four pillars (eight characters) that a record saved from the editor at
 * this wall clock reads back: the birth instants as the save builds them,
 * charted as the chart view and the server chart a record saved without
 * pillars. Null when such a record cannot be saved or charted.
 */
export function savedRecordPillars(wallClock: string, context: LookupContext): string | null {
  const record = savedRecord(wallClock, context);
  if (record === null) return null;
  const { bazi } = applyChartSettings(record, { lateZiSect: context.lateZiSect, forceSouthHemisphere: false });
  return Array.from(bazi).length === 8 ? bazi : null;
}

// Wall clocks as whole minutes since 1970, read as if they were UTC, so that
// the lookup can step and compare them.
const MINUTE_MS = 60000;

function minutesOf(wallClock: string): number | null {
  const w = parseWallClock(wallClock);
  return w === null ? null : Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute) / MINUTE_MS;
}

function clockOf(minutes: number): string {
  return new Date(minutes * MINUTE_MS).toISOString().slice(0, 16);
}

/** The wall clock (minutes) that a record saved at a civil wall clock (minutes) is charted from, or null. */
function chartMinutes(civil: number, context: LookupContext): number | null {
  const record = savedRecord(clockOf(civil), context);
  const chart = record === null ? '' : chartWallClock(record);
  return chart === '' ? null : minutesOf(chart);
}

/** How far apart in minutes the chart clock and the civil clock of the lookup may lie at most. */
const FARTHEST_CORRECTION = 26 * 60;

/**
 * A civil wall clock (minutes) whose saved record is charted at `target`, or
 * null when none is found. The correction between the two (true solar time
 * against the zone's clock, or the daylight-saving hour) changes little from
 * one minute to the next, so each round moves the civil clock by what the
 * last one missed. The first guess is the target itself; where the zone skips
 * that wall clock, the correction is taken from a day earlier or later.
 */
function civilAt(target: number, context: LookupContext): number | null {
  let civil = target;
  let chart = chartMinutes(civil, context);
  if (chart === null) {
    const probe = [target - 1440, target + 1440].find((m) => chartMinutes(m, context) !== null);
    if (probe === undefined) return null;
    civil = target - (chartMinutes(probe, context)! - probe);
    chart = chartMinutes(civil, context);
  }
  for (let round = 0; round < 4; round++) {
    if (chart === null || Math.abs(chart - civil) > FARTHEST_CORRECTION) return null;
    if (chart === target) return civil;
    civil += target - chart;
    chart = chartMinutes(civil, context);
  }
  return chart === target ? civil : null;
}

/**
 * The civil wall clock to offer for a birth time found on the chart's clock:
 * one whose saved record is charted at that time and reads the pillars looked
 * up. When none is (a wall clock the zone skips or repeats, a minute the
 * correction jumps over), the nearest minutes on the chart's clock that still
 * carry the same pillars are tried, nearest first.
 */
function civilForChartTime(start: number, pillars: string, context: LookupContext): string | null {
  const carries = (minutes: number): boolean => {
    try {
      const e = eightCharAt(clockOf(minutes), context.lateZiSect);
      return e !== null && e.getYear() + e.getMonth() + e.getDay() + e.getTime() === pillars;
    } catch {
      return false;
    }
  };
  const offered = (target: number): string | null => {
    const civil = civilAt(target, context);
    if (civil === null) return null;
    const wallClock = clockOf(civil);
    return savedRecordPillars(wallClock, context) === pillars ? wallClock : null;
  };
  const first = offered(start);
  if (first !== null) return first;
  // A set of pillars lasts two hours at most (a 子 hour in the next-day sect).
  let [later, earlier] = [true, true];
  for (let step = 1; step <= 120 && (later || earlier); step++) {
    for (const [side, target] of [
      [later, start + step],
      [earlier, start - step],
    ] as const) {
      if (!side) continue;
      if (!carries(target)) {
        if (target > start) later = false;
        else earlier = false;
        continue;
      }
      const found = offered(target);
      if (found !== null) return found;
    }
  }
  return null;
}

/**
 * The birth times from 1801 to the current year that carry the four pillars;
 * none for an impossible choice. The search runs on the clock the chart reads
 * (true solar time, or the civil clock less the daylight-saving hour, as the
 * form says) in the chart's late-Zi sect, and each time found is offered as
 * the civil wall clock the editor saves, whose record is charted at that
 * time. A time found inside a minute (the instant of a jie) is taken at the
 * first whole minute after it, since the editor keeps whole minutes, and a
 * time is offered only when the record saved from it reads the same four
 * pillars.
 */
export function pillarMatches(choice: PillarChoice, context: LookupContext, now: Date = new Date()): PillarMatch[] {
  if (!isCompleteChoice(choice) || pillarsOfText(choice.year + choice.month + choice.day + choice.hour) === null) return [];
  // Settings the save refuses (the zone, the coordinates, a missing longitude)
  // refuse every birth time alike.
  const settings = birthTimeOfForm({ ...context.form, birthLocal: '2000-01-01T12:00' });
  if (!settings.ok && settings.error !== 'birthInvalid') return [];
  const sect = context.lateZiSect ? 1 : 2;
  let found: Solar[];
  try {
    found = fromBaZi(choice.year, choice.month, choice.day, choice.hour, sect, REVERSE_LOOKUP_FIRST_YEAR, now);
  } catch {
    return [];
  }
  const pillars = choice.year + choice.month + choice.day + choice.hour;
  const matches: PillarMatch[] = [];
  for (const solar of found) {
    const exact = `${solar.toYmd()}T${two(solar.getHour())}:${two(solar.getMinute())}`;
    const chartTime = minutesOf(exact);
    if (chartTime === null) continue;
    const wallClock = civilForChartTime(solar.getSecond() === 0 ? chartTime : chartTime + 1, pillars, context);
    if (wallClock === null) continue;
    const year = Number(wallClock.slice(0, 4));
    if (year < REVERSE_LOOKUP_FIRST_YEAR || year > now.getFullYear()) continue;
    // The lunar date the chart shows beside these pillars: that of its own clock.
    const record = savedRecord(wallClock, context);
    const w = record === null ? null : parseWallClock(chartWallClock(record));
    if (w === null) continue;
    let lunar: string;
    try {
      lunar = Lunar.fromSolar(Solar.fromYmdHms(w.year, w.month, w.day, w.hour, w.minute, 0)).toString();
    } catch {
      continue;
    }
    matches.push({ pillars, solarLabel: wallClock.replace('T', ' '), lunarLabel: `${lunar} ${choice.hour}时`, wallClock });
  }
  return matches;
}
