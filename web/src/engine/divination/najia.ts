// The najia chart of a liuyao cast: palace and generation, shi and ying,
// the stem-branch of every line, six relatives, six beasts, hidden spirits.
import { divinationCalendar } from './calendar';
import type { DivinationCalendar } from './calendarPort';
import { liuyaoCastTime } from './castTime';
import type { IchingLookup, TrigramKey } from './iching';
import { BASE_ICHING } from './iching';
import type { LiuyaoCast, LiuyaoLine } from './liuyao';
import { buildLiuyaoCast, makeLiuyaoLine } from './liuyao';

export type TrigramChar = '乾' | '兑' | '离' | '震' | '巽' | '坎' | '艮' | '坤';
export type FiveElement = '金' | '木' | '水' | '火' | '土';
export type PalaceGeneration = '本宫' | '一世' | '二世' | '三世' | '四世' | '五世' | '游魂' | '归魂';
export type SixRelative = 'fumu' | 'xiongdi' | 'zisun' | 'qicai' | 'guanGui';
export type SixBeast = 'qinglong' | 'zhuque' | 'gouchen' | 'tengshe' | 'baihu' | 'xuanwu';

export const TRIGRAM_BY_BINARY: Readonly<Record<string, TrigramChar>> = {
  '000': '坤', '001': '震', '010': '坎', '011': '兑', '100': '艮', '101': '离', '110': '巽', '111': '乾',
};

export const TRIGRAM_KEY_OF_CHAR: Readonly<Record<TrigramChar, TrigramKey>> = {
  乾: 'qian', 兑: 'dui', 离: 'li', 震: 'zhen', 巽: 'xun', 坎: 'kan', 艮: 'gen', 坤: 'kun',
};

export const PALACE_GENERATIONS: readonly PalaceGeneration[] = ['本宫', '一世', '二世', '三世', '四世', '五世', '游魂', '归魂'];

/** Localisation key suffix of each generation (workshop.liuyao.palaceType.<key>). */
export const PALACE_GENERATION_KEYS: Readonly<Record<PalaceGeneration, string>> = {
  本宫: 'benGong', 一世: 'first', 二世: 'second', 三世: 'third', 四世: 'fourth', 五世: 'fifth',
  游魂: 'wanderingSoul', 归魂: 'returningSoul',
};

export interface LiuyaoPalace {
  palace: TrigramChar;
  hexagrams: readonly { binary: string; number: number }[];
}

const palaceRow = (palace: TrigramChar, cells: string): LiuyaoPalace => ({
  palace,
  hexagrams: cells.split(' ').map((cell) => {
    const [binary, number] = cell.split(':') as [string, string];
    return { binary, number: Number(number) };
  }),
});

export const LIUYAO_PALACES: readonly LiuyaoPalace[] = [
  palaceRow('乾', '111111:1 111110:44 111100:33 111000:12 110000:20 100000:23 101000:35 101111:14'),
  palaceRow('坤', '000000:2 000001:24 000011:19 000111:11 001111:34 011111:43 010111:5 010000:8'),
  palaceRow('震', '001001:51 001000:16 001010:40 001110:32 000110:46 010110:48 011110:28 011001:17'),
  palaceRow('巽', '110110:57 110111:9 110101:37 110001:42 111001:25 101001:21 100001:27 100110:18'),
  palaceRow('坎', '010010:29 010011:60 010001:3 010101:63 011101:49 001101:55 000101:36 000010:7'),
  palaceRow('艮', '100100:52 100101:22 100111:26 100011:41 101011:38 111011:10 110011:61 110100:53'),
  palaceRow('离', '101101:30 101100:56 101110:50 101010:64 100010:4 110010:59 111010:6 111101:13'),
  palaceRow('兑', '011011:58 011010:47 011000:45 011100:31 010100:39 000100:15 001100:62 001011:54'),
];

export interface PalaceEntry {
  baseBinary: string;
  palace: TrigramChar;
  type: PalaceGeneration;
}

const PALACE_BY_BINARY: ReadonlyMap<string, PalaceEntry> = new Map(
  LIUYAO_PALACES.flatMap(({ palace, hexagrams }) =>
    hexagrams.map(({ binary }, i) => [binary, { baseBinary: hexagrams[0]!.binary, palace, type: PALACE_GENERATIONS[i]! }] as const),
  ),
);

