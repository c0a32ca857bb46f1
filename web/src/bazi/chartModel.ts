// What the chart sheet shows, worked out without React: the shown record under
// the display settings, its columns in order, the explorer's hour slots and the
// labels of the cells. The components only draw what these functions answer.
import {
  applyChartSettings,
  palacePillars,
  rechartAtWallClock,
  type BaziChartRecord,
  type PillarCell,
} from '../engine/calendar';
import { analyzePillar, type PillarAnalysis } from '../engine/bazi';
import { DAY_MASTER, PLACEHOLDER, isStem, tenGodOf } from '../engine/ganzhi';
import type { BaziChartSettings } from '../base/chartSettings';

export type DisplayGroup = 'natal' | 'moving' | 'auxiliary';

export interface ChartPillar {
  stem: string;
  branch: string;
  label: string;
  tenGod?: string;
  element?: string;
}

export type ChartColumn = PillarAnalysis<ChartPillar> & {
  displayGroup: DisplayGroup;
  sourceIndex: number;
};

export type InspectionKind =
  | 'tenGod'
  | 'stem'
  | 'branch'
  | 'hidden'
  | 'growth'
  | 'selfSeat'
  | 'nayin'
  | 'shenSha'
  | 'stemRelations'
  | 'branchRelations';

export interface Inspection {
  key: string;
  kind: InspectionKind;
  label: string;
  recordId: string;
  pillar?: ChartColumn;
  pillarIndex?: number;
  value?: string;
  relations?: string[];
}

// The bright hues draw the large stem and branch glyphs and decoration (dots,
// rims); text under 18 px is written in the darker ink of the same hue.
export { ELEMENT_COLOURS, ELEMENT_TEXT_COLOURS } from '../base/styles/elementColours';
export const LEGEND_ORDER = ['土', '木', '水', '火', '金'] as const;

/** The thirteen double-hour slots of the explorer: branch, the hour its pillars are computed at, the range shown. */
export const HOUR_SLOTS: readonly { branch: string; hour: number; range: string }[] = [
  { branch: '子', hour: 0, range: '23–01' },
  { branch: '丑', hour: 1, range: '01–03' },
  { branch: '寅', hour: 3, range: '03–05' },
  { branch: '卯', hour: 5, range: '05–07' },
  { branch: '辰', hour: 7, range: '07–09' },
  { branch: '巳', hour: 9, range: '09–11' },
  { branch: '午', hour: 11, range: '11–13' },
  { branch: '未', hour: 13, range: '13–15' },
  { branch: '申', hour: 15, range: '15–17' },
  { branch: '酉', hour: 17, range: '17–19' },
  { branch: '戌', hour: 19, range: '19–21' },
  { branch: '亥', hour: 21, range: '21–23' },
  { branch: '子', hour: 23, range: '23–24' },
];

/** The explorer's first hour slot for a birth date text "YYYY-MM-DD HH:MM". */
export function initialHourSlot(birthDate: string): number {
  const m = /^\d{4}-\d{2}-\d{2}[ T](\d{2}):\d{2}/.exec(birthDate);
  if (!m) return 0;
  const h = Number(m[1]);
  if (h === 23) return 12;
  if (h === 0) return 0;
  return Math.min(11, Math.floor((h + 1) / 2));
}

/** The record as the chart shows it: its pillars recomputed under the settings. */
export function shownRecord(record: BaziChartRecord, settings: BaziChartSettings): BaziChartRecord {
  return applyChartSettings(record, settings);
}

/** The explored moment's date: the birth date plus `offset` days ("2000-01-01" for a malformed birth date). */
export function exploredDate(birthDate: string, offset: number): string {
  const day = /^\d{4}-\d{2}-\d{2}/.test(birthDate) ? birthDate.slice(0, 10) : '2000-01-01';
  const [y, m, d] = day.split('-').map(Number) as [number, number, number];
  const at = new Date(Date.UTC(y, m - 1, d + offset));
  return at.toISOString().slice(0, 10);
}

