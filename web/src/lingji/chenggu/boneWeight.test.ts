import { afterEach, describe, expect, it } from 'vitest';
import { Solar } from '../../engine/calendar';
import {
  INVALID_BIRTH_DATE,
  NO_SOURCE_ENTRY,
  boneWeightForRecord,
  boneWeightGrade,
  boneWeightKey,
  computeBoneWeight,
  findBoneWeightVerse,
  parseBoneWeightWallClock,
  type BoneWeightRecord,
} from './boneWeight';
import { HOUR_BRANCH_WEIGHTS, LUNAR_DAY_WEIGHTS, LUNAR_MONTH_WEIGHTS, YEAR_PILLAR_WEIGHTS } from './tables';
import { BONE_WEIGHT_VERSES, type BoneWeightVerse } from './verses';

function weigh(text: string, gender = 'male') {
  const wall = parseBoneWeightWallClock(text);
  if (wall === null) throw new Error(`refused ${text}`);
  return computeBoneWeight(wall, gender);
}

describe('weighing a birth by hand-worked cases', () => {
  // Each total is added by hand from the four tables:
  //   1990-01-27 12:00  庚午 9  + 正月 6        + 初一 5  + 午 10 = 30  三两
  //   2020-06-06 12:00  庚子 7  + 闰四月 → 四月 9 + 十五 10 + 午 10 = 36  三两六钱 (day 15 keeps its month)
  //   2020-06-07 12:00  庚子 7  + 闰四月 → 五月 5 + 十六 8  + 午 10 = 30  三两 (day 16 weighs as the next month)
  //   2023-04-07 12:00  癸卯 12 + 闰二月 → 三月 18 + 十七 9 + 午 10 = 49  四两九钱
  //   2020-07-06 12:00  庚子 7  + 五月 5 (no leap, no shift) + 十六 8 + 午 10 = 30
  //   1890-02-05 12:00  己丑 7  + 闰腊月 → 腊月 5 (no month after it) + 十六 8 + 午 10 = 30
  //   1989-06-04 01:30  己巳 5  + 五月 5        + 初一 5  + 丑 6  = 21  二两一钱, the lightest possible
  //   1999-05-03 10:00  己卯 19 + 三月 18       + 十八 18 + 巳 16 = 71  七两一钱, the heaviest possible
  it.each([
    ['1990-01-27 12:00', '庚午', '正月', '初一', '午时', [9, 6, 5, 10], '三两', 'medium', [false, 1, false, false, 1]],
    ['2020-06-06 12:00', '庚子', '闰四月', '十五', '午时', [7, 9, 10, 10], '三两六钱', 'medium', [true, 4, false, false, 4]],
    ['2020-06-07 12:00', '庚子', '闰四月', '十六', '午时', [7, 5, 8, 10], '三两', 'medium', [true, 4, true, true, 5]],
    ['2023-04-07 12:00', '癸卯', '闰二月', '十七', '午时', [12, 18, 9, 10], '四两九钱', 'good', [true, 2, true, true, 3]],
    ['2020-07-06 12:00', '庚子', '五月', '十六', '午时', [7, 5, 8, 10], '三两', 'medium', [false, 5, false, false, 5]],
    ['1890-02-05 12:00', '己丑', '闰腊月', '十六', '午时', [7, 5, 8, 10], '三两', 'medium', [true, 12, true, false, 12]],
    ['1989-06-04 01:30', '己巳', '五月', '初一', '丑时', [5, 5, 5, 6], '二两一钱', 'light', [false, 5, false, false, 5]],
    ['1999-05-03 10:00', '己卯', '三月', '十八', '巳时', [19, 18, 18, 16], '七两一钱', 'rich', [false, 3, false, false, 3]],
  ] as const)('%s', (text, year, month, day, hour, qian, key, grade, leap) => {
    const r = weigh(text);
    expect(r.parts).toEqual({
      yearGanZhi: year,
      yearQian: qian[0],
      lunarMonth: month,
      monthQian: qian[1],
      lunarDay: day,
      dayQian: qian[2],
      timeZhi: hour,
      hourQian: qian[3],
    });
    const total = qian[0] + qian[1] + qian[2] + qian[3];
    expect(r.totalQian).toBe(total);
    expect([r.liang, r.qian]).toEqual([Math.floor(total / 10), total % 10]);
    expect(r.weightKey).toBe(key);
    expect(r.grade).toBe(grade);
    const [isLeap, originalMonth, afterFifteenth, shiftedAfterFifteenth, weightedMonth] = leap;
    expect(r.leapMonth).toEqual({ isLeap, originalMonth, afterFifteenth, shiftedAfterFifteenth, weightedMonth });
    expect(r.fortune.verse).toBe(BONE_WEIGHT_VERSES[key]!.man);
  });

  it('writes the lunar text and the eight characters of the birth', () => {
    const r = weigh('1990-01-27 12:00');
    expect(r.lunarText).toBe('一九九〇年正月初一 · 午时');
    // 1990-01-27 lies before 立春 (Feb 4), so the pillars still stand in 己巳 and 丁丑.
    expect(r.bazi.join('')).toBe('己巳丁丑壬辰丙午');
    expect(weigh('2020-06-07 12:00').lunarText).toBe('二〇二〇年闰四月十六 · 午时');
  });

  it('weighs the year by the lunar new year and shows the pillar by 立春, in either order', () => {
    // 2023: new year Jan 22, 立春 Feb 4.  2021: 立春 Feb 3, new year Feb 12.
    const early = weigh('2023-01-25 12:00');
    expect([early.parts.yearGanZhi, early.bazi.slice(0, 2).join('')]).toEqual(['癸卯', '壬寅']);
    const late = weigh('2021-02-05 12:00');
    expect([late.parts.yearGanZhi, late.bazi.slice(0, 2).join('')]).toEqual(['庚子', '辛丑']);
  });

  it.each([
    ['1990-01-27 23:30', '子时', 16],
    ['1990-01-27 00:30', '子时', 16],
    ['1990-01-27 22:59', '亥时', 6],
    ['1990-01-27 01:00', '丑时', 6],
  ])('%s falls in %s', (text, branch, qian) => {
    const r = weigh(text);
    expect([r.parts.timeZhi, r.parts.hourQian]).toEqual([branch, qian]);
    // 23:30 still belongs to the same lunar day.
    expect(r.parts.lunarDay).toBe('初一');
  });

  it('reads the woman’s texts for "female" and the man’s for anything else', () => {
    const female = weigh('1989-06-04 01:30', 'female');
    const row = BONE_WEIGHT_VERSES['二两一钱']!;
    expect(female.fortune).toEqual({ title: row.typesWoman, verse: row.woman, notes: row.notesWoman });
    expect(female.gender).toBe('female');
    for (const other of ['male', '', 'FEMALE']) {
      expect(weigh('1989-06-04 01:30', other).fortune).toEqual({ title: row.typesMan, verse: row.man, notes: row.notesMan });
    }
  });

  describe('a wall clock the computer’s zone skips', () => {
    const saved = process.env.TZ;
    afterEach(() => {
      process.env.TZ = saved;
    });
    it('is weighed at its own fields', () => {
      // 02:30 on 2021-03-14 does not exist in New York; the birth still weighs at 丑.
      process.env.TZ = 'America/New_York';
      const r = weigh('2021-03-14 02:30');
      expect(r.parts.timeZhi).toBe('丑时');
      expect(r.lunarText).toBe('二〇二一年二月初二 · 丑时');
    });
  });

  it('refuses a date-time value that is not real', () => {
    for (const bad of [
      { year: 1990, month: 2, day: 30, hour: 10, minute: 0, second: 0 },
      { year: 1990, month: 1, day: 1, hour: 24, minute: 0, second: 0 },
      { year: 1990.5, month: 1, day: 1, hour: 10, minute: 0, second: 0 },
      { year: Number.NaN, month: 1, day: 1, hour: 10, minute: 0, second: 0 },
    ]) {
      expect(() => computeBoneWeight(bad, 'male')).toThrow(INVALID_BIRTH_DATE);
    }
  });
});

