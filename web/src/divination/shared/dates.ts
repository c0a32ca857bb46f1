// The casting-time field's text and the dates the divination views show.
import { SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR } from '../../engine/calendar/range';
import { parseLocalDateTime } from '../engine/castTime';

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

function formatDate(date: Date, locale: string): string {
  return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(date);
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
 * The casting time of a tool's form, or nothing when the engines cannot cast
 * for it: no real date, or a year outside the calendar's years. The tools show
 * `workshop.validation.dateTime` for nothing instead of letting an engine throw.
 */
export function parseCastDateTime(text: string | null | undefined): Date | null {
  const date = parseDateTime(text);
  return date && isCastableDate(date) ? date : null;
}

/** Whether the engines can cast for this moment (see `parseCastDateTime`). */
export function isCastableDate(date: Date): boolean {
  if (Number.isNaN(date.getTime())) return false;
  const year = date.getFullYear();
  return year >= SUPPORTED_MIN_YEAR && year <= SUPPORTED_MAX_YEAR;
}
