// Fixed tables of the ziwei chart. Palace positions are palace indices counted
// from 寅 (0 寅, 1 卯, … 10 子, 11 丑); stems and branches are indices into
// STEMS and BRANCHES. Every table is written once here so the placement code
// reads as the rules do.

import { BRANCHES, STEMS } from '../ganzhi';

export { BRANCHES, STEMS };

/** Brings an index into 0..m-1. */
export function fixIndex(n: number, m = 12): number {
  return ((n % m) + m) % m;
}

/** Palace index of a branch index (寅 is palace 0). */
export function palaceOfBranch(branch: number): number {
  return fixIndex(branch - 2);
}

/** Branch index of a palace index. */
export function branchOfPalace(palace: number): number {
  return fixIndex(palace + 2);
}

/** Palace index of a branch character; used to keep the tables readable. */
function p(branch: string): number {
  const b = (BRANCHES as readonly string[]).indexOf(branch);
  if (b < 0) throw new Error(`not a branch: ${branch}`);
  return palaceOfBranch(b);
}

/** Palace indices of a string of branch characters, one per character. */
function ps(branches: string): number[] {
  return [...branches].map(p);
}

export const PALACE_YIN = p('寅');
export const PALACE_MAO = p('卯');
export const PALACE_CHEN = p('辰');
export const PALACE_SI = p('巳');
export const PALACE_WU = p('午');
export const PALACE_CHOU = p('丑');
export const PALACE_YOU = p('酉');
export const PALACE_XU = p('戌');
export const PALACE_HAI = p('亥');

/** Names of the twelve palaces by offset from the 命宫 (forward). */
export const PALACE_NAMES = [
  '命宫', '父母', '福德', '田宅', '官禄', '仆役', '迁移', '疾厄', '财帛', '子女', '夫妻', '兄弟',
] as const;

/** The natal palace that serves as the childhood limit at nominal ages 1 to 6. */
export const CHILDHOOD_PALACES = ['命宫', '财帛', '疾厄', '夫妻', '福德', '官禄'] as const;

/** Stem index of the 寅 palace or 寅 month for a year stem (five-tiger rule). */
export function tigerStem(yearStem: number): number {
  return ((yearStem % 5) * 2 + 2) % 10;
}

export interface Bureau {
  readonly name: string;
  readonly number: number;
  /** Palace index where 长生 stands. */
  readonly changshengStart: number;
}

const WATER: Bureau = { name: '水二局', number: 2, changshengStart: p('申') };
const WOOD: Bureau = { name: '木三局', number: 3, changshengStart: p('亥') };
const METAL: Bureau = { name: '金四局', number: 4, changshengStart: p('巳') };
const EARTH: Bureau = { name: '土五局', number: 5, changshengStart: p('申') };
const FIRE: Bureau = { name: '火六局', number: 6, changshengStart: p('寅') };

export const BUREAUS: readonly Bureau[] = [WATER, WOOD, METAL, EARTH, FIRE];

/** Bureau for the sum s = 1..5 of the stem and branch numbers. */
export const BUREAU_BY_SUM: readonly Bureau[] = [WOOD, METAL, WATER, FIRE, EARTH];

/** 命主 by the branch index of the 命宫. */
export const SOUL_STARS = [
  '贪狼', '巨门', '禄存', '文曲', '廉贞', '武曲', '破军', '武曲', '廉贞', '文曲', '禄存', '巨门',
] as const;

/** 身主 by the branch index of the birth year. */
export const BODY_STARS = [
  '火星', '天相', '天梁', '天同', '文昌', '天机', '火星', '天相', '天梁', '天同', '文昌', '天机',
] as const;

/** Time names and clock ranges by time index 0 to 12. */
export const TIME_NAMES = [
  '早子时', '丑时', '寅时', '卯时', '辰时', '巳时', '午时', '未时', '申时', '酉时', '戌时', '亥时', '晚子时',
] as const;
export const TIME_RANGES = [
  '00:00~01:00', '01:00~03:00', '03:00~05:00', '05:00~07:00', '07:00~09:00', '09:00~11:00',
  '11:00~13:00', '13:00~15:00', '15:00~17:00', '17:00~19:00', '19:00~21:00', '21:00~23:00',
  '23:00~00:00',
] as const;

