import { describe, expect, it } from 'vitest';
import { GROWTH_STAGES, NAYIN_NAMES, STEMS, BRANCHES, TEN_GODS, ELEMENTS, DAY_MASTER } from '../ganzhi';
import {
  KOREAN_GROWTH_STAGES,
  KOREAN_NAYIN,
  KOREAN_SHENSHA,
  KOREAN_SOLAR_TERMS,
  KOREAN_TEN_GODS,
  RELATION_WORDS,
  localizeElement,
  localizeGanZhi,
  localizeGrowthStage,
  localizeNayin,
  localizeRelation,
  localizeSeasonState,
  localizeShenSha,
  localizeSolarTerm,
  localizeTenGod,
  toTraditional,
  type Language,
} from './localize';
import { SEASON_STATES } from './relations';
import { SHENSHA_NAMES } from './shensha';
import { SIMPLIFIED_ONLY } from './simplified-only.fixture';

const SOLAR_TERMS = Object.keys(KOREAN_SOLAR_TERMS);

describe('term localisation', () => {
  it.each<[string, (t: string, l: Language) => string, string, Language, string]>([
    ['ten god', localizeTenGod, '杀', 'ko', '칠살'],
    ['ten god', localizeTenGod, '杀', 'zh-Hant', '七殺'],
    ['ten god', localizeTenGod, '枭', 'en', '偏印'],
    ['ten god', localizeTenGod, DAY_MASTER, 'en', '日主'],
    ['ten god', localizeTenGod, DAY_MASTER, 'ko', '일간'],
    ['ten god', localizeTenGod, '\u2014', 'ko', '\u2014'],
    ['growth stage', localizeGrowthStage, '建', 'zh-Hans', '临官'],
    ['growth stage', localizeGrowthStage, '建', 'zh-Hant', '臨官'],
    ['growth stage', localizeGrowthStage, '冠带', 'ko', '관대'],
    ['growth stage', localizeGrowthStage, '冠带', 'zh-Hant', '冠帶'],
    ['shensha', localizeShenSha, '红鸾', 'zh-Hant', '紅鸞'],
    ['shensha', localizeShenSha, '驿马', 'zh-Hant', '驛馬'],
    ['shensha', localizeShenSha, '丧门', 'ko', '상문'],
    ['shensha', localizeShenSha, '丧门', 'th', '丧门'],
    ['Na Yin', localizeNayin, '山头火', 'zh-Hant', '山頭火'],
    ['Na Yin', localizeNayin, '佛灯火', 'ko', '복등화'],
    ['element', localizeElement, '火', 'zh-Hant', '火'],
    ['element', localizeElement, '火', 'ko', '화'],
    ['solar term', localizeSolarTerm, '惊蛰', 'zh-Hant', '驚蟄'],
    ['solar term', localizeSolarTerm, '谷雨', 'zh-Hant', '穀雨'],
    ['solar term', localizeSolarTerm, '处暑', 'ko', '처서'],
    ['solar term', localizeSolarTerm, '处暑', 'ja', '处暑'],
    ['season state', localizeSeasonState, '囚', 'ko', '수'],
    ['stem and branch', localizeGanZhi, '辛酉', 'ko', '신유'],
    ['stem and branch', localizeGanZhi, '申', 'ko', '신'],
    ['stem and branch', localizeGanZhi, '辛酉', 'zh-Hant', '辛酉'],
  ])('%s %s in %s is %s', (_kind, fn, term, language, want) => {
    expect(fn(term, language)).toBe(want);
  });

  it('has a Korean form for every term of each kind', () => {
    expect(Object.keys(KOREAN_TEN_GODS)).toEqual([...TEN_GODS, DAY_MASTER]);
    expect(Object.keys(KOREAN_GROWTH_STAGES)).toEqual([...GROWTH_STAGES]);
    expect(Object.keys(KOREAN_SHENSHA)).toEqual([...SHENSHA_NAMES]);
    expect(Object.keys(KOREAN_NAYIN)).toEqual([...NAYIN_NAMES]);
    expect(SOLAR_TERMS).toHaveLength(24);
  });
});

