// Heavenly stems, earthly branches, the five elements and the derivations the
// four-pillars analysis builds on. Every function is pure and total: characters
// it does not know give the placeholder (or an empty list), never an exception.
// All texts are simplified Chinese; localisation happens at display time.

/** Shown for any value that cannot be derived (EM DASH, U+2014). */
export const PLACEHOLDER = '\u2014';

/** The ten heavenly stems, index 0 to 9. */
export const STEMS = ['甲', '乙', '丙', '丁', '戊', '己', '庚', '辛', '壬', '癸'] as const;
/** The twelve earthly branches, index 0 to 11. */
export const BRANCHES = ['子', '丑', '寅', '卯', '辰', '巳', '午', '未', '申', '酉', '戌', '亥'] as const;
/** The five elements, in generating order. */
export const ELEMENTS = ['木', '火', '土', '金', '水'] as const;

export type Stem = (typeof STEMS)[number];
export type Branch = (typeof BRANCHES)[number];
export type Element = (typeof ELEMENTS)[number];
export type Polarity = 'yang' | 'yin';

export const TEN_GODS = [
  '比肩', '劫财', '食神', '伤官', '偏财', '正财', '七杀', '正官', '偏印', '正印',
] as const;
export type TenGod = (typeof TEN_GODS)[number];

/** What the chart names the day pillar's own stem; `tenGodOf` never answers it. */
export const DAY_MASTER = '日主';

export const GROWTH_STAGES = [
  '长生', '沐浴', '冠带', '临官', '帝旺', '衰', '病', '死', '墓', '绝', '胎', '养',
] as const;
export type GrowthStage = (typeof GROWTH_STAGES)[number];

/** Element of each stem, by stem index. */
export const STEM_ELEMENTS: readonly Element[] = ['木', '木', '火', '火', '土', '土', '金', '金', '水', '水'];
/** Element of each branch, by branch index. */
export const BRANCH_ELEMENTS: readonly Element[] = [
  '水', '土', '木', '木', '土', '火', '火', '土', '金', '金', '土', '水',
];
/** Hidden stems of each branch, by branch index, in display order. */
export const HIDDEN_STEMS: readonly (readonly Stem[])[] = [
  ['癸'],
  ['己', '癸', '辛'],
  ['甲', '丙', '戊'],
  ['乙'],
  ['戊', '乙', '癸'],
  ['丙', '戊', '庚'],
  ['丁', '己'],
  ['己', '丁', '乙'],
  ['庚', '壬', '戊'],
  ['辛'],
  ['戊', '辛', '丁'],
  ['壬', '甲'],
];

/** Branch index of each stem's 长生, by stem index (戊 shares 丙's, 己 shares 丁's). */
export const GROWTH_START: readonly number[] = [11, 6, 2, 9, 2, 9, 5, 0, 8, 3];

/** Na Yin names, one per pair of consecutive pillars of the sexagenary cycle from 甲子. */
export const NAYIN_NAMES = [
  '海中金', '炉中火', '大林木', '路旁土', '剑锋金', '山头火',
  '涧下水', '城头土', '白蜡金', '杨柳木', '泉中水', '屋上土',
  '霹雳火', '松柏木', '长流水', '沙中金', '山下火', '平地木',
  '壁上土', '金箔金', '佛灯火', '天河水', '大驿土', '钗钏金',
  '桑柘木', '大溪水', '沙中土', '天上火', '石榴木', '大海水',
] as const;

const GENERATES: Readonly<Record<Element, Element>> = { 木: '火', 火: '土', 土: '金', 金: '水', 水: '木' };
const CONTROLS: Readonly<Record<Element, Element>> = { 木: '土', 火: '金', 土: '水', 金: '木', 水: '火' };

/** Stem index 0-9 of a character, or -1 when it is not a stem. */
export function stemIndex(ch: string): number {
  return (STEMS as readonly string[]).indexOf(ch);
}

/** Branch index 0-11 of a character, or -1 when it is not a branch. */
export function branchIndex(ch: string): number {
  return (BRANCHES as readonly string[]).indexOf(ch);
}

export function isStem(ch: string): ch is Stem {
  return stemIndex(ch) >= 0;
}

export function isBranch(ch: string): ch is Branch {
  return branchIndex(ch) >= 0;
}

/** The stem at an index, taken modulo 10 (negative indices wrap too). */
export function stemAt(index: number): Stem {
  return STEMS[(((Math.trunc(index) % 10) + 10) % 10)]!;
}

/** The branch at an index, taken modulo 12 (negative indices wrap too). */
export function branchAt(index: number): Branch {
  return BRANCHES[(((Math.trunc(index) % 12) + 12) % 12)]!;
}

