import { describe, expect, it } from 'vitest';
import { fakeCalendar } from './fakeCalendar';
import {
  buildLiuyaoCast,
  buildLiuyaoSaveRecord,
  castFromLiuyaoRecord,
  castLiuyaoByCoins,
  castLiuyaoByNumbers,
  castLiuyaoFromKinds,
  liuyaoLinePositionLabel,
  liuyaoMethodCode,
  liuyaoMethodId,
  makeLiuyaoLine,
  requirePositiveInteger,
} from './liuyao';
import type { LiuyaoLineKind } from './liuyao';

process.env.TZ = 'Asia/Shanghai';

// Line kinds written bottom line first in the classical numbers: 6 old yin,
// 7 young yang, 8 young yin, 9 old yang.
const KIND_OF_NUMBER: Record<string, LiuyaoLineKind> = { '6': 'oldYin', '7': 'youngYang', '8': 'youngYin', '9': 'oldYang' };
const numberOfKind = (kind: LiuyaoLineKind) => Object.keys(KIND_OF_NUMBER).find((n) => KIND_OF_NUMBER[n] === kind);

describe('number casts', () => {
  // Numbers count the trigrams 乾1 兑2 离3 震4 巽5 坎6 艮7 坤8 round and round;
  // the moving number counts the lines from the bottom, six to a round.
  it.each([
    [1, 1, 1, '乾', '乾', '1', '乾为天', 1, '111111', '天风姤', 44, '111110', '977777'],
    [9, 16, 7, '乾', '坤', '1', '地天泰', 11, '000111', '地风升', 46, '000110', '977888'],
    [1, 8, 3, '乾', '坤', '3', '地天泰', 11, '000111', '地泽临', 19, '000011', '779888'],
    [999, 999, 999, '艮', '艮', '3', '艮为山', 52, '100100', '山地剥', 23, '100000', '889887'],
    [3, 4, 6, '离', '震', '6', '雷火丰', 55, '001101', '离为火', 30, '101101', '787786'],
    [2, 3, 2, '兑', '离', '2', '火泽睽', 38, '101011', '火雷噬嗑', 21, '101001', '798787'],
    [10, 11, 8, '兑', '离', '2', '火泽睽', 38, '101011', '火雷噬嗑', 21, '101001', '798787'],
    [4, 5, 4, '震', '巽', '4', '风雷益', 42, '110001', '天雷无妄', 25, '111001', '788677'],
    [5, 6, 5, '巽', '坎', '5', '水风井', 48, '010110', '地风升', 46, '000110', '877898'],
    [6, 7, 12, '坎', '艮', '6', '山水蒙', 4, '100010', '地水师', 7, '000010', '878889'],
    [7, 8, 13, '艮', '坤', '1', '地山谦', 15, '000100', '地火明夷', 36, '000101', '687888'],
    [8, 1, 3, '坤', '乾', '3', '天地否', 12, '111000', '天山遁', 33, '111100', '886777'],
    [3, 2, 6, '离', '兑', '6', '泽火革', 49, '011101', '天火同人', 13, '111101', '787776'],
    [16, 15, 5, '坤', '艮', '5', '山地剥', 23, '100000', '风地观', 20, '110000', '888867'],
    [1, 4, 4, '乾', '震', '4', '雷天大壮', 34, '001111', '地天泰', 11, '000111', '777988'],
    [6, 3, 3, '坎', '离', '3', '火水未济', 64, '101010', '火风鼎', 50, '101110', '876787'],
    [3, 6, 1, '离', '坎', '1', '水火既济', 63, '010101', '水山蹇', 39, '010100', '987878'],
  ])(
    '%i %i %i: %s below %s, line %s moves',
    (lower, upper, moving, lowerName, upperName, line, baseName, baseNo, baseBin, chName, chNo, chBin, kinds) => {
      const cast = castLiuyaoByNumbers(lower, upper, moving, 'zh-Hans');
      expect([cast.lower.name, cast.upper.name]).toEqual([lowerName, upperName]);
      expect([cast.base.name, cast.base.number, cast.base.binary]).toEqual([baseName, baseNo, baseBin]);
      expect([cast.changed.name, cast.changed.number, cast.changed.binary]).toEqual([chName, chNo, chBin]);
      expect(cast.movingLines).toEqual([Number(line)]);
      expect(cast.lines.map((l) => numberOfKind(l.kind)).join('')).toBe(kinds);
    },
  );

  it('the moving number counts the lines from the bottom, six to a round', () => {
    const moved = Array.from({ length: 13 }, (_, i) => castLiuyaoByNumbers(1, 1, i + 1, 'zh-Hans').movingLines);
    expect(moved).toEqual([[1], [2], [3], [4], [5], [6], [1], [2], [3], [4], [5], [6], [1]]);
    // Moving each line of 乾为天 in turn gives its first-generation neighbours.
    expect([1, 2, 3, 4, 5, 6].map((n) => castLiuyaoByNumbers(1, 1, n, 'zh-Hans').changed.name)).toEqual([
      '天风姤', '天火同人', '天泽履', '风天小畜', '火天大有', '泽天夬',
    ]);
  });

  it.each([
    [[0, 1, 1], 'Lower number must be a positive integer.'],
    [[1, 2.5, 1], 'Upper number must be a positive integer.'],
    [[1, 1, Number.MAX_SAFE_INTEGER + 1], 'Moving number must be a positive integer.'],
    [[-1, 0, 0], 'Lower number must be a positive integer.'],
  ])('refuses %j', (numbers, message) => {
    const [a, b, c] = numbers as [number, number, number];
    expect(() => castLiuyaoByNumbers(a, b, c, 'zh-Hans')).toThrow(message);
  });

  it('requirePositiveInteger passes safe integers through and refuses text', () => {
    expect(requirePositiveInteger(Number.MAX_SAFE_INTEGER, 'X')).toBe(Number.MAX_SAFE_INTEGER);
    expect(() => requirePositiveInteger('3', 'X')).toThrow('X must be a positive integer.');
  });
});

