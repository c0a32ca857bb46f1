// qimenText, simplified Chinese: the reading composer's phrases. The terms
// and sentences are the analysis's own, so they are taken from its tables.
import {
  BAND_ADVICE,
  DOOR_INFO,
  PALACE_MEANING,
  PURPOSE_RULES,
  SPIRIT_INFO,
  STAR_INFO,
} from '../analysis';
import { KEYING_TABLE } from '../keying';
import type { QimenTextTable } from './schema';
import { KEYING_STEMS, QIMEN_PURPOSES, STAR_FEATURE_KEYS } from './schema';

const pairs = <T>(pick: (heaven: string, earth: string) => T): Record<string, T> =>
  Object.fromEntries(KEYING_STEMS.flatMap((h) => KEYING_STEMS.map((e) => [h + e, pick(h, e)] as const)));

const texts: QimenTextTable = {
  gongAdvice: { ...BAND_ADVICE },
  gongYi: { ...PALACE_MEANING },
  keyingName: pairs((h, e) => KEYING_TABLE[h]![e]!.name),
  keyingExplain: pairs((h, e) => KEYING_TABLE[h]![e]!.explain),
  keyingJiXiong: { ji: '吉', ping: '平', xiong: '凶' },
  menFeature: Object.fromEntries(Object.entries(DOOR_INFO).map(([door, info]) => [door, info.feature])),
  shenFeature: Object.fromEntries(Object.entries(SPIRIT_INFO).map(([spirit, info]) => [spirit, info.feature])),
  xingFeature: Object.fromEntries(STAR_FEATURE_KEYS.map((star) => [star, STAR_INFO[star]!.feature])),
  yongShenTip: Object.fromEntries(QIMEN_PURPOSES.map((p) => [p, PURPOSE_RULES[p]!.tip])),
  purpose: Object.fromEntries(QIMEN_PURPOSES.map((p) => [p, p])),
  gejuName: {
    deshi: '三奇得使',
    deshiWeiCi: '三奇得使',
    fanyin: '九星反吟',
    fuyin: '九星伏吟',
    jixing: '六仪击刑',
    rumu: '三奇入墓',
    wubuyu: '五不遇时',
  },
  tpl: {
    kongWang: '此宫值空亡，吉凶力量减半，所主之事易落空、宜实不宜虚。',
    menLinGong: '{{name}}临宫，{{feature}}。',
    menPo: '门迫(门克宫)，吉门减力、凶门更凶。',
    objGong: '宫',
    shenLinGong: '{{name}}临宫，{{feature}}。',
    subjMen: '门',
    subjXing: '星',
    xingRuGong: '{{name}}入宫，{{feature}}。',
    yiMa: '驿马临宫，主动象、变动、出行远行有利。',
    zongDuan_da_ji: '综断此宫大吉，可主动进取。',
    zongDuan_da_xiong: '综断此宫大凶，险阻重重，宜避其方、避其事。',
    zongDuan_ping: '综断此宫平平，按部就班、谨慎行事。',
    zongDuan_xiao_ji: '综断此宫小吉，稳步推进为宜。',
    zongDuan_xiao_xiong: '综断此宫小凶，多有阻碍，宜守不宜进。',
    relBiHe: '{{s}}与{{o}}比和，气势相通。',
    relKeChu: '{{s}}克{{o}}。',
    relKeRu: '{{o}}克{{s}}，受制不利。',
    relShengChu: '{{s}}生{{o}}，泄气耗力。',
    relShengRu: '{{o}}生{{s}}，得生有力。',
    tianDiPan: '天盘{{tian}}加地盘{{di}}。',
    tianDiPanKeYing: '天盘{{tian}}加地盘{{di}}，为「{{name}}」({{jiXiong}})，{{explain}}。',
    xingWithAlias: '{{name}}({{alias}})',
    sentenceJoin: ' ',
    gejuDeshi: '{{gongName}}宫{{tian}}奇得地盘{{di}}仪之使({{di}}为本旬{{benXun}}直符所乘之仪)，利于用事、有贵助。',
    gejuDeshiWeiCi:
      '{{gongName}}宫{{tian}}奇得地盘{{di}}仪之使({{di}}为本旬{{benXun}}直符所乘之仪)：本为「{{keyingName}}」之微疵，得本旬直符同临，转作吉论，可用之而吉。',
    gejuFanyin: '九星尽落对宫，主反复、动荡、事与愿违，谋为多变。',
    gejuFuyin: '九星各归本位，主静止、停滞、旧事重现，凡事宜守不宜动。',
    gejuJixing: '天盘{{tian}}仪加临{{gongName}}宫犯地支相刑，主刑伤、官非、疾病。',
    gejuKeying: '{{gongName}}宫天盘{{tian}}加地盘{{di}}：{{explain}}',
    gejuRumu: '{{tian}}奇入{{gongName}}宫之墓，吉不吉、凶不凶，所主之事无力、宜静。',
    gejuWubuyu: '时干{{timeGan}}克日干{{dayGan}}，为五不遇时，如临七杀，用事多不遂，宜谨慎择机。',
    sugBestGong: '全盘最有利在{{dir}}方({{gongName}}宫，{{jiXiongText}})，可多往此方位用事。',
    sugJiGe: '本盘见吉格：{{list}}，可借势而为。',
    sugXiongGe: '本盘见凶格：{{list}}，所涉之事尤须谨慎。',
    sugYongShen: '【用神】{{purpose}}取{{name}}为用，落{{dir}}方({{gongName}}宫)，状态{{jiXiongText}}。{{tip}}',
    sugZhiFu: '【值符】主事之贵，落{{dir}}方({{gongName}}宫)，该宫{{jiXiongText}}。{{advice}}',
    sugZhiShi: '【值使】主事之门，落{{dir}}方({{gongName}}宫)，该宫{{jiXiongText}}。{{advice}}',
    sugZhiShiSame: '【值使】主事之门，同落{{dir}}方({{gongName}}宫)，该宫{{jiXiongText}}。',
    gejuListJoin: '、',
    sugYongShenNoPurpose: '所问之事',
  },
};

export default texts;
