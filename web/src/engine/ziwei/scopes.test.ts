import { describe, expect, it } from 'vitest';
import { buildHoroscope, NO_DECADE } from './scopes';
import { branchAt, chart } from './testing';
import type { LunarYmd, TargetInput } from './types';

function target(lunar: Partial<LunarYmd> & { year: number }): TargetInput {
  return { solar: { year: lunar.year, month: 6, day: 1 }, lunar: { month: 5, day: 10, isLeap: false, ...lunar } };
}

const male = chart(); // 甲子年正月初一 子时 男, 火六局, 命宫 寅
const scopes = (lunar: Partial<LunarYmd> & { year: number }, a = male) => buildHoroscope(a, target(lunar));

describe('decadal scope', () => {
  it.each([
    [1984, 1, '童限', '寅', '丙寅'], // age 1: the natal 命宫
    [1988, 5, '童限', '辰', '戊辰'], // age 5: the natal 福德
    [1989, 6, '大限', '寅', '丙寅'], // age n = 6: the first decade
    [1999, 16, '大限', '卯', '丁卯'], // age n + 10: the next palace
    [2108, 125, '大限', '丑', '丁丑'], // the last age of the last decade
  ])('target year %i (age %i) is %s on %s', (year, _age, name, branch, pillar) => {
    const d = scopes({ year }).decadal;
    expect(d).toMatchObject({ name, available: true });
    expect(branchAt(d.index)).toBe(branch);
    expect(d.heavenlyStem + d.earthlyBranch).toBe(pillar);
    expect(d.palaceNames[d.index]).toBe('命宫');
  });

  it.each([
    ['before the birth year', 1983],
    ['past the last decade', 2109],
  ])('answers a whole but unavailable record %s', (_label, year) => {
    const d = scopes({ year }).decadal;
    expect(d).toMatchObject({ name: NO_DECADE, available: false, index: 0, heavenlyStem: '丙', earthlyBranch: '寅' });
    expect(d.palaceNames).toHaveLength(12);
    expect(d.mutagen).toHaveLength(4);
    expect(d.stars).toEqual(Array.from({ length: 12 }, () => []));
  });

  // The 甲子 year gives 寅 the stem 丙 and the palaces after it 丁 戊 己 庚 辛 壬 癸
  // 甲 乙 丙 丁; a 男 of a yang year walks his decades forward from the 命宫 on
  // 寅, ten years each from age 6 (火六局), and before that the childhood limit
  // visits 命宫, 财帛, 疾厄, 夫妻 and 福德 (寅, 戌, 酉, 子, 辰).
  it.each([
    [1, 1, '童限', '寅', '丙寅'],
    [2, 2, '童限', '戌', '甲戌'],
    [3, 3, '童限', '酉', '癸酉'],
    [4, 4, '童限', '子', '丙子'],
    [5, 5, '童限', '辰', '戊辰'],
    [6, 15, '大限', '寅', '丙寅'],
    [16, 25, '大限', '卯', '丁卯'],
    [26, 35, '大限', '辰', '戊辰'],
    [36, 45, '大限', '巳', '己巳'],
    [46, 55, '大限', '午', '庚午'],
    [56, 65, '大限', '未', '辛未'],
    [66, 75, '大限', '申', '壬申'],
    [76, 85, '大限', '酉', '癸酉'],
    [86, 95, '大限', '戌', '甲戌'],
    [96, 105, '大限', '亥', '乙亥'],
    [106, 115, '大限', '子', '丙子'],
    [116, 125, '大限', '丑', '丁丑'],
  ])('ages %i to %i are %s on %s, %s', (from, to, name, branch, pillar) => {
    for (let age = from; age <= to; age++) {
      const d = scopes({ year: 1983 + age }).decadal;
      expect([age, d.name, branchAt(d.index), d.heavenlyStem + d.earthlyBranch]).toEqual([age, name, branch, pillar]);
    }
  });

  // A 女 of the same birth walks her decades backward from 寅.
  it.each([
    [6, 15, '寅', '丙寅'],
    [16, 25, '丑', '丁丑'],
    [26, 35, '子', '丙子'],
    [36, 45, '亥', '乙亥'],
    [116, 125, '卯', '丁卯'],
  ])('for a 女, ages %i to %i are on %s, %s', (from, to, branch, pillar) => {
    const female = chart({ gender: '女' });
    for (let age = from; age <= to; age++) {
      const d = scopes({ year: 1983 + age }, female).decadal;
      expect([age, d.name, branchAt(d.index), d.heavenlyStem + d.earthlyBranch]).toEqual([age, '大限', branch, pillar]);
    }
  });
});

