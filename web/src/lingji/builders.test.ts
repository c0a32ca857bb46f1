import { describe, expect, it } from 'vitest';
import { toBaziChartRecord, type ChartRecord } from '../base/records/chartRecord';
import { eightCharAt, SEXAGENARY_CYCLE } from '../engine/calendar';
import { filterTools, LINGJI_TOOLS, openToolAction } from './catalog';
import { buildHehunInput, hehunDedupeKey, scoreText } from './hehun/pair';
import {
  addSlot,
  buildHehuoInput,
  chooseForSlot,
  hehuoPersonKey,
  initialSlots,
  partnerColor,
  reconcileSlots,
  removeSlot,
} from './hehuo/team';
import { buildHehunPerson, defaultProfile, isSameHehunPerson, offeredProfiles } from './people';
import { buildTaohuaInput, layoutLuckPeriods, taohuaDedupeKey } from './taohua/luck';

/** A chart record born at a Shanghai wall clock, with the pillars the engine gives that time. */
function person(id: string, wall: string, gender: 'male' | 'female' = 'male'): ChartRecord {
  const e = eightCharAt(wall, false)!;
  const instant = new Date(`${wall}:00+08:00`).toISOString();
  const base: ChartRecord = toBaziChartRecord({
    id,
    name: `P${id}`,
    gender,
    birthTime: instant,
    birthTimezone: 'Asia/Shanghai',
    birthLocation: 'Beijing',
    bazi: `${e.getYear()} ${e.getMonth()} ${e.getDay()} ${e.getTime()}`,
    serverId: Number(id),
  });
  return base;
}

const a = person('1', '1990-05-06T08:30');
const b = person('2', '1992-11-20T21:10', 'female');

describe('the marriage-match person', () => {
  it('carries the pillars, the birth instant, the life palace and the archive id', () => {
    const p = buildHehunPerson(a)!;
    expect(p.bazi).toHaveLength(8);
    expect(p.birthTime).toBe('1990-05-06T00:30:00.000Z');
    expect(p.mingGong).toMatch(/^[甲乙丙丁戊己庚辛壬癸][子丑寅卯辰巳午未申酉戌亥]$/);
    expect(p).toMatchObject({ baziId: 1, gender: 'male', nickname: 'P1', isSolarTime: false });
  });

  it.each([
    ['an unknown hour', { isUnknownTime: true }],
    ['a blank name', { name: '   ' }],
    ['a name of 81 units', { name: 'x'.repeat(81) }],
    ['pillars that are not four pairs', { bazi: '甲子乙丑丙寅' }],
    ['a birth date that does not read', { birthDate: '1990-02-30 08:00' }],
  ])('is none for %s', (_, over) => {
    expect(buildHehunPerson({ ...a, ...over })).toBeNull();
  });

  it('is the same person by archive id, or else by pillars, instant and gender', () => {
    const p = buildHehunPerson(a)!;
    expect(isSameHehunPerson(p, { ...p, baziId: 99 })).toBe(true);
    expect(isSameHehunPerson({ ...p, baziId: undefined }, { ...p, baziId: undefined })).toBe(true);
    expect(isSameHehunPerson(p, { ...p, baziId: 99, gender: 'female' })).toBe(false);
  });

  it('makes a pair of two different people, and refuses one person twice or a missing side', () => {
    const pair = buildHehunInput(a, b);
    expect('input' in pair && pair.input.person2.nickname).toBe('P2');
    expect(buildHehunInput(a, { ...a, id: '9', serverId: null })).toEqual({ error: 'sameProfile' });
    expect(buildHehunInput(a, null)).toEqual({ error: 'invalidProfile' });
    const key = 'input' in pair ? hehunDedupeKey(pair.input) : '';
    expect(JSON.parse(key).person1).toEqual([1, buildHehunPerson(a)!.bazi, '1990-05-06T00:30:00.000Z']);
  });

  it('offers only the account’s usable records, and chooses the default one first', () => {
    const unknown = { ...b, id: '3', isUnknownTime: true };
    const offered = offeredProfiles([a, b, unknown], 'server', (r) => buildHehunPerson(r) !== null);
    expect(offered.map((r) => r.id)).toEqual(['1', '2']);
    expect(offeredProfiles([a, b], 'loading', () => true)).toEqual([]);
    expect(defaultProfile([a, { ...b, isDefault: true }], a)?.id).toBe('2');
    expect(defaultProfile(offered, unknown)?.id).toBe('1');
    expect(scoreText(72.5)).toBe('73 / 100');
  });
});

