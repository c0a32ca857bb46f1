import { describe, expect, it } from 'vitest';
import { fakeCalendar } from './fakeCalendar';
import { castLiuyaoFromKinds } from './liuyao';
import type { LiuyaoLineKind } from './liuyao';
import {
  LIUYAO_PALACES,
  PALACE_GENERATIONS,
  buildNajiaRows,
  changedStaticCast,
  palaceOfCast,
  palaceStaticCast,
  staticLiuyaoCast,
  trigramCharOfBinary,
} from './najia';

process.env.TZ = 'Asia/Shanghai';

const withDayStem = (stem: string) => fakeCalendar(() => ({ dayGanZhi: `${stem}子` }));
const instant = new Date(2024, 4, 1, 9, 30);
const summary = (rows: ReturnType<typeof buildNajiaRows>) =>
  rows.map((r) => [r.ganzhi, r.liuqin, r.liushen, r.shiYing, r.fushen ? `${r.fushen.ganzhi} ${r.fushen.liuqin}` : null]);

describe('palace table', () => {
  it('holds each of the 64 hexagrams once, built by the generation rule', () => {
    const all = LIUYAO_PALACES.flatMap((p) => p.hexagrams.map((h) => h.binary));
    expect(new Set(all).size).toBe(64);
    const flip = (b: string, lines: number[]) =>
      b.split('').map((ch, i) => (lines.includes(6 - i) ? (ch === '1' ? '0' : '1') : ch)).join('');
    for (const { hexagrams } of LIUYAO_PALACES) {
      const pure = hexagrams[0]!.binary;
      for (let k = 1; k <= 5; k += 1) expect(hexagrams[k]!.binary).toBe(flip(pure, [1, 2, 3, 4, 5].slice(0, k)));
      const wandering = flip(hexagrams[5]!.binary, [4]);
      expect(hexagrams[6]!.binary).toBe(wandering);
      expect(hexagrams[7]!.binary).toBe(wandering.slice(0, 3) + pure.slice(3));
    }
  });

  it('a binary outside the table throws', () => {
    expect(() => palaceOfCast({ base: { binary: '1111' } } as never)).toThrow('Hexagram 1111 does not belong to a Liuyao palace.');
  });
});

describe('rows', () => {
  it('天风姤 on a 甲 day', () => {
    const cast = staticLiuyaoCast('111110', 'zh-Hans');
    expect(palaceOfCast(cast)).toEqual({ baseBinary: '111111', palace: '乾', type: '一世' });
    expect(summary(buildNajiaRows(cast, instant, undefined, undefined, withDayStem('甲')))).toEqual([
      ['辛丑', 'fumu', 'qinglong', 'shi', null],
      ['辛亥', 'zisun', 'zhuque', '', '甲寅 qicai'],
      ['辛酉', 'xiongdi', 'gouchen', '', null],
      ['壬午', 'guanGui', 'tengshe', 'ying', null],
      ['壬申', 'xiongdi', 'baihu', '', null],
      ['壬戌', 'fumu', 'xuanwu', '', null],
    ]);
  });

  it('the palace view of 天风姤 on a 庚 day keeps the base generation and drops hidden spirits', () => {
    const cast = staticLiuyaoCast('111110', 'zh-Hans');
    const rows = buildNajiaRows(palaceStaticCast(cast, 'zh-Hans'), instant, cast, false, withDayStem('庚'));
    expect(summary(rows)).toEqual([
      ['甲子', 'zisun', 'baihu', 'shi', null],
      ['甲寅', 'qicai', 'xuanwu', '', null],
      ['甲辰', 'fumu', 'qinglong', '', null],
      ['壬午', 'guanGui', 'zhuque', 'ying', null],
      ['壬申', 'xiongdi', 'gouchen', '', null],
      ['壬戌', 'fumu', 'tengshe', '', null],
    ]);
  });

  it('天山遁 lacks zisun and qicai', () => {
    const rows = buildNajiaRows(staticLiuyaoCast('111100', 'zh-Hans'), instant, undefined, undefined, withDayStem('甲'));
    expect(rows.map((r) => (r.fushen ? `${r.fushen.ganzhi} ${r.fushen.liuqin}` : null))).toEqual([
      '甲子 zisun', '甲寅 qicai', null, null, null, null,
    ]);
    expect(rows.map((r) => r.shiYing)).toEqual(['', 'shi', '', '', 'ying', '']);
  });

  it('pure hexagrams carry all five relatives, so no hidden spirit', () => {
    for (const { hexagrams } of LIUYAO_PALACES) {
      const rows = buildNajiaRows(staticLiuyaoCast(hexagrams[0]!.binary, 'zh-Hans'), instant, undefined, undefined, withDayStem('甲'));
      expect(rows.every((r) => r.fushen === null)).toBe(true);
    }
  });

  it.each([
    ['丙', 'zhuque'], ['丁', 'zhuque'], ['戊', 'gouchen'], ['己', 'tengshe'], ['辛', 'baihu'], ['癸', 'xuanwu'], ['X', 'qinglong'],
  ])('day stem %s starts at %s', (stem, beast) => {
    const rows = buildNajiaRows(staticLiuyaoCast('111111', 'zh-Hans'), instant, undefined, undefined, withDayStem(stem));
    expect(rows[0]!.liushen).toBe(beast);
  });

  it('the changed view uses the changed pairs judged by the base palace', () => {
    const kinds: LiuyaoLineKind[] = ['oldYang', 'youngYang', 'youngYang', 'youngYang', 'youngYang', 'youngYang'];
    const cast = castLiuyaoFromKinds(kinds, 'zh-Hans');
    const changed = changedStaticCast(cast, 'zh-Hans')!;
    expect(changed.base.binary).toBe('111110');
    const rows = buildNajiaRows(changed, instant, cast, false, withDayStem('甲'));
    expect(rows.map((r) => r.ganzhi)).toEqual(['辛丑', '辛亥', '辛酉', '壬午', '壬申', '壬戌']);
    expect(rows.map((r) => r.shiYing)).toEqual(['', '', 'ying', '', '', 'shi']);
    expect(rows.every((r) => r.movingSymbol === '')).toBe(true);
    const original = buildNajiaRows(cast, instant, undefined, undefined, withDayStem('甲'));
    expect(original[0]!.movingSymbol).toBe('○');
  });

  it('a cast without moving lines has no changed view', () => {
    expect(changedStaticCast(staticLiuyaoCast('000000', 'zh-Hans'), 'zh-Hans')).toBeUndefined();
  });

  it('refuses invalid instants, binaries and trigrams', () => {
    const cast = staticLiuyaoCast('111111', 'zh-Hans');
    expect(() => buildNajiaRows(cast, new Date('x'), undefined, undefined, withDayStem('甲'))).toThrow('Invalid Liuyao cast time.');
    expect(() => staticLiuyaoCast('11111', 'zh-Hans')).toThrow('Invalid Liuyao binary: 11111');
    expect(() => trigramCharOfBinary('012')).toThrow('Unknown trigram binary: 012');
    expect(PALACE_GENERATIONS).toHaveLength(8);
  });

  it('refuses a cast instant outside the calendar years', () => {
    const cast = staticLiuyaoCast('111111', 'zh-Hans');
    expect(() => buildNajiaRows(cast, new Date(2051, 0, 1), undefined, undefined, withDayStem('甲'))).toThrow(/outside the supported calendar years/);
  });
});
