import { describe, expect, it } from 'vitest';
import {
  generatingIds,
  generatingKey,
  historyEntries,
  latestSlotReport,
  mergeEntries,
  reportDateText,
  reportSlotTitle,
  statusTextKey,
  withEntryFirst,
  ziweiReportBaziId,
  ziweiReportBirthInfo,
  ziweiReportSlots,
  type BirthInfoRecord,
} from './model';
import { slotChart as chart, ziweiEntry as entry } from './testFixtures';

describe('report slots', () => {
  it('carries 0, the decade start, the year and year-month for an analysis date', () => {
    const slots = ziweiReportSlots(chart('子'), '2025-03-10');
    expect(slots.map((s) => [s.layer, s.reportType, s.reportIndex, s.descriptionKey])).toEqual([
      ['natal', 'ziwei_analysis', '0', 'ziwei:result.descNatal'],
      ['decadal', 'ziwei_dayun_analysis', '6', 'ziwei:result.descDayun'],
      ['yearly', 'ziwei_liunian_analysis', '2025', 'ziwei:result.descLiunian'],
      ['monthly', 'ziwei_liuyue_analysis', '2025-3', 'ziwei:result.descLiuyue'],
    ]);
  });

  it.each([
    ['a decade starting at 26', '寅', '2025-03-10', ['0', '26', '2025', '2025-3']],
    ['a two-digit month', '卯', '2031-11-30', ['0', '36', '2031', '2031-11']],
    ['no palace on the decade branch', '—', '2025-03-10', ['0', '0', '2025', '2025-3']],
    ['an analysis date that is not a date: today', '寅', '', ['0', '26', '2026', '2026-2']],
    ['a date with a time: today', '寅', '2025-03-10T08:00', ['0', '26', '2026', '2026-2']],
  ])('%s', (_, branch, target, indices) => {
    const slots = ziweiReportSlots(chart(branch), target, new Date(2026, 1, 27, 12, 0));
    expect(slots.map((s) => s.reportIndex)).toEqual(indices);
  });
});

describe('the record a report is ordered for', () => {
  it.each([
    ['the account holder', { isDefault: true, serverId: null }, 0],
    ['the account holder with an id', { isDefault: true, serverId: 9 }, 0],
    ['a saved record', { isDefault: false, serverId: 42 }, 42],
    ['an unsaved record', { isDefault: false, serverId: null }, null],
    ['an id of 0', { isDefault: false, serverId: 0 }, null],
    ['a fractional id', { isDefault: false, serverId: 4.2 }, null],
    ['an id beyond the safe integers', { isDefault: false, serverId: 2 ** 53 }, null],
  ])('%s', (_, record, expected) => {
    expect(ziweiReportBaziId(record)).toBe(expected);
  });

  const birth = (over: Partial<BirthInfoRecord> = {}): BirthInfoRecord => ({
    birthDate: '1984-02-02 00:30',
    birthLongitude: 116.4,
    birthTimezone: 'Asia/Shanghai',
    gender: '男',
    isDST: false,
    isSolarTime: false,
    isUnknownTime: false,
    name: 'Lin',
    solarTime: null,
    ...over,
  });

  it('takes the birth wall clock without its minutes', () => {
    expect(ziweiReportBirthInfo(birth(), 'forward')).toEqual({
      year: 1984,
      month: 2,
      day: 2,
      hour: 0,
      dayDivide: 'forward',
      gender: 'male',
      isUnknownTime: false,
      longitude: 116.4,
      name: 'Lin',
    });
  });

  it.each([
    ['a woman', { gender: '女' as const }, { gender: 'female' }],
    ['the current-day divide', {}, { dayDivide: 'current' }, 'current' as const],
    ['daylight saving: the standard clock, an hour earlier', { birthDate: '1988-07-01 10:15', isDST: true }, { month: 7, day: 1, hour: 9 }],
    ['a birth after 23:00', { birthDate: '1999-12-31 23:45' }, { year: 1999, month: 12, day: 31, hour: 23 }],
  ])('%s', (_, over, expected, divide: 'forward' | 'current' = 'forward') => {
    expect(ziweiReportBirthInfo(birth(over), divide)).toMatchObject(expected);
  });

  it.each([
    ['without a longitude', { birthLongitude: null }],
    ['with a longitude that is not finite', { birthLongitude: Number.NaN }],
  ])('leaves the longitude out %s', (_, over) => {
    expect(ziweiReportBirthInfo(birth(over), 'forward')).not.toHaveProperty('longitude');
  });

  it.each([
    ['an unknown hour', { isUnknownTime: true }],
    ['no birth date', { birthDate: '—' }],
    ['a date without a time', { birthDate: '1984-02-02' }],
  ])('gives none for %s', (_, over) => {
    expect(ziweiReportBirthInfo(birth(over), 'forward')).toBeNull();
  });
});