describe('the partnership team', () => {
  const c = person('3', '1985-08-15T14:00');
  it('checks the number of partners, each partner, then duplicates', () => {
    expect(buildHehuoInput([a])).toEqual({ error: 'minPersons' });
    expect(buildHehuoInput(Array(10).fill(a))).toEqual({ error: 'maxPersons' });
    expect(buildHehuoInput([a, null])).toEqual({ error: 'invalidProfile' });
    expect(buildHehuoInput([a, b, { ...a, id: '7' }])).toEqual({ error: 'duplicateProfile' });
    const team = buildHehuoInput([a, b, c]);
    expect('input' in team && team.input.partnershipType).toBe('合伙求财');
    expect('input' in team && team.input.persons[0]).toMatchObject({ birthLocation: 'Beijing', birthTimezone: 'Asia/Shanghai' });
  });

  it('keys a partner by archive id, else by pillars, instant and gender', () => {
    const p = buildHehunPerson(a)!;
    expect(hehuoPersonKey(p)).toBe('archive:1');
    expect(hehuoPersonKey({ ...p, baziId: undefined })).toBe(`${p.bazi}|${p.birthTime}|male`);
  });

  it('keeps two to nine slots, refuses a record twice and renumbers after a removal', () => {
    const c = person('3', '1985-08-15T14:00');
    const empty = { record: null, picked: false };
    let slots = addSlot(initialSlots(a));
    expect(slots).toEqual([{ record: a, picked: false }, empty, empty]);
    expect(chooseForSlot(slots, 1, a)).toEqual({ slots, error: 'duplicateProfile' });
    slots = chooseForSlot(slots, 2, c).slots;
    expect(removeSlot(slots, 1)).toEqual([{ record: a, picked: false }, { record: c, picked: true }]);
    expect(removeSlot(removeSlot(slots, 1), 0)).toHaveLength(2);
    const nine = Array(9).fill(empty);
    expect(addSlot(nine)).toBe(nine);
    expect(partnerColor(1)).toBe('#b98a32');
    expect(partnerColor(10)).toBe(partnerColor(1));
  });

  it('keeps a filled slot until its record is gone, and gives the first slot the default while the user has not chosen', () => {
    const c = person('3', '1985-08-15T14:00');
    const list = (records: ChartRecord[], over: { loading?: boolean; ended?: boolean } = {}) => ({
      records,
      offered: records.filter((r) => !r.isUnknownTime),
      loading: false,
      ended: false,
      ...over,
    });
    const team = [{ record: a, picked: false }, { record: c, picked: true }];
    // A list without c (a first page, a search) keeps it; the first slot follows a new default.
    expect(reconcileSlots(team, list([a, b]), b)).toEqual([{ record: b, picked: false }, { record: c, picked: true }]);
    // The default is held by another slot: the first slot, not chosen, stays empty.
    expect(reconcileSlots([{ record: null, picked: false }, team[1]!], list([a, c]), c)).toEqual([
      { record: null, picked: false },
      { record: c, picked: true },
    ]);
    // Listed but unusable, c leaves its slot; a loading list changes nothing; a signed-out list empties every slot.
    expect(reconcileSlots(team, list([a, { ...c, isUnknownTime: true }]), a)[1]).toEqual({ record: null, picked: false });
    expect(reconcileSlots(team, list([], { loading: true }), null)).toBe(team);
    expect(reconcileSlots(team, list([], { ended: true }), null)).toEqual([
      { record: null, picked: false },
      { record: null, picked: false },
    ]);
  });
});

