// Lookups in the packed yi/ji tables. The texts stay packed as generated; they
// are indexed by key once, on first use, with the same answers as a scan.

import { DAY_YI_JI, TIME_YI_JI } from './yijiData';
import { NONE_MARKER, YI_JI } from './tables';

interface DayRecord {
  readonly months: ReadonlySet<number>;
  readonly yi: readonly string[];
  readonly ji: readonly string[];
}

interface TimeRecord {
  readonly yi: readonly string[];
  readonly ji: readonly string[];
}

const isHex = (c: string | undefined): boolean => c !== undefined && /[0-9A-F]/.test(c);

/** Reads two-hex-digit codes from `p` while `more(p)` holds; answers the codes and the new position. */
function readCodes(text: string, p: number, more: (q: number) => boolean): [number[], number] {
  const out: number[] = [];
  while (p + 1 < text.length && isHex(text[p]) && isHex(text[p + 1]) && more(p)) {
    out.push(parseInt(text.slice(p, p + 2), 16));
    p += 2;
  }
  return [out, p];
}

const names = (codes: readonly number[]): string[] => codes.map((c) => YI_JI[c] ?? NONE_MARKER);

/** Day records by day index, in stored order. Exported for the table checks. */
export function parseDayTable(text: string = DAY_YI_JI): Map<number, DayRecord[]> {
  const table = new Map<number, DayRecord[]>();
  let p = 0;
  while (p + 3 <= text.length) {
    const key = parseInt(text.slice(p, p + 2), 16);
    if (text[p + 2] !== '=') throw new Error(`yi/ji day table: no "=" at ${p + 2}`);
    let months: number[];
    let yi: number[];
    let ji: number[];
    [months, p] = readCodes(text, p + 3, () => true);
    if (text[p] !== ':') throw new Error(`yi/ji day table: no ":" at ${p}`);
    [yi, p] = readCodes(text, p + 1, () => true);
    if (text[p] !== ',') throw new Error(`yi/ji day table: no "," at ${p}`);
    [ji, p] = readCodes(text, p + 1, (q) => text[q + 2] !== '=');
    const list = table.get(key) ?? [];
    list.push({ months: new Set(months), yi: names(yi), ji: names(ji) });
    table.set(key, list);
  }
  return table;
}

/** Hour records by the four-hex-digit key (day pillar then hour pillar). */
export function parseTimeTable(text: string = TIME_YI_JI): Map<string, TimeRecord> {
  const table = new Map<string, TimeRecord>();
  let p = 0;
  while (p + 5 <= text.length) {
    const key = text.slice(p, p + 4);
    if (text[p + 4] !== '=') throw new Error(`yi/ji hour table: no "=" at ${p + 4}`);
    let yi: number[];
    let ji: number[];
    [yi, p] = readCodes(text, p + 5, () => true);
    if (text[p] !== ',') throw new Error(`yi/ji hour table: no "," at ${p}`);
    [ji, p] = readCodes(text, p + 1, (q) => text[q + 4] !== '=');
    if (!table.has(key)) table.set(key, { yi: names(yi), ji: names(ji) });
  }
  return table;
}

let dayTable: Map<number, DayRecord[]> | null = null;
let timeTable: Map<string, TimeRecord> | null = null;

const orNone = (list: readonly string[] | undefined): string[] =>
  list && list.length > 0 ? [...list] : [NONE_MARKER];

function dayRecord(day: number, month: number): DayRecord | undefined {
  dayTable ??= parseDayTable();
  return dayTable.get(day)?.find((r) => r.months.has(month));
}

function timeRecord(day: number, hour: number): TimeRecord | undefined {
  timeTable ??= parseTimeTable();
  const hex = (n: number): string => n.toString(16).toUpperCase().padStart(2, '0');
  return timeTable.get(hex(day) + hex(hour));
}

/** The yi of a day pillar in a month pillar (sexagenary indexes); 无 when nothing is found. */
export const dayYi = (day: number, month: number): string[] => orNone(dayRecord(day, month)?.yi);
export const dayJi = (day: number, month: number): string[] => orNone(dayRecord(day, month)?.ji);
export const timeYi = (day: number, hour: number): string[] => orNone(timeRecord(day, hour)?.yi);
export const timeJi = (day: number, hour: number): string[] => orNone(timeRecord(day, hour)?.ji);
