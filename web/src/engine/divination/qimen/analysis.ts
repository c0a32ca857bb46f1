// Judgements over a finished qimen chart: a score and verdict per palace,
// the notable patterns, and a short reading for the question's purpose.
// Every text is simplified Chinese; other languages rebuild the sentences
// from the structured fields through the qimenText namespace.
import type { KeyingClass } from './keying';
import { KEYING_TABLE, NOTABLE_KEYING } from './keying';
import type { ElementCode, PalaceId, Plate } from './tables';
import {
  PALACE_IDS,
  PALACE_INFO,
  QIYI_ORDER,
  STAR_BY_PALACE,
  XUN_HEAD_STEM,
  xunHeadOf,
} from './tables';

export const ELEMENT_GENERATES: Readonly<Record<ElementCode, ElementCode>> = {
  mu: 'huo', huo: 'tu', tu: 'jin', jin: 'shui', shui: 'mu',
};
export const ELEMENT_CONTROLS: Readonly<Record<ElementCode, ElementCode>> = {
  mu: 'tu', tu: 'shui', shui: 'huo', huo: 'jin', jin: 'mu',
};
export const ELEMENT_NAMES: Readonly<Record<ElementCode, string>> = { mu: '木', huo: '火', tu: '土', jin: '金', shui: '水' };

export type ElementRelation = '' | '比和' | '生出' | '生入' | '克出' | '克入';

export function controlsElement(a: string | undefined, b: string | undefined): boolean {
  return !!a && !!b && ELEMENT_CONTROLS[a as ElementCode] === b;
}

export function elementRelation(a: string | undefined, b: string | undefined): ElementRelation {
  if (!a || !b) return '';
  if (a === b) return '比和';
  if (ELEMENT_GENERATES[a as ElementCode] === b) return '生出';
  if (ELEMENT_GENERATES[b as ElementCode] === a) return '生入';
  if (ELEMENT_CONTROLS[a as ElementCode] === b) return '克出';
  if (ELEMENT_CONTROLS[b as ElementCode] === a) return '克入';
  return '';
}

export const STEM_ELEMENT: Readonly<Record<string, ElementCode>> = {
  甲: 'mu', 乙: 'mu', 丙: 'huo', 丁: 'huo', 戊: 'tu', 己: 'tu', 庚: 'jin', 辛: 'jin', 壬: 'shui', 癸: 'shui',
};
export const YANG_STEMS: readonly string[] = ['甲', '丙', '戊', '庚', '壬'];

export type JiXiongType = 'ji' | 'xiong' | 'ping';

export const STAR_INFO: Readonly<Record<string, { element: ElementCode; alias: string; feature: string }>> = {
  天蓬: { element: 'shui', alias: '贪狼', feature: '主智慧、口才、机变' },
  天芮: { element: 'tu', alias: '巨门', feature: '主稳重、忠厚、坚韧，亦主疾病' },
  天冲: { element: 'mu', alias: '禄存', feature: '主冲击、变化、快速' },
  天辅: { element: 'mu', alias: '文曲', feature: '主扶助、文书、辅佐' },
  天禽: { element: 'tu', alias: '廉贞', feature: '中宫之星，主枢纽、核心' },
  天心: { element: 'jin', alias: '武曲', feature: '主决断、医药、果决' },
  天柱: { element: 'jin', alias: '破军', feature: '主坚固、口舌、破耗' },
  天任: { element: 'tu', alias: '左辅', feature: '主责任、稳实、田产' },
  天英: { element: 'huo', alias: '右弼', feature: '主才华、显贵，亦主血光' },
  // 天禽 of the centre lodges with 天芮 and travels with it: the pair scores
  // and reads as 天芮 (earth, 巨门), so the palace it lands on is judged
  // like any other and its star sentence stays whole.
  禽芮: { element: 'tu', alias: '巨门', feature: '天禽寄坤随天芮而行，主稳重、忠厚、坚韧，亦主疾病' },
};

export const DOOR_INFO: Readonly<Record<string, { element: ElementCode; type: JiXiongType; feature: string }>> = {
  休门: { element: 'shui', type: 'ji', feature: '吉门，主休养安宁，宜休息谒贵' },
  生门: { element: 'tu', type: 'ji', feature: '吉门，主生发财喜，宜求财开张' },
  伤门: { element: 'mu', type: 'xiong', feature: '凶门，主伤损疾病，宜捕猎索债' },
  杜门: { element: 'mu', type: 'xiong', feature: '凶门，主阻塞隐避，宜躲藏防守' },
  景门: { element: 'huo', type: 'ping', feature: '中平之门(不入开休生三吉)，主文书光明，宜考试献策' },
  死门: { element: 'tu', type: 'xiong', feature: '凶门，主死丧停滞，宜吊丧断事' },
  惊门: { element: 'jin', type: 'xiong', feature: '凶门，主惊恐口舌，宜诉讼擒拿' },
  开门: { element: 'jin', type: 'ji', feature: '吉门，主通达开拓，宜开业出行' },
};