describe('reading the birth text', () => {
  it.each([
    ['1800-01-01T00:00', true],
    ['1800-01-01 00:00', true],
    ['  2050-12-31 23:59 ', true],
    ['1799-12-31T23:59', false],
    ['2051-01-01T00:00', false],
    ['1990-02-30T10:00', false],
    ['1990-01-01T24:00', false],
    ['1990-01-01T10:00:00', false],
    ['1990-01-01', false],
    ['1990-1-01T10:00', false],
    ['1990-01-01T10:00Z', false],
    ['', false],
  ])('%j accepted: %s', (text, accepted) => {
    expect(parseBoneWeightWallClock(text) !== null).toBe(accepted);
  });

  it('weighs the first and last accepted minutes without failing', () => {
    expect(weigh('1800-01-01T00:00').lunarText).toBe('一七九九年腊月初七 · 子时');
    expect(weigh('2050-12-31T23:59').lunarText).toBe('二〇五〇年冬月十八 · 子时');
  });
});

describe('weight key and grade', () => {
  it.each([
    [20, '二两'],
    [21, '二两一钱'],
    [30, '三两'],
    [45, '四两五钱'],
    [71, '七两一钱'],
    [73, '七两三钱'],
    [105, '10两五钱'],
  ])('%i 钱 is %s', (total, key) => {
    expect(boneWeightKey(total)).toBe(key);
  });

  it.each([
    [21, 'light'],
    [29, 'light'],
    [30, 'medium'],
    [44, 'medium'],
    [45, 'good'],
    [59, 'good'],
    [60, 'rich'],
    [71, 'rich'],
  ])('%i 钱 grades %s', (total, grade) => {
    expect(boneWeightGrade(total)).toBe(grade);
  });
});

