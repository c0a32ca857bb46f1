// Birth times: wall clocks and instants through the platform's time-zone database,
// daylight saving, true solar time, and the wall clock a birth record is charted
// from. Every function answers null (or "") on bad input instead of throwing,
// except eightCharAt, whose calendar errors reach the caller.

import { BRANCHES, elementOf, tenGodOf } from '../ganzhi';
import type { EightChar } from './eightchar';
import { Lunar } from './lunar';
import { Solar } from './solar';
import { DEFAULT_TIME_ZONE, WALL_CLOCK, parseWallClock, wallClockToInstant, instantToWallClock, shiftWallClock } from './zones';

export {
  DEFAULT_TIME_ZONE,
  parseWallClock,
  wallClockInZone,
  isValidTimeZone,
  wallClockToInstant,
  instantToWallClock,
  shiftWallClock,
  equationOfTimeMinutes,
  trueSolarWallClock,
  trueSolarInstant,
} from './zones';
export type { WallClock } from './zones';


/** The fields of a birth record that choose the wall clock it is charted from. */
export interface BirthTimeFields {
  birthDate: string;
  birthTimezone?: string | null;
  isSolarTime?: boolean | null;
  solarTime?: string | null;
  isDST?: boolean | null;
}

const MINUTE_CLOCK = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/;

/**
 * The wall clock (YYYY-MM-DDTHH:MM) a birth record is charted from: true solar time
 * when the record uses it, else the entered time less an hour under daylight saving,
 * else the entered time; "" when the stored birth date is malformed.
 */
export function chartWallClock(record: BirthTimeFields): string {
  const t = (record.birthDate ?? '').replace(' ', 'T');
  if (!MINUTE_CLOCK.test(t)) return '';
  if (record.isSolarTime && record.solarTime) {
    const zone = record.birthTimezone || DEFAULT_TIME_ZONE;
    const w = instantToWallClock(record.solarTime, zone);
    return w === '' ? t : w;
  }
  if (record.isDST) return shiftWallClock(t, -60) ?? t;
  return t;
}

/**
 * The four pillars at a wall clock (YYYY-MM-DDTHH:MM[:SS]) with the late-Zi sect,
 * or null when the text is not of that form. A date that does not exist, or one
 * outside the supported years, stops with an error.
 */
export function eightCharAt(text: string, lateZiSect: boolean): EightChar | null {
  if (!WALL_CLOCK.test(text)) return null;
  const w = parseWallClock(text);
  if (w === null) throw new Error(`wrong date-time ${text}`);
  const e = Lunar.fromSolar(Solar.fromYmdHms(w.year, w.month, w.day, w.hour, w.minute, w.second)).getEightChar();
  e.setSect(lateZiSect ? 1 : 2);
  return e;
}

/** `eightCharAt` of a record's chart wall clock. */
export function eightCharOfRecord(record: BirthTimeFields, lateZiSect: boolean): EightChar | null {
  return eightCharAt(chartWallClock(record), lateZiSect);
}

export interface PalaceCell {
  label: '身宫' | '命宫' | '胎元';
  stem: string;
  branch: string;
  element: string;
  tenGod: string;
}

/** The body palace, life palace and conception pillar of a record, as chart cells. */
export function palacePillars(
  record: BirthTimeFields & { pillars?: readonly { stem?: string }[] | null },
  lateZiSect: boolean,
): PalaceCell[] {
  try {
    const e = eightCharOfRecord(record, lateZiSect);
    if (e === null) return [];
    const dayStem = record.pillars?.[2]?.stem ?? '';
    const cells: PalaceCell[] = [];
    for (const [label, pillar] of [
      ['身宫', e.getShenGong()],
      ['命宫', e.getMingGong()],
      ['胎元', e.getTaiYuan()],
    ] as const) {
      const chars = [...pillar];
      if (chars.length < 2) continue;
      cells.push({
        label,
        stem: chars[0]!,
        branch: chars[1]!,
        element: elementOf(chars[0]!),
        tenGod: tenGodOf(dayStem, chars[0]!),
      });
    }
    return cells;
  } catch {
    return [];
  }
}

/** The lunar month and day (for example 正月初一) of a date YYYY-MM-DD, or "". */
export function lunarDayLabel(text: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (m === null) return '';
  try {
    const w = parseWallClock(`${text}T00:00`);
    if (w === null) return '';
    const lunar = Lunar.fromSolar(Solar.fromYmd(w.year, w.month, w.day));
    return `${lunar.getMonthInChinese()}月${lunar.getDayInChinese()}`;
  } catch {
    return '';
  }
}

/** The opposite branch (子↔午, 丑↔未 …), or the text unchanged when it is not a branch. */
export function oppositeBranch(branch: string): string {
  const i = BRANCHES.indexOf(branch as (typeof BRANCHES)[number]);
  return i < 0 ? branch : BRANCHES[(i + 6) % 12]!;
}

// Names other parts of the program use for the same operations.
export const effectiveBirthWallTime = chartWallClock;
export const wallTimeToInstant = wallClockToInstant;