describe('which reports are shown', () => {
  const natal = { reportType: 'ziwei_analysis', reportIndex: '0' } as const;

  it('a slot shows its newest report of the record, failed or not', () => {
    const entries = [entry(12), entry(15, { status: -1 }), entry(20, { baziId: 7 }), entry(21, { reportIndex: '1' }), entry(22, { reportType: 'ziwei_dayun_analysis' })];
    expect(latestSlotReport(entries, natal, 42)?.id).toBe(15);
    expect(latestSlotReport(entries, natal, 7)?.id).toBe(20);
    expect(latestSlotReport(entries, natal, null)).toBeNull();
    expect(latestSlotReport([], natal, 42)).toBeNull();
  });

  it('the history holds the record’s started reports, newest first', () => {
    const entries = [entry(3), entry(9, { status: 0 }), entry(7, { status: 1 }), entry(8, { baziId: 5 }), entry(5, { status: -1 })];
    expect(historyEntries(entries, 42).map((e) => e.id)).toEqual([7, 5, 3]);
    expect(historyEntries(entries, null)).toEqual([]);
  });

  it('merges a page by id: known entries keep their place with the newer copy, new ones follow', () => {
    const merged = mergeEntries([entry(9), entry(8), entry(7)], [entry(8, { status: -1 }), entry(6), entry(5), entry(6)]);
    expect(merged.map((e) => [e.id, e.status])).toEqual([
      [9, 2],
      [8, -1],
      [7, 2],
      [6, 2],
      [5, 2],
    ]);
  });

  it('puts an ordered report first, replacing an entry with its id', () => {
    expect(withEntryFirst([entry(3), entry(5), entry(4)], entry(5, { status: 1 })).map((e) => [e.id, e.status])).toEqual([
      [5, 1],
      [3, 2],
      [4, 2],
    ]);
  });

  it('polls the reports being written, by ascending id, once each', () => {
    const key = generatingKey([entry(9, { status: 1 }), entry(3, { status: 1 }), entry(4), entry(9, { status: 1 }), entry(0, { status: 1 }), entry(5, { status: -1 })]);
    expect(key).toBe('3,9');
    expect(generatingIds(key)).toEqual([3, 9]);
    expect(generatingIds(generatingKey([entry(1)]))).toEqual([]);
  });
});

describe('texts', () => {
  it.each([
    [2, 'ziwei:status.completed'],
    [1, 'ziwei:result.generating'],
    [-1, 'ziweiDesktop.reportFailed'],
    [0, 'ziwei:result.notGenerated'],
    [7, 'ziwei:result.notGenerated'],
  ])('status %i reads %s', (status, key) => {
    expect(statusTextKey(status)).toBe(key);
  });

  const t = (key: string, options?: Record<string, unknown>) => (options ? `${key}${JSON.stringify(options)}` : `[${key}]`);
  it.each([
    ['natal', '0', '[ziwei:controls.natal]'],
    ['decadal', '26', 'ziweiDesktop.decadalReportTitle{"type":"[ziwei:controls.decadal]","age":"26"}'],
    ['yearly', '2025', '[ziwei:controls.annual] · 2025'],
    ['monthly', '2025-3', '[ziwei:controls.monthly] · 2025-3'],
  ] as const)('the %s slot is titled from its label and index', (layer, index, title) => {
    expect(reportSlotTitle(t, layer, index)).toBe(title);
  });

  it.each([
    ['2025-03-10 08:00:00', 'en', 'Mar 10, 2025'],
    ['2025-03-01T08:00:00', 'zh-Hans', '2025年3月01日'],
    ['2025-03-10 08:00:00 ', 'en', 'Mar 10, 2025'],
    ['', 'en', ''],
    [null, 'en', ''],
    ['not a date', 'en', ''],
  ])('the date %j in %s reads %j', (value, locale, text) => {
    expect(reportDateText(value, locale)).toBe(text);
  });
});