export const SPIRIT_INFO: Readonly<Record<string, { type: 'ji' | 'xiong'; feature: string }>> = {
  值符: { type: 'ji', feature: '贵神，主贵人福庆' },
  腾蛇: { type: 'xiong', feature: '凶神，主虚惊怪异、口舌' },
  太阴: { type: 'ji', feature: '吉神，主暗助阴贵、谋密' },
  六合: { type: 'ji', feature: '吉神，主和合婚姻、中介' },
  白虎: { type: 'xiong', feature: '凶神，主凶伤道路、争斗' },
  玄武: { type: 'xiong', feature: '凶神，主盗贼欺诈、暗昧' },
  九地: { type: 'ji', feature: '吉神，主柔顺稳固、藏纳' },
  九天: { type: 'ji', feature: '吉神，主高远扬名、出行' },
};

export const PALACE_MEANING: Readonly<Record<PalaceId, string>> = {
  '1': '坎宫主水，关乎事业、财源、流动、隐秘。',
  '2': '坤宫主土，关乎婚姻、母亲、田宅、众人。',
  '3': '震宫主木，关乎创业、动作、长男、惊扰。',
  '4': '巽宫主木，关乎文书、女子、风评、出行。',
  '5': '中宫为枢，统领八方，关乎自身、核心。',
  '6': '乾宫主金，关乎父亲、权威、官贵、远行。',
  '7': '兑宫主金，关乎口舌、沟通、少女、毁折。',
  '8': '艮宫主土，关乎阻隔、变化、少男、田产。',
  '9': '离宫主火，关乎名声、文书、眼目、光明。',
};

export const JIXING_PALACE: Readonly<Record<string, PalaceId>> = { 戊: '3', 己: '2', 庚: '8', 辛: '9', 壬: '4', 癸: '4' };
export const RU_MU_PALACE: Readonly<Record<string, PalaceId>> = { 乙: '2', 丙: '6', 丁: '6' };
export const QI_SHI_PAIRS: readonly string[] = ['乙己', '乙辛', '丙戊', '丙庚', '丁壬', '丁癸'];
export const WEI_CI_PAIRS: readonly string[] = ['乙辛', '丙庚', '丁癸'];

export const STAR_HOME_PALACE: Readonly<Record<string, PalaceId>> = {
  ...Object.fromEntries(PALACE_IDS.map((id) => [STAR_BY_PALACE[id], id])),
  禽芮: '2',
};

export const OPPOSITE_PALACE: Readonly<Record<string, PalaceId>> = {
  '1': '9', '9': '1', '2': '8', '8': '2', '3': '7', '7': '3', '4': '6', '6': '4',
};
export const OUTER_PALACES: readonly PalaceId[] = ['1', '2', '3', '4', '6', '7', '8', '9'];

export type Band = 'da_ji' | 'xiao_ji' | 'ping' | 'xiao_xiong' | 'da_xiong';

export const BAND_TEXT: Readonly<Record<Band, string>> = {
  da_ji: '大吉', xiao_ji: '小吉', ping: '平', xiao_xiong: '小凶', da_xiong: '大凶',
};
export const JIXIONG_TEXT: Readonly<Record<JiXiongType, string>> = { ji: '吉', xiong: '凶', ping: '平' };
export const BAND_ADVICE: Readonly<Record<Band, string>> = {
  da_ji: '可借此宫之势主动进取。',
  xiao_ji: '此宫可稳步借力。',
  ping: '此宫平平，按部就班即可。',
  xiao_xiong: '此宫多阻，宜守不宜进。',
  da_xiong: '此宫险阻，宜避其方、避其事。',
};
const BAND_CONCLUSION: Readonly<Record<Band, string>> = {
  da_ji: '综断此宫大吉，可主动进取。',
  xiao_ji: '综断此宫小吉，稳步推进为宜。',
  ping: '综断此宫平平，按部就班、谨慎行事。',
  xiao_xiong: '综断此宫小凶，多有阻碍，宜守不宜进。',
  da_xiong: '综断此宫大凶，险阻重重，宜避其方、避其事。',
};

