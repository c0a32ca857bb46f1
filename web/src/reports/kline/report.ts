// The life k-line report: JSON written by the server's AI service, read
// tolerantly into a bounded model. Bad parts are dropped one by one and
// missing numbers take their defaults, so a report with at least one usable
// luck period always draws.

export type KlineDirection = 'up' | 'down' | 'flat';

export interface KlineOhlc {
  open: number;
  high: number;
  low: number;
  close: number;
}

export interface KlineYear extends KlineOhlc {
  year: number;
  ganZhi: string;
  xiaoYun: string;
  age: number;
  summary: string;
}

export interface KlinePeriod extends KlineOhlc {
  startYear: number;
  endYear: number;
  ganZhi: string;
  startAge: number;
  endAge: number;
  summary: string;
  liunianList: KlineYear[];
}

export interface KlineHighlight {
  period: string;
  dayun: string;
  score: number;
  description: string;
}

export interface KlineLifePhase {
  name: string;
  period: string;
  score: number;
  description: string;
}

export interface KlineKeyInsights {
  strengths: string[];
  challenges: string[];
  advice: string[];
}

export interface KlineReportModel {
  dayunList: KlinePeriod[];
  generatedAt: string;
  keyInsights?: KlineKeyInsights;
  lifeIndex: { value: number; change: number; changeDirection: KlineDirection; code: string };
  lifePhaseSummary?: KlineLifePhase[];
  overallSummary: string;
  peakPeriod?: KlineHighlight;
  troughPeriod?: KlineHighlight;
}

export const KLINE_MAX_PERIODS = 10;
export const KLINE_MAX_YEARS = 10;
const MAX_PHASES = 12;
const MAX_LIST_ITEMS = 12;
const MIN_YEAR = 1800;
const MAX_YEAR = 2300;

type Json = Record<string, unknown>;

function asObject(value: unknown): Json | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Json) : null;
}

const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

/** A number read leniently: numbers, decimal texts (blank reads 0), true 1, false and null 0; else the default. */
function num(value: unknown, fallback: number): number {
  let n: number;
  if (typeof value === 'number') n = value;
  else if (typeof value === 'string') {
    const t = value.trim();
    if (t === '') n = 0;
    else if (DECIMAL.test(t)) n = Number(t);
    else return fallback;
  } else if (value === true) n = 1;
  else if (value === false || value === null) n = 0;
  else return fallback;
  return Number.isFinite(n) ? n : fallback;
}

const whole = (value: unknown, fallback: number): number => Math.trunc(num(value, fallback));

/** The first `limit` UTF-16 units of a text, never ending inside a surrogate pair. */
function cut(t: string, limit: number): string {
  if (t.length <= limit) return t;
  const head = t.slice(0, limit);
  const last = head.charCodeAt(head.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? head.slice(0, -1) : head;
}

/** A trimmed text of at most `limit` units; anything but a text reads as empty. */
const text = (value: unknown, limit: number): string => (typeof value === 'string' ? cut(value.trim(), limit) : '');

function textList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const out: string[] = [];
  for (const item of value) {
    const t = text(item, 500);
    if (t !== '') out.push(t);
    if (out.length === MAX_LIST_ITEMS) break;
  }
  return out;
}

const clamp = (n: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, n));
const score = (value: unknown): number => clamp(num(value, 0), 0, 100);
const oneDecimal = (n: number): number => Math.round(n * 10) / 10;

/** A member under either of its two spellings. */
const either = (o: Json, key: string, other: string): unknown => o[key] ?? o[other];

function readOhlc(entry: Json): KlineOhlc {
  const kline = asObject(entry.kline);
  const pick = (key: string): unknown => (kline !== null && kline[key] !== undefined && kline[key] !== null ? kline[key] : entry[key]);
  const open = num(pick('open'), 50);
  const close = num(pick('close'), 50);
  const high = Math.max(num(pick('high'), Math.max(open, close)), open, close);
  const low = Math.min(num(pick('low'), Math.min(open, close)), open, close);
  return { open, high, low, close };
}

function readYear(value: unknown): KlineYear | null {
  const o = asObject(value);
  if (o === null) return null;
  const year = whole(o.year, 0);
  const ganZhi = text(either(o, 'ganZhi', 'gan_zhi'), 8);
  if (year < MIN_YEAR || year > MAX_YEAR || ganZhi === '') return null;
  return {
    ...readOhlc(o),
    year,
    ganZhi,
    xiaoYun: text(either(o, 'xiaoYun', 'xiao_yun'), 8),
    age: Math.max(0, whole(o.age, 0)),
    summary: text(o.summary, 1000),
  };
}

