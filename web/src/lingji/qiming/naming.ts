// The naming tool's rules: the candidate and keyword lists, the person read
// from a chart record, the record to save with its checks, and the name scores
// read back from a finished analysis.
import type { QimingPersonInfoInput, QimingRecordData, QimingSaveInput } from '../../base/commands';
import type { ChartRecord } from '../../base/records/chartRecord';
import { DEFAULT_TIME_ZONE, wallTimeToInstant } from '../../engine/calendar';
import { compactBazi, isStemBranchPairs } from '../frame/model';
import { NICKNAME_MAX, serverIdOf } from '../people';
import { qimingDisplayNames, qimingSubjectLine } from '../../reports/naming';

export { qimingDisplayNames, qimingSubjectLine };

export const QIMING_NAMING_TYPES = ['personal', 'company', 'product'] as const;
export type QimingNamingType = (typeof QIMING_NAMING_TYPES)[number];
export const QIMING_NAME_TYPES = ['single', 'double', 'triple'] as const;
export type QimingNameType = (typeof QIMING_NAME_TYPES)[number];

export const QIMING_MAX_NAMES = 5;
export const QIMING_NAME_MAX_LENGTH = 40;
export const QIMING_MAX_KEYWORDS = 5;
export const QIMING_KEYWORD_MAX_LENGTH = 40;
export const QIMING_AVOID_MAX_LENGTH = 5;
export const QIMING_SURNAME_MAX = 10;
export const QIMING_FIELD_MAX = 100;

export const QIMING_NAME_DIMENSIONS = ['wuge', 'sancai', 'yinyun', 'ziyi', 'baziXiyong', 'shengxiao', 'shuli'] as const;
export type QimingDimension = (typeof QIMING_NAME_DIMENSIONS)[number];

/** The trimmed text, or null when it is empty, too long or holds a control character other than line feed and tab. */
export function checkNamingText(text: string, max: number): string | null {
  const trimmed = text.trim();
  if (trimmed === '' || trimmed.length > max) return null;
  for (const ch of trimmed) {
    const code = ch.codePointAt(0)!;
    if (code < 0x20 && ch !== '\n' && ch !== '\t') return null;
  }
  return trimmed;
}

/** The cleaned entries, or null when there are too many, one fails, or two are equal once cleaned. */
export function checkNamingList(list: readonly string[], maxCount: number, maxLength: number): string[] | null {
  if (list.length > maxCount) return null;
  const cleaned: string[] = [];
  for (const entry of list) {
    const text = checkNamingText(entry, maxLength);
    if (text === null || cleaned.includes(text)) return null;
    cleaned.push(text);
  }
  return cleaned;
}

/**
 * The person of a personal naming, from the record's stored birth date and
 * time as they are (this tool applies no solar-time or daylight-saving
 * correction); null for an unknown hour, wrong pillars or a time that does not
 * convert. The gender is the form's toggle, not the record's.
 */
export function buildQimingPersonInfo(record: ChartRecord, gender: 'male' | 'female'): QimingPersonInfoInput | null {
  if (record.isUnknownTime) return null;
  const bazi = compactBazi(record.bazi);
  if (!isStemBranchPairs(bazi, 4)) return null;
  const birthTime = wallTimeToInstant((record.birthDate ?? '').trim().replace(' ', 'T'), record.birthTimezone?.trim() || DEFAULT_TIME_ZONE);
  if (birthTime === null) return null;
  const person: QimingPersonInfoInput = {
    bazi,
    birthTime,
    gender,
    nickname: checkNamingText(record.name ?? '', NICKNAME_MAX) ?? '',
  };
  const baziId = serverIdOf(record);
  if (baziId !== undefined) person.baziId = baziId;
  return person;
}

export interface QimingCompose {
  namingType: QimingNamingType;
  names: string[];
  avoidChars: string[];
  brandValues: string[];
  positioning: string[];
  surname: string;
  industry: string;
  category: string;
  audience: string;
  recommend: boolean;
  nameType: QimingNameType | null;
}