describe('yearly scope', () => {
  it('stands on the palace of the target year’s branch', () => {
    const y = scopes({ year: 1984 }).yearly;
    expect(y).toMatchObject({ name: '流年', heavenlyStem: '甲', earthlyBranch: '子', index: 10 });
    expect(male.palaces[y.index]!.suiqian12).toBe('岁建');
    expect(y.mutagen).toEqual(['廉贞', '破军', '武曲', '太阳']);
    expect(y.palaceNames[11]).toBe('父母');
  });

  it('places its moving stars in order, 年解 first', () => {
    const { stars } = scopes({ year: 1984 }).yearly;
    const at = (branch: string) => stars.flatMap((list, i) => (branchAt(i) === branch ? list.map((s) => s.name) : []));
    expect(at('戌')).toEqual(['年解']);
    expect(at('丑')).toEqual(['流魁', '流陀']);
    expect(at('寅')).toEqual(['流禄', '流马']);
    expect(at('未')).toEqual(['流钺']);
    expect(at('巳')).toEqual(['流昌']);
    expect(at('酉')).toEqual(['流曲', '流喜']);
    expect(at('卯')).toEqual(['流羊', '流鸾']);
    expect(stars.flat().every((s) => s.scope === 'yearly' && s.brightness === '' && s.mutagen === '')).toBe(true);
  });

  it('gives the decade 运 stars and no 年解', () => {
    const names = scopes({ year: 1990 }).decadal.stars.flat().map((s) => s.name);
    expect(names).toHaveLength(10);
    expect(names.every((n) => n.startsWith('运'))).toBe(true);
  });
});

describe('monthly scope', () => {
  it('moves one palace per lunar month from the yearly 命宫 for a 正月 子-hour birth', () => {
    const yearly = scopes({ year: 2000 }).yearly.index;
    for (let month = 1; month <= 12; month++) {
      expect(scopes({ year: 2000, month }).monthly.index).toBe((yearly + month - 1) % 12);
    }
  });

  it('cancels a 三月 birth month against a 寅 birth hour', () => {
    const a = chart({ lunar: { month: 3 }, timeIndex: 2 });
    const h = scopes({ year: 2000, month: 1 }, a);
    expect(h.monthly.index).toBe(h.yearly.index);
  });

  it('counts a leap month’s second half as the following month', () => {
    const m = (lunar: Partial<LunarYmd>) => scopes({ year: 2020, ...lunar }).monthly;
    expect(m({ month: 4, isLeap: true, day: 15 }).index).toBe(m({ month: 4 }).index);
    expect(m({ month: 4, isLeap: true, day: 16 }).index).toBe(m({ month: 5 }).index);
    expect(m({ month: 4, isLeap: true, day: 16 })).toMatchObject({ heavenlyStem: '壬', earthlyBranch: '午' });
    expect(m({ month: 4 })).toMatchObject({ name: '流月', heavenlyStem: '辛', earthlyBranch: '巳' });
  });

  it('shifts by a leap birth after its 15th whatever the day divide', () => {
    const born = { lunar: { year: 2020, month: 4, isLeap: true, day: 20 }, lunarMonthDays: 29 };
    const asFifth = chart({ lunar: { year: 2020, month: 5, day: 20 } });
    for (const b of [chart(born), chart({ ...born, timeIndex: 12 }), chart({ ...born, timeIndex: 12, dayDivide: 'current' })]) {
      expect(scopes({ year: 2030 }, b).monthly.index).toBe(scopes({ year: 2030 }, asFifth).monthly.index);
    }
  });

  it('takes the next year’s 正月 pillar after the 15th of a leap twelfth month', () => {
    const m = scopes({ year: 1984, month: 12, isLeap: true, day: 20 }).monthly;
    // 乙丑 year's 正月 is 戊寅; the index wraps to the palace after 腊月's.
    expect(m).toMatchObject({ heavenlyStem: '戊', earthlyBranch: '寅', available: true });
    expect(m.index).toBe((scopes({ year: 1984, month: 12 }).monthly.index + 1) % 12);
    expect(m.mutagen).toEqual(['贪狼', '太阴', '右弼', '天机']);
    expect(m.stars.flat().map((s) => s.name)).toContain('月禄');
  });
});

describe('dates', () => {
  it('writes the target’s solar and lunar dates', () => {
    const h = buildHoroscope(male, { solar: { year: 2020, month: 6, day: 7 }, lunar: { year: 2020, month: 4, isLeap: true, day: 16 } });
    expect(h.solarDate).toBe('2020-6-7');
    expect(h.lunarDate).toBe('二〇二〇年闰四月十六');
  });
});