describe('the weight tables', () => {
  const years = Object.values(YEAR_PILLAR_WEIGHTS);
  const hours = Object.values(HOUR_BRANCH_WEIGHTS);

  it('cover the sixty years, twelve months, thirty days and twelve periods within their ranges', () => {
    expect(years).toHaveLength(60);
    expect(LUNAR_MONTH_WEIGHTS).toHaveLength(12);
    expect(LUNAR_DAY_WEIGHTS).toHaveLength(30);
    expect(hours).toHaveLength(12);
    expect([Math.min(...years), Math.max(...years)]).toEqual([5, 19]);
    expect([Math.min(...LUNAR_MONTH_WEIGHTS), Math.max(...LUNAR_MONTH_WEIGHTS)]).toEqual([5, 18]);
    expect([Math.min(...LUNAR_DAY_WEIGHTS), Math.max(...LUNAR_DAY_WEIGHTS)]).toEqual([5, 18]);
    expect([Math.min(...hours), Math.max(...hours)]).toEqual([6, 16]);
  });

  it('give every possible sum, 21 to 71 钱, a verse row of its own key', () => {
    const sums = new Set<number>();
    for (const y of new Set(years))
      for (const m of new Set(LUNAR_MONTH_WEIGHTS))
        for (const d of new Set(LUNAR_DAY_WEIGHTS)) for (const h of new Set(hours)) sums.add(y + m + d + h);
    expect([Math.min(...sums), Math.max(...sums)]).toEqual([21, 71]);
    for (const total of sums) {
      expect(Object.hasOwn(BONE_WEIGHT_VERSES, boneWeightKey(total)), boneWeightKey(total)).toBe(true);
      expect(findBoneWeightVerse(total)).toBe(BONE_WEIGHT_VERSES[boneWeightKey(total)]);
    }
  });

  it('weigh one birth on every day of 1800 to 2050 without failure', () => {
    // Every lunar day and leap month the calendar produces in the supported years.
    let day = Solar.fromYmdHms(1800, 1, 1, 12, 0, 0);
    let count = 0;
    while (day.getYear() <= 2050) {
      const r = computeBoneWeight(
        { year: day.getYear(), month: day.getMonth(), day: day.getDay(), hour: 12, minute: 0, second: 0 },
        'male',
      );
      if (r.totalQian < 21 || r.totalQian > 71) throw new Error(`${day.toYmd()} weighs ${r.totalQian}`);
      day = day.next(1);
      count++;
    }
    expect(count).toBe(91_676);
  });
});

describe('the verse table', () => {
  const keys = Object.keys(BONE_WEIGHT_VERSES);
  const rows = Object.entries(BONE_WEIGHT_VERSES);
  const emptyKeys = (field: keyof BoneWeightVerse) => rows.filter(([, row]) => row[field] === '').map(([key]) => key);

  it('holds one row for every weight from 二两 to 七两三钱 in ascending order', () => {
    expect(keys).toEqual(Array.from({ length: 54 }, (_, i) => boneWeightKey(20 + i)));
  });

  it('leaves empty exactly the fields the source leaves empty', () => {
    expect(emptyKeys('man')).toEqual([]);
    expect(emptyKeys('typesMan')).toEqual(['三两八钱', '四两', '六两五钱', '七两二钱', '七两三钱']);
    expect(emptyKeys('notesMan')).toEqual(['二两三钱', '二两四钱', '二两五钱', '六两五钱', '七两一钱']);
    expect(emptyKeys('woman')).toEqual(['七两二钱', '七两三钱']);
    expect(rows.filter(([, row]) => row.typesWoman !== '').map(([key]) => key)).toEqual(['二两', '二两四钱']);
    expect(emptyKeys('notesWoman')).toEqual(['二两一钱', '二两二钱', '二两三钱', '二两四钱', '二两五钱', '七两二钱', '七两三钱']);
  });

  it('writes every verse as two lines of two seven-character halves', () => {
    const verse = /^[^，\n\s]{7}，[^，\n\s]{7}\n[^，\n\s]{7}，[^，\n\s]{7}$/u;
    for (const [key, row] of rows) {
      expect(row.man, key).toMatch(verse);
      if (row.woman !== '') expect(row.woman, key).toMatch(verse);
    }
  });

  it('keeps the two rows quoted by the source as stored', () => {
    expect(BONE_WEIGHT_VERSES['二两']).toEqual({
      typesMan: '一生劳碌奔波之命',
      man: '身寒骨冷少安宁，此命推来劳碌人\n求谋作事多反复，奔波劳累过光阴',
      notesMan: '此命格薄福不丰，劳碌奔波苦中行，凡事谋为多反复，凡事忍让保安宁',
      woman: '女命生来骨格轻，求谋作事少安宁\n劳劳碌碌无依靠，奔波苦楚度光阴',
      typesWoman: '一生奔波劳碌之命',
      notesWoman: '此命格薄福不丰，劳碌操心苦伶仃，凡事忍让多积德，晚年方得享安宁',
    });
    expect(BONE_WEIGHT_VERSES['七两二钱']).toEqual({
      typesMan: '',
      man: '此格世界罕有生，十代积善产此人\n天上紫微来照命，统治万民乐太平',
      notesMan: '世间难得一见，',
      woman: '',
      typesWoman: '',
      notesWoman: '',
    });
  });
});

