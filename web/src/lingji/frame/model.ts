// The rules every Lingji record tool shares: the local filters of its saved
// records, the status labels and the time display.
import { formatInstant } from '../../base/dates/localDates';

/** The progress a photo reading shows the moment it starts. */
export const PROGRESS_AT_START = 8;

export type LingjiTool = 'qiming' | 'taohua' | 'hehun' | 'hehuo' | 'jiemeng' | 'haoma' | 'kline' | PhotoTool;

/** The tools whose record begins as an uploaded photo: palm and face readings, named by their module word. */
export type PhotoTool = 'palmistry' | 'physiognomy';

export function isPhotoTool(tool: LingjiTool): tool is PhotoTool {
  return tool === 'palmistry' || tool === 'physiognomy';
}

/** What the frame reads of every tool record. */
export interface LingjiRecord {
  id: number;
  status: number;
  createdAt: string;
  estimatedEndTime?: string | null;
  startTime?: string | null;
  answerContent?: unknown;
  analysisResult?: unknown;
}

export const STATUS_FAILED = -1;
export const STATUS_SAVED = 0;
export const STATUS_GENERATING = 1;
export const STATUS_COMPLETED = 2;

export type StatusLabel = 'saved' | 'generating' | 'completed' | 'failed';

export function statusLabel(status: number): StatusLabel {
  if (status === STATUS_COMPLETED) return 'completed';
  if (status === STATUS_GENERATING) return 'generating';
  if (status === STATUS_FAILED) return 'failed';
  return 'saved';
}

/** The status filter's choices, in the order the filter offers them. */
export const STATUS_FILTERS = ['all', STATUS_SAVED, STATUS_GENERATING, STATUS_COMPLETED, STATUS_FAILED] as const;
export type StatusFilter = 'all' | number;

// A photo reading has two statuses more: archived (a finished reading put
// away) and cancelled; any value outside -2..3 reads as pending.
export const STATUS_ARCHIVED = 3;
export const STATUS_CANCELLED = -2;
const PHOTO_STATUS_FILTERS: readonly StatusFilter[] = ['all', 0, 1, 2, 3, -1, -2];

export type PhotoStatusLabel = 'pending' | 'processing' | 'completed' | 'archived' | 'failed' | 'cancelled';

/** The word of a status in the tool's own scheme (the photo tools have six, the others four). */
export function toolStatusLabel(tool: LingjiTool, status: number): StatusLabel | PhotoStatusLabel {
  if (!isPhotoTool(tool)) return statusLabel(status);
  switch (status) {
    case STATUS_ARCHIVED:
      return 'archived';
    case STATUS_COMPLETED:
      return 'completed';
    case STATUS_GENERATING:
      return 'processing';
    case STATUS_FAILED:
      return 'failed';
    case STATUS_CANCELLED:
      return 'cancelled';
    default:
      return 'pending';
  }
}

/** The status filter's choices of a tool. */
export function statusFilters(tool: LingjiTool): readonly StatusFilter[] {
  return isPhotoTool(tool) ? PHOTO_STATUS_FILTERS : STATUS_FILTERS;
}

/** Where a record stands, as the result pane draws it. */
export type RecordStage = 'saved' | 'generating' | 'failed' | 'cancelled' | 'finished';

export function recordStage(tool: LingjiTool, status: number): RecordStage {
  if (status === STATUS_COMPLETED) return 'finished';
  if (status === STATUS_GENERATING) return 'generating';
  if (status === STATUS_FAILED) return 'failed';
  if (isPhotoTool(tool)) {
    if (status === STATUS_ARCHIVED) return 'finished';
    if (status === STATUS_CANCELLED) return 'cancelled';
  }
  return 'saved';
}

/** Whether following a record's report ends at this status. */
export function isFinalStatus(tool: LingjiTool, status: number): boolean {
  const stage = recordStage(tool, status);
  return stage === 'finished' || stage === 'failed' || stage === 'cancelled';
}

export interface RecordFilters {
  search: string;
  status: StatusFilter;
  /** "YYYY-MM-DD" or "". */
  startDate: string;
  endDate: string;
}

export const EMPTY_FILTERS: RecordFilters = { search: '', status: 'all', startDate: '', endDate: '' };

/** Midnight (or the last millisecond) of a "YYYY-MM-DD" day on this computer's clock; null when empty or malformed. */
export function dayBound(date: string, end: boolean): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (m === null) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 0, 0, 0, 0);
  if (end) d.setHours(23, 59, 59, 999);
  return d.getTime();
}

/** The records that pass the status, the dates and the search, in list order. */
export function filterRecords<R extends LingjiRecord>(
  list: readonly R[],
  filters: RecordFilters,
  searchText: (record: R) => string,
): R[] {
  const start = dayBound(filters.startDate, false);
  const end = dayBound(filters.endDate, true);
  const query = filters.search.trim().toLowerCase();
  return list.filter((record) => {
    if (filters.status !== 'all' && record.status !== filters.status) return false;
    const created = Date.parse(record.createdAt);
    // A record whose time does not read is never hidden by the dates.
    if (Number.isFinite(created)) {
      if (start !== null && created < start) return false;
      if (end !== null && created > end) return false;
    }
    return query === '' || searchText(record).toLowerCase().includes(query);
  });
}

/** The status a generation answer gives the record. The naming tool keeps a failure the server reports. */
export function generatedStatus(tool: LingjiTool, answered: number): number {
  // A photo reading keeps a finished status the server answers at once (completed or archived).
  if (isPhotoTool(tool)) return answered >= STATUS_COMPLETED && answered <= STATUS_ARCHIVED ? answered : STATUS_GENERATING;
  if (answered === STATUS_COMPLETED) return STATUS_COMPLETED;
  if (tool === 'qiming' && answered === STATUS_FAILED) return STATUS_FAILED;
  return STATUS_GENERATING;
}

/** Whether opening a record fetches its report first. */
export function fetchesOnOpen(tool: LingjiTool, record: LingjiRecord): boolean {
  if (tool === 'hehun' || tool === 'hehuo') {
    return record.status === STATUS_COMPLETED && record.answerContent == null && record.analysisResult == null;
  }
  // A photo reading has a reading to fetch unless it is pending or cancelled; a
  // failed one is fetched too, for what the server says about it.
  if (isPhotoTool(tool)) return record.status !== STATUS_SAVED && record.status !== STATUS_CANCELLED && record.status >= -2 && record.status <= 3;
  return record.status !== STATUS_SAVED && record.status !== STATUS_FAILED;
}

const RECORD_TIME: Intl.DateTimeFormatOptions = { year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit' };

/** A time as the window's language writes it, or the text's first 16 characters when it does not read. */
export function timeText(text: string | null | undefined, locale: string): string {
  const value = text ?? '';
  const ms = Date.parse(value);
  return formatInstant(ms, locale, RECORD_TIME) ?? formatInstant(ms, 'en', RECORD_TIME) ?? value.slice(0, 16).replace('T', ' ');
}

/** The eight pillar characters of a text, white space removed, when they are four stem-branch pairs. */
const STEMS = '甲乙丙丁戊己庚辛壬癸';
const BRANCHES = '子丑寅卯辰巳午未申酉戌亥';

export function isStemBranchPairs(text: string, pairs: number): boolean {
  const chars = [...text];
  if (chars.length !== pairs * 2) return false;
  return chars.every((c, i) => (i % 2 === 0 ? STEMS.includes(c) : BRANCHES.includes(c)));
}

export function compactBazi(text: string | null | undefined): string {
  return (text ?? '').replace(/\s+/gu, '');
}
