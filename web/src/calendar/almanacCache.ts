// The month grids and day almanacs the workspace draws, kept for a while: a
// month's grid costs its 42 days of calendar work, which a return to a month
// (or to the workspace) need not pay again. `warmUp` builds what the
// workspace first shows (today's month, day and hours) while the window is
// idle after start-up, so that the first visit draws at once.

import { buildDayAlmanac, buildHourAlmanacs, noonDate, toDateKey, type DayAlmanac, type HourAlmanac } from '../engine/almanac';
import { buildMonthGrid, type CalendarMode, type MonthGridCell } from './monthGrid';
import { formatDate } from './text';
import { getI18n, isUiLocale } from '../base/i18n';
import { distinctCharacters, warmFonts } from '../base/warmFonts';

// A few of each: months and days met one after another, not a whole history.
const KEPT = 8;

function remembered<T>(kept: Map<string, T>, key: string, build: () => T): T {
  let value = kept.get(key);
  if (value === undefined) {
    value = build();
    if (kept.size >= KEPT) kept.delete(kept.keys().next().value!);
    kept.set(key, value);
  }
  return value;
}

const grids = new Map<string, MonthGridCell[]>();
const days = new Map<string, DayAlmanac>();
const hourLists = new Map<string, HourAlmanac[]>();

/** The grid of a month in a mode, with today marked as of today's date. */
export function monthGridOf(year: number, monthIndex: number, mode: CalendarMode): MonthGridCell[] {
  const today = new Date();
  return remembered(grids, `${year}-${monthIndex}-${mode}-${toDateKey(today)}`, () => buildMonthGrid(year, monthIndex, mode, today));
}

/** The almanac of a calendar day (a date at noon). */
export function dayAlmanacOf(day: Date): DayAlmanac {
  return remembered(days, toDateKey(day), () => buildDayAlmanac(day));
}

/** The thirteen periods of a calendar day (a date at noon). */
export function hourAlmanacsOf(day: Date): HourAlmanac[] {
  return remembered(hourLists, toDateKey(day), () => buildHourAlmanacs(day));
}

/**
 * What the workspace first shows, built ahead: today's grid in its first
 * mode, today's almanac and hours, and the date formats of the language.
 * Each step is a task of its own, so the window stays responsive.
 */
export function warmUp(language: string = globalThis.document?.documentElement.lang ?? ''): Array<() => void> {
  const now = new Date();
  const today = noonDate(now.getFullYear(), now.getMonth(), now.getDate());
  return [
    () => void dayAlmanacOf(today),
    () => void hourAlmanacsOf(today),
    () => void monthGridOf(now.getFullYear(), now.getMonth(), 'ganzhi'),
    () => {
      if (!isUiLocale(language)) return;
      for (const options of WORKSPACE_FORMATS) formatDate(today, language, options);
    },
    // One font a step: laying out and painting a screen's characters in a font
    // the window has not used takes a frame or more, and a click may come.
    ...workspaceFonts().map((font) => () => warmFonts([font], firstScreenCharacters(today, now, language))),
  ];
}

// The fonts of the workspace's first screen (calendar.css on the window's
// own faces, the sans-serif of the page and the serif of --serif): what its
// first layout would otherwise resolve, one by one.
const SANS_FONTS = [
  '400 9px', '400 10px', '400 11px', '700 11px', '400 12px', '700 12px', '400 13px', '700 14px',
  '600 15px', '400 16px', '700 16px', '700 18.72px', '700 26px',
];
const SERIF_FONTS = ['700 14px', '700 15px', '700 24px'];

function workspaceFonts(): string[] {
  const body = globalThis.document?.body;
  const sans = (body && getComputedStyle(body).fontFamily) || 'sans-serif';
  return [
    ...SANS_FONTS.map((size) => `${size} ${sans}`),
    ...SERIF_FONTS.map((size) => `${size} var(--serif)`),
  ];
}

// A character of each script the first screen can show (today's almanac,
// hours and month grid, the workspace's texts and dates in the window's
// language): one of each block of 256 code points, and one for all the
// ideographs and one for all the Hangul syllables, which one font covers
// whole. What is slow is resolving each font and its fallbacks, once per font,
// not each character: a sample of every script resolves them. A character of
// each of the eighty blocks of ideographs would read glyph data from all over
// a large CJK font file, in every size and weight, and keep those pages in
// memory (some 13 MiB in the bold faces alone) for glyphs the screen never
// draws. Worked out once, for the first font's step.
let characters: { key: string; text: string } | null = null;
function firstScreenCharacters(today: Date, now: Date, language: string): string {
  const key = `${toDateKey(today)} ${language}`;
  if (characters?.key !== key) characters = { key, text: onePerScript(screenCharacters(today, now, language)) };
  return characters.text;
}

function scriptGroup(codePoint: number): number {
  if (codePoint >= 0x4e00 && codePoint <= 0x9fff) return -1;
  if (codePoint >= 0x3400 && codePoint <= 0x4dbf) return -2;
  if (codePoint >= 0xac00 && codePoint <= 0xd7af) return -3;
  return codePoint >> 8;
}

/** A character of each script group of `text`, in the order met. */
export function onePerScript(text: string): string {
  const groups = new Map<number, string>();
  for (const character of text) {
    const group = scriptGroup(character.codePointAt(0)!);
    if (!groups.has(group)) groups.set(group, character);
  }
  return [...groups.values()].join('');
}

function screenCharacters(today: Date, now: Date, language: string): string {
  const texts = [
    JSON.stringify(dayAlmanacOf(today)),
    JSON.stringify(hourAlmanacsOf(today)),
    JSON.stringify(monthGridOf(now.getFullYear(), now.getMonth(), 'ganzhi')),
  ];
  if (isUiLocale(language)) {
    for (const options of WORKSPACE_FORMATS) texts.push(formatDate(today, language, options));
    try {
      const table = getI18n().getResourceBundle(language, 'desktop') as Record<string, unknown> | undefined;
      for (const [key, value] of Object.entries(table ?? {})) {
        if (key.startsWith('almanac.') && typeof value === 'string') texts.push(value);
      }
    } catch {
      // No text store yet: the data's own characters still warm most glyphs.
    }
  }
  return distinctCharacters(texts);
}

/** The date formats the workspace's first screen uses. */
const WORKSPACE_FORMATS: Intl.DateTimeFormatOptions[] = [
  { dateStyle: 'long' },
  { weekday: 'short' },
  { month: 'short' },
  { month: 'long', year: 'numeric' },
  { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' },
];
