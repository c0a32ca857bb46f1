// Meihua casting: from the moment, from two numbers or by hand, two trigrams
// and a moving line give five hexagrams and the body-use relation.
import { castMomentOf } from './castTime';
import { divinationCalendar } from './calendar';
import type { DivinationCalendar } from './calendarPort';
import { requireSupportedDate } from './calendarPort';
import type { IchingLookup, LocalizedHexagram, LocalizedTrigram, TrigramElement } from './iching';
import { BASE_ICHING, EARTHLY_BRANCHES, TRIGRAM_KEYS } from './iching';
import { hexagramOfTransformedBinary, requirePositiveInteger } from './liuyao';

export type MeihuaElementRelation = 'peer' | 'generates' | 'generatedBy' | 'controls' | 'controlledBy';
export type BodyUseRelation = 'peer' | 'bodyGeneratesUse' | 'useGeneratesBody' | 'bodyControlsUse' | 'useControlsBody';

export interface MeihuaReading {
  base: LocalizedHexagram;
  body: LocalizedTrigram;
  bodyPosition: 'upper' | 'lower';
  changed: LocalizedHexagram;
  complement: LocalizedHexagram;
  inverse: LocalizedHexagram;
  lower: LocalizedTrigram;
  movingLine: number;
  mutual: LocalizedHexagram;
  relation: BodyUseRelation;
  upper: LocalizedTrigram;
  use: LocalizedTrigram;
}

export const MEIHUA_RELATION_LABEL_KEYS: Readonly<Record<MeihuaElementRelation, string>> = {
  peer: 'workshop.meihua.relation.peer',
  generates: 'workshop.meihua.relation.generates',
  generatedBy: 'workshop.meihua.relation.generatedBy',
  controls: 'workshop.meihua.relation.controls',
  controlledBy: 'workshop.meihua.relation.controlledBy',
};

/** Reading key of meihua:result.wuxingRelations.<key> for each body-use relation. */
export const BODY_USE_READING_KEYS: Readonly<Record<BodyUseRelation, string>> = {
  peer: 'bihe',
  bodyGeneratesUse: 'wosheng',
  useGeneratesBody: 'shengwo',
  bodyControlsUse: 'woke',
  useControlsBody: 'kewo',
};

const GENERATES: Readonly<Record<TrigramElement, TrigramElement>> = {
  Wood: 'Fire', Fire: 'Earth', Earth: 'Metal', Metal: 'Water', Water: 'Wood',
};
const CONTROLS: Readonly<Record<TrigramElement, TrigramElement>> = {
  Wood: 'Earth', Earth: 'Water', Water: 'Fire', Fire: 'Metal', Metal: 'Wood',
};

export function meihuaElementRelation(a: string, b: string): MeihuaElementRelation {
  if (a === b) return 'peer';
  if (GENERATES[a as TrigramElement] === b) return 'generates';
  if (GENERATES[b as TrigramElement] === a) return 'generatedBy';
  if (CONTROLS[a as TrigramElement] === b) return 'controls';
  return 'controlledBy';
}

const BODY_USE: Readonly<Record<MeihuaElementRelation, BodyUseRelation>> = {
  peer: 'peer',
  generates: 'bodyGeneratesUse',
  generatedBy: 'useGeneratesBody',
  controls: 'bodyControlsUse',
  controlledBy: 'useControlsBody',
};

export function bodyUseRelation(body: string, use: string): BodyUseRelation {
  return BODY_USE[meihuaElementRelation(body, use)];
}

const flip = (ch: string): string => (ch === '1' ? '0' : '1');

export function buildMeihuaReading(
  upperKey: string,
  lowerKey: string,
  movingLine: number,
  locale: string,
  iching: IchingLookup = BASE_ICHING,
): MeihuaReading {
  const upper = iching.localizeTrigram(upperKey, locale);
  const lower = iching.localizeTrigram(lowerKey, locale);
  const pattern = upper.binary + lower.binary;
  const base = iching.hexagramByBinary(pattern, locale);
  const changed = hexagramOfTransformedBinary(
    pattern,
    (chars) => chars.map((ch, i) => (i === 6 - movingLine ? flip(ch) : ch)),
    locale,
    iching,
  );
  const complement = hexagramOfTransformedBinary(pattern, (chars) => chars.map(flip), locale, iching);
  const inverse = hexagramOfTransformedBinary(pattern, (chars) => [...chars].reverse(), locale, iching);
  const mutual = iching.hexagramByBinary(pattern.slice(1, 4) + pattern.slice(2, 5), locale);
  const bodyPosition = movingLine <= 3 ? 'upper' : 'lower';
  const body = bodyPosition === 'upper' ? upper : lower;
  const use = bodyPosition === 'upper' ? lower : upper;
  return {
    base,
    body,
    bodyPosition,
    changed,
    complement,
    inverse,
    lower,
    movingLine,
    mutual,
    relation: bodyUseRelation(body.element, use.element),
    upper,
    use,
  };
}

