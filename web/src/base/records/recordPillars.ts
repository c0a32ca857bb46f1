// The four-pillar side of the record editor: which pillars may stand together,
// the pillars of a wall clock, and the birth times that carry a choice of four.
import { Lunar, Solar, fromBaZi, parseWallClock } from '../../engine/calendar';
import { BRANCHES, STEMS } from '../../engine/ganzhi';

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

/** The birth times from 1801 to the current year that carry the four pillars; none for an impossible choice. */
export function pillarMatches(choice: PillarChoice, now: Date = new Date()): PillarMatch[] {
  if (!isCompleteChoice(choice) || pillarsOfText(choice.year + choice.month + choice.day + choice.hour) === null) return [];
  let found: Solar[];
  try {
    found = fromBaZi(choice.year, choice.month, choice.day, choice.hour, 2, REVERSE_LOOKUP_FIRST_YEAR, now);
  } catch {
    return [];
  }
  const pillars = choice.year + choice.month + choice.day + choice.hour;
  return found
    .filter((solar) => solar.getYear() <= now.getFullYear())
    .map((solar) => {
      const date = solar.toYmd();
      const time = `${two(solar.getHour())}:${two(solar.getMinute())}`;
      return {
        pillars,
        solarLabel: `${date} ${time}`,
        lunarLabel: `${Lunar.fromSolar(solar).toString()} ${choice.hour}时`,
        wallClock: `${date}T${time}`,
      };
    });
}
