import { describe, expect, it } from 'vitest';
import { Solar, getDaysOfMonth, getDaysInYear } from './index';

describe('Solar', () => {
  it('converts to and from Julian days', () => {
    expect(Solar.fromYmdHms(2000, 1, 1, 12, 0, 0).getJulianDay()).toBe(2451545);
    expect(Solar.fromJulianDay(2451545).toYmdHms()).toBe('2000-01-01 12:00:00');
    expect(Solar.fromYmd(2024, 1, 1).getNoonJulianDay()).toBe(2460311);
  });

  it('closes the gap of October 1582', () => {
    const a = Solar.fromYmd(1582, 10, 4);
    const b = a.next(1);
    expect(b.toYmd()).toBe('1582-10-15');
    expect(b.getJulianDay() - a.getJulianDay()).toBe(1);
    expect(b.next(-1).toYmd()).toBe('1582-10-04');
    expect(b.subtract(a)).toBe(1);
    expect(getDaysOfMonth(1582, 10)).toBe(21);
    expect(getDaysInYear(1582)).toBe(355);
  });

  it.each([
    [1500, 2, 29],
    [1700, 2, 28],
    [2000, 2, 29],
    [2023, 2, 28],
  ])('gives %i-%i %i days', (y, m, n) => {
    expect(getDaysOfMonth(y, m)).toBe(n);
  });

  it('names the weekday', () => {
    const d = Solar.fromYmd(2024, 1, 1);
    expect(d.getWeek()).toBe(1);
    expect(d.getWeekInChinese()).toBe('一');
  });

  it('moves by months and years keeping real dates', () => {
    expect(Solar.fromYmd(2024, 1, 31).nextMonth(1).toYmd()).toBe('2024-02-29');
    expect(Solar.fromYmd(2024, 2, 29).nextYear(1).toYmd()).toBe('2025-02-28');
    expect(Solar.fromYmd(2024, 3, 31).nextMonth(-13).toYmd()).toBe('2023-02-28');
    expect(Solar.fromYmdHms(2024, 1, 1, 1, 5, 9).nextHour(-2).toYmdHms()).toBe('2023-12-31 23:05:09');
    expect(Solar.fromYmdHms(2024, 12, 31, 23, 0, 0).nextHour(49).toYmdHms()).toBe('2025-01-03 00:00:00');
  });

  it.each([
    [2459945.4999999, '2023-01-01 00:00:00'],
    [2460341.49999995, '2024-02-01 00:00:00'],
  ])('carries a second rounded to midnight into the next day (%f)', (jd, text) => {
    expect(Solar.fromJulianDay(jd).toYmdHms()).toBe(text);
  });

  it('pads years and compares date-times', () => {
    expect(Solar.fromYmd(800, 1, 1).toYmd()).toBe('0800-01-01');
    const a = Solar.fromYmdHms(2024, 1, 1, 23, 30, 0);
    const b = Solar.fromYmdHms(2024, 1, 2, 0, 10, 0);
    expect(b.subtractMinute(a)).toBe(40);
    expect(b.subtract(a)).toBe(1);
    expect(a.isBefore(b) && b.isAfter(a)).toBe(true);
    expect(a.isBefore(a) || a.isAfter(a)).toBe(false);
  });

  it.each([
    [[1582, 10, 5, 0, 0, 0], 'wrong solar year 1582 month 10 day 5'],
    [[2024, 13, 1, 0, 0, 0], 'wrong month 13'],
    [[2024, 1, 32, 0, 0, 0], 'wrong day 32'],
    [[2024, 1, 1, 24, 0, 0], 'wrong hour 24'],
    [[2024, 1, 1, 0, 60, 0], 'wrong minute 60'],
    [[2024, 1, 1, 0, 0, 60], 'wrong second 60'],
  ])('refuses %j', (fields, message) => {
    const [y, m, d, h, mi, s] = fields as [number, number, number, number, number, number];
    expect(() => Solar.fromYmdHms(y, m, d, h, mi, s)).toThrow(message);
  });
});
