// Constant vocabulary of the qimen chart: palaces, stems and branches, xun,
// rings, home palaces of stars and doors, the spirits, the ju table.
import { BRANCHES, STEMS } from '../../ganzhi';

export type PalaceId = '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9';
export type ElementCode = 'mu' | 'huo' | 'tu' | 'jin' | 'shui';
export type DunType = 'yang' | 'yin';
export type Plate = Record<PalaceId, string>;

export const PALACE_IDS: readonly PalaceId[] = ['1', '2', '3', '4', '5', '6', '7', '8', '9'];

export const PALACE_INFO: Readonly<Record<PalaceId, { name: string; direction: string; element: ElementCode }>> = {
  '1': { name: '坎', direction: '正北', element: 'shui' },
  '2': { name: '坤', direction: '西南', element: 'tu' },
  '3': { name: '震', direction: '正东', element: 'mu' },
  '4': { name: '巽', direction: '东南', element: 'mu' },
  '5': { name: '中', direction: '中宫', element: 'tu' },
  '6': { name: '乾', direction: '西北', element: 'jin' },
  '7': { name: '兑', direction: '正西', element: 'jin' },
  '8': { name: '艮', direction: '东北', element: 'tu' },
  '9': { name: '离', direction: '正南', element: 'huo' },
};

export const QIMEN_STEMS: readonly string[] = STEMS;
export const QIMEN_BRANCHES: readonly string[] = BRANCHES;

export function ganZhiIndex(ganzhi: string): number {
  if (typeof ganzhi !== 'string' || ganzhi.length !== 2) return -1;
  const s = QIMEN_STEMS.indexOf(ganzhi.charAt(0));
  const b = QIMEN_BRANCHES.indexOf(ganzhi.charAt(1));
  if (s < 0 || b < 0) return -1;
  for (let i = s; i < 60; i += 10) if (i % 12 === b) return i;
  return -1;
}

export function ganZhiOfIndex(index: number): string {
  const j = ((index % 60) + 60) % 60;
  return QIMEN_STEMS[j % 10]! + QIMEN_BRANCHES[j % 12]!;
}

export function xunHeadOf(ganzhi: string): string {
  const i = ganZhiIndex(ganzhi);
  return i < 0 ? '甲子' : ganZhiOfIndex(i - (i % 10));
}

export function fuTouBranchOf(ganzhi: string): string {
  const i = ganZhiIndex(ganzhi);
  return i < 0 ? ganzhi.charAt(1) : ganZhiOfIndex(i - (i % 5)).charAt(1);
}

export const QIYI_ORDER: readonly string[] = ['戊', '己', '庚', '辛', '壬', '癸', '丁', '丙', '乙'];

export const XUN_HEAD_STEM: Readonly<Record<string, string>> = {
  甲子: '戊', 甲戌: '己', 甲申: '庚', 甲午: '辛', 甲辰: '壬', 甲寅: '癸',
};

export const XUN_VOID_BRANCHES: Readonly<Record<string, readonly [string, string]>> = {
  甲子: ['戌', '亥'], 甲戌: ['申', '酉'], 甲申: ['午', '未'], 甲午: ['辰', '巳'], 甲辰: ['寅', '卯'], 甲寅: ['子', '丑'],
};

export function xunShouYiOf(ganzhi: string): string {
  return XUN_HEAD_STEM[xunHeadOf(ganzhi)]!;
}

export const RING_CLOCKWISE: readonly PalaceId[] = ['1', '8', '3', '4', '9', '2', '7', '6'];
export const RING_COUNTERCLOCKWISE: readonly PalaceId[] = ['1', '6', '7', '2', '9', '4', '3', '8'];

export function ringIndex(palace: string): number {
  return RING_CLOCKWISE.indexOf(palace as PalaceId);
}

export function nextPalace(p: number, type: DunType): number {
  if (type === 'yang') return p === 9 ? 1 : p + 1;
  return p === 1 ? 9 : p - 1;
}

export const BRANCH_PALACE: Readonly<Record<string, PalaceId>> = {
  子: '1', 丑: '8', 寅: '8', 卯: '3', 辰: '4', 巳: '4', 午: '9', 未: '2', 申: '2', 酉: '7', 戌: '6', 亥: '6',
};

export const HORSE_BRANCH: Readonly<Record<string, string>> = {
  申: '寅', 子: '寅', 辰: '寅', 寅: '申', 午: '申', 戌: '申', 巳: '亥', 酉: '亥', 丑: '亥', 亥: '巳', 卯: '巳', 未: '巳',
};

export const STAR_BY_PALACE: Readonly<Record<PalaceId, string>> = {
  '1': '天蓬', '2': '天芮', '3': '天冲', '4': '天辅', '5': '天禽', '6': '天心', '7': '天柱', '8': '天任', '9': '天英',
};

/** 天禽 of the centre travels lodged with 天芮; the chart names the pair so. */
export const COMBINED_STAR = '禽芮';

export const DOOR_BY_PALACE: Readonly<Record<PalaceId, string>> = {
  '1': '休门', '2': '死门', '3': '伤门', '4': '杜门', '5': '', '6': '开门', '7': '惊门', '8': '生门', '9': '景门',
};

export const SPIRIT_ORDER: readonly string[] = ['值符', '腾蛇', '太阴', '六合', '白虎', '玄武', '九地', '九天'];

export interface JieQiJuRow {
  jieqi: string;
  type: DunType;
  numbers: string;
}

const juRows = (type: DunType, rows: string): JieQiJuRow[] =>
  rows.split(' ').map((cell) => {
    const [jieqi, numbers] = cell.split(':') as [string, string];
    return { jieqi, type, numbers };
  });

export const JIEQI_JU_TABLE: readonly JieQiJuRow[] = [
  ...juRows('yang', '冬至:174 惊蛰:174 小寒:285 大寒:396 春分:396 雨水:963 清明:417 立夏:417 立春:852 谷雨:528 小满:528 芒种:639'),
  ...juRows('yin', '夏至:936 白露:936 小暑:825 大暑:714 秋分:714 立秋:258 寒露:693 立冬:693 处暑:147 霜降:582 小雪:582 大雪:471'),
];

export function juRowOf(term: string): JieQiJuRow | undefined {
  return JIEQI_JU_TABLE.find((row) => row.jieqi === term);
}

export const YUAN_BY_FUTOU_BRANCH: Readonly<Record<string, number>> = {
  子: 0, 午: 0, 卯: 0, 酉: 0, 寅: 1, 申: 1, 巳: 1, 亥: 1, 辰: 2, 戌: 2, 丑: 2, 未: 2,
};

export const YUAN_NAMES: readonly string[] = ['上元', '中元', '下元'];

export const ZHIRUN_PERIOD_DAYS = 15;
export const ZHIRUN_YUAN_DAYS = 5;
export const ZHIRUN_LOOKBACK_DAYS = 800;
export const ZHIRUN_LEAP_MIN_DAYS = 9;
export const ZHIRUN_LEAP_TERMS: readonly string[] = ['芒种', '大雪'];
export const LATE_ZI_HOUR = 23;

export function emptyPlate(fill = ''): Plate {
  return { '1': fill, '2': fill, '3': fill, '4': fill, '5': fill, '6': fill, '7': fill, '8': fill, '9': fill };
}

export function isPalaceId(value: unknown): value is PalaceId {
  return typeof value === 'string' && (PALACE_IDS as readonly string[]).includes(value);
}
