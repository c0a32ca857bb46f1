// The structured result of a lucky-number report, read defensively: a missing
// or malformed part is left out and never stops the rest. Also the radar
// chart's geometry, so that it can be checked without a document.
import { ELEMENT_COLOURS } from '../../base/styles/elementColours';

export const HAOMA_DIMENSIONS = [
  { key: 'shuli', summary: ['summary'] },
  { key: 'wuxing', summary: ['balance', 'harmony'] },
  { key: 'baziMatch', summary: ['personalizedAnalysis', 'xiyongShenMatch'] },
  { key: 'harmonyMeaning', summary: ['culturalMeaning', 'homophone'] },
  { key: 'energyField', summary: ['intensity', 'type'] },
  { key: 'yijingHexagram', summary: ['interpretation', 'primaryHexagram'] },
  { key: 'overallFortune', summary: ['overallAnalysis'] },
] as const;

export type HaomaDimensionKey = (typeof HAOMA_DIMENSIONS)[number]['key'];

export const HAOMA_ELEMENTS = ['wood', 'fire', 'earth', 'metal', 'water'] as const;
export type HaomaElement = (typeof HAOMA_ELEMENTS)[number];

export const HAOMA_FORTUNES = ['career', 'wealth', 'love', 'health', 'relationship'] as const;
export type HaomaFortune = (typeof HAOMA_FORTUNES)[number];

const ELEMENT_CHARACTER: Readonly<Record<HaomaElement, string>> = { wood: '木', fire: '火', earth: '土', metal: '金', water: '水' };

/** The bars of the element distribution, in the shared bright hues (decoration, no text). */
export const HAOMA_ELEMENT_COLORS: Readonly<Record<HaomaElement, string>> = Object.fromEntries(
  HAOMA_ELEMENTS.map((element) => [element, ELEMENT_COLOURS[ELEMENT_CHARACTER[element]]!]),
) as Record<HaomaElement, string>;

export const HAOMA_ACCENT = '#9e3b24';

export interface HaomaRanking {
  phoneNumber: string;
  rank: number;
  totalScore: number;
}

export interface HaomaComparison {
  rankings: HaomaRanking[];
  bestForWealth: string;
  bestForBusiness: string;
  bestForPersonal: string;
}

export interface HaomaPhoneAnalysis {
  phoneNumber: string;
  totalScore: number;
  overallRating: string;
  dimensions: { key: HaomaDimensionKey; score: number; summary: string }[];
  dominantElement: string;
  wuxingDistribution: { key: HaomaElement; value: number }[];
  fortuneScores: { key: HaomaFortune; score: number }[];
  energyPositive: string[];
  energyNegative: string[];
  advantages: string[];
  disadvantages: string[];
  suggestions: string[];
  suitableScenarios: string[];
  unsuitableScenarios: string[];
}

export interface HaomaAnalysis {
  phones: HaomaPhoneAnalysis[];
  comparison: HaomaComparison | null;
  hasBaziInfo: boolean;
}

type Json = Record<string, unknown>;

const MAX_JSON_TEXT = 500_000;
const MAX_PHONES = 3;
const MAX_RANKINGS = 3;
const MAX_LIST_ITEMS = 8;

// Control characters other than tab, line feed and carriage return.
// oxlint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u0008\u000b\u000c\u000e-\u001f]/;

/** A trimmed text within the limit (UTF-16 units) and free of control characters, else "". */
export function cleanHaomaText(value: unknown, limit: number): string {
  if (typeof value !== 'string') return '';
  const t = value.trim();
  if (t === '' || t.length > limit || CONTROL.test(t)) return '';
  return t;
}

/** A JSON object, or JSON text of at most 500,000 units that parses to one; else null. */
export function readHaomaObject(value: unknown): Json | null {
  if (typeof value === 'object' && value !== null) return Array.isArray(value) ? null : (value as Json);
  if (typeof value !== 'string' || value.length > MAX_JSON_TEXT) return null;
  try {
    const parsed: unknown = JSON.parse(value);
    return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? (parsed as Json) : null;
  } catch {
    return null;
  }
}

