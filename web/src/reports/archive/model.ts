// The report archive's model: the nineteen report types, the one entry shape
// every family's records are brought to, how a page of one type is fetched,
// merged, filtered, and how a report is opened or its progress asked.
import {
  getBaziReport,
  getBaziReportProgress,
  getBiometricProgress,
  getBiometricReport,
  getDreamReport,
  getHaomaReport,
  getHehunReport,
  getHehuoReport,
  getKlineReport,
  getLiuyaoRecord,
  getQimingReport,
  getTaohuaReport,
  getZiweiReport,
  getZiweiReportProgress,
  listBaziReportsByType,
  listBiometricRecords,
  listDreamRecords,
  listHaomaRecords,
  listHehunRecords,
  listHehuoRecords,
  listKlineRecords,
  listLiuyaoRecords,
  listQimingRecords,
  listTaohuaRecords,
  listZiweiReports,
  type BiometricRecordData,
  type DreamRecordData,
  type HaomaRecordData,
  type HehunRecordData,
  type HehuoRecordData,
  type KlineRecordData,
  type LiuyaoRecordData,
  type QimingRecordData,
  type ReportSummaryData,
  type TaohuaRecordData,
} from '../../base/commands';
import { pagingGoesOn } from '../../base/hooks/pagedList';
import { qimingDisplayNames, qimingSubjectLine } from '../naming';

export type ArchiveFamily = 'bazi' | 'ziwei' | 'divination' | 'lingji';
export type ArchiveFamilyFilter = 'all' | ArchiveFamily;
export type ArchiveStatusFilter = 'all' | 'completed' | 'generating';

export interface ArchiveTypeInfo {
  family: ArchiveFamily;
  reportType: string;
  layer: string;
  labelKey: string;
  glyph: string;
}

/** The nineteen report types in display order. */
export const reportArchiveTypes: readonly ArchiveTypeInfo[] = [
  { family: 'bazi', reportType: 'bazi_analysis', layer: 'natal', labelKey: 'baziReports.type.natal', glyph: '八' },
  { family: 'bazi', reportType: 'dayun_analysis', layer: 'decadal', labelKey: 'baziReports.type.dayun', glyph: '八' },
  { family: 'bazi', reportType: 'liunian_analysis', layer: 'annual', labelKey: 'baziReports.type.liunian', glyph: '八' },
  { family: 'bazi', reportType: 'liuyue_analysis', layer: 'monthly', labelKey: 'baziReports.type.liuyue', glyph: '八' },
  { family: 'bazi', reportType: 'liuri_analysis', layer: 'daily', labelKey: 'baziReports.type.liuri', glyph: '八' },
  { family: 'ziwei', reportType: 'ziwei_analysis', layer: 'natal', labelKey: 'ziwei:controls.natal', glyph: '紫' },
  { family: 'ziwei', reportType: 'ziwei_dayun_analysis', layer: 'decadal', labelKey: 'ziwei:controls.decadal', glyph: '紫' },
  { family: 'ziwei', reportType: 'ziwei_liunian_analysis', layer: 'annual', labelKey: 'ziwei:controls.annual', glyph: '紫' },
  { family: 'ziwei', reportType: 'ziwei_liuyue_analysis', layer: 'monthly', labelKey: 'ziwei:controls.monthly', glyph: '紫' },
  { family: 'divination', reportType: 'najia_liuyao', layer: 'divination', labelKey: 'workshop.cloud.reportTitle', glyph: '卦' },
  { family: 'lingji', reportType: 'jiemeng', layer: 'dream', labelKey: 'jiemeng:title', glyph: '梦' },
  { family: 'lingji', reportType: 'qiming', layer: 'naming', labelKey: 'qiming:title', glyph: '名' },
  { family: 'lingji', reportType: 'haoma', layer: 'number', labelKey: 'haoma:title', glyph: '数' },
  { family: 'lingji', reportType: 'taohua', layer: 'romance', labelKey: 'taohua:title', glyph: '缘' },
  { family: 'lingji', reportType: 'hehun', layer: 'compatibility', labelKey: 'hehun:title', glyph: '合' },
  { family: 'lingji', reportType: 'hehuo', layer: 'partnership', labelKey: 'hehuo:title', glyph: '财' },
  { family: 'lingji', reportType: 'kline', layer: 'kline', labelKey: 'kline:title', glyph: '势' },
  { family: 'lingji', reportType: 'palmistry', layer: 'palm', labelKey: 'biometric:palmistry.title', glyph: '掌' },
  { family: 'lingji', reportType: 'physiognomy', layer: 'facial', labelKey: 'biometric:physiognomy.title', glyph: '相' },
];

