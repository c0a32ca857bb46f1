import { afterEach, describe, expect, it, vi } from 'vitest';
import { Lunar, Solar, fromBaZi, getTimeZhiIndex } from './index';

const chart = (y: number, m: number, d: number, h: number, mi: number, s = 0, sect = 2) => {
  const e = Lunar.fromSolar(Solar.fromYmdHms(y, m, d, h, mi, s)).getEightChar();
  e.setSect(sect);
  return e;
};

describe('four pillars', () => {
  it('charts 2024-01-01 00:30 with its palaces', () => {
    const e = chart(2024, 1, 1, 0, 30);
    expect(e.toString()).toBe('癸卯 甲子 甲子 甲子');
    expect([e.getMingGong(), e.getShenGong(), e.getTaiYuan()]).toEqual(['丁巳', '乙丑', '乙卯']);
    expect(e.getLunar().getDayXunKong()).toBe('戌亥');
  });

  it('changes year and month at the second of 立春, by day on its calendar day', () => {
    expect(chart(2024, 2, 4, 16, 27, 6).toString()).toBe('癸卯 乙丑 戊戌 庚申');
    expect(chart(2024, 2, 4, 16, 27, 7).toString()).toBe('甲辰 丙寅 戊戌 庚申');
    const morning = Lunar.fromSolar(Solar.fromYmdHms(2024, 2, 4, 9, 0, 0));
    expect(morning.getMonthInGanZhi()).toBe('丙寅');
    expect(morning.getMonthInGanZhiExact()).toBe('乙丑');
    expect(morning.getYearInGanZhiByLiChun()).toBe('甲辰');
    expect(morning.getYearInGanZhiExact()).toBe('癸卯');
  });

  it('tells the lunar year from the 立春 year', () => {
    const lateJanuary = Lunar.fromSolar(Solar.fromYmdHms(2023, 1, 25, 12, 0, 0));
    expect(lateJanuary.getYearInGanZhi()).toBe('癸卯');
    expect(lateJanuary.getEightChar().getYear()).toBe('壬寅');
    const earlyFebruary = Lunar.fromSolar(Solar.fromYmdHms(2024, 2, 6, 12, 0, 0));
    expect(earlyFebruary.getYearInGanZhi()).toBe('癸卯');
    expect(earlyFebruary.getEightChar().getYear()).toBe('甲辰');
    expect(Lunar.fromSolar(Solar.fromYmd(2024, 1, 10)).getMonthInGanZhi()).toBe('乙丑');
    expect(Lunar.fromSolar(Solar.fromYmd(2024, 12, 20)).getMonthInGanZhi()).toBe('丙子');
    expect(Lunar.fromSolar(Solar.fromYmd(2000, 1, 1)).getDayInGanZhi()).toBe('戊午');
  });

  it('moves only the day pillar with the late-Zi sect', () => {
    expect(chart(2023, 12, 31, 23, 30, 0, 2).toString()).toBe('癸卯 甲子 癸亥 甲子');
    expect(chart(2023, 12, 31, 23, 30, 0, 1).toString()).toBe('癸卯 甲子 甲子 甲子');
    expect(chart(2024, 1, 1, 0, 30, 0, 1).toString()).toBe('癸卯 甲子 甲子 甲子');
    const lunar = Lunar.fromSolar(Solar.fromYmdHms(2023, 12, 31, 23, 30, 0));
    expect([lunar.getDayInGanZhiExact(), lunar.getDayInGanZhiExact2()]).toEqual(['甲子', '癸亥']);
    // The date keeps one chart view: a sect set through one read holds for the next.
    lunar.getEightChar().setSect(1);
    expect(lunar.getEightChar().getDay()).toBe('甲子');
    lunar.getEightChar().setSect(2);
    expect(lunar.getEightChar().getDay()).toBe('癸亥');
  });

  it.each([
    ['', 0],
    ['00:59', 0],
    ['01:00', 1],
    ['02:59', 1],
    ['12:00', 6],
    ['22:59', 11],
    ['23:00', 0],
  ])('puts %s in hour branch %i', (hm, index) => {
    expect(getTimeZhiIndex(hm)).toBe(index);
  });
});