export function xunStemOf(ganzhi: string): string {
  return ganzhi ? XUN_HEAD_STEM[xunHeadOf(ganzhi)] ?? '' : '';
}

export type YongShenKind = 'men' | 'shen' | 'xing' | 'gan';

export interface PurposeRule {
  items: readonly { kind: YongShenKind; name: string }[];
  tip: string;
}

export const PURPOSE_RULES: Readonly<Record<string, PurposeRule>> = {
  事业: { items: [{ kind: 'men', name: '开门' }, { kind: 'shen', name: '值符' }], tip: '事业看开门、值符所临之宫；宫吉门旺则升迁顺遂。' },
  财运: { items: [{ kind: 'men', name: '生门' }, { kind: 'gan', name: '戊' }], tip: '求财看生门、戊(财星)所临之宫；逢生旺、忌空亡入墓。' },
  婚姻: { items: [{ kind: 'shen', name: '六合' }, { kind: 'gan', name: '乙' }], tip: '婚姻看六合、乙(婚星)所临之宫；逢吉门相生为成。' },
  健康: { items: [{ kind: 'xing', name: '天心' }, { kind: 'men', name: '生门' }], tip: '疾病看天心(医)、生门(生气)所临之宫；忌天芮、死门。' },
  学业: { items: [{ kind: 'xing', name: '天辅' }, { kind: 'men', name: '景门' }], tip: '考学看天辅(文)、景门(文书)所临之宫；逢吉则名扬。' },
  出行: { items: [{ kind: 'men', name: '开门' }, { kind: 'gan', name: '驿马' }], tip: '出行看开门、驿马所临之宫；忌伤门、杜门。' },
  失物: { items: [{ kind: 'shen', name: '玄武' }], tip: '失物盗贼看玄武所临之宫；其方位为线索所在。' },
};

export interface KeYing {
  name: string;
  jiXiong: KeyingClass;
  explain: string;
  tianGan: string;
  diGan: string;
}

export interface PalaceAnalysis {
  gongNumber: string;
  gongName: string;
  direction: string;
  element: string;
  xing: string;
  xingAlias: string;
  xingFeature: string;
  men: string;
  menFeature: string;
  shen: string;
  shenFeature: string;
  tianGan: string;
  diGan: string;
  anGan: string;
  xingGongRel: ElementRelation;
  menGongRel: ElementRelation;
  menPo: boolean;
  keYing: KeYing | null;
  kongWang: boolean;
  yiMa: boolean;
  score: number;
  jiXiong: Band;
  jiXiongText: string;
  explain: string;
}

export type GeJuKind = 'keying' | 'deshi' | 'deshiWeiCi' | 'jixing' | 'rumu' | 'wubuyu' | 'fuyin' | 'fanyin';

export interface GeJu {
  name: string;
  jiXiong: string;
  gong?: string;
  explain: string;
  kind: GeJuKind;
  gongName?: string;
  tianGan?: string;
  diGan?: string;
  benXun?: string;
  dayGan?: string;
  timeGan?: string;
}

export interface PalaceSummary {
  gong: string;
  gongName: string;
  direction: string;
  jiXiong: string;
  jiXiongText: string;
}

export interface YongShen extends PalaceSummary {
  name: string;
  matter: string;
  tip: string;
}

export interface QimenReading {
  zhiFu: PalaceSummary | null;
  zhiShi: PalaceSummary | null;
  bestGong: string;
  yongShen: YongShen | null;
  suggestions: string[];
}

/** The chart fields the analysis reads. */
export interface AnalysablePan {
  siZhu: { day: string; time: string };
  diPan: Plate;
  tianPan: Plate;
  anGan: Plate;
  jiuXing: Plate;
  baMen: Plate;
  baShen: Plate;
  kongWangGong: readonly string[];
  maStar: { zhi: string; gong: string } | null;
  zhiFuGong: string;
  zhiShiGong: string;
  purpose?: string;
}

export function keYingOf(tian: string, di: string): KeYing | undefined {
  const t = tian === '甲' ? '戊' : tian;
  const d = di === '甲' ? '戊' : di;
  const record = KEYING_TABLE[t]?.[d];
  if (!record) return undefined;
  return { name: record.name, jiXiong: record.jiXiong, explain: record.explain, tianGan: tian, diGan: di };
}

