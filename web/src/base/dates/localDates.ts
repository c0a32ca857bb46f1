// Dates and times as the window's language writes them. The web view's own
// date inputs take their order from the system locale (MM/DD/YYYY here in every
// language), so the fields format and read their text themselves: the order,
// separators and era come from Intl for the window's language (Thai counts
// Buddhist-era years, as the calendar titles do), the value stays ISO
// ("YYYY-MM-DD", "HH:mm", "YYYY-MM-DDTHH:mm").

export type DateFieldKind = 'date' | 'time' | 'datetime';

type Part = 'year' | 'month' | 'day';

interface DatePattern {
  order: Part[];
  /** Text before each part and after the last one (length order.length + 1). */
  between: string[];
  /** What a year in this language's era adds to the Gregorian year. */
  yearOffset: number;
}

const patterns = new Map<string, DatePattern>();

function patternFor(language: string): DatePattern {
  let pattern = patterns.get(language);
  if (!pattern) {
    const format = new Intl.DateTimeFormat(language, { year: 'numeric', month: '2-digit', day: '2-digit', timeZone: 'UTC' });
    const sample = Date.UTC(2001, 0, 1);
    const order: Part[] = [];
    const between: string[] = [''];
    let yearOffset = 0;
    for (const part of format.formatToParts(sample)) {
      if (part.type === 'year' || part.type === 'month' || part.type === 'day') {
        order.push(part.type);
        between.push('');
        if (part.type === 'year') yearOffset = Number(part.value.replace(/\D/g, '')) - 2001;
      } else if (part.type === 'literal') {
        between[between.length - 1] += part.value;
      }
    }
    pattern = { order, between, yearOffset };
    patterns.set(language, pattern);
  }
  return pattern;
}

// Letters that stand for each part while a field is empty, per language.
const EN_HINTS: Record<Part, string> = { year: 'YYYY', month: 'MM', day: 'DD' };
const PART_HINTS: Record<string, Record<Part, string>> = {
  en: EN_HINTS,
  es: { year: 'AAAA', month: 'MM', day: 'DD' },
  th: { year: 'ปปปป', month: 'ดด', day: 'วว' },
  ko: { year: '년', month: '월', day: '일' },
  ja: { year: '年', month: '月', day: '日' },
  zh: { year: '年', month: '月', day: '日' },
};

function hintsFor(language: string): Record<Part, string> {
  return PART_HINTS[language] ?? PART_HINTS[language.split('-')[0] ?? ''] ?? EN_HINTS;
}

const pad = (value: number, width = 2) => String(value).padStart(width, '0');

function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeap(year) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

