import { formatLocalDate } from '../dates/localDates';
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

/** The text of a record that a search looks in. */
export type RecordSearchText = (record: ChartRecord) => string;

/** What any window shows of a record in its own words: the user's texts and the dates as stored. */
function ownTexts(record: ChartRecord): string {
  return [record.name, record.birthDate, record.birthPlace, record.lunarDate, ...record.tags].join(' ');
}

/**
 * What a record's card shows, to search in: the user's own texts, and the
 * gender, relation and status in the window's language (never the codes the
 * record stores), with the birth date also as the card writes it.
 */
export function recordSearchText(record: ChartRecord, t: (key: string) => string, language: string): string {
  const relation =
    record.relation === 'self'
      ? t('record.self')
      : record.relation !== 'default' && (RECORD_CATEGORIES as readonly string[]).includes(record.relation)
        ? t(`editor.category.${record.relation}`)
        : '';
  return [
    ownTexts(record),
    t(record.gender === '女' ? 'gender.female' : 'gender.male'),
    relation,
    t(`record.status.${record.status}`),
    formatLocalDate(record.birthDate.slice(0, 10), language),
  ].join(' ');
}

// The lower-cased search text of each record, kept for each way of reading
// it (one per window language): a keystroke then searches ten thousand
// records in about a millisecond instead of building every text again.
const searchTexts = new WeakMap<RecordSearchText, WeakMap<ChartRecord, string>>();

function searchText(record: ChartRecord, text: RecordSearchText): string {
  let texts = searchTexts.get(text);
  if (texts === undefined) {
    texts = new WeakMap();
    searchTexts.set(text, texts);
  }
  let found = texts.get(record);
  if (found === undefined) {
    found = lower(text(record));
    texts.set(record, found);
  }
  return found;
}

/** Records whose text holds the query; `text` should be one function per language, for its cache to hold. */
export function searchRecords(records: readonly ChartRecord[], query: string, text: RecordSearchText = ownTexts): ChartRecord[] {
  const needle = normalizeQuery(query);
  if (needle === '') return [...records];
  return records.filter((record) => searchText(record, text).includes(needle));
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
  text?: RecordSearchText,
): ChartRecord[] {
  const byCategory = category === 'default' ? records : records.filter((record) => record.category === category);
  return filterRecordsByView(searchRecords(byCategory, query, text), view, now);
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