export const ARCHIVE_FAMILIES: readonly ArchiveFamily[] = ['bazi', 'ziwei', 'lingji', 'divination'];

/** The row of a type; an unknown type falls back to the first row. */
export function archiveTypeInfo(reportType: string): ArchiveTypeInfo {
  return reportArchiveTypes.find((row) => row.reportType === reportType) ?? reportArchiveTypes[0]!;
}

export function isArchiveType(reportType: string): boolean {
  return reportArchiveTypes.some((row) => row.reportType === reportType);
}

/** The types of a family filter ("all": every type). */
export function archiveTypesOf(family: ArchiveFamilyFilter): string[] {
  return reportArchiveTypes.filter((row) => family === 'all' || row.family === family).map((row) => row.reportType);
}

export interface ReportArchiveEntry {
  family: ArchiveFamily;
  reportType: string;
  id: number;
  baziId: number;
  baziName: string | null;
  reportIndex: string;
  title: string | null;
  status: number;
  createdAt: string | null;
  estimatedEndTime: string | null;
}

export function archiveEntryKey(entry: Pick<ReportArchiveEntry, 'family' | 'reportType' | 'id'>): string {
  return `${entry.family}:${entry.reportType}:${entry.id}`;
}

const LINGJI_TYPES = new Set(['jiemeng', 'qiming', 'haoma', 'taohua', 'hehun', 'hehuo', 'kline', 'palmistry', 'physiognomy']);

export function isArchiveEntryCompleted(entry: Pick<ReportArchiveEntry, 'reportType' | 'status'>): boolean {
  if (entry.reportType === 'palmistry' || entry.reportType === 'physiognomy') return entry.status === 2 || entry.status === 3;
  return entry.status === 2;
}

export function isArchiveEntryGenerating(entry: Pick<ReportArchiveEntry, 'reportType' | 'status'>): boolean {
  if (LINGJI_TYPES.has(entry.reportType) || entry.reportType === 'najia_liuyao') return entry.status === 1;
  return entry.status === 0 || entry.status === 1;
}

// ---------------------------------------------------------------------------
// Records to entries

/** A trimmed text, or null for an absent or empty one. */
function textOrNull(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim();
  return text === '' ? null : text;
}