describe('coins and kinds', () => {
  it.each([
    [0.5, 'oldYang', '乾为天', '坤为地'],
    [0.75, 'oldYin', '坤为地', '乾为天'],
  ])('a source always giving %f yields six %s lines', (value, kind, base, changed) => {
    const cast = castLiuyaoByCoins('zh-Hans', () => value);
    expect(cast.lines.every((line) => line.kind === kind)).toBe(true);
    expect([cast.base.name, cast.changed.name]).toEqual([base, changed]);
    expect(cast.movingLines).toEqual([1, 2, 3, 4, 5, 6]);
  });

  it('counts heads per line, line 1 first', () => {
    // line 1: 0 heads (oldYin), line 2: 1 (youngYin), line 3: 2 (youngYang), line 4: 3 (oldYang) ...
    const draws = [0.9, 0.9, 0.9, 0.1, 0.9, 0.9, 0.1, 0.1, 0.9, 0.1, 0.1, 0.1, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9];
    let i = 0;
    const cast = castLiuyaoByCoins('zh-Hans', () => draws[i++]!);
    expect(cast.lines.map((l) => l.kind)).toEqual(['oldYin', 'youngYin', 'youngYang', 'oldYang', 'oldYin', 'oldYin']);
    expect(i).toBe(18);
  });

  it('every random cast is a valid hexagram pair', () => {
    let seed = 12345;
    const random = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    for (let n = 0; n < 200; n += 1) {
      const cast = castLiuyaoByCoins('zh-Hans', random);
      expect(cast.base.number).toBeGreaterThanOrEqual(1);
      expect(cast.changed.number).toBeLessThanOrEqual(64);
      expect(cast.lines).toHaveLength(6);
    }
  });

  it('six young yang lines: no moving line, changed is the base', () => {
    const cast = castLiuyaoFromKinds(Array(6).fill('youngYang') as LiuyaoLineKind[], 'zh-Hans');
    expect(cast.base.number).toBe(1);
    expect(cast.changed.number).toBe(1);
    expect(cast.movingLines).toEqual([]);
  });

  it('refuses other than six lines', () => {
    expect(() => buildLiuyaoCast([makeLiuyaoLine('oldYang')], 'zh-Hans')).toThrow('A Liuyao cast requires six lines.');
  });

  it.each([
    [{ lines: [{ kind: 'oldYang' }] }],
    [{}],
    [{ lines: Array(6).fill({ kind: 'strange' }) }],
    [null],
  ])('castFromLiuyaoRecord gives nothing for %j', (record) => {
    expect(castFromLiuyaoRecord(record as never, 'zh-Hans')).toBeUndefined();
  });

  it('castFromLiuyaoRecord rebuilds from the kinds', () => {
    const lines = ['oldYang', 'youngYang', 'youngYang', 'youngYin', 'youngYin', 'youngYin'].map((kind) => ({ kind }));
    expect(castFromLiuyaoRecord({ lines }, 'zh-Hans')?.changed.name).toBe('地风升');
  });
});

