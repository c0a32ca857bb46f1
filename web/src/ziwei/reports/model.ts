// The ziwei reports without React: the four report slots of a chart, the bazi
// id and birth data a report is ordered with, which report a slot shows, the
// history, merging pages, polling targets and the texts of statuses, titles,
// dates.
import { effectiveBirthWallTime, type BaziChartRecord } from '../../engine/calendar';
import type { ReportSummaryData, ZiweiBirthInfoInput } from '../../base/commands';
import { STATUS_COMPLETED, STATUS_FAILED, STATUS_GENERATING } from '../../reports/entries';

export const ZIWEI_REPORT_TYPES = [
  'ziwei_analysis',
  'ziwei_dayun_analysis',
  'ziwei_liunian_analysis',
  'ziwei_liuyue_analysis',
] as const;
export type ZiweiReportType = (typeof ZIWEI_REPORT_TYPES)[number];

export type ReportLayer = 'natal' | 'decadal' | 'yearly' | 'monthly';
export type DayDivideSetting = 'forward' | 'current';

export { reportDateText, STATUS_COMPLETED, STATUS_FAILED, STATUS_GENERATING, withEntryFirst } from '../../reports/entries';

export const REPORT_PAGE_SIZE = 50;

const LAYER_OF_TYPE: Readonly<Record<ZiweiReportType, ReportLayer>> = {
  ziwei_analysis: 'natal',
  ziwei_dayun_analysis: 'decadal',
  ziwei_liunian_analysis: 'yearly',
  ziwei_liuyue_analysis: 'monthly',
};

/** The label of each layer in the `ziwei` namespace. */
export const LAYER_LABEL_KEYS: Readonly<Record<ReportLayer, string>> = {
  natal: 'ziwei:controls.natal',
  decadal: 'ziwei:controls.decadal',
  yearly: 'ziwei:controls.annual',
  monthly: 'ziwei:controls.monthly',
};

export const LAYER_ICONS: Readonly<Record<ReportLayer, string>> = {
  natal: 'sparkles',
  decadal: 'clock',
  yearly: 'calendar',
  monthly: 'calendar',
};

/** Each layer's colour on its card and history rows: the board's colour of that layer. */
export const LAYER_TINTS: Readonly<Record<ReportLayer, string>> = {
  natal: '#7654a0',
  decadal: '#a87928',
  yearly: '#4d815e',
  monthly: '#4f6f9d',
};

export interface ZiweiReportSlot {
  layer: ReportLayer;
  reportType: ZiweiReportType;
  reportIndex: string;
  descriptionKey: string;
}

/** What the slots need of the workspace's chart snapshot. */
export interface SlotChart {
  palaces: readonly { earthlyBranch: string; decadal: { min: number } }[];
  horoscope: { decadal: { earthlyBranch: string } };
}

export function layerOfType(reportType: string): ReportLayer {
  return LAYER_OF_TYPE[reportType as ZiweiReportType] ?? 'natal';
}

const TARGET_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * One slot per chart layer. The decade's index is the first age of the decade
 * whose palace sits on the chart's decadal branch; the year and month are
 * those of the analysis date, or of today when it is not a date.
 */
export function ziweiReportSlots(chart: SlotChart, targetDate: string, now: Date = new Date()): ZiweiReportSlot[] {
  const m = TARGET_DATE.exec(targetDate);
  const year = m ? Number(m[1]) : now.getFullYear();
  const month = m ? Number(m[2]) : now.getMonth() + 1;
  const decade = chart.palaces.find((p) => p.earthlyBranch === chart.horoscope.decadal.earthlyBranch);
  return [
    { layer: 'natal', reportType: 'ziwei_analysis', reportIndex: '0', descriptionKey: 'ziwei:result.descNatal' },
    {
      layer: 'decadal',
      reportType: 'ziwei_dayun_analysis',
      reportIndex: String(decade ? decade.decadal.min : 0),
      descriptionKey: 'ziwei:result.descDayun',
    },
    { layer: 'yearly', reportType: 'ziwei_liunian_analysis', reportIndex: String(year), descriptionKey: 'ziwei:result.descLiunian' },
    {
      layer: 'monthly',
      reportType: 'ziwei_liuyue_analysis',
      reportIndex: `${year}-${month}`,
      descriptionKey: 'ziwei:result.descLiuyue',
    },
  ];
}

