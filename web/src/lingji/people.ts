// A person as the Lingji tools send one: read from a chart record of the
// account, with the birth instant, the pillars and the life palace. The
// marriage-match builder is the one the partnership tool builds on. Also the
// one rule by which every record picker of the tools keeps its choice.
import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import type { HehunPersonInfoInput, HehuoPersonInfoInput } from '../base/commands';
import type { ChartRecord } from '../base/records/chartRecord';
import { DEFAULT_TIME_ZONE, effectiveBirthWallTime, Lunar, parseWallClock, Solar, wallTimeToInstant } from '../engine/calendar';
import type { EightChar } from '../engine/calendar';
import { compactBazi, isStemBranchPairs } from './frame/model';

export const NICKNAME_MAX = 80;

/** The record's birth as the tools read it: the wall time it is charted from, that time's instant and its lunar date. */
export interface BirthMoment {
  wall: string;
  instant: string;
  lunar: Lunar;
}

/**
 * The record's effective birth wall time, its instant in the record's zone and
 * its lunar date (the wall time read as this computer's local date-time, which
 * must come back unchanged); null when any of them fails.
 */
export function birthMoment(record: ChartRecord): BirthMoment | null {
  const wall = effectiveBirthWallTime(record);
  const fields = wall === '' ? null : parseWallClock(wall);
  if (fields === null) return null;
  const local = new Date(fields.year, fields.month - 1, fields.day, fields.hour, fields.minute);
  if (
    local.getFullYear() !== fields.year ||
    local.getMonth() !== fields.month - 1 ||
    local.getDate() !== fields.day ||
    local.getHours() !== fields.hour ||
    local.getMinutes() !== fields.minute
  ) {
    return null;
  }
  const instant = wallTimeToInstant(wall, record.birthTimezone?.trim() || DEFAULT_TIME_ZONE);
  if (instant === null) return null;
  try {
    const lunar = Lunar.fromSolar(Solar.fromYmdHms(fields.year, fields.month, fields.day, fields.hour, fields.minute, 0));
    return { wall, instant, lunar };
  } catch {
    return null;
  }
}

export function eightCharOf(moment: BirthMoment): EightChar | null {
  try {
    return moment.lunar.getEightChar();
  } catch {
    return null;
  }
}

export function genderOf(record: Pick<ChartRecord, 'gender'>): 'male' | 'female' {
  return record.gender === '女' ? 'female' : 'male';
}

/** The trimmed name when it is 1 to 80 UTF-16 units, else null. */
export function nicknameOf(record: Pick<ChartRecord, 'name'>): string | null {
  const name = (record.name ?? '').trim();
  return name === '' || name.length > NICKNAME_MAX ? null : name;
}

export function serverIdOf(record: Pick<ChartRecord, 'serverId'>): number | undefined {
  return record.serverId !== null && record.serverId > 0 ? record.serverId : undefined;
}

/** The marriage-match person of a record, or null when the record cannot give one. */
export function buildHehunPerson(record: ChartRecord): HehunPersonInfoInput | null {
  if (record.isUnknownTime) return null;
  const nickname = nicknameOf(record);
  const bazi = compactBazi(record.bazi);
  if (nickname === null || !isStemBranchPairs(bazi, 4)) return null;
  const moment = birthMoment(record);
  if (moment === null) return null;
  const eight = eightCharOf(moment);
  let mingGong = '';
  try {
    mingGong = eight?.getMingGong() ?? '';
  } catch {
    return null;
  }
  if (!isStemBranchPairs(mingGong, 1)) return null;
  const person: HehunPersonInfoInput = {
    bazi,
    birthTime: moment.instant,
    gender: genderOf(record),
    isSolarTime: record.isSolarTime === true,
    mingGong,
    nickname,
  };
  const baziId = serverIdOf(record);
  if (baziId !== undefined) person.baziId = baziId;
  return person;
}

/** The same person: equal archive ids, or equal pillars, birth instant and gender. */
export function isSameHehunPerson(
  a: Pick<HehunPersonInfoInput, 'baziId' | 'bazi' | 'birthTime' | 'gender'>,
  b: Pick<HehunPersonInfoInput, 'baziId' | 'bazi' | 'birthTime' | 'gender'>,
): boolean {
  if (a.baziId != null && b.baziId != null && a.baziId === b.baziId) return true;
  return a.bazi === b.bazi && a.birthTime === b.birthTime && a.gender === b.gender;
}

/** The partnership partner of a record: the marriage-match person with the birth place and zone. */
export function buildHehuoPerson(record: ChartRecord): HehuoPersonInfoInput | null {
  const person = buildHehunPerson(record);
  if (person === null) return null;
  const partner: HehuoPersonInfoInput = { ...person };
  const place = (record.birthPlace ?? '').trim();
  // The record shows "—" for a place it does not know; that is no place.
  if (place !== '' && place !== '—') partner.birthLocation = place;
  const zone = (record.birthTimezone ?? '').trim();
  if (zone !== '') partner.birthTimezone = zone;
  return partner;
}