/** The record charted at an explored day and hour slot, the hour-unknown flag kept. */
export function exploredRecord(
  record: BaziChartRecord,
  offset: number,
  slot: number,
  settings: BaziChartSettings,
): BaziChartRecord {
  const hour = HOUR_SLOTS[slot]?.hour ?? 0;
  const wall = `${exploredDate(record.birthDate, offset)} ${String(hour).padStart(2, '0')}:00`;
  return rechartAtWallClock(record, wall, settings);
}

export interface ColumnOptions {
  record: BaziChartRecord;
  referenceStem: string;
  detailed: boolean;
  showTmsZhu: boolean;
  reverseZhuOrder: boolean;
  lateZiSect: boolean;
  taiJi: boolean;
  /** The luck columns chosen in the navigator, in level order. */
  moving: readonly ChartPillar[];
  /** Each luck column's timeframe, by index. */
  movingTimeframes?: readonly (string | undefined)[];
}

/** The sheet's columns: natal, then the extra ones (or the other way round when reversed). */
export function chartColumns(options: ColumnOptions): ChartColumn[] {
  const { record, referenceStem: r, taiJi } = options;
  const bazi = record.bazi;
  const natal: ChartColumn[] = record.pillars.map((cell: PillarCell, i) => ({
    ...analyzePillar<ChartPillar>(r, { ...cell }, undefined, {
      bazi,
      pillarIndex: i + 1,
      ...(taiJi && i === 2 ? { selfSeatStem: r } : {}),
    }),
    displayGroup: 'natal' as const,
    sourceIndex: i,
  }));
  if (!options.detailed) return natal;
  let extra: ChartColumn[];
  if (options.showTmsZhu) {
    extra = palacePillars(record, options.lateZiSect).map((cell, i) => ({
      ...analyzePillar<ChartPillar>(r, { ...cell }, undefined, { bazi, pillarIndex: 5 + i }),
      displayGroup: 'auxiliary' as const,
      sourceIndex: i,
    }));
  } else {
    extra = options.moving.map((pillar, i) => ({
      ...analyzePillar<ChartPillar>(r, { ...pillar }, options.movingTimeframes?.[i], { bazi, pillarIndex: 5 + i }),
      displayGroup: 'moving' as const,
      sourceIndex: i,
    }));
  }
  return options.reverseZhuOrder ? [...extra, ...natal] : [...natal, ...extra];
}

/** The index an inspection gives a column: 0–3 for the natal pillars, 4 + its index for any other. */
export function pillarIndexOf(column: ChartColumn): number {
  return column.displayGroup === 'natal' ? column.sourceIndex : 4 + column.sourceIndex;
}

/** What the ten-god row reads for a column. */
export function tenGodCell(column: ChartColumn, record: BaziChartRecord, taiJi: boolean, pivot: string): string {
  if (taiJi) return tenGodOf(pivot, column.stem);
  if (column.displayGroup === 'natal' && column.sourceIndex === 2) return DAY_MASTER;
  const dayStem = record.pillars[2]?.stem ?? '';
  if (!isStem(column.stem) || !isStem(dayStem)) return PLACEHOLDER;
  return tenGodOf(dayStem, column.stem);
}

/** The desktop key of a column label, or null for a label shown as it is. */
export const COLUMN_LABEL_KEYS: Readonly<Record<string, string>> = {
  年柱: 'chart.pillar.year',
  月柱: 'chart.pillar.month',
  日柱: 'chart.pillar.day',
  时柱: 'chart.pillar.hour',
  大运: 'chart.pillar.decade',
  流年: 'chart.pillar.annual',
  流月: 'chart.pillar.fortuneMonth',
  流日: 'chart.pillar.fortuneDay',
  流时: 'chart.pillar.fortuneHour',
  身宫: 'chart.pillar.bodyPalace',
  命宫: 'chart.pillar.lifePalace',
  胎元: 'chart.pillar.fetalOrigin',
};

export const NATAL_TIME_KEYS = ['chart.time.year', 'chart.time.month', 'chart.time.day', 'chart.time.hour'] as const;