/** The value as the script language converts it to a number (null, "" and false give 0, true 1). */
function toNumber(value: unknown): number {
  if (typeof value === 'symbol') return Number.NaN;
  try {
    return Number(value);
  } catch {
    return Number.NaN;
  }
}

/** A score: the converted value rounded and clamped to 0..100, or null when it is not finite. */
export function clampHaomaScore(value: unknown): number | null {
  const n = toNumber(value);
  if (!Number.isFinite(n)) return null;
  return Math.min(100, Math.max(0, Math.round(n)));
}

/** At most 8 non-empty texts of at most 300 units each. */
export function cleanHaomaTextList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const out: string[] = [];
  for (const item of value) {
    const t = cleanHaomaText(item, 300);
    if (t !== '') out.push(t);
    if (out.length === MAX_LIST_ITEMS) break;
  }
  return out;
}

const asObject = (value: unknown): Json | null =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Json) : null;

function readRanking(value: unknown): HaomaRanking | null {
  const o = asObject(value);
  if (o === null) return null;
  const phoneNumber = cleanHaomaText(o.phoneNumber, 40);
  const rank = toNumber(o.rank);
  const totalScore = clampHaomaScore(o.totalScore);
  if (phoneNumber === '' || !Number.isInteger(rank) || rank <= 0 || totalScore === null) return null;
  return { phoneNumber, rank: Math.min(rank, MAX_RANKINGS), totalScore };
}

function readComparison(value: unknown): HaomaComparison | null {
  const o = asObject(value);
  if (o === null) return null;
  const raw = Array.isArray(o.rankings) ? o.rankings.slice(0, MAX_RANKINGS) : [];
  return {
    rankings: raw.map(readRanking).filter((r): r is HaomaRanking => r !== null),
    bestForWealth: cleanHaomaText(o.bestForWealth, 40),
    bestForBusiness: cleanHaomaText(o.bestForBusiness, 40),
    bestForPersonal: cleanHaomaText(o.bestForPersonal, 40),
  };
}

/** One entry of `phoneNumbersAnalysis`, or null without a phone number and a total score. */
export function parseHaomaPhoneAnalysis(value: unknown): HaomaPhoneAnalysis | null {
  const o = asObject(value);
  if (o === null) return null;
  const phoneNumber = cleanHaomaText(o.phoneNumber, 40);
  const totalScore = clampHaomaScore(o.totalScore);
  if (phoneNumber === '' || totalScore === null) return null;

  const dimensions: HaomaPhoneAnalysis['dimensions'] = [];
  for (const dimension of HAOMA_DIMENSIONS) {
    const member = asObject(o[dimension.key]);
    const score = member === null ? null : clampHaomaScore(member.score);
    if (member === null || score === null) continue;
    const summary = dimension.summary
      .map((name) => cleanHaomaText(member[name], 1000))
      .filter((t) => t !== '')
      .join(' · ');
    dimensions.push({ key: dimension.key, score, summary });
  }

  const wuxing = asObject(o.wuxing);
  const distribution = asObject(wuxing?.distribution);
  const wuxingDistribution: HaomaPhoneAnalysis['wuxingDistribution'] = [];
  for (const key of HAOMA_ELEMENTS) {
    if (distribution === null || distribution[key] === undefined) continue;
    const n = toNumber(distribution[key]);
    if (Number.isFinite(n) && n >= 0) wuxingDistribution.push({ key, value: Math.min(n, 1000) });
  }

  const fortune = asObject(o.overallFortune);
  const fortuneScores: HaomaPhoneAnalysis['fortuneScores'] = [];
  for (const key of HAOMA_FORTUNES) {
    const score = fortune === null ? null : clampHaomaScore(fortune[`${key}Score`]);
    if (score !== null) fortuneScores.push({ key, score });
  }

  const energy = asObject(o.energyField);
  return {
    phoneNumber,
    totalScore,
    overallRating: cleanHaomaText(o.overallRating, 80),
    dimensions,
    dominantElement: cleanHaomaText(wuxing?.dominantElement, 40),
    wuxingDistribution,
    fortuneScores,
    energyPositive: cleanHaomaTextList(energy?.positiveEffects),
    energyNegative: cleanHaomaTextList(energy?.negativeEffects),
    advantages: cleanHaomaTextList(o.advantages),
    disadvantages: cleanHaomaTextList(o.disadvantages),
    suggestions: cleanHaomaTextList(o.suggestions),
    suitableScenarios: cleanHaomaTextList(o.suitableScenarios),
    unsuitableScenarios: cleanHaomaTextList(o.unsuitableScenarios),
  };
}

