import { describe, expect, it } from 'vitest';
import { fakeCalendar } from './fakeCalendar';
import {
  castMeihuaByNumbers,
  castMeihuaByTime,
  castMeihuaManually,
  meihuaElementRelation,
  readingFromMeihuaRecord,
} from './meihua';
import type { MeihuaReading } from './meihua';

process.env.TZ = 'Asia/Shanghai';

const view = (r: MeihuaReading) => ({
  base: `${r.base.number} ${r.base.name}`,
  moving: r.movingLine,
  changed: `${r.changed.number} ${r.changed.name}`,
  mutual: `${r.mutual.number} ${r.mutual.name}`,
  complement: `${r.complement.number} ${r.complement.name}`,
  inverse: `${r.inverse.number} ${r.inverse.name}`,
  body: `${r.body.key} ${r.bodyPosition}`,
  use: r.use.key,
  relation: r.relation,
});

describe('number casts', () => {
  it.each([
    [1, 8, 0, { base: '12 天地否', moving: 3, changed: '33 天山遁', mutual: '53 风山渐', complement: '11 地天泰', inverse: '11 地天泰', body: 'qian upper', use: 'kun', relation: 'useGeneratesBody' }],
    [1, 8, 7, { base: '12 天地否', moving: 4, changed: '20 风地观', mutual: '53 风山渐', complement: '11 地天泰', inverse: '11 地天泰', body: 'kun lower', use: 'qian', relation: 'bodyGeneratesUse' }],
    [999, 999, 0, { base: '52 艮为山', moving: 6, changed: '15 地山谦', mutual: '40 雷水解', complement: '58 兑为泽', inverse: '51 震为雷', body: 'gen lower', use: 'gen', relation: 'peer' }],
    [3, 5, 0, { base: '50 火风鼎', moving: 2, changed: '56 火山旅', mutual: '43 泽天夬', complement: '3 水雷屯', inverse: '49 泽火革', body: 'li upper', use: 'xun', relation: 'useGeneratesBody' }],
    // Numbers count the trigrams 乾1 兑2 离3 震4 巽5 坎6 艮7 坤8 round and round; the
    // sum with the hour counts the lines from the bottom, six to a round.
    [2, 3, 0, { base: '49 泽火革', moving: 5, changed: '55 雷火丰', mutual: '44 天风姤', complement: '4 山水蒙', inverse: '50 火风鼎', body: 'li lower', use: 'dui', relation: 'bodyControlsUse' }],
    [4, 6, 0, { base: '40 雷水解', moving: 4, changed: '7 地水师', mutual: '63 水火既济', complement: '37 风火家人', inverse: '39 水山蹇', body: 'kan lower', use: 'zhen', relation: 'bodyGeneratesUse' }],
    [5, 7, 3, { base: '53 风山渐', moving: 3, changed: '20 风地观', mutual: '64 火水未济', complement: '54 雷泽归妹', inverse: '54 雷泽归妹', body: 'xun upper', use: 'gen', relation: 'bodyControlsUse' }],
    [6, 1, 5, { base: '5 水天需', moving: 6, changed: '9 风天小畜', mutual: '38 火泽睽', complement: '35 火地晋', inverse: '6 天水讼', body: 'qian lower', use: 'kan', relation: 'bodyGeneratesUse' }],
    [8, 4, 1, { base: '24 地雷复', moving: 1, changed: '2 坤为地', mutual: '2 坤为地', complement: '44 天风姤', inverse: '23 山地剥', body: 'kun upper', use: 'zhen', relation: 'useControlsBody' }],
    [11, 13, 12, { base: '50 火风鼎', moving: 6, changed: '32 雷风恒', mutual: '43 泽天夬', complement: '3 水雷屯', inverse: '49 泽火革', body: 'xun lower', use: 'li', relation: 'bodyGeneratesUse' }],
    [3, 3, 0, { base: '30 离为火', moving: 6, changed: '55 雷火丰', mutual: '28 泽风大过', complement: '29 坎为水', inverse: '30 离为火', body: 'li lower', use: 'li', relation: 'peer' }],
    [7, 2, 2, { base: '41 山泽损', moving: 5, changed: '61 风泽中孚', mutual: '24 地雷复', complement: '31 泽山咸', inverse: '42 风雷益', body: 'dui lower', use: 'gen', relation: 'useGeneratesBody' }],
  ])('%i, %i, hour %i', (u, l, t, expected) => {
    expect(view(castMeihuaByNumbers(u, l, 'zh-Hans', t))).toEqual(expected);
  });

  it.each([
    [0, 1, 0, 'Upper number must be a positive integer.'],
    [1, 2.5, 0, 'Lower number must be a positive integer.'],
    [1, 1, -1, 'Time number must be a non-negative integer.'],
  ])('refuses %f, %f, %f', (u, l, t, message) => {
    expect(() => castMeihuaByNumbers(u, l, 'zh-Hans', t)).toThrow(message);
  });
});

