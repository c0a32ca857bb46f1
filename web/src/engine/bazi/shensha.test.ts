import { describe, expect, it } from 'vitest';
import { SHENSHA_NAMES, shenShaOf } from './shensha';

const pillarsOf = (chart: string) => chart.match(/../gu)!;

describe('shenShaOf on whole charts', () => {
  it.each([
    [
      '甲子丙寅戊辰庚申',
      [['将星'], ['月德贵人', '驿马', '福星贵人', '丧门', '吊客', '孤辰'], ['华盖', '太极贵人'], ['文昌贵人', '福星贵人']],
    ],
    [
      '庚辰丁丑丙午己亥',
      [
        ['天德贵人', '月德贵人', '国印贵人', '吊客'],
        ['国印贵人', '披麻', '寡宿'],
        ['将星', '羊刃', '阴阳差错', '四废', '福星贵人', '丧门'],
        ['天乙贵人', '文昌贵人', '劫煞', '亡神', '红鸾'],
      ],
    ],
    [
      '壬子甲辰庚申丙子',
      [['天德贵人', '月德贵人', '将星', '空亡'], ['华盖', '国印贵人', '福星贵人'], ['四废', '禄神'], ['将星', '空亡']],
    ],
  ])('%s', (chart, perPillar) => {
    expect(pillarsOf(chart).map((p, i) => shenShaOf(chart, p, i + 1))).toEqual(perPillar);
  });
});

describe('shenShaOf input handling', () => {
  it.each([
    ['甲子丙寅戊辰庚', '甲子'],
    ['', '甲子'],
    ['甲子丙寅戊辰庚申', '甲'],
    ['甲子丙寅戊辰庚申', '甲子丑'],
    ['甲子丙寅戊辰庚申', '\u2014\u2014'],
    ['\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014', '\u2014\u2014'],
  ])('chart %j with pillar %j carries nothing', (chart, pillar) => {
    expect(shenShaOf(chart, pillar, 1)).toEqual([]);
  });

  it('ignores white space in the chart and characters past the eighth', () => {
    const want = shenShaOf('甲子丙寅戊辰庚申', '丙寅', 2);
    expect(shenShaOf(' 甲子 丙寅\n戊辰\t庚申 ', '丙寅', 2)).toEqual(want);
    expect(shenShaOf('甲子丙寅戊辰庚申癸亥', '丙寅', 2)).toEqual(want);
  });

  it('defaults to a column outside the natal pillars', () => {
    expect(shenShaOf('甲子丙寅庚辰丙子', '庚辰')).not.toContain('魁罡');
    expect(shenShaOf('甲子丙寅庚辰丙子', '庚辰', 3)).toContain('魁罡');
  });

  it('has 33 distinct rule names', () => {
    expect(new Set(SHENSHA_NAMES).size).toBe(33);
  });
});