/** Polarity of a stem or a branch (even index is yang), or null for anything else. */
export function polarityOf(ch: string): Polarity | null {
  const s = stemIndex(ch);
  if (s >= 0) return s % 2 === 0 ? 'yang' : 'yin';
  const b = branchIndex(ch);
  if (b >= 0) return b % 2 === 0 ? 'yang' : 'yin';
  return null;
}

/** True when element a generates element b (木→火→土→金→水→木). */
export function generates(a: Element, b: Element): boolean {
  return GENERATES[a] === b;
}

/** True when element a controls element b (木→土, 火→金, 土→水, 金→木, 水→火). */
export function controls(a: Element, b: Element): boolean {
  return CONTROLS[a] === b;
}

/** The element that a generates. */
export function generatedBy(a: Element): Element {
  return GENERATES[a];
}

/** The element that a controls. */
export function controlledBy(a: Element): Element {
  return CONTROLS[a];
}

/** Element of a stem, else of a branch, else 土 (also for the placeholder and empty text). */
export function elementOf(ch: string): Element {
  const s = stemIndex(ch);
  if (s >= 0) return STEM_ELEMENTS[s]!;
  const b = branchIndex(ch);
  if (b >= 0) return BRANCH_ELEMENTS[b]!;
  return '土';
}

/** Ten god of `stem` seen from `dayStem`, or the placeholder when either is not a stem. */
export function tenGodOf(dayStem: string, stem: string): TenGod | typeof PLACEHOLDER {
  const d = stemIndex(dayStem);
  const s = stemIndex(stem);
  if (d < 0 || s < 0) return PLACEHOLDER;
  const same = d % 2 === s % 2;
  const de = STEM_ELEMENTS[d]!;
  const se = STEM_ELEMENTS[s]!;
  let base: number;
  if (de === se) base = 0;
  else if (generates(de, se)) base = 2;
  else if (controls(de, se)) base = 4;
  else if (controls(se, de)) base = 6;
  else base = 8;
  return TEN_GODS[base + (same ? 0 : 1)]!;
}

/** Growth stage of a stem on a branch: yang stems count forward from their start, yin stems backward. */
export function growthStageOf(stem: string, branch: string): GrowthStage | typeof PLACEHOLDER {
  const t = stemIndex(stem);
  const b = branchIndex(branch);
  if (t < 0 || b < 0) return PLACEHOLDER;
  const s = GROWTH_START[t]!;
  const idx = t % 2 === 0 ? (b - s + 12) % 12 : (s - b + 12) % 12;
  return GROWTH_STAGES[idx]!;
}

/**
 * The two void branches of a pillar's ten-day decade, as one two-character text.
 * Stem and branch need not form a sexagenary pair; the formula is applied as is.
 */
export function voidBranchesOf(stem: string, branch: string): string {
  const t = stemIndex(stem);
  const b = branchIndex(branch);
  if (t < 0 || b < 0) return PLACEHOLDER;
  const x = (b - t + 12) % 12;
  return BRANCHES[(x + 10) % 12]! + BRANCHES[(x + 11) % 12]!;
}

/** Hidden stems of a branch in display order; an empty list for anything else. */
export function hiddenStemsOf(branch: string): Stem[] {
  const b = branchIndex(branch);
  return b < 0 ? [] : [...HIDDEN_STEMS[b]!];
}

/**
 * Position 0-59 of a stem and branch in the sexagenary cycle (甲子 = 0), or -1 when
 * either is unknown or they differ in polarity (no such pillar exists).
 */
export function sexagenaryIndex(stem: string, branch: string): number {
  const t = stemIndex(stem);
  const b = branchIndex(branch);
  if (t < 0 || b < 0 || t % 2 !== b % 2) return -1;
  // n ≡ t (mod 10) and n ≡ b (mod 12)
  return (6 * t - 5 * b + 60) % 60;
}

/** The pillar (stem followed by branch) at a position of the sexagenary cycle, taken modulo 60. */
export function pillarAt(index: number): string {
  const n = ((Math.trunc(index) % 60) + 60) % 60;
  return STEMS[n % 10]! + BRANCHES[n % 12]!;
}

/** Na Yin of a two-character pillar text, or the placeholder when it is not one of the sixty pillars. */
export function nayinOf(pillar: string): string {
  const chars = [...pillar];
  if (chars.length !== 2) return PLACEHOLDER;
  const n = sexagenaryIndex(chars[0]!, chars[1]!);
  return n < 0 ? PLACEHOLDER : NAYIN_NAMES[Math.floor(n / 2)]!;
}
