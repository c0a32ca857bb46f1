import { describe, expect, it } from 'vitest';
import { branchRelations, seasonalStrength, stemRelations } from './relations';

describe('stemRelations', () => {
  it.each<[string[], string[]]>([
    [['甲子', '己丑', '甲午', '庚辰'], ['甲己相合', '甲庚相冲']],
    [['庚', '甲'], ['甲庚相冲']],
    [['戊', '癸', '\u2014'], ['戊癸相合']],
    [['戊', '甲'], []],
    [['戊', '壬'], []],
    [['', '丙子', '\u2014\u2014', '辛酉', '壬戌'], ['丙辛相合', '丙壬相冲']],
  ])('%j gives %j', (entries, want) => {
    expect(stemRelations(entries)).toEqual(want);
  });
});

describe('branchRelations', () => {
  it.each<[string[], string[]]>([
    [['寅', '巳', '申'], ['寅巳申三刑', '寅巳害(穿)', '寅申相冲', '巳申合', '申巳破']],
    [['丑', '戌', '未'], ['丑未相冲', '未戌丑三刑', '未戌破']],
    [['午', '午', '子'], ['子午相冲', '午午自刑']],
    [['子', '子'], []],
    [['亥', '卯', '未', '寅'], ['亥卯未三合', '寅亥合', '寅亥破']],
    [['寅', '午', '卯', '未'], ['午未合', '卯午破', '寅午半合', '卯未半合']],
    [['申', '戌'], ['申戌拱会']],
    [['申', '酉', '戌'], ['申酉戌三会', '酉戌害(穿)']],
    [['甲子', '丙寅', '戊辰', '庚申'], ['寅申相冲', '申子辰三合', '寅辰拱会', '申寅刑']],
    [['庚申', '甲子', '丙寅', '戊辰'], ['申子辰三合', '寅申相冲', '寅辰拱会', '申寅刑']],
    [['申', '辰'], ['申辰拱合']],
    [['巳', '申'], ['巳申合', '申巳破', '巳申刑']],
    [['丑', '寅'], ['寅丑暗合']],
    [['辰', '辰', '亥', '亥', '酉', '酉'], ['辰酉合', '辰辰自刑', '酉酉自刑', '亥亥自刑']],
    [['\u2014', '', '甲'], []],
  ])('%j gives %j', (entries, want) => {
    expect(branchRelations(entries)).toEqual(want);
  });

  it('lets a triad elsewhere suppress the halves and arches of other triads', () => {
    // 亥卯未 is complete; 寅午 would otherwise be a half combination.
    expect(branchRelations(['亥', '卯', '未', '寅', '午'])).not.toContain('寅午半合');
    expect(branchRelations(['寅', '午'])).toContain('寅午半合');
  });

  it('finds the same set in any column order', () => {
    const a = branchRelations(['子', '丑', '寅', '卯', '辰', '巳']);
    const b = branchRelations(['巳', '辰', '卯', '寅', '丑', '子']);
    expect([...a].sort()).toEqual([...b].sort());
  });
});

describe('seasonalStrength', () => {
  const chart = (month: string | undefined) => ({
    pillars: [{ branch: '子' }, month === undefined ? undefined : { branch: month }, { branch: '午' }, { branch: '午' }],
  });
  it.each<[string | undefined, string]>([
    ['子', '水旺 木相 金休 土囚 火死'],
    ['寅', '木旺 火相 水休 金囚 土死'],
    ['午', '火旺 土相 木休 水囚 金死'],
    ['申', '金旺 水相 土休 火囚 木死'],
    ['辰', '土旺 金相 火休 木囚 水死'],
    ['\u2014', '土旺 金相 火休 木囚 水死'],
    [undefined, '土旺 金相 火休 木囚 水死'],
  ])('month branch %j gives %s', (month, want) => {
    expect(seasonalStrength(chart(month)).map((e) => e.element + e.label).join(' ')).toBe(want);
  });

  it('reads a chart without pillars as the 土 row', () => {
    expect(seasonalStrength({})[0]).toEqual({ element: '土', label: '旺' });
  });
});
