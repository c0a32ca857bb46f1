import { describe, expect, it } from 'vitest';
import {
  BRANCHES,
  PLACEHOLDER,
  STEMS,
  TEN_GODS,
  branchIndex,
  elementOf,
  growthStageOf,
  hiddenStemsOf,
  nayinOf,
  pillarAt,
  sexagenaryIndex,
  stemIndex,
  tenGodOf,
  voidBranchesOf,
} from './index';

describe('tenGodOf', () => {
  it('answers the ten gods in order for the day master 甲', () => {
    expect(STEMS.map((s) => tenGodOf('甲', s))).toEqual([...TEN_GODS]);
  });

  it.each([
    ['甲', PLACEHOLDER, PLACEHOLDER],
    [PLACEHOLDER, '甲', PLACEHOLDER],
    ['丙', '丙', '比肩'],
    ['甲', '庚', '七杀'],
    ['甲', '辛', '正官'],
    ['癸', '壬', '劫财'],
    ['己', '丙', '正印'],
    ['辛', '甲', '正财'],
  ])('%s sees %s as %s', (d, s, want) => {
    expect(tenGodOf(d, s)).toBe(want);
  });
});

describe('elementOf', () => {
  it.each([
    [PLACEHOLDER, '土'],
    ['', '土'],
    ['a', '土'],
    ['子', '水'],
    ['癸', '水'],
    ['寅', '木'],
    ['巳', '火'],
  ])('%j is %s', (ch, want) => {
    expect(elementOf(ch)).toBe(want);
  });
});

describe('growthStageOf', () => {
  it.each([
    ['甲', '亥', '长生'],
    ['甲', '卯', '帝旺'],
    ['乙', '午', '长生'],
    ['乙', '寅', '帝旺'],
    ['辛', '子', '长生'],
    ['戊', '寅', '长生'],
    ['己', '酉', '长生'],
    ['甲', '午', '死'],
    ['癸', '寅', '沐浴'],
    ['甲', PLACEHOLDER, PLACEHOLDER],
    ['x', '子', PLACEHOLDER],
  ])('%s on %s is %s', (s, b, want) => {
    expect(growthStageOf(s, b)).toBe(want);
  });
});

describe('voidBranchesOf', () => {
  it.each([
    ['甲', '子', '戌亥'],
    ['甲', '戌', '申酉'],
    ['癸', '亥', '子丑'],
    ['壬', '戌', '子丑'],
    ['甲', '丑', '亥子'],
    [PLACEHOLDER, '子', PLACEHOLDER],
  ])('%s%s gives %s', (s, b, want) => {
    expect(voidBranchesOf(s, b)).toBe(want);
  });
});

describe('nayinOf and the sexagenary cycle', () => {
  it.each([
    ['甲子', '海中金'],
    ['乙丑', '海中金'],
    ['甲午', '沙中金'],
    ['庚申', '石榴木'],
    ['癸亥', '大海水'],
    ['甲丑', PLACEHOLDER],
    ['甲', PLACEHOLDER],
    [PLACEHOLDER + PLACEHOLDER, PLACEHOLDER],
  ])('%s is %s', (p, want) => {
    expect(nayinOf(p)).toBe(want);
  });

  it('round-trips all sixty pillars', () => {
    for (let n = 0; n < 60; n++) {
      const [s, b] = [...pillarAt(n)];
      expect(sexagenaryIndex(s!, b!)).toBe(n);
    }
    expect(pillarAt(-1)).toBe('癸亥');
    expect(sexagenaryIndex('甲', '丑')).toBe(-1);
  });

  it('indexes stems and branches', () => {
    expect(BRANCHES.map(branchIndex)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
    expect(stemIndex('癸')).toBe(9);
    expect(stemIndex('子')).toBe(-1);
  });
});

describe('hiddenStemsOf', () => {
  it.each([
    [PLACEHOLDER, []],
    ['亥', ['壬', '甲']],
    ['丑', ['己', '癸', '辛']],
  ])('%s hides %j', (b, want) => {
    expect(hiddenStemsOf(b)).toEqual(want);
  });
});
