import type { ChartRecord } from './chartRecord';

export const RECORD_CATEGORIES = [
  'default', 'family', 'relative', 'friend', 'lover', 'classmate', 'colleague', 'customer', 'acquaintance',
  'stranger', 'celebrity', 'case', 'other',
] as const;
export type RecordCategory = (typeof RECORD_CATEGORIES)[number];

export const RECORD_VIEWS = ['all', 'recent', 'pending'] as const;
export type RecordView = (typeof RECORD_VIEWS)[number];

export const RECENT_WINDOW_MS = 2_592_000_000;

// Lower-cased by the zh-CN rules, which are the root ones (ICU tailors
// lower-casing only for Turkish, Azeri and Lithuanian): the plain conversion
// gives the same text some ten times faster, which a search through ten
// thousand records feels.
function lower(text: string): string {
  return text.toLowerCase();
}

export function normalizeQuery(query: string): string {
  return lower(query.trim()).replace(/\s+/g, ' ');
}

// What a search looks through in a record, lower-cased once per record: a
// keystroke then searches ten thousand records in about a millisecond.
const searchTexts = new WeakMap<ChartRecord, string>();

function searchText(record: ChartRecord): string {
  let text = searchTexts.get(record);
  if (text === undefined) {
    text = lower(
      [record.name, record.gender, record.relation, record.birthDate, record.birthPlace, record.lunarDate, ...record.tags].join(' '),
    );
    searchTexts.set(record, text);
  }
  return text;
}

export function searchRecords(records: readonly ChartRecord[], query: string): ChartRecord[] {
  const needle = normalizeQuery(query);
  if (needle === '') return [...records];
  return records.filter((record) => searchText(record).includes(needle));
}

export function filterRecordsByView(records: readonly ChartRecord[], view: RecordView, now: number): ChartRecord[] {
  switch (view) {
    case 'all':
      return [...records];
    case 'pending':
      return records.filter((record) => record.status !== 'ready');
    case 'recent':
      return records.filter((record) => {
        const time = Date.parse(record.updatedAt);
        return !Number.isNaN(time) && time >= now - RECENT_WINDOW_MS;
      });
  }
}

export function visibleRecords(
  records: readonly ChartRecord[],
  category: RecordCategory,
  query: string,
  view: RecordView,
  now: number,
): ChartRecord[] {
  const byCategory = category === 'default' ? records : records.filter((record) => record.category === category);
  return filterRecordsByView(searchRecords(byCategory, query), view, now);
}

// Building an Intl formatter costs far more than using one, and a long record
// list labels every card: one formatter of each kind per language, kept.
const relativeFormats = new Map<string, Intl.RelativeTimeFormat>();
const dayMonthFormats = new Map<string, Intl.DateTimeFormat>();

export function relativeTimeFormat(language: string): Intl.RelativeTimeFormat {
  let format = relativeFormats.get(language);
  if (!format) {
    format = new Intl.RelativeTimeFormat(language, { numeric: 'auto' });
    relativeFormats.set(language, format);
  }
  return format;
}

export function dayMonthFormat(language: string): Intl.DateTimeFormat {
  let format = dayMonthFormats.get(language);
  if (!format) {
    format = new Intl.DateTimeFormat(language, { day: 'numeric', month: 'short' });
    dayMonthFormats.set(language, format);
  }
  return format;
}

export function relativeTimeLabel(timeText: string, language: string, now: number): string {
  const time = Date.parse(timeText);
  if (Number.isNaN(time)) return timeText;
  const relative = relativeTimeFormat(language);
  const minutes = Math.round((time - now) / 60_000);
  // Zero minutes reads as "now", which the formatter gives for zero seconds.
  if (minutes === 0) return relative.format(0, 'second');
  if (Math.abs(minutes) < 60) return relative.format(minutes, 'minute');
  const days = Math.round((time - now) / 86_400_000);
  if (Math.abs(days) <= 1) return relative.format(days === 0 ? 0 : days, 'day');
  return dayMonthFormat(language).format(new Date(time));
}