/** The records a tool may use: only the account's, and only those its builder accepts. */
export function offeredProfiles(
  records: readonly ChartRecord[],
  recordSource: string,
  accepts: (record: ChartRecord) => boolean,
): ChartRecord[] {
  if (recordSource !== 'server') return [];
  return records.filter(accepts);
}

/** The first choice of a picker: the default record, else the selected one, else the first; all among those offered. */
export function defaultProfile(offered: readonly ChartRecord[], selected: ChartRecord | null): ChartRecord | null {
  return (
    offered.find((r) => r.isDefault) ??
    (selected !== null ? offered.find((r) => r.id === selected.id) : undefined) ??
    offered[0] ??
    null
  );
}

/** The selected record when it is among those offered, else none: the first choice of most single pickers. */
export function offeredSelection(offered: readonly ChartRecord[], selected: ChartRecord | null): ChartRecord | null {
  return selected === null ? null : (offered.find((r) => r.id === selected.id) ?? null);
}

/** "Name · birth date" as the pickers list a record. */
export function profileOption(record: ChartRecord): string {
  return `${record.name} · ${record.birthDate}`;
}

/**
 * One picker's choice: the record it holds (kept whole, so the choice outlives
 * a list that no longer shows it) and whether the user made it.
 */
export interface ProfileChoice {
  record: ChartRecord | null;
  picked: boolean;
}

/** The account's record list as a picker weighs it. */
export interface RecordListState {
  /** Every record the list holds now, offered or not. */
  records: readonly ChartRecord[];
  /** The list is loading: what it holds is about to be replaced. */
  loading: boolean;
  /** The account's records are gone: signed out, or the list was reset. */
  ended: boolean;
}

export function recordListState(
  hasSession: boolean,
  list: {
    records: readonly ChartRecord[];
    recordSource: string;
  },
): RecordListState {
  return {
    records: list.records,
    loading: list.recordSource === 'loading',
    ended: !hasSession || list.recordSource === 'empty',
  };
}

export interface ChoiceContext extends RecordListState {
  offered: readonly ChartRecord[];
  /** What the picker holds when the user has not chosen: the default profile, or none. */
  fallback: ChartRecord | null;
}

/**
 * A choice after the record list changed. The list redraws for many reasons
 * (a reload after a save, a first page after more were loaded, a search in
 * the sidebar), so a record missing from it is not gone: a choice the user
 * made is kept, and refreshed when its record is listed again. It is dropped
 * only when the record is known to be gone: the account's records went away,
 * or the record is listed but can no longer be used.
 */
export function reconcileChoice(choice: ProfileChoice, context: ChoiceContext): ProfileChoice {
  const { records, offered, loading, ended, fallback } = context;
  if (ended) return choice.record === null && !choice.picked ? choice : { record: null, picked: false };
  if (loading) return choice;
  if (!choice.picked) {
    // The program's own choice follows the default.
    return choice.record === fallback ? choice : { record: fallback, picked: false };
  }
  const held = choice.record;
  if (held === null) return choice;
  const fresh = offered.find((r) => r.id === held.id);
  if (fresh !== undefined) return fresh === held ? choice : { record: fresh, picked: true };
  if (records.some((r) => r.id === held.id)) return { record: fallback, picked: false };
  return choice;
}

/**
 * One picker's choice, reconciled with every change of the record list. It
 * starts as `initial`, else as the fallback the user has not chosen.
 */
export function useProfileChoice(
  list: RecordListState,
  offered: readonly ChartRecord[],
  fallback: ChartRecord | null,
  initial?: ProfileChoice,
): [ProfileChoice, Dispatch<SetStateAction<ProfileChoice>>] {
  const [choice, setChoice] = useState<ProfileChoice>(() => initial ?? { record: fallback, picked: false });
  const { records, loading, ended } = list;
  useEffect(() => {
    setChoice((held) => reconcileChoice(held, { records, offered, loading, ended, fallback }));
  }, [records, offered, loading, ended, fallback]);
  return [choice, setChoice];
}

/** A picker's options: those offered and, after them, each held record the list no longer shows. */
export function pickerOptions(offered: readonly ChartRecord[], held: readonly (ChartRecord | null)[]): readonly ChartRecord[] {
  const kept: ChartRecord[] = [];
  for (const record of held) {
    if (record === null || offered.some((r) => r.id === record.id) || kept.some((r) => r.id === record.id)) continue;
    kept.push(record);
  }
  return kept.length === 0 ? offered : [...offered, ...kept];
}