function trimmed(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

function idOr0(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

interface RecordBase {
  id: number;
  status: number;
  createdAt?: string | null;
  estimatedEndTime?: string | null;
}

function common(family: ArchiveFamily, reportType: string, record: RecordBase) {
  return {
    family,
    reportType,
    id: record.id,
    status: record.status,
    createdAt: record.createdAt ?? null,
    estimatedEndTime: record.estimatedEndTime ?? null,
  };
}

function joinNonEmpty(parts: readonly unknown[], separator: string): string {
  return parts.map(trimmed).filter((part) => part !== '').join(separator);
}

/** A bazi or ziwei report item as an entry. */
export function chartReportEntry(family: 'bazi' | 'ziwei', reportType: string, item: ReportSummaryData): ReportArchiveEntry {
  return {
    ...common(family, reportType, item),
    baziId: idOr0(item.baziId),
    baziName: textOrNull(item.baziName),
    reportIndex: typeof item.reportIndex === 'string' ? item.reportIndex : '',
    title: textOrNull(item.title),
  };
}

export function liuyaoEntry(record: LiuyaoRecordData): ReportArchiveEntry {
  return {
    ...common('divination', 'najia_liuyao', record),
    createdAt: textOrNull(record.createdAt) ?? textOrNull(record.qikeTime),
    baziId: 0,
    baziName: null,
    reportIndex: trimmed(record.categoryName),
    title: textOrNull(record.matter),
  };
}

type LingjiRecord =
  | DreamRecordData
  | QimingRecordData
  | HaomaRecordData
  | TaohuaRecordData
  | HehunRecordData
  | HehuoRecordData
  | KlineRecordData
  | BiometricRecordData;

/** A record of one of the lingji tools as an entry. */
export function lingjiEntry(reportType: string, record: LingjiRecord): ReportArchiveEntry {
  const base = common('lingji', reportType, record);
  switch (reportType) {
    case 'jiemeng': {
      const r = record as DreamRecordData;
      return { ...base, baziId: 0, baziName: null, reportIndex: '', title: textOrNull(r.dreamContent) };
    }
    case 'qiming': {
      const r = record as QimingRecordData;
      return {
        ...base,
        baziId: idOr0(r.baziId),
        baziName: textOrNull(r.nickname),
        reportIndex: qimingSubjectLine(r),
        title: textOrNull(qimingDisplayNames(r).filter((n) => n !== '').join(' · ')),
      };
    }
    case 'haoma': {
      const r = record as HaomaRecordData;
      return {
        ...base,
        baziId: idOr0(r.baziId),
        baziName: textOrNull(r.nickname),
        reportIndex: trimmed(r.nickname),
        title: textOrNull(joinNonEmpty(r.phoneNumbers ?? [], ' · ')),
      };
    }
    case 'taohua': {
      const r = record as TaohuaRecordData;
      return {
        ...base,
        baziId: idOr0(r.baziId),
        baziName: textOrNull(r.personName),
        reportIndex: textOrNull(r.userMessage) ?? (r.personBazi ?? []).join(''),
        title: textOrNull(r.personName),
      };
    }
    case 'hehun': {
      const r = record as HehunRecordData;
      const names = textOrNull(joinNonEmpty([r.person1?.nickname, r.person2?.nickname], ' × '));
      return {
        ...base,
        baziId: idOr0(r.person1?.baziId) || idOr0(r.person2?.baziId),
        baziName: names,
        reportIndex: joinNonEmpty([r.person1?.bazi, r.person2?.bazi, r.matchLevel], ' · '),
        title: names,
      };
    }
    case 'hehuo': {
      const r = record as HehuoRecordData;
      const persons = r.persons ?? [];
      const names = textOrNull(joinNonEmpty(persons.map((p) => p.nickname), ' · '));
      const score = typeof r.matchScore === 'number' && Number.isFinite(r.matchScore) ? `${Math.round(r.matchScore)}/100` : '';
      return {
        ...base,
        baziId: persons.map((p) => idOr0(p.baziId)).find((id) => id !== 0) ?? 0,
        baziName: names,
        reportIndex: joinNonEmpty([r.partnershipType, score], ' · '),
        title: names,
      };
    }
    case 'kline': {
      const r = record as KlineRecordData;
      return {
        ...base,
        baziId: idOr0(r.baziId),
        baziName: textOrNull(r.personName),
        reportIndex: (r.personBazi ?? []).join(''),
        title: textOrNull(r.personName),
      };
    }
    default: {
      const r = record as BiometricRecordData;
      const name = textOrNull(r.baziSnapshot?.name);
      return {
        ...base,
        baziId: idOr0(r.baziId),
        baziName: name,
        reportIndex: textOrNull(r.userMessage) ?? textOrNull(r.baziSnapshot?.bazi) ?? '',
        title: name,
      };
    }
  }
}

// ---------------------------------------------------------------------------
// Pages

export interface ArchivePage {
  reportType: string;
  entries: ReportArchiveEntry[];
  limit: number;
  page: number;
  total: number;
  totalPages: number;
}

export interface PageInfo {
  limit: number;
  page: number;
  total: number;
  totalPages: number;
}

interface StatusCursor {
  lastId: number | null;
  hasMore: boolean;
}

/**
 * The list cursors of the types paged by `lastId`: one per status for the
 * types asked per status, one per type for the others.
 */
export class ArchiveCursors {
  private readonly byKey = new Map<string, StatusCursor>();

  get(reportType: string, status: number | null): StatusCursor | undefined {
    return this.byKey.get(`${reportType}:${status ?? ''}`);
  }

  set(reportType: string, status: number | null, cursor: StatusCursor): void {
    this.byKey.set(`${reportType}:${status ?? ''}`, cursor);
  }

  reset(reportType: string): void {
    for (const key of [...this.byKey.keys()]) if (key.startsWith(`${reportType}:`)) this.byKey.delete(key);
  }
}

/** A wrapper that answers nothing means there is no desktop host. */
export class NoDesktopHostError extends Error {
  constructor() {
    super('');
    this.name = 'NoDesktopHostError';
  }
}

export const INVALID_TYPE = 'INVALID_REPORT_ARCHIVE_TYPE';

function need<T>(answer: T | null | undefined): T {
  if (answer === undefined || answer === null) throw new NoDesktopHostError();
  return answer;
}

interface CursorPage<T> {
  hasMore: boolean;
  items: T[];
  lastId: number | null;
  limit: number;
  total: number;
}

const PER_STATUS_LISTS: Record<string, (args: { lastId: number | null; limit: number; locale: string; status: number }) => Promise<CursorPage<LingjiRecord | LiuyaoRecordData> | undefined>> = {
  jiemeng: (args) => listDreamRecords(args),
  qiming: (args) => listQimingRecords(args),
  haoma: (args) => listHaomaRecords(args),
  taohua: (args) => listTaohuaRecords(args),
  najia_liuyao: (args) => listLiuyaoRecords(args),
};

const JOINED_LISTS: Record<string, (args: { lastId: number | null; limit: number; locale: string }) => Promise<CursorPage<LingjiRecord> | undefined>> = {
  hehun: (args) => listHehunRecords({ ...args, status: '1,2' }),
  hehuo: (args) => listHehuoRecords({ ...args, status: '1,2' }),
  kline: (args) => listKlineRecords({ ...args, status: '1,2' }),
  palmistry: (args) => listBiometricRecords({ ...args, module: 'palmistry', status: '1,2,3' }),
  physiognomy: (args) => listBiometricRecords({ ...args, module: 'physiognomy', status: '1,2,3' }),
};

/** Where a list goes on after answering a request sent with `sent`, by the rules every cursor list keeps. */
function nextCursor(sent: number | null, answer: CursorPage<unknown>): StatusCursor {
  return { lastId: answer.lastId, hasMore: pagingGoesOn(sent, { hasMore: answer.hasMore, cursor: answer.lastId }) };
}

function recordEntry(reportType: string, record: LingjiRecord | LiuyaoRecordData): ReportArchiveEntry {
  return reportType === 'najia_liuyao' ? liuyaoEntry(record as LiuyaoRecordData) : lingjiEntry(reportType, record as LingjiRecord);
}

/** One page of one report type. */
export async function fetchArchivePage(reportType: string, page: number, locale: string, cursors: ArchiveCursors): Promise<ArchivePage> {
  const perStatus = PER_STATUS_LISTS[reportType];
  if (perStatus) {
    const limit = reportType === 'najia_liuyao' ? 20 : 30;
    if (page <= 1) cursors.reset(reportType);
    const statuses = [1, 2].filter((status) => page <= 1 || cursors.get(reportType, status)?.hasMore === true);
    const answers = await Promise.all(
      statuses.map(async (status) => {
        const lastId = page <= 1 ? null : (cursors.get(reportType, status)?.lastId ?? null);
        return { status, lastId, answer: need(await perStatus({ lastId, limit, locale, status })) };
      }),
    );
    for (const { status, lastId, answer } of answers) cursors.set(reportType, status, nextCursor(lastId, answer));
    const more = [1, 2].some((status) => cursors.get(reportType, status)?.hasMore === true);
    return {
      reportType,
      entries: answers.flatMap(({ answer }) => answer.items.map((item) => recordEntry(reportType, item))),
      limit,
      page,
      total: page <= 1 ? answers.reduce((sum, { answer }) => sum + answer.total, 0) : 0,
      totalPages: more ? page + 1 : page,
    };
  }
  const joined = JOINED_LISTS[reportType];
  if (joined) {
    if (page <= 1) cursors.reset(reportType);
    const lastId = page <= 1 ? null : (cursors.get(reportType, null)?.lastId ?? null);
    const answer = need(await joined({ lastId, limit: 30, locale }));
    const cursor = nextCursor(lastId, answer);
    cursors.set(reportType, null, cursor);
    return {
      reportType,
      entries: answer.items.map((item) => recordEntry(reportType, item)),
      limit: answer.limit,
      page,
      total: page <= 1 ? answer.total : 0,
      totalPages: cursor.hasMore ? page + 1 : page,
    };
  }
  const info = isArchiveType(reportType) ? archiveTypeInfo(reportType) : null;
  if (info?.family === 'bazi' || info?.family === 'ziwei') {
    const answer = need(
      info.family === 'bazi'
        ? await listBaziReportsByType({ limit: 30, locale, page, reportType })
        : await listZiweiReports({ limit: 20, locale, page, reportType }),
    );
    return {
      reportType,
      entries: answer.items.map((item) => chartReportEntry(info.family as 'bazi' | 'ziwei', reportType, item)),
      limit: answer.limit,
      page: answer.page,
      total: answer.total,
      totalPages: answer.totalPages,
    };
  }
  throw new Error(INVALID_TYPE);
}

/** Times without a zone are read as the server writes them ("YYYY-MM-DD HH:MM:SS"). */
export function archiveTime(value: string | null): number {
  if (value === null) return Number.NaN;
  const text = value.trim();
  if (text === '') return Number.NaN;
  return Date.parse(/^\d{4}-\d{2}-\d{2} \d/.test(text) ? text.replace(' ', 'T') : text);
}

function sortTime(entry: ReportArchiveEntry): number {
  const time = archiveTime(entry.createdAt);
  return Number.isFinite(time) ? time : 0;
}

/** Old and new entries keyed as one list (or the new ones alone), newest first, then the larger id. */
export function mergeArchiveEntries(
  old: readonly ReportArchiveEntry[],
  fresh: readonly ReportArchiveEntry[],
  replace: boolean,
): ReportArchiveEntry[] {
  const byKey = new Map<string, ReportArchiveEntry>();
  if (!replace) for (const entry of old) byKey.set(archiveEntryKey(entry), entry);
  for (const entry of fresh) byKey.set(archiveEntryKey(entry), entry);
  // Each entry's time read once, not at every comparison of the sort.
  const timed = [...byKey.values()].map((entry) => ({ entry, time: sortTime(entry) }));
  timed.sort((a, b) => b.time - a.time || b.entry.id - a.entry.id);
  return timed.map(({ entry }) => entry);
}

export function filterArchiveEntries(
  entries: readonly ReportArchiveEntry[],
  family: ArchiveFamilyFilter,
  type: string,
  status: ArchiveStatusFilter,
  query: string,
  label: (reportType: string) => string,
): ReportArchiveEntry[] {
  const needle = query.trim().toLowerCase();
  // Nineteen labels at most, each looked up once rather than once per entry.
  const labels = new Map<string, string>();
  const labelOf = (reportType: string) => {
    let text = labels.get(reportType);
    if (text === undefined) {
      text = label(reportType).toLowerCase();
      labels.set(reportType, text);
    }
    return text;
  };
  return entries.filter((entry) => {
    if (family !== 'all' && entry.family !== family) return false;
    if (type !== 'all' && entry.reportType !== type) return false;
    if (status === 'completed' && !isArchiveEntryCompleted(entry)) return false;
    if (status === 'generating' && !isArchiveEntryGenerating(entry)) return false;
    if (needle === '') return true;
    return (
      [entry.title, entry.baziName, entry.reportIndex].some((text) => text !== null && text.toLowerCase().includes(needle)) ||
      labelOf(entry.reportType).includes(needle)
    );
  });
}

// ---------------------------------------------------------------------------
// Progress and opening

export interface ArchiveProgress {
  /** The progress percentage given, if any. */
  progress: number | null;
  /** The entry as the answer leaves it, when the answer gives a status. */
  entry: ReportArchiveEntry | null;
}

function withStatus(entry: ReportArchiveEntry, status: number, estimatedEndTime?: string | null): ReportArchiveEntry {
  return { ...entry, status, estimatedEndTime: estimatedEndTime ?? entry.estimatedEndTime };
}

const LINGJI_READERS: Record<string, (id: number, locale: string) => Promise<LingjiRecord | undefined>> = {
  jiemeng: getDreamReport,
  qiming: getQimingReport,
  haoma: getHaomaReport,
  taohua: getTaohuaReport,
  hehun: getHehunReport,
  hehuo: getHehuoReport,
};

/** Asks how far one report being written has come. */
export async function fetchArchiveProgress(entry: ReportArchiveEntry, locale: string): Promise<ArchiveProgress> {
  const { reportType, id } = entry;
  const reader = LINGJI_READERS[reportType];
  if (reader) {
    const record = need(await reader(id, locale));
    return { progress: record.status === 2 ? 100 : 32, entry: lingjiEntry(reportType, record) };
  }
  if (reportType === 'kline') {
    const answer = need(await getKlineReport(id, locale));
    return { progress: answer.status === 2 ? 100 : 32, entry: withStatus(entry, answer.status, answer.estimatedEndTime) };
  }
  if (reportType === 'palmistry' || reportType === 'physiognomy') {
    const answer = need(await getBiometricProgress(reportType, id, locale));
    return { progress: answer.progress, entry: withStatus(entry, answer.status, answer.estimatedEndTime) };
  }
  if (reportType === 'najia_liuyao') {
    const record = need(await getLiuyaoRecord(id, locale));
    return { progress: record.status === 2 ? 100 : record.status === 1 ? 68 : 24, entry: liuyaoEntry(record) };
  }
  const answer = need(
    entry.family === 'bazi' ? await getBaziReportProgress(id, reportType, locale) : await getZiweiReportProgress(id, locale),
  );
  return { progress: answer.progressPercentage, entry: withStatus(entry, answer.status) };
}

export interface OpenedArchiveReport {
  entry: ReportArchiveEntry;
  content: unknown;
}

/** Fetches a completed report's text, with its entry as the answer leaves it. */
export async function fetchArchiveReport(entry: ReportArchiveEntry, locale: string): Promise<OpenedArchiveReport> {
  const { reportType, id } = entry;
  if (reportType === 'jiemeng') {
    const record = need(await getDreamReport(id, locale));
    return { entry: lingjiEntry(reportType, record), content: record.answerContent };
  }
  const reader = LINGJI_READERS[reportType];
  if (reader) {
    const record = need(await reader(id, locale)) as Exclude<LingjiRecord, DreamRecordData | KlineRecordData | BiometricRecordData>;
    return { entry: lingjiEntry(reportType, record), content: record.answerContent ?? record.analysisResult };
  }
  if (reportType === 'kline') {
    const answer = need(await getKlineReport(id, locale));
    return { entry: withStatus(entry, answer.status, answer.estimatedEndTime), content: answer.answerContent };
  }
  if (reportType === 'palmistry' || reportType === 'physiognomy') {
    const record = need(await getBiometricReport(reportType, id, locale));
    return { entry: lingjiEntry(reportType, record), content: record.narrativeMarkdown ?? '' };
  }
  if (reportType === 'najia_liuyao') {
    const record = need(await getLiuyaoRecord(id, locale));
    return { entry: liuyaoEntry(record), content: record.answerContent };
  }
  const answer = need(
    entry.family === 'bazi' ? await getBaziReport(entry.baziId, id, reportType, locale) : await getZiweiReport(id, locale),
  );
  const { answerContent, ...summary } = answer;
  return { entry: chartReportEntry(entry.family as 'bazi' | 'ziwei', reportType, { ...toSummary(entry), ...summary }), content: answerContent };
}

function toSummary(entry: ReportArchiveEntry): ReportSummaryData {
  return {
    baziId: entry.baziId,
    baziName: entry.baziName,
    createdAt: entry.createdAt,
    estimatedEndTime: entry.estimatedEndTime,
    id: entry.id,
    reportIndex: entry.reportIndex,
    reportType: entry.reportType,
    status: entry.status,
    title: entry.title,
  };
}

/** Whether a secondary text is worth showing: not empty and not "0". */
export function shownIndex(reportIndex: string): boolean {
  const text = reportIndex.trim();
  return text !== '' && text !== '0';
}
