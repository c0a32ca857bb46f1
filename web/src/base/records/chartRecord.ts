// The frame's chart record: how an item of the record list or the account
// profile becomes one, its birth-date texts, and the record editor's form
// turned into what `save_bazi_record` stores. The editor's dialog is a chunk of
// its own; the form rules live here, in the main script, beside the record.
// The zone rules and the pillar cells come from their own modules, not the
// calendar's index: the record list is read at start-up, and the calendar's
// tables would otherwise load with the first screen.
import { pillarCells, type BaziChartRecord } from '../../engine/calendar/pillarcells';
import { instantToWallClock, isValidTimeZone, trueSolarInstant, wallClockToInstant } from '../../engine/calendar/zones';
import type { AccountProfileData, BaziRecordItemData, BaziRecordMutationInput } from '../commands';

/**
 * A chart record as the frame holds it: the record the chart views read, plus
 * the birth instant exactly as the server stored it, so that saving a record
 * whose birth time the user left alone keeps its seconds.
 */
export interface ChartRecord extends BaziChartRecord {
  birthTime: string | null;
}

export type RecordSource = 'empty' | 'loading' | 'server';

export const DEFAULT_ZONE = 'Asia/Shanghai';
const EPOCH_TEXT = '1970-01-01T00:00:00.000Z';
const PLACEHOLDER = '—';

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