export const ZODIAC_ANIMALS = ['鼠', '牛', '虎', '兔', '龙', '蛇', '马', '羊', '猴', '鸡', '狗', '猪'] as const;

export const DIGITS = ['〇', '一', '二', '三', '四', '五', '六', '七', '八', '九'] as const;
export const MONTH_NAMES = ['正', '二', '三', '四', '五', '六', '七', '八', '九', '十', '冬', '腊'] as const;

/** Lunar day name for a day 1 to 30. */
export function lunarDayName(day: number): string {
  const units = ['', '一', '二', '三', '四', '五', '六', '七', '八', '九'];
  if (day === 10) return '初十';
  if (day === 20) return '二十';
  if (day === 30) return '三十';
  const tens = ['初', '十', '廿'][Math.floor(day / 10)];
  return `${tens}${units[day % 10]}`;
}

// ---- Stars by year stem (index 0 甲 … 9 癸) ----

export const KUI_BY_STEM = ps('丑子亥亥丑子丑午卯卯');
export const YUE_BY_STEM = ps('未申酉酉未申未寅巳巳');
export const LUCUN_BY_STEM = ps('寅卯巳午巳午申酉亥子');
/** 文昌 and 文曲 of a scope by its stem. */
export const SCOPE_CHANG_BY_STEM = ps('巳午申酉申酉亥子寅卯');
export const SCOPE_QU_BY_STEM = ps('酉申午巳午巳卯寅子亥');

export const TIANGUAN_BY_STEM = ps('未辰巳寅卯酉亥酉戌午');
export const TIANFU_STAR_BY_STEM = ps('酉申子亥卯寅午巳午巳');
export const TIANCHU_BY_STEM = ps('巳午子巳午申寅午酉亥');
export const JIELU_BY_STEM = ps('申午辰寅子申午辰寅子');
export const KONGWANG_BY_STEM = ps('酉未巳卯丑酉未巳卯丑');

// ---- Stars by year branch (index 0 子 … 11 亥) ----

/** The four triads of branches: 申子辰, 巳酉丑, 寅午戌, 亥卯未, by branch index mod 4. */
export function triadOf(branch: number): number {
  return branch % 4;
}

/** By triad (branch mod 4: 0 申子辰, 1 巳酉丑, 2 寅午戌, 3 亥卯未). */
export const TIANMA_BY_TRIAD = ps('寅亥申巳');
export const HUOXING_START_BY_TRIAD = ps('寅卯丑酉');
export const LINGXING_START_BY_TRIAD = ps('戌戌卯戌');
/** 将星, the first name of the 将前 cycle. */
export const JIANGXING_BY_TRIAD = ps('子酉午卯');
/** Start palace of the minor-limit ages. */
export const AGE_START_BY_TRIAD = ps('戌未辰丑');

export const XIANCHI_BY_BRANCH = ps('酉午卯子酉午卯子酉午卯子');
export const HUAGAI_BY_BRANCH = ps('辰丑戌未辰丑戌未辰丑戌未');
export const GUCHEN_BY_BRANCH = ps('寅寅巳巳巳申申申亥亥亥寅');
export const GUASU_BY_BRANCH = ps('戌戌丑丑丑辰辰辰未未未戌');
export const FEILIAN_BY_BRANCH = ps('申酉戌巳午未寅卯辰亥子丑');
export const POSUI_BY_BRANCH = ps('巳丑酉巳丑酉巳丑酉巳丑酉');
export const NIANJIE_BY_BRANCH = ps('戌酉申未午巳辰卯寅丑子亥');

// ---- Stars by month index (0 正月 … 11 腊月) ----

export const JIESHEN_BY_MONTH = ps('申申戌戌子子寅寅辰辰午午');
export const TIANWU_BY_MONTH = ps('巳申寅亥巳申寅亥巳申寅亥');
export const TIANYUE_BY_MONTH = ps('戌巳辰寅未卯亥未寅午戌寅');
export const YINSHA_BY_MONTH = ps('寅子戌申午辰寅子戌申午辰');

// ---- Twelve-step cycles ----

