// Shensha (auxiliary stars) of one pillar within a natal chart. Each rule looks a
// value up in its own table, keyed by one of the chart's bases (year stem, year
// branch, month branch, day stem, day branch) or by the pillar itself.

import { isBranch, voidBranchesOf } from '../ganzhi';

type CharMap = Readonly<Record<string, string>>;
type ListMap = Readonly<Record<string, readonly string[]>>;

/** "子巳 丑庚 …": each token is a key character followed by its value character. */
function charMap(source: string): CharMap {
  const out: Record<string, string> = {};
  for (const token of source.split(' ')) {
    const [key, value] = [...token];
    out[key!] = value!;
  }
  return out;
}

/** "甲 丑未; 乙 申子; …": a key followed by the characters of its list. */
function listMap(source: string): ListMap {
  const out: Record<string, string[]> = {};
  for (const entry of source.split(';')) {
    const [key, values] = entry.trim().split(' ');
    out[key!] = [...values!];
  }
  return out;
}

/** "甲 己亥; 乙 壬午; …": a key followed by one pillar. */
function pillarMap(source: string): CharMap {
  const out: Record<string, string> = {};
  for (const entry of source.split(';')) {
    const [key, value] = entry.trim().split(' ');
    out[key!] = value!;
  }
  return out;
}

/** "亥子丑 寅; …": every character of a triad maps to the same value. */
function triadMap(source: string): CharMap {
  const out: Record<string, string> = {};
  for (const entry of source.split(';')) {
    const [keys, value] = entry.trim().split(' ');
    for (const key of keys!) out[key] = value!;
  }
  return out;
}

/** "庚申 寅卯辰; …": a pillar key followed by the characters of its list. */
const pillarListMap = listMap;

export const tiandes = charMap('子巳 丑庚 寅丁 卯申 辰壬 巳辛 午亥 未甲 申癸 酉寅 戌丙 亥乙');
export const yuedes = charMap('子壬 丑庚 寅丙 卯甲 辰壬 巳庚 午丙 未甲 申壬 酉庚 戌丙 亥甲');
export const tianyis = listMap('甲 丑未; 乙 申子; 丙 酉亥; 丁 酉亥; 戊 丑未; 己 申子; 庚 丑未; 辛 寅午; 壬 巳卯; 癸 巳卯');
export const huagai = listMap('未 亥卯未; 丑 巳酉丑; 戌 寅午戌; 辰 申子辰');
export const taiji = listMap('甲 子午; 乙 子午; 丙 卯酉; 丁 卯酉; 戊 辰戌丑未; 己 辰戌丑未; 庚 寅亥; 辛 寅亥; 壬 巳申; 癸 巳申');
export const yima = listMap('寅 申子辰; 亥 巳酉丑; 巳 亥卯未; 申 寅午戌');
export const wenchang = listMap('甲 巳午; 乙 巳午; 丙 申; 丁 酉; 戊 申; 己 酉; 庚 亥; 辛 子; 壬 寅; 癸 卯');
export const kuigang: readonly string[] = ['庚戌', '壬辰', '戊戌', '庚辰'];
export const guoyin = charMap('甲戌 乙亥 丙丑 丁寅 戊丑 己寅 庚辰 辛巳 壬未 癸申');
export const xuetang = pillarMap('甲 己亥; 乙 壬午; 丙 丙寅; 丁 丁酉; 戊 戊寅; 己 己酉; 庚 辛巳; 辛 甲子; 壬 甲申; 癸 乙卯');
export const ciguan = pillarMap('甲 庚寅; 乙 辛卯; 丙 乙巳; 丁 戊午; 戊 丁巳; 己 庚午; 庚 壬申; 辛 癸酉; 壬 癸亥; 癸 壬戌');
export const jiangxing = listMap('午 寅午戌; 酉 巳酉丑; 子 申子辰; 卯 亥卯未');
export const jinshen: readonly string[] = ['乙丑', '己巳', '癸酉'];
export const yangren = charMap('甲卯 乙辰 丙午 丁未 戊午 己未 庚酉 辛戌 壬子 癸丑');
export const tianluo = charMap('亥戌 戌亥');
export const diwang = charMap('辰巳 巳辰');
export const yinyang: readonly string[] = [
  '丙子', '丙午', '丁丑', '丁未', '戊寅', '戊申', '辛卯', '辛酉', '壬辰', '壬戌', '癸巳', '癸亥',
];
export const sifei = pillarListMap(
  '庚申 寅卯辰; 辛酉 寅卯辰; 壬子 巳午未; 癸亥 巳午未; 甲寅 申酉戌; 乙卯 申酉戌; 丙午 亥子丑; 丁巳 亥子丑',
);
export const jiesha = listMap('巳 申子辰; 申 亥卯未; 亥 寅午戌; 寅 巳酉丑');
export const jinyu = charMap('甲辰 乙巳 丙未 丁申 戊未 己申 庚戌 辛亥 壬丑 癸寅');
export const wangsheng = listMap('巳 寅午戌; 寅 亥卯未; 申 巳酉丑; 亥 申子辰');
export const taohua = listMap('酉 申子辰; 卯 寅午戌; 午 巳酉丑; 子 亥卯未');
export const fuxing = charMap('甲寅 乙丑 丙子 丁酉 戊申 己未 庚午 辛巳 壬辰 癸卯');
export const tianyi = charMap('子亥 丑子 寅丑 卯寅 辰卯 巳辰 午巳 未午 申未 酉申 戌酉 亥戌');
export const sangmen = charMap('子寅 丑卯 寅辰 卯巳 辰午 巳未 午申 未酉 申戌 酉亥 戌子 亥丑');
export const diaoke = charMap('子戌 丑亥 寅子 卯丑 辰寅 巳卯 午辰 未巳 申午 酉未 戌申 亥酉');
export const pima = charMap('子酉 丑戌 寅亥 卯子 辰丑 巳寅 午卯 未辰 申巳 酉午 戌未 亥申');
export const guchen = triadMap('亥子丑 寅; 寅卯辰 巳; 巳午未 申; 申酉戌 亥');
export const guashu = triadMap('亥子丑 戌; 寅卯辰 丑; 巳午未 辰; 申酉戌 未');
export const hongluan = charMap('子卯 丑寅 寅丑 卯子 辰亥 巳戌 午酉 未申 申未 酉午 戌巳 亥辰');
export const tianxi = charMap('子酉 丑申 寅未 卯午 辰巳 巳辰 午卯 未寅 申丑 酉子 戌亥 亥戌');
export const lushen = charMap('甲寅 乙卯 丙巳 丁午 戊巳 己午 庚申 辛酉 壬亥 癸子');

