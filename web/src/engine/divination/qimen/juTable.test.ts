import { describe, expect, it } from 'vitest';
import { calculateJuShu } from './engine';

// The chaibu ju of every solar term, as the verse gives it: 冬至惊蛰一七四,
// 小寒二八五, 大寒春分三九六, 雨水九六三, 清明立夏四一七, 立春八五二,
// 谷雨小满五二八, 芒种六三九 for the yang dun; 夏至白露九三六, 小暑八二五,
// 大暑秋分七一四, 立秋二五八, 寒露立冬六九三, 处暑一四七, 霜降小雪五八二,
// 大雪四七一 for the yin dun. The numbers are the upper, middle and lower yuan.
const TERMS: readonly [string, '阳遁' | '阴遁', number, number, number][] = [
  ['冬至', '阳遁', 1, 7, 4],
  ['小寒', '阳遁', 2, 8, 5],
  ['大寒', '阳遁', 3, 9, 6],
  ['立春', '阳遁', 8, 5, 2],
  ['雨水', '阳遁', 9, 6, 3],
  ['惊蛰', '阳遁', 1, 7, 4],
  ['春分', '阳遁', 3, 9, 6],
  ['清明', '阳遁', 4, 1, 7],
  ['谷雨', '阳遁', 5, 2, 8],
  ['立夏', '阳遁', 4, 1, 7],
  ['小满', '阳遁', 5, 2, 8],
  ['芒种', '阳遁', 6, 3, 9],
  ['夏至', '阴遁', 9, 3, 6],
  ['小暑', '阴遁', 8, 2, 5],
  ['大暑', '阴遁', 7, 1, 4],
  ['立秋', '阴遁', 2, 5, 8],
  ['处暑', '阴遁', 1, 4, 7],
  ['白露', '阴遁', 9, 3, 6],
  ['秋分', '阴遁', 7, 1, 4],
  ['寒露', '阴遁', 6, 9, 3],
  ['霜降', '阴遁', 5, 8, 2],
  ['立冬', '阴遁', 6, 9, 3],
  ['小雪', '阴遁', 5, 8, 2],
  ['大雪', '阴遁', 4, 7, 1],
];

// Days with their fu tou (the 甲 or 己 day that heads their five): a fu tou on
// 子 午 卯 酉 opens the upper yuan, on 寅 申 巳 亥 the middle, on 辰 戌 丑 未 the lower.
const DAYS: readonly (readonly [string, string][])[] = [
  [['甲子', '子'], ['戊辰', '子'], ['己卯', '卯'], ['癸未', '卯'], ['甲午', '午'], ['戊戌', '午'], ['己酉', '酉'], ['癸丑', '酉']],
  [['甲寅', '寅'], ['戊午', '寅'], ['己巳', '巳'], ['癸酉', '巳'], ['甲申', '申'], ['戊子', '申'], ['己亥', '亥'], ['癸卯', '亥']],
  [['甲辰', '辰'], ['戊申', '辰'], ['己未', '未'], ['癸亥', '未'], ['甲戌', '戌'], ['戊寅', '戌'], ['己丑', '丑'], ['癸巳', '丑']],
];
const YUAN = ['上元', '中元', '下元'] as const;

const cases = TERMS.flatMap(([term, dun, ...numbers], i) =>
  YUAN.map((yuan, k) => {
    const [day, fuTou] = DAYS[k]![i % 8]!;
    return [term, yuan, day, dun, numbers[k]!, fuTou] as const;
  }),
);

describe('chaibu ju of every term and yuan', () => {
  it.each(cases)('%s %s (day %s): %s %i', (term, yuan, day, dun, number, fuTou) => {
    const ju = calculateJuShu(term, day);
    expect({
      jieQiName: ju.jieQiName,
      type: ju.type,
      number: ju.number,
      yuan: ju.yuan,
      fuTouZhi: ju.fuTouZhi,
      fullName: ju.fullName,
      formatCode: ju.formatCode,
    }).toEqual({
      jieQiName: term,
      type: dun === '阳遁' ? 'yang' : 'yin',
      number: String(number),
      yuan,
      fuTouZhi: fuTou,
      fullName: `${dun}${number}局 (${yuan})`,
      formatCode: `${dun === '阳遁' ? 'yang' : 'yin'}-${number}`,
    });
  });

  it('spells a few out in full', () => {
    expect(calculateJuShu('立春', '丙寅').fullName).toBe('阳遁8局 (上元)');
    expect(calculateJuShu('雨水', '辛未').fullName).toBe('阳遁6局 (中元)');
    expect(calculateJuShu('立秋', '丁丑').fullName).toBe('阴遁8局 (下元)');
    expect(calculateJuShu('大雪', '壬寅').fullName).toBe('阴遁7局 (中元)');
  });
});
