// The casting-time field's text and the dates the divination views show.
import { SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR } from '../../engine/calendar/range';
import { castInstantOf, castWallClockOf, parseLocalDateTime } from '../../engine/divination/castTime';

/** The local wall-clock time of `date` in the form a local date-time input holds: YYYY-MM-DDTHH:MM. */
export function toDateTimeInputValue(date: Date = new Date()): string {
  return new Date(date.getTime() - date.getTimezoneOffset() * 60_000).toISOString().slice(0, 16);
}

const LOCAL_FORM = /^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(?::\d{2})?$/;

/**
 * The date a text denotes: a casting-time text (no zone) is local time, any
 * other date text is read as the platform reads it. Nothing when it is not a
 * real date.
 */
export function parseDateTime(text: string | null | undefined): Date | null {
  const trimmed = (text ?? '').trim();
  if (trimmed === '') return null;
  if (LOCAL_FORM.test(trimmed)) return parseLocalDateTime(trimmed);
  const date = new Date(trimmed);
  return Number.isNaN(date.getTime()) ? null : date;
}

// One formatter per language, kept: building one costs far more than using it,
// and a chart or a history list formats many dates.
const dateTimeFormats = new Map<string, Intl.DateTimeFormat>();

/** The medium date and short time formatter of a language, made once. */
export function dateTimeFormat(locale: string): Intl.DateTimeFormat {
  let format = dateTimeFormats.get(locale);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' });
    dateTimeFormats.set(locale, format);
  }
  return format;
}

function formatDate(date: Date, locale: string): string {
  return dateTimeFormat(locale).format(date);
}

/** The date in the locale (medium date, short time); the text unchanged when it is not a date. */
export function formatDateTime(text: string | null | undefined, locale: string): string {
  const date = parseDateTime(text);
  return date ? formatDate(date, locale) : (text ?? '');
}

const PAN_DATE = /^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})/;

/**
 * A chart's date text ("2024-06-01 10:30:00 星期六") in the locale; a leading
 * date that is no real date stays as written, and a text without one loses
 * its trailing weekday word.
 */
export function formatPanDate(text: string, locale: string): string {
  const leading = PAN_DATE.exec(text);
  if (leading?.[1]) {
    const date = parseLocalDateTime(leading[1]);
    return date ? formatDate(date, locale) : leading[1];
  }
  return text.replace(/\s*星期\S*\s*$/u, '');
}

/**
 * How a tool stores its casting time: the instant of the local wall clock
 * (liuyao, qimen), or the wall clock read in China's zone (meihua, xiao liu
 * ren; see `castInstantOf`).
 */
export type CastStore = 'local' | 'china';

// The archive takes casting instants of the years 1800 to 2300 (UTC).
const STORED_FIRST = Date.UTC(1800, 0, 1);
const STORED_LAST = Date.UTC(2301, 0, 1) - 1;
const ENGINE_LAST = `${SUPPORTED_MAX_YEAR}-12-31T23:59`;

function storedInstant(date: Date, store: CastStore): number {
  return store === 'china' ? Date.parse(castInstantOf(date) ?? '') : date.getTime();
}

/**
 * The casting time of a tool's form, or nothing when the engines cannot cast
 * for it or the archive would refuse it: no real date, a year outside the
 * calendar's years, or an instant before 1800 in UTC (the first hours of
 * 1 January 1800 east of Greenwich). The tools show `castTimeError` instead of
 * letting an engine throw or a save fail.
 */
export function parseCastDateTime(text: string | null | undefined, store: CastStore = 'local'): Date | null {
  const date = parseDateTime(text);
  return date && isCastableDate(date, store) ? date : null;
}

/** Whether the engines can cast for this moment and the archive can store it (see `parseCastDateTime`). */
export function isCastableDate(date: Date, store: CastStore = 'local'): boolean {
  if (Number.isNaN(date.getTime())) return false;
  const year = date.getFullYear();
  if (year < SUPPORTED_MIN_YEAR || year > SUPPORTED_MAX_YEAR) return false;
  const stored = storedInstant(date, store);
  return Number.isFinite(stored) && stored >= STORED_FIRST && stored <= STORED_LAST;
}

const two = (n: number): string => String(n).padStart(2, '0');

/** The local wall clock of a date as YYYY-MM-DDTHH:MM, read field by field (zone offsets of old years have seconds). */
function localWallClock(date: Date): string {
  return `${String(date.getFullYear()).padStart(4, '0')}-${two(date.getMonth() + 1)}-${two(date.getDate())}T${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** The first and last casting times a tool takes, as YYYY-MM-DD HH:MM. */
export function castTimeRange(store: CastStore = 'local'): { from: string; to: string } {
  // The first whole minute whose instant is not before the archive's first.
  const first = new Date(STORED_FIRST + 59_999);
  const wall = store === 'china' ? (castWallClockOf(first.toISOString()) ?? '') : localWallClock(first);
  const floor = `${SUPPORTED_MIN_YEAR}-01-01T00:00`;
  const from = wall > floor ? wall : floor;
  return { from: from.replace('T', ' '), to: ENGINE_LAST.replace('T', ' ') };
}

/** The text key for a casting-time text a tool cannot take, or null when it can (use with `castTimeRange`). */
export function castTimeError(text: string | null | undefined, store: CastStore = 'local'): string | null {
  const date = parseDateTime(text);
  if (date === null) return 'workshop.validation.dateTime';
  return isCastableDate(date, store) ? null : 'workshop.validation.dateRange';
}
