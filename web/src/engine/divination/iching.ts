// The structural I Ching facts every casting engine indexes: trigram keys in
// their numbering order, the twelve branches, and the 64 hexagrams by binary.
// The long texts (judgements, images, line texts in seven languages) belong to
// the workspace's I Ching data module; the engines reach them through an
// `IchingLookup`, so they stay pure and testable without ~600 KB of text.
import { BRANCHES } from '../ganzhi';

export const TRIGRAM_KEYS = ['qian', 'dui', 'li', 'zhen', 'xun', 'kan', 'gen', 'kun'] as const;
export type TrigramKey = (typeof TRIGRAM_KEYS)[number];

export const EARTHLY_BRANCHES: readonly string[] = BRANCHES;

export type TrigramElement = 'Metal' | 'Wood' | 'Water' | 'Fire' | 'Earth';

export interface LocalizedTrigram {
  binary: string;
  element: TrigramElement;
  key: TrigramKey;
  name: string;
  symbol: string;
}

export interface HexagramLineText {
  text: string;
  plainText?: string;
}

export interface LocalizedHexagram {
  abbreviation: string;
  binary: string;
  image: string;
  judgement: string;
  lines: HexagramLineText[];
  name: string;
  number: number;
  symbol: string;
}

/** What the engines need from the I Ching data module. */
export interface IchingLookup {
  hexagramByBinary(binary: string, locale: string): LocalizedHexagram;
  localizeTrigram(key: string, locale: string): LocalizedTrigram;
}

interface BaseTrigram {
  binary: string;
  element: TrigramElement;
  name: string;
}

export const BASE_TRIGRAMS: Readonly<Record<TrigramKey, BaseTrigram>> = {
  qian: { binary: '111', element: 'Metal', name: '乾' },
  dui: { binary: '011', element: 'Metal', name: '兑' },
  li: { binary: '101', element: 'Fire', name: '离' },
  zhen: { binary: '001', element: 'Wood', name: '震' },
  xun: { binary: '110', element: 'Wood', name: '巽' },
  kan: { binary: '010', element: 'Water', name: '坎' },
  gen: { binary: '100', element: 'Earth', name: '艮' },
  kun: { binary: '000', element: 'Earth', name: '坤' },
};

/** King Wen order: [full name, abbreviation, binary (top line first)]. */
const HEXAGRAM_ROWS: readonly (readonly [string, string, string])[] = [
  ['乾为天', '乾', '111111'], ['坤为地', '坤', '000000'], ['水雷屯', '屯', '010001'],
  ['山水蒙', '蒙', '100010'], ['水天需', '需', '010111'], ['天水讼', '讼', '111010'],
  ['地水师', '师', '000010'], ['水地比', '比', '010000'], ['风天小畜', '小畜', '110111'],
  ['天泽履', '履', '111011'], ['地天泰', '泰', '000111'], ['天地否', '否', '111000'],
  ['天火同人', '同人', '111101'], ['火天大有', '大有', '101111'], ['地山谦', '谦', '000100'],
  ['雷地豫', '豫', '001000'], ['泽雷随', '随', '011001'], ['山风蛊', '蛊', '100110'],
  ['地泽临', '临', '000011'], ['风地观', '观', '110000'], ['火雷噬嗑', '噬嗑', '101001'],
  ['山火贲', '贲', '100101'], ['山地剥', '剥', '100000'], ['地雷复', '复', '000001'],
  ['天雷无妄', '无妄', '111001'], ['山天大畜', '大畜', '100111'], ['山雷颐', '颐', '100001'],
  ['泽风大过', '大过', '011110'], ['坎为水', '坎', '010010'], ['离为火', '离', '101101'],
  ['泽山咸', '咸', '011100'], ['雷风恒', '恒', '001110'], ['天山遁', '遁', '111100'],
  ['雷天大壮', '大壮', '001111'], ['火地晋', '晋', '101000'], ['地火明夷', '明夷', '000101'],
  ['风火家人', '家人', '110101'], ['火泽睽', '睽', '101011'], ['水山蹇', '蹇', '010100'],
  ['雷水解', '解', '001010'], ['山泽损', '损', '100011'], ['风雷益', '益', '110001'],
  ['泽天夬', '夬', '011111'], ['天风姤', '姤', '111110'], ['泽地萃', '萃', '011000'],
  ['地风升', '升', '000110'], ['泽水困', '困', '011010'], ['水风井', '井', '010110'],
  ['泽火革', '革', '011101'], ['火风鼎', '鼎', '101110'], ['震为雷', '震', '001001'],
  ['艮为山', '艮', '100100'], ['风山渐', '渐', '110100'], ['雷泽归妹', '归妹', '001011'],
  ['雷火丰', '丰', '001101'], ['火山旅', '旅', '101100'], ['巽为风', '巽', '110110'],
  ['兑为泽', '兑', '011011'], ['风水涣', '涣', '110010'], ['水泽节', '节', '010011'],
  ['风泽中孚', '中孚', '110011'], ['雷山小过', '小过', '001100'], ['水火既济', '既济', '010101'],
  ['火水未济', '未济', '101010'],
];

export interface BaseHexagram {
  number: number;
  name: string;
  abbreviation: string;
  binary: string;
  symbol: string;
}

export const BASE_HEXAGRAMS: readonly BaseHexagram[] = HEXAGRAM_ROWS.map(([name, abbreviation, binary], i) => ({
  number: i + 1,
  name,
  abbreviation,
  binary,
  symbol: String.fromCodePoint(0x4dc0 + i),
}));

export function isTrigramKey(key: unknown): key is TrigramKey {
  return typeof key === 'string' && (TRIGRAM_KEYS as readonly string[]).includes(key);
}

/** The trigram key of a three-character binary; kun when none matches. */
export function trigramKeyOfBinary(binary: string): TrigramKey {
  return TRIGRAM_KEYS.find((key) => BASE_TRIGRAMS[key].binary === binary) ?? 'kun';
}

/**
 * The lookup over the structural table alone: simplified Chinese names and
 * symbols, no classical texts. It is what the save record needs (names are
 * always simplified Chinese there) and what tests run against; the workspace
 * passes the full seven-language lookup for display.
 */
export const BASE_ICHING: IchingLookup = {
  hexagramByBinary(binary) {
    const entry = BASE_HEXAGRAMS.find((h) => h.binary === binary);
    if (!entry) throw new Error(`Unknown hexagram binary: ${binary}`);
    return {
      abbreviation: entry.abbreviation,
      binary: entry.binary,
      image: '',
      judgement: '',
      lines: [],
      name: entry.name,
      number: entry.number,
      symbol: entry.symbol,
    };
  },
  localizeTrigram(key) {
    if (!isTrigramKey(key)) throw new Error(`Unknown trigram key: ${key}`);
    const base = BASE_TRIGRAMS[key];
    return {
      binary: base.binary,
      element: base.element,
      key,
      name: base.name,
      symbol: String.fromCodePoint(0x2630 + TRIGRAM_KEYS.indexOf(key)),
    };
  },
};