describe('localizeRelation', () => {
  it.each<[string, Language, string]>([
    ['子丑合', 'en', '子丑 · Combination'],
    ['子丑合', 'es', '子丑 · Combinación'],
    ['子丑合', 'ko', '자축합'],
    ['子丑合', 'th', '子丑 · รวม'],
    ['申子辰三合', 'en', '申子辰 · Triple combination'],
    ['子未害(穿)', 'en', '子未 · Harm'],
    ['子未害(穿)', 'ko', '자미해(천)'],
    ['寅申相冲', 'zh-Hant', '寅申相沖'],
    ['申酉戌三会', 'zh-Hant', '申酉戌三會'],
    ['午午自刑', 'en', '午午 · Self-punishment'],
    ['午午自刑', 'es', '午午 · Autocastigo'],
    ['午午自刑', 'ko', '오오자형'],
    ['午午自刑', 'ja', '午午自刑'],
    ['午午自刑', 'zh-Hans', '午午自刑'],
    ['甲己相合', 'en', '甲己 · Combination'],
    ['寅巳申三刑', 'th', '寅巳申 · สามโทษ'],
    ['寅辰拱会', 'es', '寅辰 · Reunión arqueada'],
  ])('%s in %s is %s', (text, language, want) => {
    expect(localizeRelation(text, language)).toBe(want);
  });

  it('covers every relation word in every translated language', () => {
    for (const w of RELATION_WORDS) {
      expect(localizeRelation('子' + w.word, 'ko')).toBe('자' + w.ko);
      for (const language of ['en', 'es', 'th'] as const) {
        expect(localizeRelation('子' + w.word, language)).toBe('子 · ' + w[language]);
      }
    }
  });
});

describe('traditional script', () => {
  const relationTexts = [
    '子丑合', '申子辰三合', '亥卯半合', '申辰拱合', '亥子丑三会', '申戌拱会', '寅申相冲', '寅丑暗合', '子酉破',
    '子未害(穿)', '巳申刑', '寅巳申三刑', '午午自刑', '甲己相合', '甲庚相冲',
  ];
  const terms: [string, (t: string) => string][] = [
    ...[...TEN_GODS, DAY_MASTER].map((t) => [t, (x: string) => localizeTenGod(x, 'zh-Hant')] as [string, (t: string) => string]),
    ...[...GROWTH_STAGES, '建'].map((t) => [t, (x: string) => localizeGrowthStage(x, 'zh-Hant')] as [string, (t: string) => string]),
    ...SHENSHA_NAMES.map((t) => [t, (x: string) => localizeShenSha(x, 'zh-Hant')] as [string, (t: string) => string]),
    ...NAYIN_NAMES.map((t) => [t, (x: string) => localizeNayin(x, 'zh-Hant')] as [string, (t: string) => string]),
    ...SOLAR_TERMS.map((t) => [t, (x: string) => localizeSolarTerm(x, 'zh-Hant')] as [string, (t: string) => string]),
    ...SEASON_STATES.map((t) => [t, (x: string) => localizeSeasonState(x, 'zh-Hant')] as [string, (t: string) => string]),
    ...ELEMENTS.map((t) => [t, (x: string) => localizeElement(x, 'zh-Hant')] as [string, (t: string) => string]),
    ...[...STEMS, ...BRANCHES].map((t) => [t, toTraditional] as [string, (t: string) => string]),
    ...relationTexts.map((t) => [t, (x: string) => localizeRelation(x, 'zh-Hant')] as [string, (t: string) => string]),
  ];

  it('renders every chart term without a simplified-only character', () => {
    const mixed = terms
      .map(([term, render]) => render(term))
      .filter((shown) => [...shown].some((ch) => SIMPLIFIED_ONLY.has(ch)));
    expect(mixed).toEqual([]);
  });

  it('changes nothing a traditional reader would not expect', () => {
    expect(toTraditional('天乙贵人 abc 123')).toBe('天乙貴人 abc 123');
  });
});