/** The 33 shensha names in rule order. */
export const SHENSHA_NAMES = [
  '天德贵人', '月德贵人', '天乙贵人', '华盖', '太极贵人', '驿马', '文昌贵人', '魁罡', '国印贵人', '学堂',
  '词馆', '将星', '金神', '羊刃', '天罗', '地网', '阴阳差错', '四废', '劫煞', '金舆', '亡神', '桃花',
  '福星贵人', '天医', '丧门', '吊客', '披麻', '孤辰', '寡宿', '红鸾', '天喜', '禄神', '空亡',
] as const;
export type ShenShaName = (typeof SHENSHA_NAMES)[number];

function lookup<V>(table: Readonly<Record<string, V>>, key: string): V | undefined {
  return Object.hasOwn(table, key) ? table[key] : undefined;
}

/** What one rule sees: the chart's bases, the pillar under test and its position. */
interface RuleInput {
  yearStem: string;
  yearBranch: string;
  monthBranch: string;
  dayStem: string;
  dayBranch: string;
  pillar: string;
  stem: string;
  branch: string;
  position: number;
}

type Rule = (c: RuleInput) => boolean;

const contains = (c: RuleInput, value: string | undefined): boolean =>
  value !== undefined && (value === c.stem || value === c.branch);
const listHas = (list: readonly string[] | undefined, ch: string): boolean => list?.includes(ch) ?? false;
// A rule on "the year or day branch" (or stem) holds if it holds for either base.
const byYearOrDayStem = (table: CharMap): Rule => (c) =>
  lookup(table, c.yearStem) === c.branch || lookup(table, c.dayStem) === c.branch;
const byYearOrDayBranch = (table: CharMap): Rule => (c) =>
  lookup(table, c.yearBranch) === c.branch || lookup(table, c.dayBranch) === c.branch;
