// The geometry of the k-line candle chart and its colours, kept apart from
// the drawing so that the numbers can be checked without a document. All
// lengths are SVG user units.

import type { KlineOhlc } from './report';

export const CHART_HEIGHT = 300;
export const PLOT_LEFT = 46;
export const PLOT_RIGHT = 18;
export const PLOT_TOP = 20;
export const PLOT_BOTTOM = 226;
export const PLOT_HEIGHT = PLOT_BOTTOM - PLOT_TOP;
export const RANGE_BASE = 260;
const RANGE_HEIGHT = 22;

export const RISE_GREEN = '#24955d';
export const FALL_RED = '#c44738';

/**
 * Rise and fall colours of an interface language (one of the seven codes):
 * readers of Chinese, Japanese and Korean know a rise in red, the others in green.
 */
export function klineColors(locale: string): { rise: string; fall: string } {
  return locale === 'en' || locale === 'es' || locale === 'th'
    ? { rise: RISE_GREEN, fall: FALL_RED }
    : { rise: FALL_RED, fall: RISE_GREEN };
}

export const isRising = (c: Pick<KlineOhlc, 'open' | 'close'>): boolean => c.close >= c.open;

export type GanzhiElement = 'wood' | 'fire' | 'earth' | 'metal' | 'water';

const ELEMENT_OF: Readonly<Record<string, GanzhiElement>> = {
  甲: 'wood', 乙: 'wood', 寅: 'wood', 卯: 'wood',
  丙: 'fire', 丁: 'fire', 巳: 'fire', 午: 'fire',
  戊: 'earth', 己: 'earth', 辰: 'earth', 戌: 'earth', 丑: 'earth', 未: 'earth',
  庚: 'metal', 辛: 'metal', 申: 'metal', 酉: 'metal',
  壬: 'water', 癸: 'water', 亥: 'water', 子: 'water',
};

/** The element of a stem or branch character, or null for any other character. */
export function ganzhiElement(ch: string): GanzhiElement | null {
  return Object.hasOwn(ELEMENT_OF, ch) ? ELEMENT_OF[ch]! : null;
}

export interface CandleLayout {
  centre: number;
  rising: boolean;
  wick: { y1: number; y2: number };
  body: { x: number; y: number; height: number };
  range: { x: number; y: number; height: number };
  slotX: number;
}

export interface ChartLayout {
  width: number;
  slot: number;
  axisBottom: number;
  span: number;
  /** The five grid values from the axis bottom to its top. */
  grid: { value: number; y: number }[];
  candles: CandleLayout[];
  y: (value: number) => number;
}

/**
 * The largest value the axis is built from: values this far apart still give
 * a finite span and margin (the span stays below 0.7 of the largest double).
 */
const AXIS_LIMIT = Number.MAX_VALUE / 4;

/** A value brought onto what the axis can hold: NaN to the bottom, the rest clamped. */
const onAxis = (v: number): number => (Number.isNaN(v) ? -AXIS_LIMIT : Math.min(AXIS_LIMIT, Math.max(-AXIS_LIMIT, v)));

/** The layout of n candles: width, slots, value axis, grid and each candle's shapes. */
export function chartLayout(candles: readonly KlineOhlc[]): ChartLayout {
  const n = candles.length;
  const width = Math.max(720, 76 + 64 * n);
  const slot = (width - PLOT_LEFT - PLOT_RIGHT) / Math.max(n, 1);

  const values = candles.flatMap((c) => [c.high, c.low]).filter(Number.isFinite).map(onAxis);
  const lo = values.length === 0 ? 0 : Math.min(...values);
  const hi = values.length === 0 ? 100 : Math.max(...values);
  const margin = Math.max(2, 0.12 * (hi - lo));
  const axisBottom = lo - margin;
  const span = Math.max(1, hi + margin - axisBottom);
  // A value outside the axis (one beyond what it holds, or not finite) is drawn at its edge.
  const axisTop = axisBottom + span;
  const y = (v: number): number => {
    const at = Number.isNaN(v) ? axisBottom : Math.min(axisTop, Math.max(axisBottom, v));
    return PLOT_BOTTOM - ((at - axisBottom) / span) * PLOT_HEIGHT;
  };

  const grid = [0, 0.25, 0.5, 0.75, 1].map((f) => {
    const value = axisBottom + span * f;
    return { value, y: y(value) };
  });

  const spread = (c: KlineOhlc): number => Math.max(0, onAxis(c.high) - onAxis(c.low));
  const widest = Math.max(1, ...candles.map(spread));
  const layouts = candles.map((c, i): CandleLayout => {
    const centre = PLOT_LEFT + slot * i + slot / 2;
    const top = y(Math.max(c.open, c.close));
    const rangeHeight = Math.max(2, (spread(c) / widest) * RANGE_HEIGHT);
    return {
      centre,
      rising: isRising(c),
      wick: { y1: y(c.high), y2: y(c.low) },
      body: { x: centre - 9, y: top, height: Math.max(3, y(Math.min(c.open, c.close)) - top) },
      range: { x: centre - 8, y: RANGE_BASE - rangeHeight, height: rangeHeight },
      slotX: PLOT_LEFT + slot * i,
    };
  });
  return { width, slot, axisBottom, span, grid, candles: layouts, y };
}