export function scoreBand(score: number): Band {
  if (score >= 2.5) return 'da_ji';
  if (score >= 1) return 'xiao_ji';
  if (score > -1) return 'ping';
  if (score > -2.5) return 'xiao_xiong';
  return 'da_xiong';
}

export function relationSentence(rel: string, a: string, b: string): string {
  switch (rel) {
    case '比和':
      return `${a}与${b}比和，气势相通`;
    case '生入':
      return `${b}生${a}，得生有力`;
    case '生出':
      return `${a}生${b}，泄气耗力`;
    case '克出':
      return `${a}克${b}`;
    case '克入':
      return `${b}克${a}，受制不利`;
    default:
      return '';
  }
}

const STAR_SCORE: Partial<Record<ElementRelation, number>> = { 生入: 1, 比和: 0.5, 克入: -1, 生出: 0.5, 克出: 0 };
const DOOR_SCORE: Partial<Record<ElementRelation, number>> = { 克出: -2, 克入: -1, 生入: 1, 比和: 1, 生出: 0.5 };
const TYPE_SCORE: Readonly<Record<string, number>> = { ji: 1, xiong: -1, ping: 0 };
const KEYING_SCORE: Readonly<Record<KeyingClass, number>> = { ji: 1.5, xiong: -1.5, ping: 0 };

export function analyzePalace(p: PalaceId, pan: AnalysablePan): PalaceAnalysis {
  const info = PALACE_INFO[p];
  const xing = pan.jiuXing[p];
  const men = pan.baMen[p];
  const shen = pan.baShen[p];
  const star = STAR_INFO[xing];
  const door = DOOR_INFO[men];
  const spirit = SPIRIT_INFO[shen];
  let score = 0;
  score += door ? TYPE_SCORE[door.type]! : 0;
  score += spirit ? TYPE_SCORE[spirit.type]! : 0;
  const xingGongRel = elementRelation(star?.element, info.element);
  score += STAR_SCORE[xingGongRel] ?? 0;
  const menGongRel = elementRelation(door?.element, info.element);
  score += DOOR_SCORE[menGongRel] ?? 0;
  const menPo = menGongRel === '克出';
  const keYing = keYingOf(pan.tianPan[p], pan.diPan[p]) ?? null;
  if (keYing) score += KEYING_SCORE[keYing.jiXiong];
  const kongWang = pan.kongWangGong.includes(p);
  if (kongWang) score *= 0.5;
  const band = scoreBand(score);
  const analysis: Omit<PalaceAnalysis, 'explain'> = {
    gongNumber: p,
    gongName: info.name,
    direction: info.direction,
    element: info.element,
    xing,
    xingAlias: star?.alias ?? '',
    xingFeature: star?.feature ?? '',
    men,
    menFeature: door?.feature ?? '',
    shen,
    shenFeature: spirit?.feature ?? '',
    tianGan: pan.tianPan[p],
    diGan: pan.diPan[p],
    anGan: pan.anGan[p],
    xingGongRel,
    menGongRel,
    menPo,
    keYing,
    kongWang,
    yiMa: !!pan.maStar && pan.maStar.gong === p,
    score,
    jiXiong: band,
    jiXiongText: BAND_TEXT[band],
  };
  return { ...analysis, explain: explainPalace(analysis) };
}

export function explainPalace(a: Omit<PalaceAnalysis, 'explain'>): string {
  const parts: string[] = [PALACE_MEANING[a.gongNumber as PalaceId] ?? ''];
  if (a.xing) parts.push(`${a.xing}${a.xingAlias ? `(${a.xingAlias})` : ''}入宫，${a.xingFeature}。`);
  if (a.men) parts.push(`${a.men}临宫，${a.menFeature}。`);
  if (a.shen) parts.push(`${a.shen}临宫，${a.shenFeature}。`);
  if (a.tianGan && a.diGan) {
    let text = `天盘${a.tianGan}加地盘${a.diGan}`;
    if (a.keYing) text += `，为「${a.keYing.name}」(${JIXIONG_TEXT[a.keYing.jiXiong]})，${a.keYing.explain}`;
    parts.push(`${text}。`);
  }
  const star = relationSentence(a.xingGongRel, '星', '宫');
  if (star) parts.push(`${star}。`);
  if (a.menPo) parts.push('门迫(门克宫)，吉门减力、凶门更凶。');
  else {
    const door = relationSentence(a.menGongRel, '门', '宫');
    if (door) parts.push(`${door}。`);
  }
  if (a.kongWang) parts.push('此宫值空亡，吉凶力量减半，所主之事易落空、宜实不宜虚。');
  if (a.yiMa) parts.push('驿马临宫，主动象、变动、出行远行有利。');
  parts.push(BAND_CONCLUSION[a.jiXiong]);
  return parts.join(' ');
}

