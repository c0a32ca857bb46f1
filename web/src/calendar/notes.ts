// Helpers of the calendar notes: score bands, preset tags, moments and error texts.

import { toDateKey } from '../engine/almanac';

export const NOTE_SCORE_BANDS = [
  { from: 90, key: 'excellent', color: '#258457' },
  { from: 75, key: 'good', color: '#4b77a8' },
  { from: 60, key: 'better', color: '#4a8f95' },
  { from: 45, key: 'average', color: '#b28839' },
  { from: 30, key: 'worse', color: '#bc6735' },
  { from: 15, key: 'poor', color: '#b74747' },
  { from: -Infinity, key: 'terrible', color: '#77716c' },
] as const;

export type NoteScoreBand = (typeof NOTE_SCORE_BANDS)[number]['key'];

const bandOf = (score: number) => NOTE_SCORE_BANDS.find((b) => score >= b.from) ?? NOTE_SCORE_BANDS[6];

export const noteScoreBand = (score: number): NoteScoreBand => bandOf(score).key;
export const noteScoreColor = (score: number): string => bandOf(score).color;

export const NOTE_TAG_PRESETS = [
  'love', 'career', 'money', 'health', 'study', 'property', 'parents', 'children', 'friends', 'colleagues', 'emotion',
] as const;

export const NOTE_TITLE_MAX = 50;
export const NOTE_CONTENT_MAX = 300;
export const NOTE_TAG_MAX = 32;
export const NOTE_TAGS_MAX = 12;

export interface CalendarNoteData {
  uuid: string;
  title: string;
  content: string;
  eventDate: string;
  score: number;
  fortune: string;
  tags: string[];
}

export interface CalendarNoteMutationInput {
  content: string;
  eventDate: string;
  fortune: string;
  score: number;
  tags: string[];
  title: string;
  uuid?: string;
}

const two = (n: number): string => String(n).padStart(2, '0');

/** The local wall clock YYYY-MM-DDTHH:mm of a moment, or "" when the text is no date-time. */
export function toDateTimeInputValue(text: string): string {
  const date = new Date(text);
  if (text.trim() === '' || Number.isNaN(date.getTime())) return '';
  const y = String(date.getFullYear()).padStart(4, '0');
  return `${y}-${two(date.getMonth() + 1)}-${two(date.getDate())}T${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** A local date-time input value read as local time, as a 24-character UTC timestamp; "" when unreadable. */
export function fromDateTimeInputValue(value: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/.exec(value);
  if (!m) return '';
  const date = new Date(2000, 0, 1);
  date.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  date.setHours(Number(m[4]), Number(m[5]), 0, 0);
  return Number.isNaN(date.getTime()) ? '' : date.toISOString();
}

/** The local day of a date as two UTC timestamps: 00:00:00.000 and 23:59:59.999. */
export function noteDayRange(date: Date): { startAt: string; endAt: string } {
  const start = new Date(date.getTime());
  start.setHours(0, 0, 0, 0);
  const end = new Date(date.getTime());
  end.setHours(23, 59, 59, 999);
  return { startAt: start.toISOString(), endAt: end.toISOString() };
}

/** Today at the current hour and minute, or another date at 00:00, as a UTC timestamp. */
export function defaultNoteMoment(date: Date, now: Date = new Date()): string {
  const moment = new Date(date.getTime());
  if (toDateKey(date) === toDateKey(now)) moment.setHours(now.getHours(), now.getMinutes(), 0, 0);
  else moment.setHours(0, 0, 0, 0);
  return moment.toISOString();
}