function num(value: unknown): number | null {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

/** The instant as the zone's wall clock, "YYYY-MM-DD HH:MM"; "—" when empty. */
export function birthDateText(instant: string | null | undefined, zone: string): string {
  const value = text(instant);
  if (value.trim() === '') return PLACEHOLDER;
  const wall = instantToWallClock(value, zone);
  return (wall !== '' ? wall : value.slice(0, 16)).replace('T', ' ');
}

/** The birth date as a list shows it: the date and "--:--" when the hour is unknown. */
export function displayBirthDate(record: Pick<BaziChartRecord, 'birthDate' | 'isUnknownTime'>): string {
  if (record.isUnknownTime && record.birthDate !== PLACEHOLDER) return `${record.birthDate.slice(0, 10)} --:--`;
  return record.birthDate;
}

/** One item of the record list as the front end works on it. */
export function toBaziChartRecord(item: Partial<BaziRecordItemData> | Record<string, unknown>): ChartRecord {
  const raw = item as Record<string, unknown>;
  const zone = text(raw.birthTimezone).trim() || DEFAULT_ZONE;
  const birthTime = text(raw.birthTime);
  const category = text(raw.category).trim() || 'default';
  const isDefault = raw.isDefault === true;
  const isSolarTime = raw.isSolarTime === true;
  const isUnknownTime = raw.isUnknownTime === true;
  const longitude = num(raw.birthLongitude);
  const bazi = text(raw.bazi);
  const gender = text(raw.gender);
  const receivedSolar = text(raw.solarTime);
  let solarTime: string | null;
  if (receivedSolar !== '') solarTime = receivedSolar;
  else if (isSolarTime && birthTime !== '' && longitude !== null) solarTime = trueSolarInstant(birthTime, zone, longitude);
  else solarTime = birthTime === '' ? null : birthTime;
  const serverId = num(raw.serverId);
  return {
    bazi,
    birthDate: birthDateText(birthTime, zone),
    birthLatitude: num(raw.birthLatitude),
    birthLongitude: longitude,
    birthPlace: text(raw.birthLocation).trim() || PLACEHOLDER,
    birthTime: birthTime === '' ? null : birthTime,
    birthTimezone: zone,
    category,
    gender: gender === 'female' || gender === '女' ? '女' : '男',
    id: text(raw.id),
    isDST: raw.isDST === true,
    isDefault,
    isSolarTime,
    isSouth: raw.isSouth === true,
    isUnknownTime,
    lunarDate: PLACEHOLDER,
    name: text(raw.name).trim() || PLACEHOLDER,
    note: typeof raw.note === 'string' ? raw.note : null,
    pillars: pillarCells(bazi, isUnknownTime),
    relation: isDefault ? 'self' : category,
    serverId,
    status: bazi.replace(/\s/g, '').length === 8 ? 'ready' : 'draft',
    solarTime,
    tags: Array.isArray(raw.tags) ? raw.tags.filter((t): t is string => typeof t === 'string') : [],
    updatedAt: text(raw.updatedAt) || birthTime || EPOCH_TEXT,
  };
}

/** The account holder's own record, built from the profile; null without a birthday. */
export function defaultChartRecordFromProfile(
  profile: Partial<AccountProfileData> | null | undefined,
  selfLabel: string,
): ChartRecord | null {
  const p = (profile ?? {}) as Record<string, unknown>;
  const birthday = text(p.birthday).trim();
  if (birthday === '') return null;
  const country = text(p.country).trim();
  const location = (country ? [country, text(p.city)] : [text(p.province), text(p.city), text(p.district)])
    .map((part) => part.trim())
    .filter((part) => part !== '')
    .join(' · ');
  // The profile's birthday is a UTC time without a zone mark.
  const birthTime = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(:\d{2})?$/.test(birthday) ? `${birthday.replace(' ', 'T')}Z` : birthday;
  const latitude = num(p.latitude);
  return toBaziChartRecord({
    bazi: text(p.defaultBazi),
    birthLatitude: latitude,
    birthLongitude: num(p.longitude),
    birthLocation: location,
    birthTime,
    birthTimezone: text(p.birthTimezone).trim() || DEFAULT_ZONE,
    category: 'default',
    gender: p.gender === 1 ? 'female' : 'male',
    id: 'default',
    isDefault: true,
    isDST: p.isDST === true,
    isSolarTime: p.isTrueSun === true,
    isSouth: latitude !== null && latitude < 0,
    isUnknownTime: false,
    name: text(p.nickname).trim() || selfLabel,
    note: null,
    serverId: null,
    solarTime: null,
    tags: [],
    updatedAt: text(p.updatedAt) || birthTime,
  });
}

// The record editor's form -----------------------------------------------------

export const RECORD_EDITOR_CATEGORIES = [
  'default', 'family', 'relative', 'friend', 'lover', 'classmate', 'colleague', 'customer', 'acquaintance',
  'stranger', 'celebrity', 'case', 'other',
] as const;

export const NAME_MAX = 50;
export const LOCATION_MAX = 200;
export const CATEGORY_MAX = 64;
export const NOTE_MAX = 2000;

/** The editor's form, every field as typed. */
export interface RecordEditorForm {
  bazi: string;
  birthLatitude: string;
  /** Wall clock YYYY-MM-DDTHH:MM at the birthplace; empty while the birth time is unknown. */
  birthLocal: string;
  birthLocation: string;
  birthLongitude: string;
  birthTimezone: string;
  category: string;
  gender: 'male' | 'female';
  isDST: boolean;
  isSolarTime: boolean;
  isUnknownTime: boolean;
  name: string;
  note: string;
}

export type RecordValidationError =
  | 'nameRequired'
  | 'nameTooLong'
  | 'locationTooLong'
  | 'categoryTooLong'
  | 'noteTooLong'
  | 'timezoneInvalid'
  | 'birthTimeRequired'
  | 'birthInvalid'
  | 'baziDateRequired'
  | 'lunarInvalid'
  | 'coordinatesInvalid'
  | 'longitudeRequired';

export type MutationResult = { ok: true; value: BaziRecordMutationInput } | { ok: false; error: RecordValidationError };

/** The birth instant stored with a record and the wall clock the editor showed for it. */
export interface StoredBirthTime {
  birthLocal: string;
  birthTimezone: string;
  birthTime: string;
}

const codePoints = (value: string): number => Array.from(value).length;

function systemZone(): string {
  try {
    const zone = new Intl.DateTimeFormat().resolvedOptions().timeZone;
    if (typeof zone === 'string' && zone.trim() !== '' && isValidTimeZone(zone)) return zone;
  } catch {
    // The platform could not say; the default zone stands in.
  }
  return DEFAULT_ZONE;
}

function decimalText(value: number | null): string {
  return value === null ? '' : String(value);
}

/**
 * The form's first state for a record, or for a new one. A record whose birth
 * date is unknown leaves the birth time empty: the user is asked for it rather
 * than given the present moment as a birth time.
 */
export function initialEditorForm(record: ChartRecord | undefined, now: Date = new Date()): RecordEditorForm {
  const zone = record?.birthTimezone.trim() || systemZone();
  let birthLocal: string;
  if (record) {
    const candidate = record.birthDate.replace(' ', 'T');
    birthLocal = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/.test(candidate) ? candidate : '';
  } else {
    birthLocal = instantToWallClock(now.toISOString(), zone);
  }
  return {
    bazi: record?.bazi ?? '',
    birthLatitude: decimalText(record?.birthLatitude ?? null),
    birthLocal,
    birthLocation: record && record.birthPlace !== PLACEHOLDER ? record.birthPlace : '',
    birthLongitude: decimalText(record?.birthLongitude ?? null),
    birthTimezone: zone,
    category: record?.category ?? 'default',
    gender: record?.gender === '女' ? 'female' : 'male',
    isDST: record?.isDST ?? false,
    isSolarTime: record?.isSolarTime ?? false,
    isUnknownTime: record?.isUnknownTime ?? false,
    name: record && record.name !== PLACEHOLDER ? record.name : '',
    note: record?.note ?? '',
  };
}

/** The stored birth instant of a record with the wall clock the editor starts from, when it has one. */
export function storedBirthTime(record: ChartRecord | undefined, form: RecordEditorForm): StoredBirthTime | undefined {
  if (!record?.birthTime || form.birthLocal === '') return undefined;
  return { birthLocal: form.birthLocal, birthTimezone: form.birthTimezone.trim(), birthTime: record.birthTime };
}

function coordinate(value: string): number | null {
  const t = value.trim();
  if (t === '') return 0;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

/** The form fields that decide the birth instants a record is saved with. */
export type BirthTimeForm = Pick<
  RecordEditorForm,
  'birthLatitude' | 'birthLocal' | 'birthLongitude' | 'birthTimezone' | 'isDST' | 'isSolarTime'
>;

/** The birth instants and the fields of place and clock that go with them. */
export type BirthTimeInput = Pick<
  BaziRecordMutationInput,
  'birthLatitude' | 'birthLongitude' | 'birthTime' | 'birthTimezone' | 'isDST' | 'isSolarTime' | 'isSouth' | 'solarTime'
>;

/**
 * The birth time of the form as it is saved, or the first rule it breaks: the
 * zone, the wall clock read in it, the coordinates and the true solar instant.
 * When the birth wall clock and zone are still the stored ones, the stored
 * instant is kept as it was (with its seconds) instead of one rebuilt from the
 * minutes.
 */
export function birthTimeOfForm(
  form: BirthTimeForm,
  stored?: StoredBirthTime,
): { ok: true; value: BirthTimeInput } | { ok: false; error: RecordValidationError } {
  const fail = (error: RecordValidationError) => ({ ok: false, error }) as const;
  const zone = form.birthTimezone.trim();
  if (!isValidTimeZone(zone)) return fail('timezoneInvalid');
  if (form.birthLocal.trim() === '') return fail('birthTimeRequired');
  const kept = stored && stored.birthLocal === form.birthLocal && stored.birthTimezone === zone && Number.isFinite(Date.parse(stored.birthTime));
  const birthTime = kept ? new Date(Date.parse(stored.birthTime)).toISOString() : wallClockToInstant(form.birthLocal, zone);
  if (birthTime === null) return fail('birthInvalid');
  const longitude = coordinate(form.birthLongitude);
  const latitude = coordinate(form.birthLatitude);
  if (longitude === null || latitude === null || Math.abs(longitude) > 180 || Math.abs(latitude) > 90) {
    return fail('coordinatesInvalid');
  }
  if (form.isSolarTime && (form.birthLongitude.trim() === '' || Math.abs(longitude) < Number.EPSILON)) {
    return fail('longitudeRequired');
  }
  const solarTime = form.isSolarTime ? trueSolarInstant(birthTime, zone, longitude) : birthTime;
  if (solarTime === null) return fail('birthInvalid');
  return {
    ok: true,
    value: {
      birthLatitude: latitude,
      birthLongitude: longitude,
      birthTime,
      birthTimezone: zone,
      isDST: form.isDST && !form.isSolarTime,
      isSolarTime: form.isSolarTime,
      isSouth: latitude < 0,
      solarTime,
    },
  };
}

/**
 * The form as `save_bazi_record` takes it, or the first rule it breaks. The
 * birth time is `birthTimeOfForm`'s.
 */
export function buildRecordMutationInput(id: string, form: RecordEditorForm, stored?: StoredBirthTime): MutationResult {
  const fail = (error: RecordValidationError): MutationResult => ({ ok: false, error });
  const name = form.name.trim();
  if (name === '') return fail('nameRequired');
  if (codePoints(name) > NAME_MAX) return fail('nameTooLong');
  const location = form.birthLocation.trim();
  if (codePoints(location) > LOCATION_MAX) return fail('locationTooLong');
  const category = form.category.trim() || 'default';
  if (codePoints(category) > CATEGORY_MAX) return fail('categoryTooLong');
  const note = form.note.trim();
  if (codePoints(note) > NOTE_MAX) return fail('noteTooLong');
  const birth = birthTimeOfForm(form, stored);
  if (!birth.ok) return fail(birth.error);
  return {
    ok: true,
    value: {
      bazi: form.bazi.replace(/\s/g, ''),
      ...birth.value,
      birthLocation: location,
      category,
      gender: form.gender,
      id,
      isUnknownTime: form.isUnknownTime,
      location,
      name,
      note,
    },
  };
}