describe('labels and method codes', () => {
  it.each([
    ['coin', 1, 'coin'],
    ['number', 2, 'number'],
    ['manual', 3, 'manual'],
    ['other', 1, 'coin'],
  ])('%s', (id, code, back) => {
    expect(liuyaoMethodCode(id)).toBe(code);
    expect(liuyaoMethodId(code)).toBe(back);
  });

  it('positions beyond the six lines fall back to a number', () => {
    expect(liuyaoLinePositionLabel(0)).toBe('初爻');
    expect(liuyaoLinePositionLabel(5)).toBe('上爻');
    expect(liuyaoLinePositionLabel(7)).toBe('8爻');
  });
});

describe('save record', () => {
  const calendar = fakeCalendar((wall) => ({
    yearGanZhi: '甲辰',
    monthGanZhi: '戊辰',
    dayGanZhi: '壬午',
    timeGanZhi: `hour ${wall.hour}:${wall.minute}`,
    dayXunKong: '申酉',
  }));

  it('writes UTC with milliseconds, Chinese names, and the local pillars', () => {
    const cast = castLiuyaoByNumbers(9, 16, 7, 'en');
    const record = buildLiuyaoSaveRecord(cast, 'wealth', 'Wealth', '2024-05-01T09:30', '  Raise?  ', 'number', ['9', '16', '7'], calendar);
    expect(record.qikeTime).toBe('2024-05-01T01:30:00.000Z');
    expect([record.baseName, record.baseNumber, record.changedName, record.upperName, record.lowerName]).toEqual([
      '地天泰', 11, '地风升', '坤', '乾',
    ]);
    expect(record.numbers).toEqual([9, 16, 7]);
    expect(record.matter).toBe('Raise?');
    const lines = record.userMessage.split('\n');
    expect(lines).toHaveLength(27);
    expect(lines.slice(3, 12)).toEqual([
      '- **起卦时间**：2024-05-01T01:30:00.000Z',
      '- **起卦方式**：数字起卦',
      '- **占卜分类**：Wealth',
      '- **占卜事项**：Raise?',
      '- **年干支**：甲辰',
      '- **月干支**：戊辰',
      '- **日干支**：壬午',
      '- **时干支**：hour 9:30',
      '- **日旬空**：申酉',
    ]);
    expect(lines[14]).toBe('- **本卦**：地天泰（第 11 卦）');
    expect(lines[15]).toBe('- **变卦**：地风升（第 46 卦）');
    expect(lines[16]).toBe('- **动爻**：1爻');
    expect(lines[21]).toBe('- **上爻**：少阴（静）');
    expect(lines[26]).toBe('- **初爻**：老阳（动）');
  });

  it.each(['coin', 'manual'])('numbers are null for %s', (method) => {
    const cast = castLiuyaoFromKinds(Array(6).fill('oldYin') as LiuyaoLineKind[], 'zh-Hans');
    const record = buildLiuyaoSaveRecord(cast, 'other', '其他', '2024-05-01T09:30', 'x', method, ['1', '2', '3'], calendar);
    expect(record.numbers).toBeNull();
    expect(record.userMessage.split('\n')[16]).toBe('- **动爻**：1、2、3、4、5、6爻');
  });

  it('six static lines summarise as 无动爻', () => {
    const cast = castLiuyaoFromKinds(Array(6).fill('youngYang') as LiuyaoLineKind[], 'zh-Hans');
    const record = buildLiuyaoSaveRecord(cast, 'other', '其他', '2024-05-01 09:30', 'x', 'coin', ['', '', ''], calendar);
    expect(record.userMessage.split('\n')[16]).toBe('- **动爻**：无动爻');
  });

  it.each(['2024-02-30T09:30', 'yesterday', '1700-01-01T00:00'])('refuses the date-time %s', (text) => {
    const cast = castLiuyaoByNumbers(1, 1, 1, 'zh-Hans');
    expect(() => buildLiuyaoSaveRecord(cast, 'other', '其他', text, 'x', 'coin', ['', '', ''], calendar)).toThrow();
  });
});
