// Relations among the stems and branches of the columns on show, and the
// seasonal state of the five elements. Results are plain simplified-Chinese
// texts; the display layer localises them.

import { elementOf, isBranch, isStem, stemIndex, type Element } from '../ganzhi';

/** Reduces one column text to the character at `pick` (0 stem, 1 branch); one-character texts stand as they are. */
function pickChar(entry: string, pick: 0 | 1): string {
  const chars = [...entry];
  if (chars.length === 0) return '';
  return chars.length >= 2 ? chars[pick]! : chars[0]!;
}

/** Combinations and clashes among the stems of the given columns. */
export function stemRelations(entries: readonly string[]): string[] {
  const stems: string[] = [];
  for (const entry of entries) {
    const s = pickChar(entry, 0);
    if (isStem(s) && !stems.includes(s)) stems.push(s);
  }
  const out: string[] = [];
  for (let i = 0; i < stems.length; i++) {
    for (let j = i + 1; j < stems.length; j++) {
      const a = stemIndex(stems[i]!);
      const b = stemIndex(stems[j]!);
      const pair = a < b ? stems[i]! + stems[j]! : stems[j]! + stems[i]!;
      const d = Math.abs(a - b);
      if (d === 6) out.push(pair + '相冲');
      if (d === 5) out.push(pair + '相合');
    }
  }
  return out;
}

// Ordered branch pairs; a pair matches only in the spelling written here.
const SIX_COMBINATIONS: ReadonlySet<string> = new Set(['子丑', '寅亥', '卯戌', '辰酉', '巳申', '午未']);
const TRIPLE_COMBINATIONS: Readonly<Record<string, string>> = { 亥卯: '未', 寅午: '戌', 巳酉: '丑', 申子: '辰' };
const HALF_COMBINATIONS: ReadonlySet<string> = new Set(['申子', '子辰', '巳酉', '酉丑', '寅午', '午戌', '亥卯', '卯未']);
const ARCHED_COMBINATIONS: ReadonlySet<string> = new Set(['申辰', '巳丑', '寅戌', '亥未']);
const TRIPLE_MEETINGS: Readonly<Record<string, string>> = { 亥子: '丑', 寅卯: '辰', 巳午: '未', 申酉: '戌' };
const ARCHED_MEETINGS: ReadonlySet<string> = new Set(['申戌', '亥丑', '巳未', '寅辰']);
const CLASHES: ReadonlySet<string> = new Set(['子午', '丑未', '寅申', '卯酉', '辰戌', '巳亥']);
const HIDDEN_COMBINATIONS: ReadonlySet<string> = new Set(['寅丑', '午亥', '卯申']);
const BREAKS: ReadonlySet<string> = new Set(['子酉', '卯午', '辰丑', '未戌', '申巳', '寅亥']);
const HARMS: ReadonlySet<string> = new Set(['子未', '丑午', '寅巳', '卯辰', '申亥', '酉戌']);
const PUNISHMENTS: ReadonlySet<string> = new Set(['巳申', '申寅', '丑戌', '戌未', '子卯']);
const TRIPLE_PUNISHMENTS: Readonly<Record<string, string>> = { 寅巳: '申', 未戌: '丑' };
const SELF_PUNISHING = ['辰', '午', '酉', '亥'];

function thirdOf(table: Readonly<Record<string, string>>, pair: string): string | undefined {
  return Object.hasOwn(table, pair) ? table[pair] : undefined;
}

/**
 * Combinations, meetings, clashes, punishments, breaks and harms among the
 * branches of the given columns. A complete triad anywhere suppresses every
 * half or arched form of its kind, not only those of its own triad.
 */
export function branchRelations(entries: readonly string[]): string[] {
  const all: string[] = [];
  for (const entry of entries) {
    const b = pickChar(entry, 1);
    if (isBranch(b)) all.push(b);
  }
  const distinct = [...new Set(all)];

  const completes = (table: Readonly<Record<string, string>>, pair: string): string | undefined => {
    const third = thirdOf(table, pair);
    return third !== undefined && all.includes(third) ? third : undefined;
  };
  const anyComplete = (table: Readonly<Record<string, string>>): boolean =>
    distinct.some((a) => distinct.some((b) => completes(table, a + b) !== undefined));

  const triplePunishment = anyComplete(TRIPLE_PUNISHMENTS);
  const tripleMeeting = anyComplete(TRIPLE_MEETINGS);
  const tripleCombination = anyComplete(TRIPLE_COMBINATIONS);

  const main: string[] = [];
  const partial: string[] = [];
  const meeting: string[] = [];
  const punishment: string[] = [];

  for (const a of distinct) {
    for (const b of distinct) {
      const x = a + b;
      let third = completes(TRIPLE_PUNISHMENTS, x);
      if (third !== undefined) main.push(x + third + '三刑');
      third = completes(TRIPLE_MEETINGS, x);
      if (third !== undefined) main.push(x + third + '三会');
      third = completes(TRIPLE_COMBINATIONS, x);
      if (third !== undefined) main.push(x + third + '三合');
      if (!tripleCombination && HALF_COMBINATIONS.has(x)) partial.push(x + '半合');
      if (!tripleCombination && ARCHED_COMBINATIONS.has(x)) partial.push(x + '拱合');
      if (!tripleMeeting && ARCHED_MEETINGS.has(x)) meeting.push(x + '拱会');
      if (!triplePunishment && PUNISHMENTS.has(x)) punishment.push(x + '刑');
      if (SIX_COMBINATIONS.has(x)) main.push(x + '合');
      if (CLASHES.has(x)) main.push(x + '相冲');
      if (HIDDEN_COMBINATIONS.has(x)) main.push(x + '暗合');
      if (BREAKS.has(x)) main.push(x + '破');
      if (HARMS.has(x)) main.push(x + '害(穿)');
    }
  }
  for (const b of SELF_PUNISHING) {
    if (all.filter((c) => c === b).length >= 2) main.push(b + b + '自刑');
  }
  return [...new Set([...main, ...partial, ...meeting, ...punishment])];
}

export const SEASON_STATES = ['旺', '相', '休', '囚', '死'] as const;
export type SeasonState = (typeof SEASON_STATES)[number];

/** Elements in the order 旺 相 休 囚 死, by the element of the month branch. */
const SEASON_ROWS: Readonly<Record<Element, readonly Element[]>> = {
  木: ['木', '火', '水', '金', '土'],
  火: ['火', '土', '木', '水', '金'],
  土: ['土', '金', '火', '木', '水'],
  金: ['金', '水', '土', '火', '木'],
  水: ['水', '木', '金', '土', '火'],
};

export interface SeasonalEntry {
  element: Element;
  label: SeasonState;
}

/** The part of a chart record the seasonal reading looks at: its pillars, the second being the month. */
export interface SeasonalChart {
  pillars?: ReadonlyArray<{ branch?: string } | undefined>;
}

/** Seasonal state of the five elements, read from the month pillar's branch (the 土 row when it is missing). */
export function seasonalStrength(chart: SeasonalChart): SeasonalEntry[] {
  const branch = chart.pillars?.[1]?.branch ?? '';
  const row = SEASON_ROWS[elementOf(branch)];
  return row.map((element, i) => ({ element, label: SEASON_STATES[i]! }));
}