const isQi = (stem: string) => stem === '乙' || stem === '丙' || stem === '丁';
const isYi = (stem: string) => QIYI_ORDER.slice(0, 6).includes(stem);

export function findGeJu(pan: AnalysablePan): GeJu[] {
  const found: GeJu[] = [];
  const benXun = xunHeadOf(pan.siZhu.time);
  const xunStem = xunStemOf(pan.siZhu.time);
  for (const m of OUTER_PALACES) {
    const p = pan.tianPan[m];
    const t = pan.diPan[m];
    const pair = p + t;
    const gongName = PALACE_INFO[m].name;
    const deshi = QI_SHI_PAIRS.includes(pair) && t === xunStem;
    const weiCi = deshi && WEI_CI_PAIRS.includes(pair);
    const y = keYingOf(p, t);
    if (y && NOTABLE_KEYING.includes(y.name) && !weiCi) {
      found.push({
        name: y.name,
        jiXiong: y.jiXiong,
        gong: m,
        explain: `${gongName}宫天盘${p}加地盘${t}：${y.explain}`,
        kind: 'keying',
        gongName,
        tianGan: p,
        diGan: t,
      });
    }
    if (deshi) {
      const head = `${gongName}宫${p}奇得地盘${t}仪之使(${t}为本旬${benXun}直符所乘之仪)`;
      found.push({
        name: '三奇得使',
        jiXiong: 'ji',
        gong: m,
        explain: weiCi
          ? `${head}：本为「${y?.name ?? ''}」之微疵，得本旬直符同临，转作吉论，可用之而吉。`
          : `${head}，利于用事、有贵助。`,
        kind: weiCi ? 'deshiWeiCi' : 'deshi',
        gongName,
        tianGan: p,
        diGan: t,
        benXun,
      });
    }
    if (isYi(p) && JIXING_PALACE[p] === m) {
      found.push({
        name: '六仪击刑',
        jiXiong: 'xiong',
        gong: m,
        explain: `天盘${p}仪加临${gongName}宫犯地支相刑，主刑伤、官非、疾病。`,
        kind: 'jixing',
        gongName,
        tianGan: p,
      });
    }
    if (isQi(p) && RU_MU_PALACE[p] === m) {
      found.push({
        name: '三奇入墓',
        jiXiong: 'xiong',
        gong: m,
        explain: `${p}奇入${gongName}宫之墓，吉不吉、凶不凶，所主之事无力、宜静。`,
        kind: 'rumu',
        gongName,
        tianGan: p,
      });
    }
  }
  const dayGan = pan.siZhu.day.charAt(0);
  const timeGan = pan.siZhu.time.charAt(0);
  if (
    controlsElement(STEM_ELEMENT[timeGan], STEM_ELEMENT[dayGan]) &&
    YANG_STEMS.includes(timeGan) === YANG_STEMS.includes(dayGan)
  ) {
    found.push({
      name: '五不遇时',
      jiXiong: 'xiong',
      explain: `时干${timeGan}克日干${dayGan}，为五不遇时，如临七杀，用事多不遂，宜谨慎择机。`,
      kind: 'wubuyu',
      dayGan,
      timeGan,
    });
  }
  let home = 0;
  let opposite = 0;
  for (const m of OUTER_PALACES) {
    const starHome = STAR_HOME_PALACE[pan.jiuXing[m]];
    if (starHome === m) home += 1;
    if (starHome !== undefined && starHome === OPPOSITE_PALACE[m]) opposite += 1;
  }
  if (home >= 8) {
    found.push({
      name: '九星伏吟',
      jiXiong: 'xiong',
      explain: '九星各归本位，主静止、停滞、旧事重现，凡事宜守不宜动。',
      kind: 'fuyin',
    });
  } else if (opposite >= 8) {
    found.push({
      name: '九星反吟',
      jiXiong: 'xiong',
      explain: '九星尽落对宫，主反复、动荡、事与愿违，谋为多变。',
      kind: 'fanyin',
    });
  }
  return found;
}

export function palaceOfYongShen(pan: AnalysablePan, item: { kind: YongShenKind; name: string }): string {
  if (item.kind === 'gan' && item.name === '驿马') return pan.maStar?.gong ?? '';
  const plate = { men: pan.baMen, shen: pan.baShen, xing: pan.jiuXing, gan: pan.tianPan }[item.kind];
  return PALACE_IDS.find((id) => plate[id] === item.name) ?? '';
}

