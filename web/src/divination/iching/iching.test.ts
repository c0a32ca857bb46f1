import { describe, expect, it } from 'vitest';
import { buildLiuyaoCast, makeLiuyaoLine } from '../../engine/divination/liuyao';
import {
  BASE_HEXAGRAMS,
  BASE_TRIGRAMS,
  ICHING_LOOKUP,
  allHexagrams,
  hexagramByBinary,
  hexagramByNumber,
  hexagramTable,
  localizeHexagram,
  localizeTrigram,
  trigramByBinary,
  trigramKeyOfBinary,
  trigramTable,
  trigramsOfHexagram,
  type HexagramEntry,
} from './index';

describe('hexagramByBinary', () => {
  it('finds Tai in English with its name, short name and sign', () => {
    const tai = hexagramByBinary('000111', 'en');
    expect(tai).toMatchObject({ number: 11, name: 'Tai - Peace', abbreviation: 'Tai', symbol: '䷊', binary: '000111' });
    expect(tai.lines).toHaveLength(6);
  });

  it('finds Qian in simplified Chinese with the classical texts', () => {
    const qian = hexagramByBinary('111111', 'zh-Hans');
    expect(qian).toMatchObject({
      name: '乾为天',
      abbreviation: '乾',
      judgement: '元亨利贞',
      image: '天行健，君子以自强不息',
      symbol: '䷀',
    });
    expect(qian.lines[0]).toEqual({ text: '初九：潜龙勿用。', plainText: '处于初始阶段，不宜贸然行动。' });
    expect(qian.lines[5]?.text).toBe('上九：亢龙有悔。');
  });

  it('finds the same hexagram in traditional characters', () => {
    const kun = hexagramByBinary('000000', 'zh-Hant');
    expect(kun).toMatchObject({ number: 2, name: '坤為地', image: '地勢坤，君子以厚德載物' });
  });

  it.each(['11111', '1111111', ' 111111', '111111 ', '', '11111x', '222222'])(
    'rejects %j without normalising it',
    (binary) => {
      expect(() => hexagramByBinary(binary, 'zh-Hans')).toThrow(new Error(`Unknown hexagram binary: ${binary}`));
    },
  );

  it('answers the base texts for a language it does not carry', () => {
    expect(hexagramByBinary('010001', 'fr')).toMatchObject({ number: 3, name: '水雷屯', abbreviation: '屯' });
  });
});

describe('hexagramByNumber', () => {
  it.each([0, 65, -1, 1.5, Number.NaN, '11', null, undefined])('finds nothing for %j', (value) => {
    expect(hexagramByNumber(value, 'zh-Hans')).toBeUndefined();
  });

  it.each([
    [1, '乾为天', '111111'],
    [29, '坎为水', '010010'],
    [64, '火水未济', '101010'],
  ])('finds number %i', (number, name, binary) => {
    expect(hexagramByNumber(number, 'zh-Hans')).toMatchObject({ number, name, binary });
  });
});

describe('allHexagrams', () => {
  it('lists the 64 in number order with distinct binaries', () => {
    const list = allHexagrams('zh-Hant');
    expect(list.map((h) => h.number)).toEqual(Array.from({ length: 64 }, (_, i) => i + 1));
    expect(new Set(list.map((h) => h.binary)).size).toBe(64);
    expect(list[62]).toMatchObject({ name: '水火既濟', symbol: '䷾' });
  });
});

describe('trigrams', () => {
  it('localises li in English and keeps its element in Japanese', () => {
    expect(localizeTrigram('li', 'en')).toEqual({ binary: '101', element: 'Fire', key: 'li', name: 'Li', symbol: '☲' });
    expect(localizeTrigram('li', 'ja')).toMatchObject({ name: '離(り)', element: 'Fire', binary: '101' });
  });

  it('rejects a key that is not one of the eight', () => {
    expect(() => localizeTrigram('fire', 'en')).toThrow('Unknown trigram key: fire');
  });

  it.each([
    ['111', 'qian', '乾'],
    ['011', 'dui', '兑'],
    ['101', 'li', '离'],
    ['001', 'zhen', '震'],
    ['110', 'xun', '巽'],
    ['010', 'kan', '坎'],
    ['100', 'gen', '艮'],
    ['000', 'kun', '坤'],
  ])('reads %s as %s', (binary, key, name) => {
    expect(trigramKeyOfBinary(binary)).toBe(key);
    expect(trigramByBinary(binary, 'zh-Hans')).toMatchObject({ key, name, binary });
  });

  it.each(['012', '11', '1111', ''])('answers kun as the key of %j but finds no trigram', (binary) => {
    expect(trigramKeyOfBinary(binary)).toBe('kun');
    expect(trigramByBinary(binary, 'en')).toBeUndefined();
  });

  it('splits Tai into kun above and qian below', () => {
    const { upper, lower } = trigramsOfHexagram(hexagramByBinary('000111', 'en'), 'en');
    expect(upper).toMatchObject({ key: 'kun', binary: '000', name: 'Kun' });
    expect(lower).toMatchObject({ key: 'qian', binary: '111', name: 'Qian' });
  });

  it.each(['11111', '1111111', '012111', '111ab1'])('cannot split %j', (binary) => {
    expect(() => trigramsOfHexagram({ binary }, 'zh-Hans')).toThrow(new Error(`Unknown hexagram trigrams: ${binary}`));
  });
});