describe('the peach-blossom luck periods', () => {
  const cycle = SEXAGENARY_CYCLE;
  const pillars = ['', ...cycle.slice(1, 11)];

  it('lay out a start age of 5 from 1990: period 0 four years, the others ten', () => {
    const periods = layoutLuckPeriods(1990, 5, pillars, 6, 10, cycle)!;
    expect(periods.map((p) => [p.startYear, p.endYear, p.age])).toEqual([
      [1990, 1993, 1], [1994, 2003, 5], [2004, 2013, 15], [2014, 2023, 25], [2024, 2033, 35],
      [2034, 2043, 45], [2044, 2053, 55], [2054, 2063, 65], [2064, 2073, 75], [2074, 2083, 85],
    ]);
    expect(periods[0]!.ganZhi).toBe('');
    expect(periods.every((p) => p.liuNianList.length === p.endYear - p.startYear + 1 && p.year === p.startYear)).toBe(true);
    // The year pillars run on from the birth year's; the small luck starts one after the hour pillar.
    expect(periods[0]!.liuNianList[0]).toEqual({ ganZhi: cycle[6], xiaoYun: cycle[11], year: 1990 });
    expect(periods[1]!.liuNianList[0]!.ganZhi).toBe(cycle[10]);
  });

  it('runs the small luck backwards when the direction is reversed', () => {
    const backward = [...cycle].reverse();
    const hour = backward.indexOf(cycle[10]!);
    const first = layoutLuckPeriods(1990, 5, pillars, 6, hour, backward)![0]!.liuNianList[0]!;
    expect(first.xiaoYun).toBe(cycle[9]);
  });

  it('keeps every layout within what the server takes: 1 to 10 years a period, without gaps', () => {
    for (const age of [1, 2, 11, 12, 20]) {
      const periods = layoutLuckPeriods(2000, age, [...pillars, cycle[11]!], 0, 0, cycle)!;
      expect(periods).toHaveLength(10);
      periods.forEach((p, i) => {
        expect(p.endYear - p.startYear).toBeLessThanOrEqual(9);
        expect(p.endYear).toBeGreaterThanOrEqual(p.startYear);
        if (i > 0) expect(p.startYear).toBe(periods[i - 1]!.endYear + 1);
        if (i > 0) expect(p.ganZhi).not.toBe('');
      });
    }
    // A start age of 1: the first ten cycles themselves, from the birth year.
    const one = layoutLuckPeriods(2000, 1, [...pillars, cycle[11]!], 0, 0, cycle)!;
    expect([one[0]!.startYear, one[0]!.ganZhi, one[9]!.endYear]).toEqual([2000, cycle[1], 2099]);
    // A start age of 15: period 0 keeps the ten years before the first cycle.
    const late = layoutLuckPeriods(2000, 15, pillars, 0, 0, cycle)!;
    expect([late[0]!.startYear, late[0]!.endYear, late[0]!.age, late[1]!.startYear]).toEqual([2004, 2013, 5, 2014]);
    expect(layoutLuckPeriods(2000, 21, pillars, 0, 0, cycle)).toBeNull();
  });

  it('builds the input of a real profile, refusing a question over 200 characters once trimmed', () => {
    const built = buildTaohuaInput(b, '  when?  ');
    expect('input' in built && built.input.userMessage).toBe('when?');
    expect('input' in built && built.input.dayunList).toHaveLength(10);
    expect(buildTaohuaInput(b, `${'a'.repeat(200)}   `)).not.toHaveProperty('error');
    expect(buildTaohuaInput(b, 'a'.repeat(201))).toEqual({ error: 'messageTooLong' });
    expect(buildTaohuaInput({ ...b, isUnknownTime: true }, '')).toEqual({ error: 'invalidProfile' });
    const input = 'input' in built ? built.input : null;
    expect(input && JSON.parse(taohuaDedupeKey(input))).toEqual({ bazi: input?.personInfo.bazi, baziId: 2, userMessage: 'when?' });
  });
});

describe('the catalogue', () => {
  const zh: Record<string, string> = { 'find:tools.hehun': '合婚合盘', 'find:toolDescriptions.hehun': 'marriage match' };
  const text = (key: string) => zh[key] ?? key;

  it('holds seventeen tools, three of them for love and career', () => {
    expect(LINGJI_TOOLS).toHaveLength(17);
    expect(filterTools(LINGJI_TOOLS, 'loveCareer', '', text).map((t) => t.id)).toEqual(['taohua', 'hehun', 'hehuo']);
    expect(filterTools(LINGJI_TOOLS, 'all', '  MARRIAGE ', text).map((t) => t.id)).toEqual(['hehun']);
  });

  it('asks for sign-in, a chart record, or opens where the entry leads', () => {
    const tool = (id: string) => LINGJI_TOOLS.find((t) => t.id === id)!;
    expect(openToolAction(tool('hehun'), false, true)).toEqual({ kind: 'requireAuth' });
    expect(openToolAction(tool('zeji'), false, false)).toEqual({ kind: 'navigate', target: 'calendar' });
    expect(openToolAction(tool('qiming'), true, false)).toEqual({ kind: 'needRecord' });
    expect(openToolAction(tool('mingli'), true, false)).toEqual({ kind: 'needRecord' });
    expect(openToolAction(tool('jiemeng'), true, false)).toEqual({ kind: 'activate', id: 'jiemeng' });
    expect(openToolAction(tool('mingli'), true, true)).toEqual({ kind: 'baziReport', reportType: 'bazi_analysis' });
    expect(openToolAction({ ...tool('hehun'), route: { kind: 'planned' } }, true, true)).toEqual({ kind: 'none' });
  });
});