export function palaceSummary(gong: string, palaces: Readonly<Record<string, PalaceAnalysis>>): PalaceSummary | undefined {
  const a = palaces[gong];
  if (!a) return undefined;
  return { gong: a.gongNumber, gongName: a.gongName, direction: a.direction, jiXiong: a.jiXiong, jiXiongText: a.jiXiongText };
}

function distinctNames(entries: readonly GeJu[], cls: string): string[] {
  return [...new Set(entries.filter((g) => g.jiXiong === cls).map((g) => g.name))];
}

export function readQimen(
  pan: AnalysablePan,
  palaces: Readonly<Record<string, PalaceAnalysis>>,
  geju: readonly GeJu[],
): QimenReading {
  const zhiFu = palaceSummary(pan.zhiFuGong, palaces) ?? null;
  const zhiShi = palaceSummary(pan.zhiShiGong, palaces) ?? null;
  const matter = pan.purpose ? pan.purpose : '综合';
  let bestGong = '';
  let bestScore = -Infinity;
  for (const id of PALACE_IDS) {
    const a = palaces[id];
    if (a && a.score > bestScore) {
      bestScore = a.score;
      bestGong = id;
    }
  }
  let yongShen: YongShen | null = null;
  const rule = Object.prototype.hasOwnProperty.call(PURPOSE_RULES, matter) ? PURPOSE_RULES[matter] : undefined;
  if (rule) {
    for (const item of rule.items) {
      const gong = palaceOfYongShen(pan, item);
      if (!gong) continue;
      const a = palaces[gong];
      const info = PALACE_INFO[gong as PalaceId];
      yongShen = {
        name: item.name,
        gong,
        gongName: a?.gongName ?? info?.name ?? '',
        direction: a?.direction ?? info?.direction ?? '',
        jiXiong: a?.jiXiong ?? 'ping',
        jiXiongText: a?.jiXiongText ?? '平',
        matter,
        tip: rule.tip,
      };
      break;
    }
  }
  const suggestions: string[] = [];
  if (zhiFu) {
    suggestions.push(`【值符】主事之贵，落${zhiFu.direction}方(${zhiFu.gongName}宫)，该宫${zhiFu.jiXiongText}。${BAND_ADVICE[zhiFu.jiXiong as Band] ?? ''}`);
  }
  if (zhiShi) {
    if (zhiFu && zhiFu.gong === zhiShi.gong) {
      suggestions.push(`【值使】主事之门，同落${zhiShi.direction}方(${zhiShi.gongName}宫)，该宫${zhiShi.jiXiongText}。`);
    } else {
      suggestions.push(`【值使】主事之门，落${zhiShi.direction}方(${zhiShi.gongName}宫)，该宫${zhiShi.jiXiongText}。${BAND_ADVICE[zhiShi.jiXiong as Band] ?? ''}`);
    }
  }
  const best = bestGong ? palaces[bestGong] : undefined;
  if (best) suggestions.push(`全盘最有利在${best.direction}方(${best.gongName}宫，${best.jiXiongText})，可多往此方位用事。`);
  if (yongShen) {
    suggestions.push(
      `【用神】${matter}取${yongShen.name}为用，落${yongShen.direction}方(${yongShen.gongName}宫)，状态${yongShen.jiXiongText}。${yongShen.tip}`,
    );
  }
  const good = distinctNames(geju, 'ji');
  if (good.length > 0) suggestions.push(`本盘见吉格：${good.join('、')}，可借势而为。`);
  const bad = distinctNames(geju, 'xiong');
  if (bad.length > 0) suggestions.push(`本盘见凶格：${bad.join('、')}，所涉之事尤须谨慎。`);
  return { zhiFu, zhiShi, bestGong, yongShen, suggestions };
}

export function analyzeQimen(pan: AnalysablePan): {
  jiuGongAnalysis: Record<PalaceId, PalaceAnalysis>;
  geju: GeJu[];
  analysis: QimenReading;
} {
  const jiuGongAnalysis = Object.fromEntries(PALACE_IDS.map((id) => [id, analyzePalace(id, pan)])) as Record<
    PalaceId,
    PalaceAnalysis
  >;
  const geju = findGeJu(pan);
  return { jiuGongAnalysis, geju, analysis: readQimen(pan, jiuGongAnalysis, geju) };
}