export const INITIAL_COMPOSE: QimingCompose = {
  namingType: 'personal',
  names: [],
  avoidChars: [],
  brandValues: [],
  positioning: [],
  surname: '',
  industry: '',
  category: '',
  audience: '',
  recommend: true,
  nameType: 'double',
};

export type QimingError =
  | 'namesRequired'
  | 'invalidCandidates'
  | 'invalidAvoidChars'
  | 'invalidKeywords'
  | 'nameTypeRequired'
  | 'invalidProfile'
  | 'surnameRequired'
  | 'industryRequired'
  | 'categoryRequired'
  | 'audienceRequired';

export type QimingBuild = { input: QimingSaveInput } | { error: QimingError };

export function buildQimingSaveInput(compose: QimingCompose, person: QimingPersonInfoInput | null): QimingBuild {
  if (compose.names.length === 0) return { error: 'namesRequired' };
  const names = checkNamingList(compose.names, QIMING_MAX_NAMES, QIMING_NAME_MAX_LENGTH);
  if (names === null) return { error: 'invalidCandidates' };
  const avoid = checkNamingList(compose.avoidChars, QIMING_MAX_KEYWORDS, QIMING_AVOID_MAX_LENGTH);
  if (avoid === null) return { error: 'invalidAvoidChars' };
  const brandValues = checkNamingList(compose.brandValues, QIMING_MAX_KEYWORDS, QIMING_KEYWORD_MAX_LENGTH);
  const positioning = checkNamingList(compose.positioning, QIMING_MAX_KEYWORDS, QIMING_KEYWORD_MAX_LENGTH);
  if (brandValues === null || positioning === null) return { error: 'invalidKeywords' };
  const type = compose.namingType;
  if (compose.recommend && type === 'personal' && compose.nameType === null) return { error: 'nameTypeRequired' };
  const input: QimingSaveInput = {
    namingType: type,
    userNames: names,
    needRecommendation: compose.recommend,
    avoidChars: compose.recommend ? avoid : [],
    brandValues,
    positioning,
  };
  if (compose.recommend && type === 'personal') input.nameType = compose.nameType;
  if (type === 'personal') {
    if (person === null || person.nickname === '' || !isStemBranchPairs(person.bazi, 4) || person.birthTime === '') {
      return { error: 'invalidProfile' };
    }
    const surname = checkNamingText(compose.surname, QIMING_SURNAME_MAX);
    if (surname === null) return { error: 'surnameRequired' };
    input.personInfo = person;
    input.surname = surname;
  } else if (type === 'company') {
    const industry = checkNamingText(compose.industry, QIMING_FIELD_MAX);
    if (industry === null) return { error: 'industryRequired' };
    input.companyIndustry = industry;
  } else {
    const category = checkNamingText(compose.category, QIMING_FIELD_MAX);
    if (category === null) return { error: 'categoryRequired' };
    const audience = checkNamingText(compose.audience, QIMING_FIELD_MAX);
    if (audience === null) return { error: 'audienceRequired' };
    input.productCategory = category;
    input.targetAudience = audience;
  }
  return { input };
}

/** The text key of a check's failure. */
export function qimingErrorKey(code: string): string {
  switch (code) {
    case 'audienceRequired':
      return 'qiming:emptyTargetAudience';
    case 'categoryRequired':
      return 'qiming:emptyProductCategory';
    case 'industryRequired':
      return 'qiming:emptyIndustry';
    case 'nameTypeRequired':
      return 'qiming:selectNameType';
    case 'namesRequired':
      return 'qiming:atLeastOneName';
    case 'surnameRequired':
      return 'qiming:emptySurname';
    case 'saveFailed':
      return 'qiming:saveFailed';
    default:
      return `lingji.naming.validation.${code}`;
  }
}

export function qimingDedupeKey(input: QimingSaveInput): string {
  return JSON.stringify(input);
}