describe('pillars to dates', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('finds both late and early Zi hours in sect 2', () => {
    vi.useFakeTimers({ now: new Date(2030, 5, 1), toFake: ['Date'] });
    const at = (day: string) => fromBaZi('癸卯', '甲子', day, '甲子', 2, 1801).map((s) => s.toYmdHms());
    expect(at('甲子')).toEqual(['1843-12-16 00:00:00', '2024-01-01 00:00:00']);
    expect(at('癸亥')).toEqual(['1843-12-15 23:00:00', '2023-12-31 23:00:00']);
  });

  it('stops at the pillar year of the current year', () => {
    // The 子 month of the 癸卯 year 2023 reaches into January 2024.
    vi.useFakeTimers({ now: new Date(2022, 5, 1), toFake: ['Date'] });
    expect(fromBaZi('癸卯', '甲子', '甲子', '甲子', 2, 1801).map((s) => s.toYmd())).toEqual(['1843-12-16']);
  });

  it('lists only the early Zi hour in sect 1', () => {
    vi.useFakeTimers({ now: new Date(2030, 5, 1), toFake: ['Date'] });
    const found = fromBaZi('癸卯', '甲子', '甲子', '甲子', 1, 1801).map((s) => s.toYmdHms());
    expect(found).toEqual(['1843-12-16 00:00:00', '2024-01-01 00:00:00']);
  });

  it('finds a moment whose pillars it was given', () => {
    vi.useFakeTimers({ now: new Date(2030, 5, 1), toFake: ['Date'] });
    const e = chart(1987, 7, 14, 10, 20);
    const found = fromBaZi(e.getYear(), e.getMonth(), e.getDay(), e.getTime(), 2, 1801);
    expect(found.map((s) => s.toYmd())).toContain('1987-07-14');
  });

  it.each([
    ['甲子', '戊寅', '甲子', '甲子'],
    ['甲子', '丙寅', 'xx', '甲子'],
    ['甲丑', '丙寅', '甲子', '甲子'],
  ])('answers nothing for %s %s %s %s', (y, m, d, t) => {
    expect(fromBaZi(y, m, d, t, 2, 1801)).toEqual([]);
  });
});

describe('luck cycles', () => {
  it('runs backward for a man born in a yin year', () => {
    const yun = chart(2024, 1, 1, 0, 30).getYun(1);
    expect(yun.isForward()).toBe(false);
    expect([yun.getStartYear(), yun.getStartMonth(), yun.getStartDay()]).toEqual([8, 1, 0]);
    expect(yun.getStartSolar().toYmdHms()).toBe('2032-02-01 00:30:00');
    expect(Lunar.fromSolar(yun.getStartSolar()).getYear()).toBe(2031);
    const pillars = yun.getDaYun().map((d) => d.getGanZhi());
    expect(pillars).toHaveLength(10);
    expect(pillars.slice(0, 4)).toEqual(['', '癸亥', '壬戌', '辛酉']);
  });

  it('runs forward for a woman born in a yin year', () => {
    const yun = chart(2024, 1, 1, 0, 30).getYun(0);
    expect(yun.isForward()).toBe(true);
    expect([yun.getStartYear(), yun.getStartMonth(), yun.getStartDay()]).toEqual([1, 8, 20]);
    expect(yun.getStartSolar().toYmd()).toBe('2025-09-21');
    expect(yun.getDaYun(4).map((d) => d.getGanZhi())).toEqual(['', '乙丑', '丙寅', '丁卯']);
  });

  it.each([
    [1, true],
    [0, false],
  ])('a gender %i born in a 甲 year runs forward: %s', (gender, forward) => {
    expect(chart(2024, 6, 1, 12, 0).getYun(gender).isForward()).toBe(forward);
  });

  it('counts periods of two hours as ten days', () => {
    // 2024-06-05 is 芒种 at 12:09:58; a birth on 2024-05-24 03:10 runs 12 days to it.
    const yun = chart(2024, 5, 24, 3, 10).getYun(1);
    expect(yun.isForward()).toBe(true);
    // 寅 to 午: R = 4, D = 12 → 48 months + 1 month, 10 days.
    expect([yun.getStartYear(), yun.getStartMonth(), yun.getStartDay()]).toEqual([4, 1, 10]);
  });
});