export const PALACE_ELEMENTS: Readonly<Record<TrigramChar, FiveElement>> = {
  乾: '金', 兑: '金', 离: '火', 震: '木', 巽: '木', 坎: '水', 艮: '土', 坤: '土',
};

export const BRANCH_ELEMENTS: Readonly<Record<string, FiveElement>> = {
  子: '水', 亥: '水', 寅: '木', 卯: '木', 巳: '火', 午: '火', 申: '金', 酉: '金', 丑: '土', 辰: '土', 未: '土', 戌: '土',
};

export const SIX_RELATIVE_BY_ELEMENTS: Readonly<Record<FiveElement, Readonly<Record<FiveElement, SixRelative>>>> = {
  金: { 水: 'zisun', 火: 'guanGui', 木: 'qicai', 金: 'xiongdi', 土: 'fumu' },
  火: { 水: 'guanGui', 火: 'xiongdi', 木: 'fumu', 金: 'qicai', 土: 'zisun' },
  木: { 水: 'fumu', 火: 'zisun', 木: 'xiongdi', 金: 'guanGui', 土: 'qicai' },
  水: { 水: 'xiongdi', 火: 'qicai', 木: 'zisun', 金: 'fumu', 土: 'guanGui' },
  土: { 水: 'qicai', 火: 'fumu', 木: 'guanGui', 金: 'zisun', 土: 'xiongdi' },
};

export const NAJIA_STEM_BRANCHES: Readonly<Record<TrigramChar, readonly string[]>> = {
  乾: ['甲子', '甲寅', '甲辰', '壬午', '壬申', '壬戌'],
  坤: ['乙未', '乙巳', '乙卯', '癸丑', '癸亥', '癸酉'],
  震: ['庚子', '庚寅', '庚辰', '庚午', '庚申', '庚戌'],
  巽: ['辛丑', '辛亥', '辛酉', '辛未', '辛巳', '辛卯'],
  坎: ['戊寅', '戊辰', '戊午', '戊申', '戊戌', '戊子'],
  离: ['己卯', '己丑', '己亥', '己酉', '己未', '己巳'],
  艮: ['丙辰', '丙午', '丙申', '丙戌', '丙子', '丙寅'],
  兑: ['丁巳', '丁卯', '丁丑', '丁亥', '丁酉', '丁未'],
};

export const SHI_YING_POSITIONS: Readonly<Record<PalaceGeneration, { shi: number; ying: number }>> = {
  本宫: { shi: 6, ying: 3 }, 一世: { shi: 1, ying: 4 }, 二世: { shi: 2, ying: 5 }, 三世: { shi: 3, ying: 6 },
  四世: { shi: 4, ying: 1 }, 五世: { shi: 5, ying: 2 }, 游魂: { shi: 4, ying: 1 }, 归魂: { shi: 3, ying: 6 },
};

export const SIX_BEASTS: readonly SixBeast[] = ['qinglong', 'zhuque', 'gouchen', 'tengshe', 'baihu', 'xuanwu'];

const BEAST_START: Readonly<Record<string, number>> = {
  甲: 0, 乙: 0, 丙: 1, 丁: 1, 戊: 2, 己: 3, 庚: 4, 辛: 4, 壬: 5, 癸: 5,
};

export interface NajiaRow {
  position: number;
  line: LiuyaoLine;
  ganzhi: string;
  liuqin: SixRelative;
  liushen: SixBeast;
  shiYing: 'shi' | 'ying' | '';
  movingSymbol: '○' | '×' | '';
  fushen: { ganzhi: string; liuqin: SixRelative } | null;
}

export function palaceOfCast(cast: Pick<LiuyaoCast, 'base'>): PalaceEntry {
  const binary = cast.base.binary;
  const entry = PALACE_BY_BINARY.get(binary);
  if (!entry) throw new Error(`Hexagram ${binary} does not belong to a Liuyao palace.`);
  return entry;
}

export function trigramCharOfBinary(binary: string): TrigramChar {
  const char = Object.prototype.hasOwnProperty.call(TRIGRAM_BY_BINARY, binary) ? TRIGRAM_BY_BINARY[binary] : undefined;
  if (!char) throw new Error(`Unknown trigram binary: ${binary}`);
  return char;
}