export function qimingPlaceholder(id: number, input: QimingSaveInput, createdAt: string): QimingRecordData {
  return {
    id,
    status: 0,
    createdAt,
    avoidChars: input.avoidChars,
    brandValues: input.brandValues,
    namingType: input.namingType,
    positioning: input.positioning,
    recommendEnabled: input.needRecommendation,
    selectedNames: input.userNames,
    baziId: input.personInfo?.baziId ?? null,
    baziInfo: null,
    birthTime: input.personInfo?.birthTime ?? null,
    category: input.productCategory ?? null,
    estimatedEndTime: null,
    gender: input.personInfo?.gender ?? null,
    industry: input.companyIndustry ?? null,
    nameType: input.nameType ?? null,
    nickname: input.personInfo?.nickname ?? null,
    surname: input.surname ?? null,
    targetAudience: input.targetAudience ?? null,
    updatedAt: null,
  };
}

export function qimingSearchText(record: QimingRecordData): string {
  return `${qimingDisplayNames(record).join(' ')} ${qimingSubjectLine(record)}`;
}

// Name scores -----------------------------------------------------------------

export interface NameScore {
  fullName: string;
  totalScore: number;
  dimensions: { key: QimingDimension; score: number }[];
  advantages: string[];
  overallRating: string;
  summary: string;
}

export interface QimingAnalysis {
  userNames: NameScore[];
  recommendedNames: NameScore[];
}

const JSON_TEXT_MAX = 500_000;

/** An object, or the object a JSON text holds; anything else (arrays included) is absent. */
function objectOf(value: unknown): Record<string, unknown> | null {
  let v = value;
  if (typeof v === 'string') {
    if (v.length > JSON_TEXT_MAX) return null;
    try {
      v = JSON.parse(v);
    } catch {
      return null;
    }
  }
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
}

/** A number from a number or a numeric text; null and an empty text count as 0; anything else is not a number. */
function numberOf(value: unknown): number {
  if (value === null || value === undefined) return value === null ? 0 : Number.NaN;
  if (typeof value === 'number') return value;
  if (typeof value === 'string') return value.trim() === '' ? 0 : Number(value);
  return Number.NaN;
}

function clampScore(n: number): number {
  return Math.min(100, Math.max(0, Math.round(n)));
}

function textOf(value: unknown, max: number): string {
  return typeof value === 'string' ? value.slice(0, max) : '';
}

export function parseNameScore(value: unknown): NameScore | null {
  const o = objectOf(value);
  if (o === null) return null;
  const fullName = typeof o.fullName === 'string' ? o.fullName.trim().slice(0, 80) : '';
  if (fullName === '') return null;
  const total = numberOf(o.totalScore);
  if (!Number.isFinite(total)) return null;
  const dimensions: NameScore['dimensions'] = [];
  for (const key of QIMING_NAME_DIMENSIONS) {
    const d = objectOf(o[key]);
    if (d === null) continue;
    const score = numberOf(d.score);
    if (d.score === undefined || !Number.isFinite(score)) continue;
    dimensions.push({ key, score: clampScore(score) });
  }
  const advantages = Array.isArray(o.advantages)
    ? o.advantages.filter((a): a is string => typeof a === 'string').slice(0, 5).map((a) => a.slice(0, 300))
    : [];
  return {
    fullName,
    totalScore: clampScore(total),
    dimensions,
    advantages,
    overallRating: textOf(o.overallRating, 80),
    summary: textOf(o.summary, 1000),
  };
}

function scoreList(value: unknown): NameScore[] {
  if (!Array.isArray(value)) return [];
  return value
    .slice(0, 20)
    .map(parseNameScore)
    .filter((s): s is NameScore => s !== null);
}

export function parseQimingAnalysis(value: unknown): QimingAnalysis {
  const o = objectOf(value);
  if (o === null) return { userNames: [], recommendedNames: [] };
  return { userNames: scoreList(o.userNamesScores), recommendedNames: scoreList(o.recommendedNames) };
}
