// The partnership team: two to nine slots of the account's chart records, the
// record saved for them, and what the history searches and shows of it.
import type { HehuoPersonInfoInput, HehuoRecordData, HehuoSaveInput } from '../../base/commands';
import type { ChartRecord } from '../../base/records/chartRecord';
import { buildHehuoPerson, reconcileChoice, type ChoiceContext, type ProfileChoice } from '../people';

export const HEHUO_MIN_PERSONS = 2;
export const HEHUO_MAX_PERSONS = 9;
export const HEHUO_PARTNERSHIP_TYPE = '合伙求财';
export const HEHUO_PARTNER_COLORS = [
  '#bd643d', '#b98a32', '#4c8276', '#557da8', '#84659c', '#a34f66', '#687f47', '#916642', '#61707d',
] as const;

export function partnerColor(index: number): string {
  return HEHUO_PARTNER_COLORS[index % HEHUO_PARTNER_COLORS.length]!;
}

export function hehuoPersonKey(person: Pick<HehuoPersonInfoInput, 'baziId' | 'bazi' | 'birthTime' | 'gender'>): string {
  return person.baziId != null ? `archive:${person.baziId}` : `${person.bazi}|${person.birthTime}|${person.gender}`;
}

export type HehuoBuild = { input: HehuoSaveInput } | { error: 'minPersons' | 'maxPersons' | 'invalidProfile' | 'duplicateProfile' };

export function buildHehuoInput(slots: readonly (ChartRecord | null)[]): HehuoBuild {
  if (slots.length < HEHUO_MIN_PERSONS) return { error: 'minPersons' };
  if (slots.length > HEHUO_MAX_PERSONS) return { error: 'maxPersons' };
  const persons: HehuoPersonInfoInput[] = [];
  for (const slot of slots) {
    const person = slot === null ? null : buildHehuoPerson(slot);
    if (person === null) return { error: 'invalidProfile' };
    persons.push(person);
  }
  const keys = new Set(persons.map(hehuoPersonKey));
  if (keys.size !== persons.length) return { error: 'duplicateProfile' };
  return { input: { partnershipType: HEHUO_PARTNERSHIP_TYPE, persons } };
}

export function hehuoDedupeKey(input: HehuoSaveInput): string {
  return JSON.stringify(input.persons.map((p) => [p.baziId ?? null, p.bazi, p.birthTime]));
}

/** The kind of partnership as the window names it: the one kind this program sends is stored in Chinese. */
export function partnershipKind(record: Pick<HehuoRecordData, 'partnershipType'>, t: (key: string) => string): string {
  return record.partnershipType === HEHUO_PARTNERSHIP_TYPE ? t('find:tools.hehuo') : record.partnershipType;
}

/** What the search matches: the people, the kind as stored and as shown, and the score. */
export function hehuoSearchText(record: HehuoRecordData, t: (key: string) => string): string {
  const people = record.persons.map((p) => `${p.nickname} ${p.bazi}`).join(' ');
  return [people, record.partnershipType, partnershipKind(record, t), record.matchScore ?? ''].join(' ');
}

export function hehuoPlaceholder(id: number, input: HehuoSaveInput, createdAt: string): HehuoRecordData {
  return {
    id,
    status: 0,
    partnershipType: input.partnershipType,
    persons: input.persons.map((p) => ({
      ...p,
      baziId: p.baziId ?? null,
      birthLocation: p.birthLocation ?? null,
      birthTimezone: p.birthTimezone ?? null,
    })),
    matchScore: null,
    userMessage: null,
    createdAt,
    estimatedEndTime: null,
    updatedAt: null,
  };
}

/** One choice per slot: the record it holds and whether the user chose it. */
export type TeamSlots = readonly ProfileChoice[];

const EMPTY_SLOT: ProfileChoice = { record: null, picked: false };

/** A new team: the default profile in the first slot, the second empty. */
export function initialSlots(defaultProfile: ChartRecord | null): TeamSlots {
  return [{ record: defaultProfile, picked: false }, EMPTY_SLOT];
}

export type SlotChange = { slots: TeamSlots; error?: 'duplicateProfile' };

export function chooseForSlot(slots: TeamSlots, index: number, record: ChartRecord | null): SlotChange {
  if (record !== null && slots.some((slot, i) => i !== index && slot.record?.id === record.id)) {
    return { slots, error: 'duplicateProfile' };
  }
  return { slots: slots.map((slot, i) => (i === index ? { record, picked: true } : slot)) };
}

export function addSlot(slots: TeamSlots): TeamSlots {
  return slots.length >= HEHUO_MAX_PERSONS ? slots : [...slots, EMPTY_SLOT];
}

export function removeSlot(slots: TeamSlots, index: number): TeamSlots {
  return slots.length <= HEHUO_MIN_PERSONS ? slots : slots.filter((_, i) => i !== index);
}

/**
 * The slots after the record list changed, each by the pickers' one rule
 * (reconcileChoice): a slot the user filled keeps its record until the record
 * is gone; the first slot, until the user chooses, takes the default profile
 * when no other slot holds it.
 */
export function reconcileSlots(
  slots: TeamSlots,
  list: Omit<ChoiceContext, 'fallback'>,
  defaultProfile: ChartRecord | null,
): TeamSlots {
  const rest = slots.slice(1).map((slot) => reconcileChoice(slot, { ...list, fallback: null }));
  const taken = defaultProfile !== null && rest.some((slot) => slot.record?.id === defaultProfile.id);
  const first = slots[0] === undefined ? [] : [reconcileChoice(slots[0], { ...list, fallback: taken ? null : defaultProfile })];
  const next = [...first, ...rest];
  return next.every((slot, i) => slot === slots[i]) ? slots : next;
}