// One row per rule edge: which base a rule reads (year, month or day; stem or
// branch), which pillar character triggers it, and which positions it needs.
// The hour pillar of each chart is never a base.
describe.each<[string, [chart: string, pillar: string, position: number, holds: boolean][]]>([
  ['天德贵人', [['甲子丙寅戊午庚申', '丁卯', 5, true], ['甲子丙子戊午庚申', '乙巳', 5, true], ['甲寅丙子戊午庚申', '丁卯', 5, false]]],
  ['月德贵人', [['甲子丙寅戊午庚申', '丙子', 5, true], ['甲子丙子戊午庚申', '壬戌', 5, true], ['甲寅丙子戊午庚申', '丙子', 5, false]]],
  ['天乙贵人', [['戊子丙寅甲午庚申', '己未', 5, true], ['甲子丙寅乙卯庚申', '壬申', 5, true], ['甲子丙寅乙卯庚申', '己未', 5, false]]],
  ['华盖', [['甲午丙寅戊子庚申', '甲辰', 5, true], ['甲子丙寅戊午庚申', '甲辰', 5, false]]],
  ['太极贵人', [['丙子丙寅甲午庚申', '丙子', 5, true], ['甲子丙寅丙午庚申', '丙子', 5, false]]],
  ['驿马', [['甲子丁卯丙午庚寅', '丙寅', 5, true], ['甲午丁卯庚申庚寅', '丙寅', 5, true], ['甲午丙子丙午庚寅', '丙寅', 5, false]]],
  ['文昌贵人', [['甲子丙寅丙申庚辰', '己巳', 5, true], ['甲子丙寅丙申庚辰', '壬申', 5, true], ['甲子丙寅丙申庚辰', '壬子', 5, false]]],
  ['魁罡', [['甲子丙寅庚辰丙子', '庚辰', 3, true], ['庚辰丙寅甲子丙子', '庚辰', 1, false], ['甲子丙寅庚辰丙子', '庚辰', 5, false]]],
  ['国印贵人', [['甲子丙寅丙申庚辰', '甲戌', 5, true], ['甲子丙寅丙申庚辰', '乙丑', 5, true], ['甲子丙寅丙申庚辰', '丁亥', 5, false]]],
  ['学堂', [['甲子丙寅丙申庚辰', '己亥', 5, true], ['甲子丙寅丙申庚辰', '丙寅', 5, true], ['甲子丙寅丙申庚辰', '乙亥', 5, false]]],
  ['词馆', [['甲子丙寅丙申庚辰', '庚寅', 5, true], ['甲子丙寅丙申庚辰', '乙巳', 5, true], ['甲子丙寅丙申庚辰', '甲寅', 5, false]]],
  ['将星', [['甲辰丙寅丙午庚寅', '甲子', 5, true], ['甲午丙寅丙申庚寅', '甲子', 5, true], ['甲午丙辰丙午庚寅', '甲子', 5, false]]],
  ['金神', [['甲子丙寅乙丑丙子', '乙丑', 3, true], ['甲子丙寅丙午乙丑', '乙丑', 4, true], ['甲子丙寅丙午乙丑', '乙丑', 5, false], ['乙丑丙寅丙午庚寅', '乙丑', 1, false]]],
  ['羊刃', [['丙子丙寅甲午庚申', '丁卯', 5, true], ['甲子丙寅丙午庚申', '丁卯', 5, false]]],
  ['天罗', [['乙亥丙寅丙午庚申', '甲戌', 5, true], ['甲子丙寅丙戌庚申', '乙亥', 5, true], ['甲子丁亥丙午庚申', '甲戌', 5, false]]],
  ['地网', [['甲辰丙寅丙午庚申', '乙巳', 5, true], ['甲子丙寅丁巳庚申', '甲辰', 5, true], ['甲子己巳丙午庚申', '甲辰', 5, false]]],
  ['阴阳差错', [['甲子丙寅丙子庚寅', '丙子', 3, true], ['甲子丙寅庚寅丙子', '丙子', 4, false]]],
  ['四废', [['甲子丁卯庚申丙子', '庚申', 3, true], ['甲子庚午庚申丙子', '庚申', 3, false], ['庚申丁卯甲子丙子', '庚申', 1, false]]],
  ['劫煞', [['甲子丙寅丙午庚申', '乙巳', 5, true], ['甲午丙寅丙子庚申', '乙巳', 5, true], ['甲午丙子丙午庚申', '乙巳', 5, false]]],
  ['金舆', [['丙子丙寅甲午庚申', '戊辰', 5, true], ['甲子丙寅丙午庚申', '戊辰', 5, false]]],
  ['亡神', [['甲子丙寅丙午庚申', '丁亥', 5, true], ['甲午丙寅丙子庚申', '丁亥', 5, true], ['甲午丙子丙午庚申', '丁亥', 5, false]]],
  ['桃花', [['甲子丙寅丙午庚申', '乙酉', 5, true], ['甲午丙寅丙子庚申', '乙酉', 5, true], ['甲午丙子丙午庚申', '乙酉', 5, false]]],
  ['福星贵人', [['甲子丙寅丙午庚申', '丙寅', 5, true], ['甲子丙寅丙午庚申', '甲子', 5, true], ['乙丑丙寅丁卯庚申', '丙寅', 5, false]]],
  ['天医', [['甲子丙寅丙午庚申', '乙丑', 5, true], ['甲寅丙子丙午庚申', '乙丑', 5, false]]],
  ['丧门', [['甲子丙寅丙午庚申', '丙寅', 5, true], ['甲午丙寅丙子庚申', '丙寅', 5, true], ['甲午丙子丙午庚申', '丙寅', 5, false]]],
  ['吊客', [['甲子丙寅丙午庚申', '甲戌', 5, true], ['甲午丙寅丙子庚申', '甲戌', 5, true], ['甲午丙子丙午庚申', '甲戌', 5, false]]],
  ['披麻', [['甲子丙寅丙午庚申', '乙酉', 5, true], ['甲午丙寅丙子庚申', '乙酉', 5, true], ['甲午丙子丙午庚申', '乙酉', 5, false]]],
  ['孤辰', [['甲子丙寅丙午庚申', '丙寅', 5, true], ['甲午丙寅丙子庚申', '丙寅', 5, false]]],
  ['寡宿', [['甲子丙寅丙午庚申', '甲戌', 5, true], ['甲午丙寅丙子庚申', '甲戌', 5, false]]],
  ['红鸾', [['甲子丙寅丙午庚申', '丁卯', 5, true], ['甲午丙寅丙子庚申', '丁卯', 5, false]]],
  ['天喜', [['甲子丙寅丙午庚申', '乙酉', 5, true], ['甲午丙寅丙子庚申', '乙酉', 5, false]]],
  ['禄神', [['丙子丙寅甲午庚申', '丙寅', 5, true], ['甲子丙寅丙午庚申', '丙寅', 5, false]]],
  ['空亡', [['甲子丙寅丙午庚申', '甲戌', 5, true], ['甲午丙寅甲子庚申', '乙亥', 5, true], ['甲午丙寅丙午甲子', '乙亥', 5, false]]],
])('%s', (name, cases) => {
  it.each(cases)('chart %s, pillar %s at %i: %s', (chart, pillar, position, holds) => {
    expect(shenShaOf(chart, pillar, position).includes(name as never)).toBe(holds);
  });
});