describe('finding a verse in an incomplete table', () => {
  const row = (man: string): BoneWeightVerse => ({ typesMan: '', man, notesMan: '', woman: '', typesWoman: '', notesWoman: '' });

  it.each([
    ['the nearest readable row', { 三两: row('30'), 五两: row('50'), 其他: row('x') }, 34, '30'],
    ['the lighter row on a tie', { 三两: row('30'), 五两: row('50') }, 40, '30'],
    ['二两一钱 when no key reads as a weight', { 其他: row('x'), 二两一钱: row('21'), 十两: row('100') }, 60, '21'],
  ])('%s', (_, table, total, expected) => {
    // 二两一钱 itself reads as a weight, so the fallback only shows when it is the sole readable key.
    expect(findBoneWeightVerse(total, table).man).toBe(expected);
  });

  it('fails when nothing can be found', () => {
    expect(() => findBoneWeightVerse(30, { 其他: row('x') })).toThrow(NO_SOURCE_ENTRY);
    expect(() => findBoneWeightVerse(30, {})).toThrow(NO_SOURCE_ENTRY);
  });
});

describe('weighing a record', () => {
  const base: BoneWeightRecord = {
    birthDate: '1990-01-27 00:30',
    birthTimezone: 'Asia/Shanghai',
    gender: '男',
    isDST: false,
    isSolarTime: false,
    solarTime: null,
    isUnknownTime: false,
  };

  it('weighs the stored wall clock, or an hour earlier under daylight saving', () => {
    // 00:30 on 正月初一 of 庚午: 9 + 6 + 5 + 子 16 = 36.
    expect(boneWeightForRecord(base)?.totalQian).toBe(36);
    // An hour earlier is 23:30 on 腊月三十 of 己巳: 5 + 5 + 6 + 子 16 = 32.
    const dst = boneWeightForRecord({ ...base, isDST: true });
    expect([dst?.parts.yearGanZhi, dst?.parts.lunarMonth, dst?.parts.lunarDay, dst?.totalQian]).toEqual(['己巳', '腊月', '三十', 32]);
  });

  it('weighs a true-solar record at its true-solar wall clock', () => {
    // Entered 13:10 (未, 8), true solar time 12:50 (午, 10): 9 + 6 + 5 + 10 = 30.
    const r = boneWeightForRecord({
      ...base,
      birthDate: '1990-01-27 13:10',
      isSolarTime: true,
      solarTime: '1990-01-27T04:50:00.000Z',
    });
    expect([r?.parts.timeZhi, r?.totalQian]).toEqual(['午时', 30]);
  });

  it('reads 女 as a woman and anything else as a man', () => {
    expect(boneWeightForRecord({ ...base, gender: '女' })?.gender).toBe('female');
    expect(boneWeightForRecord({ ...base, gender: '' })?.gender).toBe('male');
  });

  it.each([
    ['an unknown hour', { isUnknownTime: true }],
    ['no birth date', { birthDate: '—' }],
    ['a malformed birth date', { birthDate: '1990-01-27' }],
    ['a birth before 1800', { birthDate: '1799-12-31 23:00' }],
    ['a birth after 2050', { birthDate: '2051-01-01 00:00' }],
  ])('gives nothing for %s', (_, change) => {
    expect(boneWeightForRecord({ ...base, ...change })).toBeNull();
  });
});