export function staticLiuyaoCast(binary: string, locale: string, iching: IchingLookup = BASE_ICHING): LiuyaoCast {
  if (!/^[01]{6}$/.test(binary)) throw new Error(`Invalid Liuyao binary: ${binary}`);
  const lines = binary
    .split('')
    .reverse()
    .map((ch) => makeLiuyaoLine(ch === '1' ? 'youngYang' : 'youngYin'));
  try {
    return buildLiuyaoCast(lines, locale, iching);
  } catch (error) {
    if (error instanceof Error && error.message.startsWith('Unknown hexagram')) throw error;
    throw new Error(`Invalid Liuyao trigrams: ${binary}`);
  }
}

export function changedStaticCast(cast: LiuyaoCast, locale: string, iching: IchingLookup = BASE_ICHING): LiuyaoCast | undefined {
  return cast.movingLines.length > 0 ? staticLiuyaoCast(cast.changed.binary, locale, iching) : undefined;
}

export function palaceStaticCast(cast: LiuyaoCast, locale: string, iching: IchingLookup = BASE_ICHING): LiuyaoCast {
  return staticLiuyaoCast(palaceOfCast(cast).baseBinary, locale, iching);
}

export function najiaOfLine(index: number, upper: TrigramChar, lower: TrigramChar): string {
  return NAJIA_STEM_BRANCHES[index < 3 ? lower : upper][index]!;
}

export function sixRelativeOfLine(index: number, upper: TrigramChar, lower: TrigramChar, palace: TrigramChar): SixRelative {
  const branch = najiaOfLine(index, upper, lower).charAt(1);
  return SIX_RELATIVE_BY_ELEMENTS[PALACE_ELEMENTS[palace]][BRANCH_ELEMENTS[branch]!];
}

const RELATIVE_KEYS: readonly SixRelative[] = ['fumu', 'xiongdi', 'zisun', 'qicai', 'guanGui'];

/** Line 1 first. The day stem picks the first beast (甲乙 qinglong ... 壬癸 xuanwu). */
export function buildNajiaRows(
  displayed: LiuyaoCast,
  castInstant: Date,
  palaceCast: LiuyaoCast = displayed,
  withHiddenSpirits = true,
  calendar: DivinationCalendar = divinationCalendar,
): NajiaRow[] {
  const palace = palaceOfCast(palaceCast);
  const dayStem = liuyaoCastTime(castInstant, calendar).dayGanzhi.charAt(0);
  return najiaRowsForDayStem(displayed, dayStem, palace, withHiddenSpirits);
}

/** The row computation itself, for a known day stem. */
export function najiaRowsForDayStem(
  displayed: LiuyaoCast,
  dayStem: string,
  palace: PalaceEntry,
  withHiddenSpirits = true,
): NajiaRow[] {
  const start = BEAST_START[dayStem] ?? 0;
  const { shi, ying } = SHI_YING_POSITIONS[palace.type];
  const upper = trigramCharOfBinary(displayed.base.binary.slice(0, 3));
  const lower = trigramCharOfBinary(displayed.base.binary.slice(3));
  const relatives = [0, 1, 2, 3, 4, 5].map((k) => sixRelativeOfLine(k, upper, lower, palace.palace));
  const missing = new Set(RELATIVE_KEYS.filter((key) => !relatives.includes(key)));
  const pureUpper = trigramCharOfBinary(palace.baseBinary.slice(0, 3));
  const pureLower = trigramCharOfBinary(palace.baseBinary.slice(3));
  return displayed.lines.map((line, k) => {
    const pureRelative = sixRelativeOfLine(k, pureUpper, pureLower, palace.palace);
    const position = k + 1;
    return {
      position,
      line,
      ganzhi: najiaOfLine(k, upper, lower),
      liuqin: relatives[k]!,
      liushen: SIX_BEASTS[(start + k) % 6]!,
      shiYing: position === shi ? 'shi' : position === ying ? 'ying' : '',
      movingSymbol: line.moving ? (line.value === 1 ? '○' : '×') : '',
      fushen:
        withHiddenSpirits && missing.has(pureRelative)
          ? { ganzhi: najiaOfLine(k, pureUpper, pureLower), liuqin: pureRelative }
          : null,
    };
  });
}

/** The trigram key of a palace character, for its localised name. */
export function palaceTrigramKey(palace: TrigramChar): TrigramKey {
  return TRIGRAM_KEY_OF_CHAR[palace];
}
