// The peach-blossom person and the ten luck periods with every year inside
// them, as the record is saved with them. The life k-line tool builds its
// person and periods here as well, without a question.
import type { TaohuaDayunInput, TaohuaPersonInfoInput, TaohuaRecordData, TaohuaSaveInput } from '../../base/commands';
import type { ChartRecord } from '../../base/records/chartRecord';
import { isFortuneForward, Lunar, SEXAGENARY_CYCLE } from '../../engine/calendar';
import { compactBazi, isStemBranchPairs } from '../frame/model';
import { birthMoment, eightCharOf, genderOf, nicknameOf, serverIdOf, type BirthMoment } from '../people';

export const TAOHUA_PERIOD_COUNT = 10;
export const TAOHUA_MESSAGE_MAX = 200;
export const TAOHUA_START_AGE_MIN = 1;
export const TAOHUA_START_AGE_MAX = 20;

export interface TaohuaLuck {
  dayunList: TaohuaDayunInput[];
  mingGong: string;
}

function mod60(n: number): number {
  return ((n % 60) + 60) % 60;
}

/**
 * The ten periods from the lunar birth year, the start age of the first luck
 * cycle, the cycles' pillars (index 0, before the first cycle, has none; one
 * more is needed for a start age of 1), the year pillar's place in the cycle
 * of sixty and the hour pillar's place in the direction cycle. Period 0 holds
 * the years before the first cycle and periods 1 to 9 ten years each, so the
 * ten follow one another without gap. Two start ages give no such layout the
 * server takes (it keeps every period to 1 to 10 years): with a start age of 1
 * period 0 would have no year, so the ten periods are then the first ten
 * cycles themselves; above 11 period 0 would pass ten years, so it keeps the
 * ten years just before the first cycle.
 */
export function layoutLuckPeriods(
  birthYear: number,
  startAge: number,
  cyclePillars: readonly string[],
  yearIndex: number,
  hourIndex: number,
  direction: readonly string[],
): TaohuaDayunInput[] | null {
  if (yearIndex < 0 || hourIndex < 0) return null;
  if (startAge < TAOHUA_START_AGE_MIN || startAge > TAOHUA_START_AGE_MAX) return null;
  const firstCycleOnly = startAge === 1;
  const periods: TaohuaDayunInput[] = [];
  for (let i = 0; i < TAOHUA_PERIOD_COUNT; i++) {
    let start: number;
    let end: number;
    let age: number;
    let ganZhi: string | undefined;
    if (firstCycleOnly) {
      start = birthYear + 10 * i;
      end = start + 9;
      age = 1 + 10 * i;
      ganZhi = cyclePillars[i + 1];
    } else if (i === 0) {
      end = birthYear + startAge - 2;
      start = Math.max(birthYear, end - 9);
      age = start - birthYear + 1;
      ganZhi = '';
    } else {
      start = birthYear + 10 * (i - 1) + startAge - 1;
      end = birthYear + 10 * i + startAge - 2;
      age = startAge + 10 * (i - 1);
      ganZhi = cyclePillars[i];
    }
    if (ganZhi === undefined) return null;
    const liuNianList = [];
    for (let y = start; y <= end; y++) {
      liuNianList.push({
        ganZhi: SEXAGENARY_CYCLE[mod60(yearIndex + y - birthYear)]!,
        xiaoYun: direction[mod60(hourIndex + y + 1 - birthYear)]!,
        year: y,
      });
    }
    periods.push({ age, endYear: end, ganZhi, liuNianList, startYear: start, year: start });
  }
  return periods;
}

/** The ten luck periods and the life palace of a record born at `moment`, or null. */
export function buildTaohuaLuckPeriods(record: ChartRecord, moment: BirthMoment): TaohuaLuck | null {
  try {
    const eight = eightCharOf(moment);
    if (eight === null) return null;
    const yun = eight.getYun(record.gender === '男' ? 1 : 0);
    const birthYear = moment.lunar.getYear();
    const startAge = Lunar.fromSolar(yun.getStartSolar()).getYear() - birthYear + 1;
    const yearStem = [...compactBazi(record.bazi)][0] ?? '';
    const direction = isFortuneForward(yearStem, record.gender) ? SEXAGENARY_CYCLE : [...SEXAGENARY_CYCLE].reverse();
    const cyclePillars = yun.getDaYun(TAOHUA_PERIOD_COUNT + 1).map((d) => d.getGanZhi());
    const periods = layoutLuckPeriods(
      birthYear,
      startAge,
      cyclePillars,
      SEXAGENARY_CYCLE.indexOf(moment.lunar.getYearInGanZhi()),
      direction.indexOf(moment.lunar.getTimeInGanZhi()),
      direction,
    );
    if (periods === null || periods.length !== TAOHUA_PERIOD_COUNT) return null;
    return { dayunList: periods, mingGong: eight.getMingGong() };
  } catch {
    return null;
  }
}

export type TaohuaBuild = { input: TaohuaSaveInput } | { error: 'messageTooLong' | 'invalidProfile' };

/** The record to save for a profile and a question, or the first rule it breaks. */
export function buildTaohuaInput(record: ChartRecord, question: string): TaohuaBuild {
  const message = question.trim();
  if (message.length > TAOHUA_MESSAGE_MAX) return { error: 'messageTooLong' };
  const person = buildTaohuaPerson(record);
  if (person === null) return { error: 'invalidProfile' };
  const input: TaohuaSaveInput = { dayunList: person.dayunList, personInfo: person.personInfo };
  if (message !== '') input.userMessage = message;
  return { input };
}

/** The person and the periods, without a question (the life k-line tool's input). */
export function buildTaohuaPerson(record: ChartRecord): { personInfo: TaohuaPersonInfoInput; dayunList: TaohuaDayunInput[] } | null {
  if (record.isUnknownTime) return null;
  const nickname = nicknameOf(record);
  const bazi = compactBazi(record.bazi);
  if (nickname === null || !isStemBranchPairs(bazi, 4)) return null;
  const moment = birthMoment(record);
  if (moment === null) return null;
  const luck = buildTaohuaLuckPeriods(record, moment);
  if (luck === null || !isStemBranchPairs(luck.mingGong, 1)) return null;
  const personInfo: TaohuaPersonInfoInput = {
    bazi,
    birthTime: moment.instant,
    gender: genderOf(record),
    isSolarTime: record.isSolarTime === true,
    mingGong: luck.mingGong,
    nickname,
  };
  const baziId = serverIdOf(record);
  if (baziId !== undefined) personInfo.baziId = baziId;
  return { personInfo, dayunList: luck.dayunList };
}

export function taohuaDedupeKey(input: TaohuaSaveInput): string {
  return JSON.stringify({
    bazi: input.personInfo.bazi,
    baziId: input.personInfo.baziId ?? null,
    userMessage: input.userMessage ?? '',
  });
}

export function taohuaSearchText(record: TaohuaRecordData): string {
  return `${record.personName} ${(record.personBazi ?? []).join('')} ${record.userMessage ?? ''}`;
}

export function taohuaPlaceholder(id: number, input: TaohuaSaveInput, createdAt: string): TaohuaRecordData {
  return {
    id,
    baziId: input.personInfo.baziId ?? null,
    createdAt,
    dayunList: input.dayunList,
    estimatedEndTime: null,
    personBazi: [...input.personInfo.bazi],
    personBirthTime: input.personInfo.birthTime,
    personGender: input.personInfo.gender,
    personMingGong: input.personInfo.mingGong,
    personName: input.personInfo.nickname,
    status: 0,
    updatedAt: null,
    userMessage: input.userMessage ?? null,
  };
}