const branchNumber = (branch: string): number => EARTHLY_BRANCHES.indexOf(branch) + 1;

/** The hour number (子 1 ... 亥 12) of a moment, as the time and number casts count it. */
export function meihuaHourNumber(date: Date, calendar: DivinationCalendar = divinationCalendar): number {
  return branchNumber(calendar.lunar(requireSupportedDate(date, calendar)).timeZhi);
}

export function castMeihuaByTime(
  date: Date,
  locale: string,
  calendar: DivinationCalendar = divinationCalendar,
  iching: IchingLookup = BASE_ICHING,
): MeihuaReading {
  const lunar = calendar.lunar(requireSupportedDate(date, calendar));
  const y = branchNumber(lunar.yearZhi);
  const h = branchNumber(lunar.timeZhi);
  const n = y + Math.abs(lunar.month) + lunar.day;
  return buildMeihuaReading(
    TRIGRAM_KEYS[(n - 1) % 8]!,
    TRIGRAM_KEYS[(n + h - 1) % 8]!,
    ((n + h - 1) % 6) + 1,
    locale,
    iching,
  );
}

export function castMeihuaByNumbers(
  upper: number,
  lower: number,
  locale: string,
  hourNumber = 0,
  iching: IchingLookup = BASE_ICHING,
): MeihuaReading {
  requirePositiveInteger(upper, 'Upper number');
  requirePositiveInteger(lower, 'Lower number');
  if (typeof hourNumber !== 'number' || !Number.isSafeInteger(hourNumber) || hourNumber < 0) {
    throw new Error('Time number must be a non-negative integer.');
  }
  return buildMeihuaReading(
    TRIGRAM_KEYS[(upper - 1) % 8]!,
    TRIGRAM_KEYS[(lower - 1) % 8]!,
    ((upper + lower + hourNumber - 1) % 6) + 1,
    locale,
    iching,
  );
}

export function castMeihuaManually(
  upperKey: string,
  lowerKey: string,
  movingLine: number,
  locale: string,
  iching: IchingLookup = BASE_ICHING,
): MeihuaReading {
  requirePositiveInteger(movingLine, 'Moving line');
  return buildMeihuaReading(upperKey, lowerKey, ((movingLine - 1) % 6) + 1, locale, iching);
}

/** The members of a stored meihua record the rebuild reads. */
export interface MeihuaRecordLike {
  method?: number | null;
  qikeTime?: string | null;
  number1?: number | null;
  number2?: number | null;
  useTimeForYao?: boolean | null;
  upperGua?: string | null;
  lowerGua?: string | null;
  movingYao?: number | null;
}

export function readingFromMeihuaRecord(
  record: MeihuaRecordLike,
  locale: string,
  calendar: DivinationCalendar = divinationCalendar,
  iching: IchingLookup = BASE_ICHING,
): MeihuaReading | undefined {
  if (typeof record.qikeTime !== 'string') return undefined;
  const date = castMomentOf(record.qikeTime);
  if (date === null) return undefined;
  try {
    switch (record.method) {
      case 1:
        return castMeihuaByTime(date, locale, calendar, iching);
      case 2:
        if (record.number1 == null || record.number2 == null) return undefined;
        return castMeihuaByNumbers(
          record.number1,
          record.number2,
          locale,
          record.useTimeForYao === true ? meihuaHourNumber(date, calendar) : 0,
          iching,
        );
      case 3:
        if (!record.upperGua || !record.lowerGua || record.movingYao == null) return undefined;
        return castMeihuaManually(record.upperGua, record.lowerGua, record.movingYao, locale, iching);
      default:
        return undefined;
    }
  } catch {
    return undefined;
  }
}
