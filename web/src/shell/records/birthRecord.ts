// The record list's view of a birth record, and how a server item or the
// account profile becomes one. The bazi chart reads the same records.

export interface BirthRecord {
  id: string;
  name: string;
  gender: '男' | '女';
  birthDate: string;
  birthPlace: string;
  birthTimezone: string;
  lunarDate: string;
  relation: string;
  category: string;
  tags: string[];
  status: 'ready' | 'draft';
  isDefault: boolean;
  isSouth: boolean;
  isUnknownTime: boolean;
  updatedAt: string;
  bazi: string;
  /** The item as the server sent it (or the profile), for the chart views. */
  raw: Record<string, unknown>;
}

export type RecordSource = 'empty' | 'loading' | 'server';

const DEFAULT_ZONE = 'Asia/Shanghai';
const EPOCH_TEXT = '1970-01-01T00:00:00.000Z';

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

function flag(value: unknown): boolean {
  return value === true;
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
export function birthDateText(instant: string, zone: string): string {
  if (instant.trim() === '') return '—';
  const time = Date.parse(instant);
  if (!Number.isNaN(time)) {
    try {
      const parts = new Intl.DateTimeFormat('en-CA', {
        timeZone: zone,
        year: 'numeric',
        month: '2-digit',
        day: '2-digit',
        hour: '2-digit',
        minute: '2-digit',
        hourCycle: 'h23',
      }).formatToParts(new Date(time));
      const part = (type: string) => parts.find((p) => p.type === type)?.value ?? '';
      return `${part('year')}-${part('month')}-${part('day')} ${part('hour')}:${part('minute')}`;
    } catch {
      // An unknown zone falls through to the text itself.
    }
  }
  return instant.slice(0, 16).replace('T', ' ');
}

export function toBirthRecord(item: unknown): BirthRecord {
  const raw = typeof item === 'object' && item !== null ? (item as Record<string, unknown>) : {};
  const zone = text(raw.birthTimezone).trim() || DEFAULT_ZONE;
  const birthTime = text(raw.birthTime);
  const category = text(raw.category).trim() || 'default';
  const isDefault = flag(raw.isDefault);
  const name = text(raw.name).trim();
  const place = text(raw.birthLocation).trim();
  const bazi = text(raw.bazi);
  const gender = text(raw.gender);
  return {
    id: text(raw.id),
    name: name || '—',
    gender: gender === 'female' || gender === '女' ? '女' : '男',
    birthDate: birthDateText(birthTime, zone),
    birthPlace: place || '—',
    birthTimezone: zone,
    lunarDate: '—',
    relation: isDefault ? 'self' : category,
    category,
    tags: Array.isArray(raw.tags) ? raw.tags.filter((t): t is string => typeof t === 'string') : [],
    status: bazi.replace(/\s/g, '').length === 8 ? 'ready' : 'draft',
    isDefault,
    isSouth: flag(raw.isSouth),
    isUnknownTime: flag(raw.isUnknownTime),
    updatedAt: text(raw.updatedAt) || birthTime || EPOCH_TEXT,
    bazi,
    raw,
  };
}

/** The account's own record from its profile; null without a birthday. */
export function profileBirthRecord(profile: unknown, fallbackName: string): BirthRecord | null {
  const p = typeof profile === 'object' && profile !== null ? (profile as Record<string, unknown>) : {};
  const birthday = text(p.birthday).trim();
  if (birthday === '') return null;
  const country = text(p.country).trim();
  const location = (country ? [country, text(p.city)] : [text(p.province), text(p.city), text(p.district)])
    .map((part) => part.trim())
    .filter((part) => part !== '')
    .join(' · ');
  const birthTime = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(:\d{2})?$/.test(birthday) ? `${birthday.replace(' ', 'T')}Z` : birthday;
  const latitude = num(p.latitude);
  const record = toBirthRecord({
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
    isDST: flag(p.isDST),
    isSolarTime: flag(p.isTrueSun),
    isSouth: latitude !== null && latitude < 0,
    isUnknownTime: false,
    name: text(p.nickname).trim() || fallbackName,
    tags: [],
    updatedAt: text(p.updatedAt) || birthTime,
  });
  return record;
}
