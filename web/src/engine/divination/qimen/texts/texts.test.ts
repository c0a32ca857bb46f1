import { describe, expect, it } from 'vitest';
import en from './en';
import { KEYING_STEMS } from './schema';
import zhHans from './zh-Hans';

const flatten = (value: unknown, prefix = ''): Record<string, string> =>
  typeof value === 'string'
    ? { [prefix]: value }
    : Object.assign({}, ...Object.entries(value as object).map(([k, v]) => flatten(v, prefix ? `${prefix}.${k}` : k)));

const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();
const fill = (template: string, values: Record<string, string>) =>
  template.replace(/\{\{(\w+)\}\}/g, (_, key: string) => values[key] ?? '');

describe('qimenText', () => {
  const zh = flatten(zhHans);
  const eng = flatten(en);

  it('has the same 265 keys in both languages, each with a text and the same placeholders', () => {
    expect(Object.keys(zh)).toHaveLength(265);
    expect(Object.keys(eng).sort()).toEqual(Object.keys(zh).sort());
    for (const key of Object.keys(zh)) {
      expect(eng[key], key).not.toBe('');
      expect(placeholders(eng[key]!), key).toEqual(placeholders(zh[key]!));
    }
  });

  it('names and explains all 81 stem pairs', () => {
    for (const h of KEYING_STEMS) {
      for (const e of KEYING_STEMS) {
        expect(zh[`keyingName.${h}${e}`]).toBeTruthy();
        expect(eng[`keyingExplain.${h}${e}`]).toBeTruthy();
      }
    }
    expect([zh['keyingName.戊戊'], eng['keyingName.戊戊']]).toEqual(['青龙伏吟', 'Qing Long Fu Yin']);
    expect(eng['keyingExplain.戊戊']).toBe('All affairs are blocked; quiet guarding is auspicious');
  });

  it('keeps the separators', () => {
    expect([zh['tpl.sentenceJoin'], eng['tpl.sentenceJoin']]).toEqual([' ', ' ']);
    expect([zh['tpl.gejuListJoin'], eng['tpl.gejuListJoin']]).toEqual(['、', ', ']);
  });

  it('the Chinese templates rebuild the analysis sentences', () => {
    expect(fill(zhHans.tpl.sugZhiFu, { dir: '正北', gongName: '坎', jiXiongText: '小吉', advice: zhHans.gongAdvice.xiao_ji })).toBe(
      '【值符】主事之贵，落正北方(坎宫)，该宫小吉。此宫可稳步借力。',
    );
    expect(fill(zhHans.tpl.relShengRu, { o: zhHans.tpl.objGong, s: zhHans.tpl.subjXing })).toBe('宫生星，得生有力。');
  });
});
