import { describe, expect, it } from 'vitest';
import { fakeCalendar } from './fakeCalendar';
import {
  castXiaoLiuRenByHeartNumber,
  castXiaoLiuRenByLunar,
  castXiaoLiuRenByTime,
  xiaoLiuRenFromRecord,
  xiaoLiuRenResultText,
} from './xiaoliuren';

process.env.TZ = 'Asia/Shanghai';

describe('heart number', () => {
  it.each([
    ['111', ['daan', 'daan', 'daan']],
    ['123', ['daan', 'liulian', 'chikou']],
    ['359', ['suxi', 'daan', 'suxi']],
    ['666', ['kongwang', 'xiaoji', 'chikou']],
    ['999', ['suxi', 'xiaoji', 'daan']],
  ])('%s', (text, states) => {
    expect(castXiaoLiuRenByHeartNumber(text)).toEqual(states);
  });

  it.each(['12', '1234', '105', 'abc', '', '１２３'])('refuses %j', (text) => {
    expect(() => castXiaoLiuRenByHeartNumber(text)).toThrow('Heart number must contain three non-zero digits.');
  });

  it('writes the result text with Chinese names', () => {
    expect(xiaoLiuRenResultText(castXiaoLiuRenByHeartNumber('359'), '午')).toBe('速喜 / 大安 / 速喜 午时');
  });
});

describe('time', () => {
  // Counted on the ring 大安 留连 速喜 赤口 小吉 空亡: the month from 大安, the day
  // from where the month stopped, the hour (子 1 ... 亥 12) from where the day
  // stopped, each count starting on its own first state.
  it.each([
    [{ month: 3, day: 5, timeZhi: '午' }, ['suxi', 'daan', 'daan']],
    [{ month: 4, day: 15, timeZhi: '子' }, ['chikou', 'kongwang', 'kongwang']],
    [{ month: -4, day: 15, timeZhi: '子' }, ['chikou', 'kongwang', 'kongwang']], // the leap month's first half: month 4
    [{ month: 5, day: 16, timeZhi: '子' }, ['xiaoji', 'liulian', 'liulian']],
    [{ month: -4, day: 16, timeZhi: '子' }, ['xiaoji', 'liulian', 'liulian']], // its second half: month 5
    [{ month: -12, day: 16, timeZhi: '子' }, ['daan', 'chikou', 'chikou']], // month 13
    [{ month: 1, day: 1, timeZhi: '亥' }, ['daan', 'daan', 'kongwang']],
    [{ month: 6, day: 6, timeZhi: '巳' }, ['kongwang', 'xiaoji', 'chikou']],
    [{ month: 11, day: 29, timeZhi: '戌' }, ['xiaoji', 'suxi', 'daan']],
  ])('%j', (lunar, states) => {
    expect(castXiaoLiuRenByLunar(lunar)).toEqual(states);
  });

  it('reads the lunar date of the local wall clock and guards the calendar years', () => {
    const calendar = fakeCalendar((wall) => ({ month: 3, day: 5, timeZhi: wall.hour === 12 ? '午' : '子' }));
    expect(castXiaoLiuRenByTime(new Date(2024, 3, 13, 12), calendar)).toEqual(['suxi', 'daan', 'daan']);
    expect(() => castXiaoLiuRenByTime(new Date(2060, 0, 1), calendar)).toThrow(/2060/);
  });

  it.each([
    [{ method: 1, heartNumber: null, qikeTime: '2024-04-13T04:00:00.000Z' }, undefined],
    [{ method: 1, heartNumber: 120, qikeTime: '2024-04-13T04:00:00.000Z' }, undefined],
    [{ method: 1, heartNumber: 359, qikeTime: 'x' }, undefined],
    [{ method: 1, heartNumber: 359, qikeTime: '2024-04-13T04:00:00.000Z' }, ['suxi', 'daan', 'suxi']],
    [{ method: 2, heartNumber: null, qikeTime: '2024-04-13T04:00:00.000Z' }, ['suxi', 'daan', 'daan']],
  ])('record %j', (record, expected) => {
    const calendar = fakeCalendar(() => ({ month: 3, day: 5, timeZhi: '午' }));
    expect(xiaoLiuRenFromRecord(record, calendar)).toEqual(expected);
  });
});
