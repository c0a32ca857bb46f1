import { describe, expect, it } from 'vitest';
import { YI_JI } from './tables';
import { parseDayTable, parseTimeTable } from './yiji';
import { DAY_YI_JI } from './yijiData';

const pillar = (i: number): string => '甲乙丙丁戊己庚辛壬癸'[i % 10]! + '子丑寅卯辰巳午未申酉戌亥'[i % 12]!;
const index = (p: string): number => [...Array(60).keys()].find((i) => pillar(i) === p)!;

describe('the generated day table', () => {
  const table = parseDayTable();

  it('has exactly one record with two non-empty lists for every day and month pillar', () => {
    expect(table.size).toBe(60);
    for (const [, records] of table) {
      const months = records.flatMap((r) => [...r.months]);
      expect(months.sort((a, b) => a - b)).toEqual([...Array(60).keys()]);
      for (const r of records) {
        expect(r.yi.length).toBeGreaterThan(0);
        expect(r.ji.length).toBeGreaterThan(0);
      }
    }
  });

  it('opens with the 壬子 record of the 丑 months', () => {
    expect(DAY_YI_JI.startsWith('30=192531010D:838454151A4C200C1E23221D212726,030F522E1F')).toBe(true);
  });

  it('never lists 开井 and knows every code it uses', () => {
    const names = new Set([...table.values()].flat().flatMap((r) => [...r.yi, ...r.ji]));
    expect(names.has('开井')).toBe(false);
    for (const n of names) expect(YI_JI).toContain(n);
  });
});

describe('the generated hour table', () => {
  const table = parseTimeTable();

  it('has the twelve hour pillars of every day pillar, using only the hour activities', () => {
    expect(table.size).toBe(720);
    const allowed = new Set(
      '上梁 乘船 交易 作灶 修造 入宅 入殓 出行 动土 合脊 嫁娶 安床 安葬 开仓 开光 开市 斋醮 求嗣 求财 盖屋 祈福 祭祀 移徙 见贵 订婚 词讼 诸事不宜 赴任 进人口 造庙 造桥 造船 酬神'.split(' '),
    );
    const seen = new Set([...table.values()].flatMap((r) => [...r.yi, ...r.ji]));
    for (const n of seen) expect(allowed).toContain(n);
    // Every one of them is printed somewhere.
    expect([...allowed].filter((n) => !seen.has(n))).toEqual([]);
  });

  it('keeps the printed records of a 甲子 day', () => {
    const key = (h: string) => [index('甲子'), index(h)].map((n) => n.toString(16).toUpperCase().padStart(2, '0')).join('');
    expect(table.get(key('乙丑'))).toEqual({ yi: '祈福 求嗣 出行 求财 嫁娶 安葬 祭祀'.split(' '), ji: [] });
    expect(table.get(key('庚午'))).toEqual({ yi: [], ji: ['诸事不宜'] });
  });
});