/** The record's `analysisResult` (an object or its JSON text) as the view draws it. */
export function parseHaomaAnalysis(analysisResult: unknown): HaomaAnalysis {
  const root = readHaomaObject(analysisResult);
  if (root === null) return { phones: [], comparison: null, hasBaziInfo: false };
  const rawPhones = Array.isArray(root.phoneNumbersAnalysis) ? root.phoneNumbersAnalysis.slice(0, MAX_PHONES) : [];
  return {
    phones: rawPhones.map(parseHaomaPhoneAnalysis).filter((p): p is HaomaPhoneAnalysis => p !== null),
    comparison: readComparison(root.comparison),
    hasBaziInfo: root.hasBaziInfo === true,
  };
}

// ---- radar chart ----------------------------------------------------------

export const RADAR_SIZE = 250;
export const RADAR_CENTRE = 125;
export const RADAR_RADIUS = 76;
export const RADAR_RINGS = [0.25, 0.5, 0.75, 1] as const;

/** The point at fraction f of axis i (the first pointing up, the others clockwise). */
export function radarPoint(axis: number, fraction: number): { x: number; y: number } {
  const angle = ((-90 + (axis * 360) / HAOMA_DIMENSIONS.length) * Math.PI) / 180;
  return {
    x: RADAR_CENTRE + Math.cos(angle) * RADAR_RADIUS * fraction,
    y: RADAR_CENTRE + Math.sin(angle) * RADAR_RADIUS * fraction,
  };
}

const pointsText = (points: { x: number; y: number }[]): string =>
  points.map((p) => `${p.x.toFixed(2)},${p.y.toFixed(2)}`).join(' ');

/** The polygon through every axis at one fraction. */
export function radarRing(fraction: number): string {
  return pointsText(HAOMA_DIMENSIONS.map((_, i) => radarPoint(i, fraction)));
}

/** The value polygon: each dimension's score as a fraction of its axis, a missing one at the centre. */
export function radarValues(dimensions: HaomaPhoneAnalysis['dimensions']): string {
  return pointsText(
    HAOMA_DIMENSIONS.map((d, i) => radarPoint(i, (dimensions.find((x) => x.key === d.key)?.score ?? 0) / 100)),
  );
}

/** A label's position beyond the axis end, and its anchor by the side it stands on. */
export function radarLabel(axis: number): { x: number; y: number; anchor: 'start' | 'middle' | 'end' } {
  const p = radarPoint(axis, 1.24);
  return { x: p.x, y: p.y + 3, anchor: p.x < 115 ? 'end' : p.x > 135 ? 'start' : 'middle' };
}

/**
 * An element's value as the card shows it: at most two decimals, trailing
 * zeros dropped (a share of 0.1 + 0.2 reads 0.3, not 0.30000000000000004).
 */
export function elementValueText(value: number): string {
  return String(Math.round(value * 100) / 100);
}

/** An element bar's width in percent: its value over the largest value (at least 1). */
export function elementBarPercent(value: number, distribution: HaomaPhoneAnalysis['wuxingDistribution']): number {
  const largest = Math.max(1, ...distribution.map((d) => d.value));
  return (value / largest) * 100;
}
