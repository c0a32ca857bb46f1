import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { liuyaoCastTime, parseLocalDateTime } from '../../engine/divination';
import {
  formatDateTime,
  formatPanDate,
  castTimeError,
  castTimeRange,
  dateTimeFormat,
  isCastableDate,
  type CastStore,
  parseCastDateTime,
  parseDateTime,
  toDateTimeInputValue,
} from './dates';

let zone: string | undefined;
beforeEach(() => {
  zone = process.env.TZ;
});
afterEach(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

describe('toDateTimeInputValue', () => {
  it.each([
    ['Asia/Shanghai', '2024-03-09T16:05:00.000Z', '2024-03-10T00:05'],
    ['Asia/Tokyo', '2023-12-31T15:30:59.000Z', '2024-01-01T00:30'],
    ['America/New_York', '2024-03-10T04:59:00.000Z', '2024-03-09T23:59'],
    ['UTC', '2024-02-29T23:59:59.999Z', '2024-02-29T23:59'],
  ])('in %s gives the local wall clock of %s', (tz, instant, expected) => {
    process.env.TZ = tz;
    expect(toDateTimeInputValue(new Date(instant))).toBe(expected);
  });
});

describe('parseDateTime', () => {
  it.each([
    ['2024-06-01T10:30', '2024-06-01T02:30:00.000Z'],
    ['2024-06-01 10:30:15', '2024-06-01T02:30:15.000Z'],
    ['2024-06-01T10:30:00.000Z', '2024-06-01T10:30:00.000Z'],
    ['  2024-02-29T08:00  ', '2024-02-29T00:00:00.000Z'],
  ])('reads %s', (text, instant) => {
    process.env.TZ = 'Asia/Shanghai';
    expect(parseDateTime(text)?.toISOString()).toBe(instant);
  });

  it.each([[''], ['   '], [null], [undefined], ['2023-02-29T10:00'], ['2024-13-01T10:00'], ['2024-01-01T24:00'], ['soon']])(
    'gives nothing for %j',
    (text) => {
      expect(parseDateTime(text)).toBeNull();
    },
  );
});

describe('formatDateTime and formatPanDate', () => {
  it.each([
    ['a casting-time text', () => formatDateTime('2024-06-01T10:30', 'en-US'), 'Jun 1, 2024, 10:30 AM'],
    ['an ISO instant', () => formatDateTime('2024-06-01T02:30:00.000Z', 'en-US'), 'Jun 1, 2024, 10:30 AM'],
    ['a text that is no date', () => formatDateTime('tomorrow', 'en-US'), 'tomorrow'],
    ['a chart date with weekday', () => formatPanDate('2024-06-01 10:30:00 星期六', 'en-US'), 'Jun 1, 2024, 10:30 AM'],
    ['a chart date whose month is 13', () => formatPanDate('2024-13-01 10:30:00 星期六', 'en-US'), '2024-13-01 10:30:00'],
    ['a day name with weekday', () => formatPanDate('甲子日 星期一', 'en-US'), '甲子日'],
    ['a text without weekday', () => formatPanDate('甲子日', 'en-US'), '甲子日'],
  ])('%s', (_, format, expected) => {
    process.env.TZ = 'Asia/Shanghai';
    expect(format()).toBe(expected);
  });
});

describe('parseCastDateTime', () => {
  it.each([
    ['2024-06-01T10:30', true],
    ['1800-01-01T12:00', true],
    ['2200-12-31T23:59', true],
    ['1799-12-31T23:59', false],
    ['2201-01-01T00:00', false],
    ['0099-05-01T10:00', false],
    ['9999-12-31T23:59', false],
    ['', false],
    ['2023-02-29T10:00', false],
  ])('%s can be cast: %s', (text, castable) => {
    expect(parseCastDateTime(text) !== null).toBe(castable);
  });

  // The engines throw for these years; the form must stop them first.
  it.each([['1799-12-31T23:59'], ['2201-01-01T00:00'], ['2200-12-31T23:59'], ['1800-01-01T12:00']])(
    'agrees with the engine about %s',
    (text) => {
      const date = parseLocalDateTime(text)!;
      if (parseCastDateTime(text)) expect(() => liuyaoCastTime(date)).not.toThrow();
      else expect(() => liuyaoCastTime(date)).toThrow();
    },
  );

  it('refuses an invalid date object', () => {
    expect(isCastableDate(new Date(Number.NaN))).toBe(false);
  });

  // The archive refuses instants before 1800 (UTC): the first hours of
  // 1 January 1800 in China (local mean time, +08:05:43 then) cannot be saved.
  it.each<[CastStore, string, string, string | null]>([
    ['china', 'UTC', '1800-01-01T05:00', 'workshop.validation.dateRange'],
    ['china', 'UTC', '1800-01-01T08:05', 'workshop.validation.dateRange'],
    ['china', 'UTC', '1800-01-01T08:06', null],
    ['local', 'Asia/Shanghai', '1800-01-01T07:59', 'workshop.validation.dateRange'],
    ['local', 'UTC', '1800-01-01T00:00', null],
    ['local', 'UTC', '1799-12-31T23:00', 'workshop.validation.dateRange'],
    ['china', 'Asia/Shanghai', '2023-02-29T10:00', 'workshop.validation.dateTime'],
    ['china', 'Asia/Shanghai', '2024-06-01T10:30', null],
  ])('stored as %s on a computer in %s, %s gives %s', (store, zone, text, error) => {
    process.env.TZ = zone;
    expect(castTimeError(text, store)).toBe(error);
    expect(parseCastDateTime(text, store) !== null).toBe(error === null);
  });

  it.each<[CastStore, string, string]>([
    ['china', 'UTC', '1800-01-01 08:06'],
    ['china', 'America/New_York', '1800-01-01 08:06'],
    ['local', 'UTC', '1800-01-01 00:00'],
    ['local', 'Asia/Tokyo', '1800-01-01 09:19'],
  ])('names the range of casting times, stored as %s in %s, from %s', (store, zone, from) => {
    process.env.TZ = zone;
    expect(castTimeRange(store)).toEqual({ from, to: '2200-12-31 23:59' });
  });
});

describe('dateTimeFormat', () => {
  it('is made once per language and formats in that language', () => {
    expect(dateTimeFormat('en')).toBe(dateTimeFormat('en'));
    expect(dateTimeFormat('en')).not.toBe(dateTimeFormat('ko'));
    expect(formatDateTime('2024-06-01T10:30', 'en')).toMatch(/Jun 1, 2024/);
    expect(formatDateTime('2024-06-01T10:30', 'ko')).toMatch(/2024\. 6\. 1\./);
    expect(formatDateTime('2024-06-01T10:30', 'en')).toMatch(/Jun 1, 2024/);
  });
});