function readPeriod(value: unknown, baseYear: number): KlinePeriod | null {
  const o = asObject(value);
  if (o === null) return null;
  const startYear = whole(either(o, 'startYear', 'start_year'), 0);
  const endYear = whole(either(o, 'endYear', 'end_year'), 0);
  const ganZhi = text(either(o, 'ganZhi', 'gan_zhi'), 8);
  if (startYear < MIN_YEAR || endYear < startYear || endYear > MAX_YEAR || ganZhi === '') return null;
  const rawYears = Array.isArray(o.liunianKlines) ? o.liunianKlines : Array.isArray(o.liunianList) ? o.liunianList : [];
  const liunianList: KlineYear[] = [];
  for (const raw of rawYears) {
    const year = readYear(raw);
    if (year !== null) liunianList.push(year);
    if (liunianList.length === KLINE_MAX_YEARS) break;
  }
  return {
    ...readOhlc(o),
    startYear,
    endYear,
    ganZhi,
    startAge: Math.max(0, whole(o.startAge, startYear - baseYear + 1)),
    endAge: Math.max(0, whole(o.endAge, endYear - baseYear + 1)),
    summary: text(o.summary, 1000),
    liunianList,
  };
}

function readHighlight(value: unknown): KlineHighlight | undefined {
  const o = asObject(value);
  if (o === null) return undefined;
  const period = text(o.period, 80);
  if (period === '') return undefined;
  return { period, dayun: text(o.dayun, 16), score: score(o.score), description: text(o.description, 1000) };
}

function readPhases(value: Json): KlineLifePhase[] {
  const phases = new Map<string, KlineLifePhase>();
  for (const [key, raw] of Object.entries(value).slice(0, MAX_PHASES)) {
    const o = asObject(raw);
    if (o === null) continue;
    const name = cut(key, 80);
    // A later phase whose cut name equals an earlier one replaces it in place.
    phases.set(name, { name, period: text(o.period, 80), score: score(o.score), description: text(o.description, 1000) });
  }
  return [...phases.values()];
}

function parseJson(content: unknown): unknown {
  if (typeof content !== 'string') return content;
  try {
    return JSON.parse(content) as unknown;
  } catch {
    return undefined;
  }
}

/** The report model of a k-line report's content (JSON text or a decoded value), or null when it is not one. */
export function parseKlineReport(content: unknown): KlineReportModel | null {
  const json = asObject(parseJson(content));
  if (json === null) return null;
  const summary = asObject(json.summary);
  const klineData = asObject(json.klineData);
  const rawPeriods: unknown[] = Array.isArray(json.dayunList)
    ? json.dayunList
    : klineData !== null && Array.isArray(klineData.dayunKlines)
      ? klineData.dayunKlines
      : [];

  // Ages count from the first period's start year, even when that period is refused.
  const first = asObject(rawPeriods[0]);
  const baseYear = first === null ? 0 : whole(either(first, 'startYear', 'start_year'), 0);
  const dayunList: KlinePeriod[] = [];
  for (const raw of rawPeriods) {
    const period = readPeriod(raw, baseYear);
    if (period !== null) dayunList.push(period);
    if (dayunList.length === KLINE_MAX_PERIODS) break;
  }
  const firstPeriod = dayunList[0];
  const lastPeriod = dayunList[dayunList.length - 1];
  if (firstPeriod === undefined || lastPeriod === undefined) return null;

  const indexObject = asObject(json.lifeIndex);
  let value: number;
  if (typeof json.lifeIndex === 'number') value = Number.isFinite(json.lifeIndex) ? json.lifeIndex : 50;
  else value = num(indexObject?.value ?? summary?.lifeIndex, 50);
  // A value in (0, 1] is a fraction of the whole.
  if (value > 0 && value <= 1) value *= 100;

  const firstClose = firstPeriod.close;
  const lastClose = lastPeriod.close;
  const relativeChange = (Math.abs(lastClose - firstClose) / Math.max(Math.abs(firstClose), 1)) * 100;
  const direction = indexObject?.changeDirection;

  const model: KlineReportModel = {
    dayunList,
    generatedAt: text(json.generatedAt, 128) || text(json.created_at, 128),
    lifeIndex: {
      value: oneDecimal(clamp(value, 0, 100)),
      change: oneDecimal(num(indexObject?.change, relativeChange)),
      changeDirection:
        direction === 'up' || direction === 'down' || direction === 'flat'
          ? direction
          : lastClose > firstClose
            ? 'up'
            : lastClose < firstClose
              ? 'down'
              : 'flat',
      code: text(indexObject?.code, 16) || 'LIFE',
    },
    overallSummary: text(summary?.coreMessage, 8000) || text(json.overallSummary, 8000),
  };
  const peak = readHighlight(asObject(summary?.peakPeriod) ?? json.peakPeriod);
  if (peak !== undefined) model.peakPeriod = peak;
  const trough = readHighlight(asObject(summary?.troughPeriod) ?? json.troughPeriod);
  if (trough !== undefined) model.troughPeriod = trough;
  const insights = asObject(json.keyInsights);
  if (insights !== null) {
    model.keyInsights = {
      strengths: textList(insights.strengths),
      challenges: textList(insights.challenges),
      advice: textList(insights.advice),
    };
  }
  const phases = asObject(json.lifePhaseSummary);
  if (phases !== null) model.lifePhaseSummary = readPhases(phases);
  return model;
}
