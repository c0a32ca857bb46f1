import { describe, expect, it } from 'vitest';
import { CalendarRangeError, JIE_QI_IN_USE, Lunar, LunarYear, Solar, jieQiTableOfYear } from './index';
import { SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR } from './range';
import { termDay } from './astro';

const years = Array.from({ length: SUPPORTED_MAX_YEAR - SUPPORTED_MIN_YEAR + 1 }, (_, i) => SUPPORTED_MIN_YEAR + i);

describe('solar terms', () => {
  it('gives the instants to the second', () => {
    const table = Lunar.fromSolar(Solar.fromYmd(2024, 6, 1)).getJieQiTable();
    expect(table['立春']!.toYmdHms()).toBe('2024-02-04 16:27:07');
    expect(table['小寒']!.toYmdHms()).toBe('2024-01-06 04:49:22');
    expect(table['LI_CHUN']!.toYmd()).toBe('2025-02-03');
    expect(Lunar.fromSolar(Solar.fromYmd(2021, 3, 1)).getJieQiTable()['DONG_ZHI']!.toYmdHms()).toBe('2021-12-21 23:59:19');
  });

  it('keeps a term a few seconds before midnight on its day, also as a term day', () => {
    const dongZhi = Solar.fromYmd(2021, 12, 21);
    expect(Lunar.fromSolar(dongZhi).getJieQi()).toBe('冬至');
    expect(Lunar.fromSolar(dongZhi.next(1)).getJieQi()).toBe('');
    const d = Solar.fromYmd(2021, 12, 21).getNoonJulianDay() - 2451545;
    expect(termDay(d)).toBe(d);
  });

  it('lists the 31 keys in order', () => {
    const lunar = Lunar.fromSolar(Solar.fromYmd(2024, 5, 5));
    expect(lunar.getJieQiList()).toEqual([...JIE_QI_IN_USE]);
    expect(lunar.getJieQiSolar('大雪')!.toYmd()).toBe('2024-12-06');
    expect(lunar.getJieQiSolar('DA_XUE')!.toYmd()).toBe('2023-12-07');
    expect(lunar.getJieQiSolar('nothing')).toBeNull();
  });

  it('holds for every supported year: 立春 on 3-5 Feb, 冬至 on 21-23 Dec, terms in order', () => {
    for (const y of years) {
      const jds = LunarYear.fromYear(y).getJieQiJulianDays();
      expect(jds).toHaveLength(31);
      for (let i = 1; i < 31; i++) {
        const gap = jds[i]! - jds[i - 1]!;
        expect(gap, `${y} term ${i}`).toBeGreaterThan(14);
        expect(gap, `${y} term ${i}`).toBeLessThan(16.5);
      }
      const liChun = Solar.fromJulianDay(jds[4]!);
      const dongZhi = Solar.fromJulianDay(jds[25]!);
      expect([liChun.getMonth(), liChun.getYear()]).toEqual([2, y]);
      expect([3, 4, 5]).toContain(liChun.getDay());
      expect([dongZhi.getMonth(), dongZhi.getYear()]).toEqual([12, y]);
      expect([21, 22, 23]).toContain(dongZhi.getDay());
    }
  });

  it('gives the table of a year without a date, also for the years just around the supported ones', () => {
    const texts = (table: Record<string, Solar>) => Object.entries(table).map(([k, v]) => `${k} ${v.toYmdHms()}`);
    expect(texts(jieQiTableOfYear(2024))).toEqual(texts(Lunar.fromSolar(Solar.fromYmd(2024, 6, 1)).getJieQiTable()));
    for (const year of [1797, 1799, 2202]) {
      const table = jieQiTableOfYear(year);
      expect(Object.keys(table)).toEqual([...JIE_QI_IN_USE]);
      expect([table['立春']!.getYear(), table['立春']!.getMonth()]).toEqual([year, 2]);
      expect([table['冬至']!.getYear(), table['冬至']!.getMonth()]).toEqual([year - 1, 12]);
    }
    expect(() => jieQiTableOfYear(1796)).toThrow(CalendarRangeError);
    expect(() => jieQiTableOfYear(2203)).toThrow(CalendarRangeError);
  });

  it('answers the previous and next jie around a moment', () => {
    const at = Lunar.fromSolar(Solar.fromYmdHms(2024, 2, 4, 16, 27, 7));
    expect(at.getPrevJie().getName()).toBe('立春');
    expect(at.getNextJie().getName()).toBe('惊蛰');
    const before = Lunar.fromSolar(Solar.fromYmdHms(2024, 2, 4, 16, 27, 6));
    expect(before.getPrevJie().getName()).toBe('小寒');
    expect(before.getPrevJieQi().getName()).toBe('大寒');
    expect(before.getNextJieQi().getSolar()!.toYmdHms()).toBe('2024-02-04 16:27:07');
    // The whole day of a jie counts as at or after it.
    const morning = Lunar.fromSolar(Solar.fromYmdHms(2024, 2, 4, 9, 0, 0));
    expect(morning.getPrevJie(true).getName()).toBe('立春');
    expect(morning.getPrevJie(false).getName()).toBe('小寒');
    const late = Lunar.fromSolar(Solar.fromYmdHms(2024, 12, 31, 12, 0, 0));
    expect(late.getNextJie().getName()).toBe('小寒');
    expect(late.getNextJie().getSolar()!.getYear()).toBe(2025);
    expect(Lunar.fromSolar(Solar.fromYmd(2024, 1, 1)).getPrevJie().getSolar()!.toYmdHms()).toBe('2023-12-07 17:32:55');
  });
});
