import { describe, expect, it } from 'vitest';
import { fakeCalendar } from './fakeCalendar';
import { castLiuyaoFromKinds } from './liuyao';
import type { LiuyaoLineKind } from './liuyao';
import { buildNajiaRows, palaceOfCast, staticLiuyaoCast } from './najia';

process.env.TZ = 'Asia/Shanghai';

// The najia charts of hexagrams from every palace, written out from the
// classical tables: the stems and branches the trigrams bring below and above
// (乾 甲子寅辰/壬午申戌, 坤 乙未巳卯/癸丑亥酉, 震 庚子寅辰/庚午申戌,
// 巽 辛丑亥酉/辛未巳卯, 坎 戊寅辰午/戊申戌子, 离 己卯丑亥/己酉未巳,
// 艮 丙辰午申/丙戌子寅, 兑 丁巳卯丑/丁亥酉未), the relatives judged by the
// palace's element, the beasts from the day stem, shi and ying by generation,
// and the hidden spirits a hexagram borrows from its palace's pure hexagram.
// Each row reads: stem-branch, relative, beast, then 世 or 应, the moving mark
// and 伏 with the hidden spirit where the line has them; line 1 first.

const instant = new Date(2024, 4, 1, 9, 30);
const onDay = (stem: string) => fakeCalendar(() => ({ dayGanZhi: `${stem}子` }));
const rowText = (rows: ReturnType<typeof buildNajiaRows>) =>
  rows.map((r, i) => {
    expect(r.position).toBe(i + 1);
    const parts: string[] = [r.ganzhi, r.liuqin, r.liushen];
    if (r.shiYing) parts.push(r.shiYing === 'shi' ? '世' : '应');
    if (r.movingSymbol) parts.push(r.movingSymbol);
    if (r.fushen) parts.push(`伏${r.fushen.ganzhi} ${r.fushen.liuqin}`);
    return parts.join(' ');
  });

describe('pure hexagrams of the eight palaces', () => {
  it.each([
    ['乾为天', '壬', '111111', '乾', [
      '甲子 zisun xuanwu', '甲寅 qicai qinglong', '甲辰 fumu zhuque 应',
      '壬午 guanGui gouchen', '壬申 xiongdi tengshe', '壬戌 fumu baihu 世',
    ]],
    ['坤为地', '甲', '000000', '坤', [
      '乙未 xiongdi qinglong', '乙巳 fumu zhuque', '乙卯 guanGui gouchen 应',
      '癸丑 xiongdi tengshe', '癸亥 qicai baihu', '癸酉 zisun xuanwu 世',
    ]],
    ['震为雷', '丙', '001001', '震', [
      '庚子 fumu zhuque', '庚寅 xiongdi gouchen', '庚辰 qicai tengshe 应',
      '庚午 zisun baihu', '庚申 guanGui xuanwu', '庚戌 qicai qinglong 世',
    ]],
    ['巽为风', '乙', '110110', '巽', [
      '辛丑 qicai qinglong', '辛亥 fumu zhuque', '辛酉 guanGui gouchen 应',
      '辛未 qicai tengshe', '辛巳 zisun baihu', '辛卯 xiongdi xuanwu 世',
    ]],
    ['坎为水', '戊', '010010', '坎', [
      '戊寅 zisun gouchen', '戊辰 guanGui tengshe', '戊午 qicai baihu 应',
      '戊申 fumu xuanwu', '戊戌 guanGui qinglong', '戊子 xiongdi zhuque 世',
    ]],
    ['离为火', '己', '101101', '离', [
      '己卯 fumu tengshe', '己丑 zisun baihu', '己亥 guanGui xuanwu 应',
      '己酉 qicai qinglong', '己未 zisun zhuque', '己巳 xiongdi gouchen 世',
    ]],
    ['艮为山', '癸', '100100', '艮', [
      '丙辰 xiongdi xuanwu', '丙午 fumu qinglong', '丙申 zisun zhuque 应',
      '丙戌 xiongdi gouchen', '丙子 qicai tengshe', '丙寅 guanGui baihu 世',
    ]],
    ['兑为泽', '庚', '011011', '兑', [
      '丁巳 guanGui baihu', '丁卯 qicai xuanwu', '丁丑 fumu qinglong 应',
      '丁亥 zisun zhuque', '丁酉 xiongdi gouchen', '丁未 fumu tengshe 世',
    ]],
  ])('%s on a %s day', (name, stem, binary, palace, rows) => {
    const cast = staticLiuyaoCast(binary, 'zh-Hans');
    expect(cast.base.name).toBe(name);
    expect(palaceOfCast(cast)).toEqual({ baseBinary: binary, palace, type: '本宫' });
    expect(rowText(buildNajiaRows(cast, instant, undefined, undefined, onDay(stem)))).toEqual(rows);
  });
});

