// The partnership team: two to nine slots of the account's chart records, the
// record saved for them, and what the history searches and shows of it.
import type { HehuoPersonInfoInput, HehuoRecordData, HehuoSaveInput } from '../../base/commands';
import type { ChartRecord } from '../../base/records/chartRecord';
import { buildHehuoPerson } from '../people';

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

/** Slots hold record ids; a slot's record is looked up among those offered. */
export type TeamSlots = readonly (string | null)[];

export type SlotChange = { slots: TeamSlots; error?: 'duplicateProfile' };

export function chooseForSlot(slots: TeamSlots, index: number, recordId: string | null): SlotChange {
  if (recordId !== null && slots.some((id, i) => i !== index && id === recordId)) {
    return { slots, error: 'duplicateProfile' };
  }
  return { slots: slots.map((id, i) => (i === index ? recordId : id)) };
}

export function addSlot(slots: TeamSlots): TeamSlots {
  return slots.length >= HEHUO_MAX_PERSONS ? slots : [...slots, null];
}

export function removeSlot(slots: TeamSlots, index: number): TeamSlots {
  return slots.length <= HEHUO_MIN_PERSONS ? slots : slots.filter((_, i) => i !== index);
}

/** After the offered records change: a slot whose record left is emptied, and an empty first slot takes the default. */
export function reconcileSlots(slots: TeamSlots, offeredIds: ReadonlySet<string>, defaultId: string | null): TeamSlots {
  if (offeredIds.size === 0) return slots;
  const kept = slots.map((id) => (id !== null && offeredIds.has(id) ? id : null));
  if (kept[0] === null && defaultId !== null && !kept.includes(defaultId)) kept[0] = defaultId;
  return kept;
}
