// The account profile on the page: the editable draft, its checks before a
// save, the display helpers and how a failed account command reads.
import { wallClockToInstant, instantToWallClock, isValidTimeZone, DEFAULT_TIME_ZONE } from '../engine/calendar/birthtime';

/** The account record as the shell answers it. */
export interface AccountProfileData {
  avatarAvailable: boolean;
  birthTimezone: string;
  birthday: string | null;
  city: string;
  country: string;
  createdAt: string | null;
  defaultBazi: string | null;
  district: string;
  email: string | null;
  gender: number;
  isDST: boolean;
  isTrueSun: boolean;
  latitude: number;
  longitude: number;
  nickname: string;
  phone: string | null;
  province: string;
  status: number;
  updatedAt: string | null;
  willCloseAt: string | null;
}

export interface ProfileDraft {
  birthLocal: string;
  birthTimezone: string;
  city: string;
  country: string;
  district: string;
  gender: 0 | 1;
  isDST: boolean;
  isTrueSun: boolean;
  latitude: string;
  longitude: string;
  nickname: string;
  province: string;
}

export interface AccountProfileUpdateInput {
  birthTimezone: string;
  birthday?: string;
  city: string;
  country: string;
  district: string;
  gender: 0 | 1;
  isDST: boolean;
  isTrueSun: boolean;
  latitude: number;
  longitude: number;
  nickname: string;
  province: string;
}

export type ProfileValidationFailure =
  | 'nameRequired'
  | 'nameTooLong'
  | 'timezoneInvalid'
  | 'birthInvalid'
  | 'coordinatesInvalid'
  | 'longitudeRequired'
  | 'locationTooLong';

const SERVER_MINUTE_TIME = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(?::\d{2})?$/;

/**
 * The instant (milliseconds) of a stored birthday. The server's
 * "YYYY-MM-DD HH:MM[:SS]" form carries no zone and is UTC; anything else is
 * read as a date-time text of its own.
 */
export function readBirthday(stored: string | null | undefined): number | null {
  if (typeof stored !== 'string') return null;
  const trimmed = stored.trim();
  const text = SERVER_MINUTE_TIME.test(trimmed) ? `${trimmed.replace(' ', 'T')}Z` : stored;
  const ms = Date.parse(text);
  return Number.isFinite(ms) ? ms : null;
}

export function toProfileDraft(profile: AccountProfileData): ProfileDraft {
  const zone = profile.birthTimezone || DEFAULT_TIME_ZONE;
  const instant = readBirthday(profile.birthday);
  return {
    birthLocal: instant === null ? '' : instantToWallClock(new Date(instant).toISOString(), zone),
    birthTimezone: zone,
    city: profile.city,
    country: profile.country,
    district: profile.district,
    gender: profile.gender === 1 ? 1 : 0,
    isDST: profile.isDST,
    isTrueSun: profile.isTrueSun,
    latitude: String(profile.latitude),
    longitude: String(profile.longitude),
    nickname: profile.nickname,
    province: profile.province,
  };
}

export function isDraftDirty(profile: AccountProfileData | null, draft: ProfileDraft | null): boolean {
  if (!profile || !draft) return false;
  return JSON.stringify(draft) !== JSON.stringify(toProfileDraft(profile));
}

// Control characters other than tab, line feed and carriage return.
// oxlint-disable-next-line no-control-regex -- matching control characters is this pattern's whole purpose
const CONTROL_CHARACTER = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F]/;

const codePoints = (text: string): number => [...text].length;

function readCoordinate(text: string): number {
  return text.trim() === '' ? 0 : Number(text);
}

export type ProfileValidation =
  | { ok: true; value: AccountProfileUpdateInput }
  | { ok: false; failure: ProfileValidationFailure };

