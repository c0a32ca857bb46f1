// Date helpers shared by the calendar workspace, the planner and the notes.
// A date key is the local calendar date as YYYY-MM-DD, held as the local date at 12:00.

/** The local date-time at hour:00; month and day roll over (day 0 is the last day of the month before). */
export function noonDate(year: number, monthIndex: number, day: number, hour = 12): Date {
  const date = new Date(2000, 0, 1, hour, 0, 0, 0);
  // setFullYear keeps years below 100 as they are, unlike the Date constructor.
  date.setFullYear(year, monthIndex, day);
  date.setHours(hour, 0, 0, 0);
  return date;
}

const two = (n: number): string => String(n).padStart(2, '0');

export function toDateKey(date: Date): string {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

export const DATE_FORMAT_ERROR = 'Date must use YYYY-MM-DD.';
export const DATE_RANGE_ERROR = 'Date is outside the calendar.';

/** The local date at 12:00 of a YYYY-MM-DD text; refuses other forms and dates that roll over. */
export function parseDateKey(text: string): Date {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) throw new Error(DATE_FORMAT_ERROR);
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  const date = noonDate(year, month - 1, day);
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) {
    throw new Error(DATE_RANGE_ERROR);
  }
  return date;
}

/** Trims every entry, drops missing and empty ones and keeps the first of equal texts. */
export function dedupeTexts(list: readonly (string | null | undefined)[]): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const entry of list) {
    if (typeof entry !== 'string') continue;
    const text = entry.trim();
    if (text === '' || seen.has(text)) continue;
    seen.add(text);
    out.push(text);
  }
  return out;
}

const utcMidnight = (date: Date): number => {
  const t = new Date(0);
  t.setUTCFullYear(date.getFullYear(), date.getMonth(), date.getDate());
  return t.getTime();
};

/** Whole days from b's local calendar date to a's; a daylight-saving shift does not change the count. */
export function daysBetween(a: Date, b: Date): number {
  return Math.round((utcMidnight(a) - utcMidnight(b)) / 86_400_000);
}

/** The key of the same day number `months` later at 12:00, rolling over like noonDate. */
export function addMonthsToDateKey(key: string, months: number): string {
  const date = parseDateKey(key);
  return toDateKey(noonDate(date.getFullYear(), date.getMonth() + months, date.getDate()));
}
