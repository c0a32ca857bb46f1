// The chart rests on the calendar's conversions for births of 1900-2099 and for
// target dates of the scopes as far as the calendar reaches (2200).
import { describe, expect, it } from 'vitest';
import { CalendarRangeError } from '../calendar';
import { bySolar } from './index';

describe('the calendar span of ziwei charts', () => {
  it.each([
    ['1900-1-31', '一九〇〇年正月初一'],
    ['2051-1-13', '二〇五〇年腊月初一'],
    ['2099-12-31', '二〇九九年冬月二十'],
  ])('charts a birth on %s (%s)', (date, lunar) => {
    const chart = bySolar(date, 6, '女');
    expect(chart.lunarDate).toBe(lunar);
    expect(chart.palaces).toHaveLength(12);
  });

  it('answers the scopes of any date up to the end of 2200', () => {
    const chart = bySolar('1990-5-17', 6, '男');
    // 2200-12-31 lies in lunar 2200, a 庚子 year.
    expect(chart.horoscope('2200-12-31').yearly).toMatchObject({ heavenlyStem: '庚', earthlyBranch: '子' });
    expect(chart.horoscope('2060-3-1').lunarDate).toBe('二〇六〇年正月廿九');
    expect(() => chart.horoscope('2201-1-1')).toThrow(CalendarRangeError);
  });
});
