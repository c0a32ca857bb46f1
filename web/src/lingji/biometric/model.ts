// The rules of the palm and face tool that need no screen: status words,
// the focus note as it is sent, the history window as the shell checks it,
// the local filter of the history, the poll cap, the time texts
// and the photo refusals told in the tool's own words.
import type { BiometricRecordData } from '../../base/commands';

export type BiometricModule = 'palmistry' | 'physiognomy';

export const BIOMETRIC_PAGE_SIZE = 24;
export const BIOMETRIC_NOTE_MAX_UNITS = 500;
export const PROGRESS_MAX_POLLS = 90;
export const PROGRESS_BAR_MIN = 6;
export const PHOTO_RULES_TEXT = 'JPG · PNG · WebP · ≤ 8 MB';

export type StatusWord = 'archived' | 'completed' | 'processing' | 'failed' | 'cancelled' | 'pending';

export function statusWord(status: number): StatusWord {
  switch (status) {
    case 3:
      return 'archived';
    case 2:
      return 'completed';
    case 1:
      return 'processing';
    case -1:
      return 'failed';
    case -2:
      return 'cancelled';
    default:
      return 'pending';
  }
}

/** The statuses after which a reading is no longer followed. */
export function isFinalStatus(status: number): boolean {
  return status === -2 || status === -1 || status === 2 || status === 3;
}

/** Whether the record's reading is there to read. */
export function hasReading(status: number): boolean {
  return status === 2 || status === 3;
}

/**
 * At most `units` UTF-16 code units of `text`, never ending on the first half
 * of a surrogate pair (a character outside the Basic Multilingual Plane is
 * kept whole or left out whole).
 */
export function cutToUnits(text: string, units: number): string {
  if (text.length <= units) return text;
  const last = text.charCodeAt(units - 1);
  const end = last >= 0xd800 && last <= 0xdbff ? units - 1 : units;
  return text.slice(0, end);
}

/** The note as it is sent: trimmed, every run of white space one space, at most 500 units; empty is none. */
export function prepareNote(note: string): string | null {
  const flat = cutToUnits(note.trim().replace(/\s+/g, ' '), BIOMETRIC_NOTE_MAX_UNITS).trim();
  return flat === '' ? null : flat;
}

/** A "YYYY-MM-DD" day's first (or last) millisecond on this computer's clock as a UTC timestamp; null when not a day. */
export function dayTimestamp(date: string, end: boolean): string | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (m === null) return null;
  const year = Number(m[1]);
  const month = Number(m[2]) - 1;
  const day = Number(m[3]);
  const d = end ? new Date(year, month, day, 23, 59, 59, 999) : new Date(year, month, day, 0, 0, 0, 0);
  if (d.getFullYear() !== year || d.getMonth() !== month || d.getDate() !== day) return null;
  return d.toISOString();
}

export interface BiometricFilters {
  search: string;
  /** 'all' or one status value. */
  status: 'all' | number;
  startDate: string;
  endDate: string;
}

export const EMPTY_BIOMETRIC_FILTERS: BiometricFilters = { search: '', status: 'all', startDate: '', endDate: '' };

/** The history as shown: status, day window and search text, applied locally. */
export function filterBiometricRecords(
  list: readonly BiometricRecordData[],
  filters: BiometricFilters,
  module: BiometricModule,
): BiometricRecordData[] {
  const start = dayTimestamp(filters.startDate, false);
  const end = dayTimestamp(filters.endDate, true);
  const startMs = start === null ? null : Date.parse(start);
  const endMs = end === null ? null : Date.parse(end);
  const query = filters.search.trim().toLocaleLowerCase();
  return list.filter((r) => {
    if (filters.status !== 'all' && r.status !== filters.status) return false;
    const created = Date.parse(r.createdAt);
    if (Number.isFinite(created)) {
      if (startMs !== null && created < startMs) return false;
      if (endMs !== null && created > endMs) return false;
    }
    if (query === '') return true;
    const fields = [r.baziSnapshot?.name, r.baziSnapshot?.bazi, r.userMessage, String(r.id), module];
    return fields.some((f) => f != null && f.toLocaleLowerCase().includes(query));
  });
}

/** One record into the history: it replaces its id's entry, highest id first. */
export function mergeBiometricRecord(list: readonly BiometricRecordData[], record: BiometricRecordData): BiometricRecordData[] {
  return [record, ...list.filter((r) => r.id !== record.id)].sort((a, b) => b.id - a.id);
}

/** Seconds left by the progress alone, never under 15. */
export function secondsLeft(progress: number): number {
  return Math.max(15, Math.round((100 - progress) * 1.2));
}

/** The whole seconds from start to end (or to `now`); null when unknown or negative. */
export function elapsedSeconds(startTime: string | null, endTime: string | null, now: number): number | null {
  if (startTime === null) return null;
  const start = Date.parse(startTime);
  const end = endTime === null ? now : Date.parse(endTime);
  if (!Number.isFinite(start) || !Number.isFinite(end) || end < start) return null;
  return Math.floor((end - start) / 1000);
}

export function elapsedText(seconds: number | null): string {
  if (seconds === null) return '—';
  if (seconds < 60) return `${seconds}s`;
  const minutes = Math.floor(seconds / 60);
  const rest = seconds % 60;
  return rest === 0 ? `${minutes}m` : `${minutes}m ${rest}s`;
}

/** A time as the locale writes date and time; "—" for none; its first 16 characters when it does not read. */
export function biometricTimeText(value: string | null | undefined, locale: string): string {
  if (value == null || value === '') return '—';
  const ms = Date.parse(value);
  if (!Number.isFinite(ms)) return value.slice(0, 16).replace('T', ' ');
  return new Intl.DateTimeFormat(locale, {
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
  }).format(new Date(ms));
}

/**
 * The photo refusals the tool tells in its own words (a file that holds no
 * photo to read, too large, not a photo of the three types); every other
 * failure goes through the program's failure rule with the operation's own sentence.
 */
export const PHOTO_FAILURE_TEXTS: Readonly<Record<string, string>> = {
  BIOMETRIC_IMAGE_READ_FAILED: 'lingji.biometric.unreadableImage',
  BIOMETRIC_IMAGE_INVALID_SIZE: 'lingji.biometric.imageTooLarge',
  BIOMETRIC_IMAGE_INVALID_TYPE: 'lingji.biometric.invalidImage',
};