export function validateProfileDraft(draft: ProfileDraft): ProfileValidation {
  const fail = (failure: ProfileValidationFailure): ProfileValidation => ({ ok: false, failure });
  const nickname = draft.nickname.trim();
  if (nickname === '' || CONTROL_CHARACTER.test(nickname)) return fail('nameRequired');
  if (codePoints(nickname) > 50) return fail('nameTooLong');

  const zone = draft.birthTimezone.trim();
  if (!isValidTimeZone(zone) || codePoints(zone) > 100) return fail('timezoneInvalid');

  let birthday: string | undefined;
  if (draft.birthLocal !== '') {
    const instant = wallClockToInstant(draft.birthLocal, zone);
    if (instant === null) return fail('birthInvalid');
    birthday = instant;
  }

  const longitude = readCoordinate(draft.longitude);
  const latitude = readCoordinate(draft.latitude);
  if (
    !Number.isFinite(longitude) ||
    !Number.isFinite(latitude) ||
    Math.abs(longitude) > 180 ||
    Math.abs(latitude) > 90
  ) {
    return fail('coordinatesInvalid');
  }
  if (draft.isTrueSun && Math.abs(longitude) < Number.EPSILON) return fail('longitudeRequired');

  const place = {
    city: draft.city.trim(),
    country: draft.country.trim(),
    district: draft.district.trim(),
    province: draft.province.trim(),
  };
  for (const text of Object.values(place)) {
    if (codePoints(text) > 100 || CONTROL_CHARACTER.test(text)) return fail('locationTooLong');
  }

  const value: AccountProfileUpdateInput = {
    birthTimezone: zone,
    ...(birthday !== undefined ? { birthday } : {}),
    ...place,
    gender: draft.gender,
    isDST: draft.isDST && !draft.isTrueSun,
    isTrueSun: draft.isTrueSun,
    latitude,
    longitude,
    nickname,
  };
  return { ok: true, value };
}

// ---------------------------------------------------------------------------
// Display helpers

export function accountDisplayName(profile: AccountProfileData): string {
  return profile.nickname.trim() || profile.email || profile.phone || '—';
}

export function accountInitial(profile: AccountProfileData, locale: string): string {
  const first = [...accountDisplayName(profile)][0];
  return first ? first.toLocaleUpperCase(locale) : '?';
}

export function accountContact(profile: AccountProfileData): string {
  return profile.email || profile.phone || '—';
}

function joinPlace(parts: string[], separator: string): string {
  return parts
    .map((part) => part.trim())
    .filter((part) => part !== '')
    .join(separator);
}

function placeParts(place: { city: string; country: string; district: string; province: string }): string[] {
  return place.country.trim() !== '' ? [place.country, place.city] : [place.province, place.city, place.district];
}

export function accountPlaceLabel(place: { city: string; country: string; district: string; province: string }): string {
  return joinPlace(placeParts(place), ' · ');
}

/** The current place as the birthplace picker receives it. */
export function regionPickerLabel(place: { city: string; country: string; district: string; province: string }): string {
  return joinPlace(placeParts(place), ',');
}

export function formatAccountMoment(text: string | null | undefined, locale: string, notSet: string): string {
  if (!text) return notSet;
  const ms = Date.parse(text);
  if (!Number.isFinite(ms)) return text;
  return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(new Date(ms));
}

/** The computer's local date as YYYY-MM-DD. */
export function localDateKey(date: Date = new Date()): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}


// ---------------------------------------------------------------------------
// Binding a new e-mail address or phone

export type BindingMethod = 'email' | 'phone';

const BINDING_EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const MAINLAND_PHONE = /^1[3-9]\d{9}$/;

export function bindingDestination(method: BindingMethod, typed: string): string {
  const trimmed = typed.trim();
  return method === 'email' ? trimmed.toLocaleLowerCase() : trimmed;
}

/** The text key of what is wrong with a binding destination, or null. */
export function checkBindingDestination(
  method: BindingMethod | null,
  destination: string,
  profile: AccountProfileData | null,
): string | null {
  if (!method) return 'account.binding.invalid';
  if (method === 'phone' && !MAINLAND_PHONE.test(destination)) return 'common:signin.invalidChinesePhone';
  if (method === 'email' && !BINDING_EMAIL.test(destination)) return 'common:signin.invalidEmail';
  const current =
    method === 'email' ? (profile?.email ?? '').trim().toLocaleLowerCase() : (profile?.phone ?? '').trim();
  if (destination === current) return 'account.binding.unchanged';
  return null;
}