const starOfTriad = (table: ListMap): Rule => (c) => {
  const triad = lookup(table, c.branch);
  return listHas(triad, c.yearBranch) || listHas(triad, c.dayBranch);
};
const pillarUnderStem = (table: CharMap): Rule => (c) =>
  lookup(table, c.yearStem) === c.pillar || lookup(table, c.dayStem) === c.pillar;

const RULES: readonly (readonly [ShenShaName, Rule])[] = [
  ['天德贵人', (c) => contains(c, lookup(tiandes, c.monthBranch))],
  ['月德贵人', (c) => contains(c, lookup(yuedes, c.monthBranch))],
  ['天乙贵人', (c) => listHas(lookup(tianyis, c.dayStem), c.branch)],
  ['华盖', (c) => listHas(lookup(huagai, c.branch), c.dayBranch)],
  ['太极贵人', (c) => listHas(lookup(taiji, c.dayStem), c.branch)],
  ['驿马', starOfTriad(yima)],
  [
    '文昌贵人',
    (c) => listHas(lookup(wenchang, c.yearStem), c.branch) || listHas(lookup(wenchang, c.dayStem), c.branch),
  ],
  ['魁罡', (c) => c.position === 3 && kuigang.includes(c.pillar)],
  ['国印贵人', byYearOrDayStem(guoyin)],
  ['学堂', pillarUnderStem(xuetang)],
  ['词馆', pillarUnderStem(ciguan)],
  ['将星', starOfTriad(jiangxing)],
  ['金神', (c) => (c.position === 3 || c.position === 4) && jinshen.includes(c.pillar)],
  ['羊刃', (c) => contains(c, lookup(yangren, c.dayStem))],
  ['天罗', byYearOrDayBranch(tianluo)],
  ['地网', byYearOrDayBranch(diwang)],
  ['阴阳差错', (c) => c.position === 3 && yinyang.includes(c.pillar)],
  ['四废', (c) => c.position === 3 && listHas(lookup(sifei, c.pillar), c.monthBranch)],
  ['劫煞', starOfTriad(jiesha)],
  ['金舆', (c) => lookup(jinyu, c.dayStem) === c.branch],
  ['亡神', starOfTriad(wangsheng)],
  ['桃花', starOfTriad(taohua)],
  ['福星贵人', byYearOrDayStem(fuxing)],
  ['天医', (c) => lookup(tianyi, c.monthBranch) === c.branch],
  ['丧门', byYearOrDayBranch(sangmen)],
  ['吊客', byYearOrDayBranch(diaoke)],
  ['披麻', byYearOrDayBranch(pima)],
  ['孤辰', (c) => lookup(guchen, c.yearBranch) === c.branch],
  ['寡宿', (c) => lookup(guashu, c.yearBranch) === c.branch],
  ['红鸾', (c) => lookup(hongluan, c.yearBranch) === c.branch],
  ['天喜', (c) => lookup(tianxi, c.yearBranch) === c.branch],
  ['禄神', (c) => lookup(lushen, c.dayStem) === c.branch],
  [
    '空亡',
    // The void pair of an unreadable pillar is the placeholder, so test real branches only.
    (c) =>
      isBranch(c.branch) &&
      ([...voidBranchesOf(c.yearStem, c.yearBranch)].includes(c.branch) ||
        [...voidBranchesOf(c.dayStem, c.dayBranch)].includes(c.branch)),
  ],
];

/** Removes all white space and splits into Unicode characters. */
function chartChars(chart: string): string[] {
  return [...(/\s/u.test(chart) ? chart.replace(/\s+/gu, '') : chart)];
}

/**
 * Shensha carried by `pillar` (stem then branch) in the natal chart `chart`
 * (eight characters, year to hour). Position 1-4 is year, month, day, hour;
 * 5 and above any other column. The hour pillar of the chart is never read.
 */
export function shenShaOf(chart: string, pillar: string, pillarIndex = 5): ShenShaName[] {
  const c = chartChars(chart);
  const p = [...pillar];
  if (c.length < 8 || p.length !== 2) return [];
  const input: RuleInput = {
    yearStem: c[0]!,
    yearBranch: c[1]!,
    monthBranch: c[3]!,
    dayStem: c[4]!,
    dayBranch: c[5]!,
    pillar,
    stem: p[0]!,
    branch: p[1]!,
    position: pillarIndex,
  };
  const names: ShenShaName[] = [];
  for (const [name, rule] of RULES) if (rule(input)) names.push(name);
  return names;
}
