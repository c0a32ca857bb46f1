// Liuyao casting: coins, numbers or six chosen line kinds become a cast with
// base and changed hexagrams; a cast becomes the record the tool saves.
import { divinationCalendar } from './calendar';
import type { DivinationCalendar } from './calendarPort';
import { liuyaoCastTime, parseLocalDateTime } from './castTime';
import type { IchingLookup, LocalizedHexagram, LocalizedTrigram } from './iching';
import { BASE_ICHING, BASE_TRIGRAMS, TRIGRAM_KEYS, trigramKeyOfBinary } from './iching';

export const LIUYAO_LINE_KINDS = ['oldYin', 'youngYin', 'youngYang', 'oldYang'] as const;
export type LiuyaoLineKind = (typeof LIUYAO_LINE_KINDS)[number];

export interface LiuyaoLine {
  kind: LiuyaoLineKind;
  moving: boolean;
  value: 0 | 1;
}

export interface LiuyaoCast {
  lines: LiuyaoLine[];
  base: LocalizedHexagram;
  changed: LocalizedHexagram;
  upper: LocalizedTrigram;
  lower: LocalizedTrigram;
  movingLines: number[];
}

export type LiuyaoMethodId = 'coin' | 'number' | 'manual';

export const DIVINATION_CATEGORIES = [
  'findPerson', 'wealth', 'findObject', 'health', 'lawsuit', 'travel', 'loveMarriage',
  'partnership', 'career', 'premonition', 'studyExam', 'investment', 'homeProperty', 'other',
] as const;
export type DivinationCategory = (typeof DIVINATION_CATEGORIES)[number];

export function isLiuyaoLineKind(kind: unknown): kind is LiuyaoLineKind {
  return typeof kind === 'string' && (LIUYAO_LINE_KINDS as readonly string[]).includes(kind);
}

export function makeLiuyaoLine(kind: LiuyaoLineKind): LiuyaoLine {
  if (!isLiuyaoLineKind(kind)) throw new Error(`Unknown Liuyao line kind: ${String(kind)}`);
  return {
    kind,
    moving: kind === 'oldYang' || kind === 'oldYin',
    value: kind === 'oldYang' || kind === 'youngYang' ? 1 : 0,
  };
}

export function requirePositiveInteger(value: unknown, label: string): number {
  if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < 1) {
    throw new Error(`${label} must be a positive integer.`);
  }
  return value;
}

export function buildLiuyaoCast(lines: readonly LiuyaoLine[], locale: string, iching: IchingLookup = BASE_ICHING): LiuyaoCast {
  if (lines.length !== 6) throw new Error('A Liuyao cast requires six lines.');
  let baseBinary = '';
  let changedBinary = '';
  for (let i = 5; i >= 0; i -= 1) {
    const line = lines[i]!;
    baseBinary += String(line.value);
    changedBinary += String(line.moving ? 1 - line.value : line.value);
  }
  const movingLines: number[] = [];
  lines.forEach((line, index) => {
    if (line.moving) movingLines.push(index + 1);
  });
  return {
    lines: lines.map((line) => ({ ...line })),
    base: iching.hexagramByBinary(baseBinary, locale),
    changed: iching.hexagramByBinary(changedBinary, locale),
    upper: iching.localizeTrigram(trigramKeyOfBinary(baseBinary.slice(0, 3)), locale),
    lower: iching.localizeTrigram(trigramKeyOfBinary(baseBinary.slice(3)), locale),
    movingLines,
  };
}

const COIN_KINDS: readonly LiuyaoLineKind[] = ['oldYin', 'youngYin', 'youngYang', 'oldYang'];

export function castLiuyaoByCoins(
  locale: string,
  random: () => number = Math.random,
  iching: IchingLookup = BASE_ICHING,
): LiuyaoCast {
  const lines: LiuyaoLine[] = [];
  for (let i = 0; i < 6; i += 1) {
    let count = 0;
    for (let coin = 0; coin < 3; coin += 1) {
      if (random() <= 0.5) count += 1;
    }
    lines.push(makeLiuyaoLine(COIN_KINDS[count]!));
  }
  return buildLiuyaoCast(lines, locale, iching);
}

export function castLiuyaoByNumbers(
  lower: number,
  upper: number,
  moving: number,
  locale: string,
  iching: IchingLookup = BASE_ICHING,
): LiuyaoCast {
  requirePositiveInteger(lower, 'Lower number');
  requirePositiveInteger(upper, 'Upper number');
  requirePositiveInteger(moving, 'Moving number');
  const lowerKey = TRIGRAM_KEYS[(lower - 1) % 8]!;
  const upperKey = TRIGRAM_KEYS[(upper - 1) % 8]!;
  const position = ((moving - 1) % 6) + 1;
  const bottomFirst = (BASE_TRIGRAMS[upperKey].binary + BASE_TRIGRAMS[lowerKey].binary).split('').reverse();
  const lines = bottomFirst.map((ch, i) => {
    const movingLine = i + 1 === position;
    if (ch === '1') return makeLiuyaoLine(movingLine ? 'oldYang' : 'youngYang');
    return makeLiuyaoLine(movingLine ? 'oldYin' : 'youngYin');
  });
  return buildLiuyaoCast(lines, locale, iching);
}

export function castLiuyaoFromKinds(
  kinds: readonly LiuyaoLineKind[],
  locale: string,
  iching: IchingLookup = BASE_ICHING,
): LiuyaoCast {
  return buildLiuyaoCast(kinds.map(makeLiuyaoLine), locale, iching);
}

export function hexagramOfTransformedBinary(
  binary: string,
  transform: (chars: string[]) => string[],
  locale: string,
  iching: IchingLookup = BASE_ICHING,
): LocalizedHexagram {
  return iching.hexagramByBinary(transform(binary.split('')).join(''), locale);
}