describe('hexagrams of two trigrams, on a 甲 day', () => {
  it.each([
    ['地雷复', '000001', '坤', '一世', [
      '庚子 qicai qinglong 世', '庚寅 guanGui zhuque 伏乙巳 fumu', '庚辰 xiongdi gouchen',
      '癸丑 xiongdi tengshe 应', '癸亥 qicai baihu', '癸酉 zisun xuanwu',
    ]],
    ['地泽临', '000011', '坤', '二世', [
      '丁巳 fumu qinglong', '丁卯 guanGui zhuque 世', '丁丑 xiongdi gouchen',
      '癸丑 xiongdi tengshe', '癸亥 qicai baihu 应', '癸酉 zisun xuanwu',
    ]],
    ['泽雷随', '011001', '震', '归魂', [
      '庚子 fumu qinglong', '庚寅 xiongdi zhuque', '庚辰 qicai gouchen 世',
      '丁亥 fumu tengshe 伏庚午 zisun', '丁酉 guanGui baihu', '丁未 qicai xuanwu 应',
    ]],
    ['水泽节', '010011', '坎', '一世', [
      '丁巳 qicai qinglong 世', '丁卯 zisun zhuque', '丁丑 guanGui gouchen',
      '戊申 fumu tengshe 应', '戊戌 guanGui baihu', '戊子 xiongdi xuanwu',
    ]],
    ['水火既济', '010101', '坎', '三世', [
      '己卯 zisun qinglong', '己丑 guanGui zhuque', '己亥 xiongdi gouchen 世 伏戊午 qicai',
      '戊申 fumu tengshe', '戊戌 guanGui baihu', '戊子 xiongdi xuanwu 应',
    ]],
    ['雷火丰', '001101', '坎', '五世', [
      '己卯 zisun qinglong', '己丑 guanGui zhuque 应', '己亥 xiongdi gouchen',
      '庚午 qicai tengshe', '庚申 fumu baihu 世', '庚戌 guanGui xuanwu',
    ]],
    ['地火明夷', '000101', '坎', '游魂', [
      '己卯 zisun qinglong 应', '己丑 guanGui zhuque', '己亥 xiongdi gouchen 伏戊午 qicai',
      '癸丑 guanGui tengshe 世', '癸亥 xiongdi baihu', '癸酉 fumu xuanwu',
    ]],
    ['地水师', '000010', '坎', '归魂', [
      '戊寅 zisun qinglong', '戊辰 guanGui zhuque', '戊午 qicai gouchen 世',
      '癸丑 guanGui tengshe', '癸亥 xiongdi baihu', '癸酉 fumu xuanwu 应',
    ]],
    ['火水未济', '101010', '离', '三世', [
      '戊寅 fumu qinglong', '戊辰 zisun zhuque', '戊午 xiongdi gouchen 世 伏己亥 guanGui',
      '己酉 qicai tengshe', '己未 zisun baihu', '己巳 xiongdi xuanwu 应',
    ]],
    ['火雷噬嗑', '101001', '巽', '五世', [
      '庚子 fumu qinglong', '庚寅 xiongdi zhuque 应', '庚辰 qicai gouchen',
      '己酉 guanGui tengshe', '己未 qicai baihu 世', '己巳 zisun xuanwu',
    ]],
    ['泽水困', '011010', '兑', '一世', [
      '戊寅 qicai qinglong 世', '戊辰 fumu zhuque', '戊午 guanGui gouchen',
      '丁亥 zisun tengshe 应', '丁酉 xiongdi baihu', '丁未 fumu xuanwu',
    ]],
    ['雷山小过', '001100', '兑', '游魂', [
      '丙辰 fumu qinglong 应', '丙午 guanGui zhuque 伏丁卯 qicai', '丙申 xiongdi gouchen',
      '庚午 guanGui tengshe 世 伏丁亥 zisun', '庚申 xiongdi baihu', '庚戌 fumu xuanwu',
    ]],
  ])('%s (%s): %s palace, %s', (name, binary, palace, generation, rows) => {
    const cast = staticLiuyaoCast(binary, 'zh-Hans');
    expect(cast.base.name).toBe(name);
    expect(palaceOfCast(cast)).toMatchObject({ palace, type: generation });
    expect(rowText(buildNajiaRows(cast, instant, undefined, undefined, onDay('甲')))).toEqual(rows);
  });
});

describe('moving lines', () => {
  it('marks a moving yang line ○ and a moving yin line × and keeps the rest of the row', () => {
    // 地雷复 with its first line old yang and its fourth old yin.
    const kinds: LiuyaoLineKind[] = ['oldYang', 'youngYin', 'youngYin', 'oldYin', 'youngYin', 'youngYin'];
    const cast = castLiuyaoFromKinds(kinds, 'zh-Hans');
    const rows = buildNajiaRows(cast, instant, undefined, undefined, onDay('甲'));
    expect(rowText(rows)).toEqual([
      '庚子 qicai qinglong 世 ○', '庚寅 guanGui zhuque 伏乙巳 fumu', '庚辰 xiongdi gouchen',
      '癸丑 xiongdi tengshe 应 ×', '癸亥 qicai baihu', '癸酉 zisun xuanwu',
    ]);
    expect(rows.map((r) => r.line.kind)).toEqual(kinds);
  });
});
