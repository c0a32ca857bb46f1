import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  Lunar,
  Solar,
  chartWallClock,
  effectiveBirthWallTime,
  eightCharAt,
  eightCharOfRecord,
  instantToWallClock,
  isValidTimeZone,
  lunarDayLabel,
  palacePillars,
  parseWallClock,
  shiftWallClock,
  trueSolarInstant,
  trueSolarWallClock,
  wallClockInZone,
  wallClockToInstant,
  wallTimeToInstant,
} from './index';

// The computer's own zone must not change any answer: run everything under a zone
// without daylight saving and under one with it.
describe.each(['Asia/Shanghai', 'America/New_York'])('with the computer in %s', (zone) => {
  const saved = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    process.env.TZ = saved;
  });

  it('runs in the pinned zone', () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(zone);
  });

  it.each([
    ['2024-03-10T02:30', 'America/New_York', null],
    ['2024-11-03T01:30', 'America/New_York', '2024-11-03T05:30:00.000Z'],
    ['2024-10-27T01:30', 'Europe/London', '2024-10-27T01:30:00.000Z'],
    ['2023-02-30T10:00', 'Asia/Shanghai', null],
    ['2024-05-01T08:00', 'Asia/Shanghai', '2024-05-01T00:00:00.000Z'],
    [' 2024-05-01T08:00:30 ', ' Asia/Shanghai ', '2024-05-01T00:00:30.000Z'],
    ['2024-05-01T08:00', 'Mars/Olympus', null],
    ['2024-05-01T24:00', 'Asia/Shanghai', null],
    ['2024-05-01 08:00', 'Asia/Shanghai', null],
  ])('wallClockToInstant(%s, %s) is %s', (text, tz, instant) => {
    expect(wallClockToInstant(text, tz)).toBe(instant);
    expect(wallTimeToInstant(text, tz)).toBe(instant);
  });

  it('reads instants in a zone', () => {
    expect(instantToWallClock('2024-05-01T00:00:00.000Z', 'Asia/Shanghai')).toBe('2024-05-01T08:00');
    expect(instantToWallClock('2024-07-01T04:30:59.000Z', 'America/New_York')).toBe('2024-07-01T00:30');
    expect(instantToWallClock('nonsense', 'Asia/Shanghai')).toBe('');
    expect(instantToWallClock('2024-05-01T00:00:00.000Z', 'Nowhere/Atall')).toBe('');
    expect(wallClockInZone(Date.UTC(2024, 0, 1), 'Asia/Shanghai')).toEqual({
      year: 2024, month: 1, day: 1, hour: 8, minute: 0, second: 0,
    });
    expect(isValidTimeZone(' Europe/London ')).toBe(true);
    expect(isValidTimeZone('')).toBe(false);
    expect(isValidTimeZone('Europe/Nowhere')).toBe(false);
  });

  it('parses and shifts wall clocks', () => {
    expect(parseWallClock('2024-02-29T23:59:59')).toEqual({ year: 2024, month: 2, day: 29, hour: 23, minute: 59, second: 59 });
    expect(parseWallClock('2023-02-29T10:00')).toBeNull();
    expect(parseWallClock('2023-01-01T10:60')).toBeNull();
    expect(shiftWallClock('2024-07-01 00:30', -60)).toBe('2024-06-30T23:30');
    expect(shiftWallClock('2024-12-31T23:30:45', 30)).toBe('2025-01-01T00:00');
    expect(shiftWallClock('2024-07-01T00:30', Number.NaN)).toBeNull();
    expect(shiftWallClock('2024-07-32T00:30', 5)).toBeNull();
  });

  it('computes true solar time', () => {
    expect(trueSolarWallClock('2024-03-21T04:00:00.000Z', 120)).toBe('2024-03-21T11:52');
    expect(trueSolarInstant('2024-03-21T04:00:00.000Z', 'Asia/Shanghai', 120)).toBe('2024-03-21T03:52:00.000Z');
    expect(trueSolarWallClock('bad', 120)).toBeNull();
    expect(trueSolarWallClock('2024-03-21T04:00:00.000Z', Number.POSITIVE_INFINITY)).toBeNull();
  });

  it('chooses the wall clock a record is charted from', () => {
    const base = { birthDate: '2024-07-01 00:30', birthTimezone: 'Asia/Shanghai' };
    expect(chartWallClock(base)).toBe('2024-07-01T00:30');
    expect(chartWallClock({ ...base, isDST: true })).toBe('2024-06-30T23:30');
    expect(effectiveBirthWallTime({ ...base, isDST: true })).toBe('2024-06-30T23:30');
    expect(chartWallClock({ ...base, isDST: true, isSolarTime: true, solarTime: '2024-06-30T16:10:00.000Z' })).toBe(
      '2024-07-01T00:10',
    );
    expect(chartWallClock({ ...base, birthTimezone: '', isSolarTime: true, solarTime: 'broken' })).toBe('2024-07-01T00:30');
    expect(chartWallClock({ birthDate: '2024-07-01' })).toBe('');
  });

  it('charts a wall clock and a record', () => {
    expect(eightCharAt('2023-12-31T23:30', true)!.toString()).toBe('癸卯 甲子 甲子 甲子');
    expect(eightCharAt('2023-12-31T23:30:00', false)!.toString()).toBe('癸卯 甲子 癸亥 甲子');
    expect(eightCharAt(' 2023-12-31T23:30', false)).toBeNull();
    expect(() => eightCharAt('2023-02-30T10:00', false)).toThrow();
    expect(() => eightCharAt('1700-01-01T10:00', false)).toThrow(/outside the supported years/);
    const record = { birthDate: '2024-01-01 00:30', pillars: [{ stem: '癸' }, { stem: '甲' }, { stem: '甲' }, { stem: '甲' }] };
    expect(eightCharOfRecord(record, false)!.toString()).toBe('癸卯 甲子 甲子 甲子');
    expect(palacePillars(record, false)).toEqual([
      { label: '身宫', stem: '乙', branch: '丑', element: '木', tenGod: '劫财' },
      { label: '命宫', stem: '丁', branch: '巳', element: '火', tenGod: '伤官' },
      { label: '胎元', stem: '乙', branch: '卯', element: '木', tenGod: '劫财' },
    ]);
    expect(palacePillars({ birthDate: 'bad' }, false)).toEqual([]);
  });

  it('labels lunar days and reads platform dates in the local zone', () => {
    expect(lunarDayLabel('2024-02-10')).toBe('正月初一');
    expect(lunarDayLabel('2023-03-22')).toBe('闰二月初一');
    expect(lunarDayLabel('2024-02-30')).toBe('');
    expect(lunarDayLabel('1700-02-10')).toBe('');
    const local = new Date(2024, 1, 10, 0, 30, 0);
    expect(Solar.fromDate(local).toYmdHms()).toBe('2024-02-10 00:30:00');
    expect(Lunar.fromDate(local).toString()).toBe('二〇二四年正月初一');
  });
});