/** Rebuilds a stored cast; a record that cannot be rebuilt gives undefined. */
export function castFromLiuyaoRecord(
  record: { lines?: unknown } | null | undefined,
  locale: string,
  iching: IchingLookup = BASE_ICHING,
): LiuyaoCast | undefined {
  const lines = record?.lines;
  if (!Array.isArray(lines) || lines.length !== 6) return undefined;
  try {
    const kinds = lines.map((line: unknown) => (line && typeof line === 'object' ? (line as { kind?: unknown }).kind : undefined));
    if (!kinds.every(isLiuyaoLineKind)) return undefined;
    return castLiuyaoFromKinds(kinds, locale, iching);
  } catch {
    return undefined;
  }
}

export function liuyaoMethodCode(id: string): 1 | 2 | 3 {
  if (id === 'number') return 2;
  if (id === 'manual') return 3;
  return 1;
}

export function liuyaoMethodId(code: number): LiuyaoMethodId {
  if (code === 2) return 'number';
  if (code === 3) return 'manual';
  return 'coin';
}

export function liuyaoMethodLabel(code: number): string {
  if (code === 2) return '数字起卦';
  if (code === 3) return '手工起卦';
  return '自动起卦';
}

const POSITION_LABELS = ['初爻', '二爻', '三爻', '四爻', '五爻', '上爻'];

export function liuyaoLinePositionLabel(index: number): string {
  return POSITION_LABELS[index] ?? `${index + 1}爻`;
}

const KIND_LABELS: Record<LiuyaoLineKind, string> = {
  oldYang: '老阳（动）',
  oldYin: '老阴（动）',
  youngYang: '少阳（静）',
  youngYin: '少阴（静）',
};

export function liuyaoLineKindLabel(kind: LiuyaoLineKind): string {
  return KIND_LABELS[kind];
}

export function buildLiuyaoUserMessage(
  cast: LiuyaoCast,
  categoryName: string,
  matter: string,
  methodCode: number,
  castInstantText: string,
  calendar: DivinationCalendar = divinationCalendar,
): string {
  const time = liuyaoCastTime(new Date(castInstantText), calendar);
  const moving = cast.movingLines.length > 0 ? `${cast.movingLines.join('、')}爻` : '无动爻';
  const lines = [
    '# 六爻占卜信息',
    '',
    '## 基本信息',
    `- **起卦时间**：${castInstantText}`,
    `- **起卦方式**：${liuyaoMethodLabel(methodCode)}`,
    `- **占卜分类**：${categoryName}`,
    `- **占卜事项**：${matter.trim()}`,
    `- **年干支**：${time.yearGanzhi}`,
    `- **月干支**：${time.monthGanzhi}`,
    `- **日干支**：${time.dayGanzhi}`,
    `- **时干支**：${time.hourGanzhi}`,
    `- **日旬空**：${time.dayXunKong}`,
    '',
    '## 卦象信息',
    `- **本卦**：${cast.base.name}（第 ${cast.base.number} 卦）`,
    `- **变卦**：${cast.changed.name}（第 ${cast.changed.number} 卦）`,
    `- **动爻**：${moving}`,
    `- **上卦**：${cast.upper.name}`,
    `- **下卦**：${cast.lower.name}`,
    '',
    '## 六爻',
  ];
  for (let i = 5; i >= 0; i -= 1) {
    lines.push(`- **${liuyaoLinePositionLabel(i)}**：${liuyaoLineKindLabel(cast.lines[i]!.kind)}`);
  }
  return lines.join('\n');
}

export interface LiuyaoSaveRecord {
  baseBinary: string;
  baseName: string;
  baseNumber: number;
  changedBinary: string;
  changedName: string;
  changedNumber: number;
  upperName: string;
  lowerName: string;
  lines: LiuyaoLine[];
  categoryKey: string;
  categoryName: string;
  matter: string;
  method: 1 | 2 | 3;
  numbers: [number, number, number] | null;
  qikeTime: string;
  userMessage: string;
}

/**
 * The record `save_liuyao_record` sends. Names are always simplified Chinese
 * (the cast is rebuilt from its kinds with the structural table), whatever
 * language the cast was displayed in.
 */
export function buildLiuyaoSaveRecord(
  cast: LiuyaoCast,
  categoryKey: string,
  categoryName: string,
  dateTimeText: string,
  matter: string,
  methodId: string,
  numberTexts: readonly [string, string, string],
  calendar: DivinationCalendar = divinationCalendar,
): LiuyaoSaveRecord {
  const rebuilt = castLiuyaoFromKinds(cast.lines.map((line) => line.kind), 'zh-Hans', BASE_ICHING);
  const local = parseLocalDateTime(dateTimeText);
  if (!local) throw new Error('Invalid Liuyao cast time.');
  const qikeTime = local.toISOString();
  const method = liuyaoMethodCode(methodId);
  const trimmed = matter.trim();
  return {
    baseBinary: rebuilt.base.binary,
    baseName: rebuilt.base.name,
    baseNumber: rebuilt.base.number,
    changedBinary: rebuilt.changed.binary,
    changedName: rebuilt.changed.name,
    changedNumber: rebuilt.changed.number,
    upperName: rebuilt.upper.name,
    lowerName: rebuilt.lower.name,
    lines: rebuilt.lines.map(({ kind, moving, value }) => ({ kind, moving, value })),
    categoryKey,
    categoryName,
    matter: trimmed,
    method,
    numbers: method === 2 ? [Number(numberTexts[0]), Number(numberTexts[1]), Number(numberTexts[2])] : null,
    qikeTime,
    userMessage: buildLiuyaoUserMessage(rebuilt, categoryName, trimmed, method, qikeTime, calendar),
  };
}