describe('tables', () => {
  it('gives each language its own tables and the base ones for an unknown language', () => {
    expect(trigramTable('zh-Hant').li.name).toBe('離');
    expect(trigramTable('zh-Hans').li).toMatchObject({ name: '离', direction: '正南', meaning: '火，明，中女' });
    expect(hexagramTable('zh-Hant')[0]?.fullName).toBe('乾為天');
    expect(trigramTable('xx')).toBe(BASE_TRIGRAMS);
    expect(hexagramTable('xx')).toBe(BASE_HEXAGRAMS);
  });

  it('keeps six line texts in the Japanese hexagram 10 without a fourth plain text', () => {
    const lu = hexagramByNumber(10, 'ja');
    expect(lu?.lines).toHaveLength(6);
    expect(lu?.lines[3]?.plainText).toBeUndefined();
    expect(lu?.lines[3]?.text).toBeTruthy();
  });
});

describe('localizeHexagram', () => {
  const entry = (fields: Partial<HexagramEntry>): HexagramEntry => fields as HexagramEntry;

  it('uses the given entry itself when the language has no such number', () => {
    const own = entry({
      number: 99,
      binary: '101010',
      fullName: 'Own name',
      abbreviation: 'Own',
      image: 'An image',
      judgement: 'A judgement',
      lines: [{ text: 'a line' }],
      symbol: '*',
    });
    expect(localizeHexagram(own, 'en')).toEqual({
      abbreviation: 'Own',
      binary: '101010',
      image: 'An image',
      judgement: 'A judgement',
      lines: [{ text: 'a line' }],
      name: 'Own name',
      number: 99,
      symbol: '*',
    });
  });

  it.each([
    [{ fullName: 'Only the name' }, { name: 'Only the name', abbreviation: 'Only the name' }],
    [{ abbreviation: 'Short' }, { name: 'Short', abbreviation: 'Short' }],
    [{}, { name: '', abbreviation: '' }],
    [{ fullName: '', abbreviation: 'Short' }, { name: '', abbreviation: 'Short' }],
  ])('fills only missing members from %j', (fields, names) => {
    const result = localizeHexagram(entry({ number: 100, binary: '000000', ...fields }), 'zh-Hans');
    expect(result).toEqual({ ...names, binary: '000000', number: 100, image: '', judgement: '', lines: [], symbol: '' });
  });

  it('keeps the number and binary of the given entry while taking the language texts', () => {
    const base = BASE_HEXAGRAMS[10];
    if (!base) throw new Error('no hexagram 11');
    const moved = localizeHexagram({ ...base, binary: 'custom' }, 'zh-Hant');
    expect(moved).toMatchObject({ binary: 'custom', number: 11, name: '地天泰', judgement: '小往大來，吉亨' });
  });
});

describe('the lookup handed to the casting engines', () => {
  it('names the cast hexagrams and trigrams in the asked language', () => {
    // Lines from the bottom: three yang (one moving), then three yin — Tai,
    // changing its first line into Sheng (000110).
    const kinds = ['oldYang', 'youngYang', 'youngYang', 'youngYin', 'youngYin', 'youngYin'] as const;
    const cast = buildLiuyaoCast(kinds.map(makeLiuyaoLine), 'zh-Hant', ICHING_LOOKUP);
    expect(cast.base).toMatchObject({ number: 11, name: '地天泰', judgement: '小往大來，吉亨' });
    expect(cast.changed).toMatchObject({ number: 46, name: '地風升' });
    expect(cast.upper).toMatchObject({ key: 'kun', name: '坤' });
    expect(cast.lower).toMatchObject({ key: 'qian', name: '乾' });
  });
});
