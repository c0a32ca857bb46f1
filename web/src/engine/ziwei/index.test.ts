import { afterEach, describe, expect, it } from 'vitest';
import { buildAstrolabe, bySolar, config, currentDayDivide, horoscope, NO_DECADE, timeToIndex } from './index';
import type { Astrolabe } from './index';
import { EXAMPLE_BIRTH } from './testing';

describe('time index', () => {
  it.each([
    ['23:40', 12],
    ['00:10', 0],
    ['01:59', 1],
    ['02:00', 1],
    ['03:00', 2],
    ['22:00', 11],
  ])('%s is time index %i', (clock, index) => {
    expect(timeToIndex(Number(clock.slice(0, 2)))).toBe(index);
  });
});

describe('config', () => {
  afterEach(() => config({ dayDivide: 'forward' }));

  it('starts at "forward", keeps the value when the key is left out and refuses others', () => {
    expect(currentDayDivide()).toBe('forward');
    config({ dayDivide: 'current' });
    config({});
    expect(currentDayDivide()).toBe('current');
    expect(() => config({ dayDivide: 'later' as never })).toThrow(/dayDivide/);
    expect(currentDayDivide()).toBe('current');
  });
});

describe('bySolar and horoscope', () => {
  afterEach(() => config({ dayDivide: 'forward' }));
  const majors = (a: Astrolabe) => a.palaces.map((p) => p.majorStars.map((s) => s.name).join(' '));

  it('charts a Gregorian birth from its lunar date', () => {
    const a = bySolar('1984-2-2', 0, '男', true, 'zh-CN');
    expect(a).toEqual(buildAstrolabe(EXAMPLE_BIRTH));
    expect(bySolar('1984/02/02 00:30', 0, '男').solarDate).toBe('1984/02/02 00:30');
    expect(bySolar('1984/02/02 00:30', 0, '男').lunarDate).toBe('一九八四年正月初一');
  });

  it('wraps a late Zi birth on the last day of a lunar month to day 1 only under "forward"', () => {
    // 1984-3-2 is 正月三十, the last day of a 30-day month.
    const late = bySolar('1984-3-2', 12, '男');
    expect(late.lunarDate).toBe('一九八四年正月三十');
    expect(majors(late)).toEqual(majors(bySolar('1984-2-2', 0, '男')));
    expect(late.chineseDate.split(' ').slice(2)).toEqual(['丙申', '戊子']); // 1984-3-3 and its 子 hour
    config({ dayDivide: 'current' });
    const current = bySolar('1984-3-2', 12, '男');
    expect(majors(current)).toEqual(majors(bySolar('1984-3-2', 0, '男')));
    expect(current.time).toBe('晚子时');
  });

  it('counts a leap-month birth after the 15th in the next month under both settings', () => {
    // 2020-6-7 is 闰四月十六.
    for (const dayDivide of ['forward', 'current'] as const) {
      config({ dayDivide });
      const a = bySolar('2020-6-7', 3, '女');
      expect(a.chineseDate.split(' ')[1]).toBe('壬午');
      expect(a.earthlyBranchOfSoulPalace).toBe('卯'); // 五月 at the 卯 hour
    }
  });

  it('answers the scopes of a date, read on the chart or beside it', () => {
    const a = bySolar('1984-2-2', 0, '男');
    const h = a.horoscope(new Date(2020, 5, 7, 12));
    expect(h).toEqual(horoscope(a, '2020-6-7'));
    expect(h).toMatchObject({ solarDate: '2020-6-7', lunarDate: '二〇二〇年闰四月十六' });
    expect(h.decadal).toMatchObject({ name: '大限', earthlyBranch: '巳' }); // age 37: 36–45 on 巳
    expect(h.yearly).toMatchObject({ heavenlyStem: '庚', earthlyBranch: '子' });
    expect(h.monthly).toMatchObject({ heavenlyStem: '壬', earthlyBranch: '午' });
    expect(Object.keys(a)).not.toContain('horoscope');
  });

  it('keeps the lunar year until 正月初一', () => {
    const a = bySolar('1984-2-2', 0, '男');
    expect(a.horoscope('1985-2-19').yearly.earthlyBranch).toBe('子');
    expect(a.horoscope('1985-2-19').decadal.name).toBe('童限');
    expect(a.horoscope('1985-2-20').yearly.earthlyBranch).toBe('丑');
    expect(a.horoscope('1984-2-1')).toMatchObject({ decadal: { name: NO_DECADE, available: false } });
  });

  it.each([
    ['an impossible date', () => bySolar('1984-2-30', 0, '男'), /not a date/],
    ['a date with letters', () => bySolar('1984-Feb-2', 0, '男'), /not a date/],
    ['a time index past 12', () => bySolar('1984-2-2', 13, '男'), /time index/],
    ['an unknown gender', () => bySolar('1984-2-2', 0, 'x' as never), /gender/],
    ['an invalid target', () => bySolar('1984-2-2', 0, '男').horoscope(new Date(NaN)), /not a date/],
  ])('refuses %s with a clear error', (_label, run, message) => {
    expect(run).toThrow(message);
  });
});