describe('time and manual casts', () => {
  const newYearNoon = fakeCalendar(() => ({ yearZhi: '辰', month: 1, day: 1, timeZhi: '午' }));

  it('2024-02-10 12:00', () => {
    expect(view(castMeihuaByTime(new Date(2024, 1, 10, 12), 'zh-Hans', newYearNoon))).toEqual({
      base: '4 山水蒙', moving: 2, changed: '23 山地剥', mutual: '24 地雷复', complement: '49 泽火革',
      inverse: '3 水雷屯', body: 'gen upper', use: 'kan', relation: 'bodyControlsUse',
    });
  });

  // Year branch, month and day sum to n; n is the upper trigram, n plus the hour
  // branch (子 1 ... 亥 12) the lower trigram and, six to a round, the moving line.
  it.each([
    [{ yearZhi: '子', month: 3, day: 8, timeZhi: '酉' }, { base: '40 雷水解', moving: 4, changed: '7 地水师', mutual: '63 水火既济', complement: '37 风火家人', inverse: '39 水山蹇', body: 'kan lower', use: 'zhen', relation: 'bodyGeneratesUse' }],
    [{ yearZhi: '亥', month: 12, day: 30, timeZhi: '亥' }, { base: '60 水泽节', moving: 6, changed: '61 风泽中孚', mutual: '27 山雷颐', complement: '56 火山旅', inverse: '59 风水涣', body: 'dui lower', use: 'kan', relation: 'bodyGeneratesUse' }],
    [{ yearZhi: '午', month: -6, day: 15, timeZhi: '子' }, { base: '32 雷风恒', moving: 5, changed: '28 泽风大过', mutual: '43 泽天夬', complement: '42 风雷益', inverse: '31 泽山咸', body: 'xun lower', use: 'zhen', relation: 'peer' }],
  ])('time cast on %j', (lunar, expected) => {
    expect(view(castMeihuaByTime(new Date(2024, 5, 1, 12), 'zh-Hans', fakeCalendar(() => lunar)))).toEqual(expected);
  });

  it('a leap month counts as the month it repeats', () => {
    const leap = fakeCalendar(() => ({ yearZhi: '子', month: -4, day: 10, timeZhi: '卯' }));
    const plain = fakeCalendar(() => ({ yearZhi: '子', month: 4, day: 10, timeZhi: '卯' }));
    const date = new Date(2020, 5, 1, 6);
    expect(view(castMeihuaByTime(date, 'zh-Hans', leap))).toEqual(view(castMeihuaByTime(date, 'zh-Hans', plain)));
  });

  it('refuses a moment outside the calendar years', () => {
    expect(() => castMeihuaByTime(new Date(1799, 11, 31), 'zh-Hans', newYearNoon)).toThrow(/1799/);
  });

  it('manual kun over kun, line 1', () => {
    expect(view(castMeihuaManually('kun', 'kun', 1, 'zh-Hans'))).toEqual({
      base: '2 坤为地', moving: 1, changed: '24 地雷复', mutual: '2 坤为地', complement: '1 乾为天',
      inverse: '2 坤为地', body: 'kun upper', use: 'kun', relation: 'peer',
    });
  });

  it('moving line 7 is line 1; 0 is refused', () => {
    expect(castMeihuaManually('qian', 'kun', 7, 'zh-Hans').movingLine).toBe(1);
    expect(() => castMeihuaManually('qian', 'kun', 0, 'zh-Hans')).toThrow('Moving line must be a positive integer.');
  });

  it.each([
    ['Wood', 'Wood', 'peer'],
    ['Wood', 'Fire', 'generates'],
    ['Wood', 'Water', 'generatedBy'],
    ['Metal', 'Wood', 'controls'],
    ['Wood', 'Metal', 'controlledBy'],
  ])('%s towards %s is %s', (a, b, relation) => {
    expect(meihuaElementRelation(a, b)).toBe(relation);
  });
});

describe('records', () => {
  const calendar = fakeCalendar(() => ({ yearZhi: '辰', month: 1, day: 1, timeZhi: '午' }));
  const at = '2024-02-10T04:00:00.000Z';

  it.each([
    [{ method: 2, qikeTime: at, number1: 1 }],
    [{ method: 3, qikeTime: at, upperGua: 'kun', lowerGua: 'kun' }],
    [{ method: 4, qikeTime: at }],
    [{ method: 1, qikeTime: 'not a date' }],
    [{ method: 3, qikeTime: at, upperGua: 'sky', lowerGua: 'kun', movingYao: 1 }],
    [{ method: 2, qikeTime: at, number1: 0, number2: 1 }],
  ])('rebuilds %j to nothing', (record) => {
    expect(readingFromMeihuaRecord(record, 'zh-Hans', calendar)).toBeUndefined();
  });

  it.each([
    [{ method: 1, qikeTime: at }, 4, 2],
    [{ method: 2, qikeTime: at, number1: 1, number2: 8, useTimeForYao: true }, 12, 4],
    [{ method: 2, qikeTime: at, number1: 1, number2: 8, useTimeForYao: false }, 12, 3],
    [{ method: 3, qikeTime: at, upperGua: 'kun', lowerGua: 'kun', movingYao: 1 }, 2, 1],
  ])('rebuilds %j', (record, base, moving) => {
    const reading = readingFromMeihuaRecord(record, 'zh-Hans', calendar)!;
    expect([reading.base.number, reading.movingLine]).toEqual([base, moving]);
  });
});