/** 0 for the account's own record, the server id of a saved record, none for an unsaved one. */
export function ziweiReportBaziId(record: Pick<BaziChartRecord, 'isDefault' | 'serverId'>): number | null {
  if (record.isDefault) return 0;
  const id = record.serverId;
  return typeof id === 'number' && Number.isSafeInteger(id) && id > 0 ? id : null;
}

export type BirthInfoRecord = Pick<
  BaziChartRecord,
  'birthDate' | 'birthLongitude' | 'birthTimezone' | 'gender' | 'isDST' | 'isSolarTime' | 'isUnknownTime' | 'name' | 'solarTime'
>;

const WALL_CLOCK = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})/;

/** The birth as a report or palace reading carries it; none without a usable wall clock or hour. */
export function ziweiReportBirthInfo(record: BirthInfoRecord, dayDivide: DayDivideSetting): ZiweiBirthInfoInput | null {
  const m = WALL_CLOCK.exec(effectiveBirthWallTime(record));
  if (!m || record.isUnknownTime) return null;
  const info: ZiweiBirthInfoInput = {
    year: Number(m[1]),
    month: Number(m[2]),
    day: Number(m[3]),
    hour: Number(m[4]),
    dayDivide,
    gender: record.gender === '女' ? 'female' : 'male',
    isUnknownTime: false,
    name: record.name,
  };
  if (typeof record.birthLongitude === 'number' && Number.isFinite(record.birthLongitude)) info.longitude = record.birthLongitude;
  return info;
}

/** The slot's newest report of the record: the highest id of its type and index. */
export function latestSlotReport(
  entries: readonly ReportSummaryData[],
  slot: Pick<ZiweiReportSlot, 'reportType' | 'reportIndex'>,
  baziId: number | null,
): ReportSummaryData | null {
  let found: ReportSummaryData | null = null;
  for (const e of entries) {
    if (e.reportType !== slot.reportType || e.reportIndex !== slot.reportIndex || e.baziId !== baziId) continue;
    if (found === null || e.id > found.id) found = e;
  }
  return found;
}

/** The record's ordered reports (never the unstarted ones), newest first. */
export function historyEntries(entries: readonly ReportSummaryData[], baziId: number | null): ReportSummaryData[] {
  if (baziId === null) return [];
  return entries.filter((e) => e.baziId === baziId && e.status !== 0).sort((a, b) => b.id - a.id);
}

/** Known entries keep their place, taking a newer copy with the same id; new ones follow in answer order. */
export function mergeEntries(
  shown: readonly ReportSummaryData[],
  incoming: readonly ReportSummaryData[],
): ReportSummaryData[] {
  const byId = new Map(incoming.map((e) => [e.id, e]));
  const merged = shown.map((e) => byId.get(e.id) ?? e);
  const known = new Set(shown.map((e) => e.id));
  for (const e of incoming) {
    if (known.has(e.id)) continue;
    known.add(e.id);
    merged.push(e);
  }
  return merged;
}

/** The ids being written, ascending, as one text so that polling restarts only when the set changes. */
export function generatingKey(entries: readonly ReportSummaryData[]): string {
  const ids = [...new Set(entries.filter((e) => e.status === STATUS_GENERATING && e.id > 0).map((e) => e.id))];
  return ids.sort((a, b) => a - b).join(',');
}

export function generatingIds(key: string): number[] {
  return key === '' ? [] : key.split(',').map(Number);
}

export function statusTextKey(status: number): string {
  if (status === STATUS_COMPLETED) return 'ziwei:status.completed';
  if (status === STATUS_GENERATING) return 'ziwei:result.generating';
  if (status === STATUS_FAILED) return 'ziweiDesktop.reportFailed';
  return 'ziwei:result.notGenerated';
}

type Translate = (key: string, options?: Record<string, unknown>) => string;

export function reportSlotTitle(t: Translate, layer: ReportLayer, reportIndex: string): string {
  const label = t(LAYER_LABEL_KEYS[layer]);
  if (layer === 'natal') return label;
  if (layer === 'decadal') return t('ziweiDesktop.decadalReportTitle', { type: label, age: reportIndex });
  return `${label} · ${reportIndex}`;
}