function isLeap(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function validDate(year: number, month: number, day: number): boolean {
  return Number.isInteger(year) && year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

function validTime(hour: number, minute: number): boolean {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

/** Shows an ISO date in the language's order and era; '' for an empty or unreadable value. */
export function formatLocalDate(iso: string, language: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!match) return '';
  const { order, between, yearOffset } = patternFor(language);
  const values: Record<Part, string> = {
    year: String(Number(match[1]) + yearOffset),
    month: match[2] ?? '',
    day: match[3] ?? '',
  };
  return order.map((part, index) => between[index] + values[part]).join('') + between[order.length];
}

/** Shows a field value of the given kind as the language writes it; '' when empty. */
export function formatFieldValue(kind: DateFieldKind, value: string, language: string): string {
  if (!value) return '';
  if (kind === 'time') return /^\d{2}:\d{2}$/.test(value) ? value : '';
  if (kind === 'date') return formatLocalDate(value, language);
  const match = /^(\d{4}-\d{2}-\d{2})T(\d{2}:\d{2})/.exec(value);
  return match?.[1] && match[2] ? `${formatLocalDate(match[1], language)} ${match[2]}` : '';
}

/** The pattern an empty field shows, in the language's order and letters. */
export function fieldPlaceholder(kind: DateFieldKind, language: string): string {
  const { order, between } = patternFor(language);
  const hints = hintsFor(language);
  const date = order.map((part, index) => between[index] + hints[part]).join('') + between[order.length];
  if (kind === 'date') return date;
  if (kind === 'time') return '--:--';
  return `${date} --:--`;
}

/**
 * Reads what a user typed: the language's own order and era, or ISO form.
 * Answers the ISO value, '' for an empty text, or null when the text is not a
 * real date or time.
 */
export function parseFieldValue(kind: DateFieldKind, text: string, language: string): string | null {
  const trimmed = text.trim();
  if (!trimmed) return '';
  const iso = /^(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ]+(\d{1,2}):(\d{1,2}))?$/.exec(trimmed);
  let year = 0;
  let month = 0;
  let day = 0;
  let hour = 0;
  let minute = 0;
  let hasTime = false;
  if (kind === 'time') {
    const groups = trimmed.match(/\d+/g);
    if (!groups || groups.length !== 2 || !/^\d{1,2}\s*[:.]\s*\d{1,2}$/.test(trimmed)) return null;
    hour = Number(groups[0]);
    minute = Number(groups[1]);
    return validTime(hour, minute) ? `${pad(hour)}:${pad(minute)}` : null;
  }
  if (iso) {
    [year, month, day] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
    hasTime = iso[4] !== undefined;
    if (hasTime) [hour, minute] = [Number(iso[4]), Number(iso[5])];
  } else {
    const groups = trimmed.match(/\d+/g) ?? [];
    const wanted = kind === 'datetime' ? 5 : 3;
    if (groups.length !== wanted) return null;
    const { order, yearOffset } = patternFor(language);
    const read: Record<Part, number> = { year: 0, month: 0, day: 0 };
    order.forEach((part, index) => {
      read[part] = Number(groups[index]);
    });
    // A year is written whole: a two-digit year is a typing slip, not a century guess.
    const yearText = groups[order.indexOf('year')];
    if (!yearText || yearText.length < 3) return null;
    year = read.year - yearOffset;
    month = read.month;
    day = read.day;
    if (kind === 'datetime') {
      hasTime = true;
      hour = Number(groups[3]);
      minute = Number(groups[4]);
    }
  }
  if (!validDate(year, month, day)) return null;
  const date = `${pad(year, 4)}-${pad(month)}-${pad(day)}`;
  if (kind === 'date') return hasTime ? null : date;
  if (!hasTime || !validTime(hour, minute)) return null;
  return `${date}T${pad(hour)}:${pad(minute)}`;
}

/**
 * An instant (milliseconds) as the window's language writes it, by default
 * its medium date and short time; null when the instant or the language does
 * not read.
 */
export function formatInstant(
  ms: number,
  language: string,
  options: Intl.DateTimeFormatOptions = MEDIUM_DATE_SHORT_TIME,
): string | null {
  if (!Number.isFinite(ms)) return null;
  const format = formatterFor(language, options);
  if (format === null) return null;
  try {
    return format.format(new Date(ms));
  } catch {
    return null;
  }
}

const MEDIUM_DATE_SHORT_TIME: Intl.DateTimeFormatOptions = { dateStyle: 'medium', timeStyle: 'short' };

// Making a formatter costs about as much as a few hundred uses of one, and a
// list dates every row on every drawing: each language and set of options
// gets one, made on first use (null when the language or options do not read).
const formatters = new Map<string, Intl.DateTimeFormat | null>();

function formatterFor(language: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat | null {
  const key = `${language}\u0000${JSON.stringify(options)}`;
  let format = formatters.get(key);
  if (format === undefined) {
    try {
      format = new Intl.DateTimeFormat(language, options);
    } catch {
      format = null;
    }
    formatters.set(key, format);
  }
  return format;
}

/** A time the server wrote, as the window's language writes it; the text as it stands when it does not read. */
export function formatMoment(text: string, language: string): string {
  return formatInstant(new Date(text).getTime(), language) ?? text;
}