export const CHANGSHENG_12 = [
  '长生', '沐浴', '冠带', '临官', '帝旺', '衰', '病', '死', '墓', '绝', '胎', '养',
] as const;
export const BOSHI_12 = [
  '博士', '力士', '青龙', '小耗', '将军', '奏书', '飞廉', '喜神', '病符', '大耗', '伏兵', '官府',
] as const;
export const JIANGQIAN_12 = [
  '将星', '攀鞍', '岁驿', '息神', '华盖', '劫煞', '灾煞', '天煞', '指背', '咸池', '月煞', '亡神',
] as const;
export const SUIQIAN_12 = [
  '岁建', '晦气', '丧门', '贯索', '官符', '小耗', '大耗', '龙德', '白虎', '天德', '吊客', '病符',
] as const;

// ---- Brightness and transformations ----

/**
 * Brightness of each star by palace index (寅 first); a dot is an empty cell.
 * Stars without a row carry no brightness.
 */
const BRIGHTNESS_TEXT: Readonly<Record<string, string>> = {
  紫微: '旺旺得旺庙庙旺旺得旺平庙',
  天机: '得旺利平庙陷得旺利平庙陷',
  太阳: '旺庙旺旺旺得得陷不陷陷不',
  武曲: '得利庙平旺庙得利庙平旺庙',
  天同: '利平平庙陷不旺平平庙旺不',
  廉贞: '庙平利陷平利庙平利陷平利',
  天府: '庙得庙得旺庙得旺庙得庙庙',
  太阴: '旺陷陷陷不不利不旺庙庙庙',
  贪狼: '平利庙陷旺庙平利庙陷旺庙',
  巨门: '庙庙陷旺旺不庙庙陷旺旺不',
  天相: '庙陷得得庙得庙陷得得庙庙',
  天梁: '庙庙庙陷庙旺陷得庙陷庙旺',
  七杀: '庙旺庙平旺庙庙庙庙平旺庙',
  破军: '得陷旺平庙旺得陷旺平庙旺',
  文昌: '陷利得庙陷利得庙陷利得庙',
  文曲: '平旺得庙陷旺得庙陷旺得庙',
  火星: '庙利陷得庙利陷得庙利陷得',
  铃星: '庙利陷得庙利陷得庙利陷得',
  擎羊: '·陷庙·陷庙·陷庙·陷庙',
  陀罗: '陷·庙陷·庙陷·庙陷·庙',
};

const BRIGHTNESS_ROWS: ReadonlyMap<string, readonly string[]> = new Map(
  Object.entries(BRIGHTNESS_TEXT).map(([star, row]) => [star, [...row].map((c) => (c === '·' ? '' : c))]),
);

/** The brightness of a star standing in a palace, or an empty text. */
export function getBrightness(starName: string, palaceIndex: number): string {
  return BRIGHTNESS_ROWS.get(starName)?.[fixIndex(palaceIndex)] ?? '';
}

export const MUTAGEN_KINDS = ['禄', '权', '科', '忌'] as const;

/** The stars each stem transforms, in the order 禄, 权, 科, 忌, by stem index. */
const MUTAGEN_ROWS: readonly (readonly [string, string, string, string])[] = [
  ['廉贞', '破军', '武曲', '太阳'],
  ['天机', '天梁', '紫微', '太阴'],
  ['天同', '天机', '文昌', '廉贞'],
  ['太阴', '天同', '天机', '巨门'],
  ['贪狼', '太阴', '右弼', '天机'],
  ['武曲', '贪狼', '天梁', '文曲'],
  ['太阳', '武曲', '太阴', '天同'],
  ['巨门', '太阳', '文曲', '文昌'],
  ['天梁', '紫微', '左辅', '武曲'],
  ['破军', '巨门', '太阴', '贪狼'],
];

function stemIndexOf(stem: string): number {
  return (STEMS as readonly string[]).indexOf(stem);
}

/** The four stars a stem transforms, in the order 禄, 权, 科, 忌; empty texts for a non-stem. */
export function getMutagensByHeavenlyStem(stem: string): string[] {
  const row = MUTAGEN_ROWS[stemIndexOf(stem)];
  return row ? [...row] : ['', '', '', ''];
}

/** The transformation (禄, 权, 科 or 忌) a stem gives a star, or an empty text. */
export function getMutagen(starName: string, stem: string): string {
  const row = MUTAGEN_ROWS[stemIndexOf(stem)];
  if (!row) return '';
  const at = row.indexOf(starName);
  return at < 0 ? '' : MUTAGEN_KINDS[at]!;
}
