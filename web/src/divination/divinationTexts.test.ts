import { describe, expect, it } from 'vitest';
import { flattenTexts } from '../base/i18n/flatten';
import { UI_LANGUAGES, type UiLocale } from '../base/i18n/languages';
import { LOCALE_TABLES } from '../base/i18n/resources';
import { initI18n } from '../base/i18n/store';
import {
  BODY_USE_READING_KEYS,
  DIVINATION_CATEGORIES,
  LIUYAO_LINE_KINDS,
  SIX_BEASTS,
  SIX_RELATIVE_BY_ELEMENTS,
  XIAO_LIU_REN_PALACES,
  XIAO_LIU_REN_STATES,
  liuyaoMethodCode,
} from '../engine/divination';
import {
  BAND_TEXT,
  COMBINED_STAR,
  ELEMENT_NAMES,
  PALACE_INFO,
  STAR_INFO,
  YUAN_NAMES,
  elementRelation,
  layPlates,
  type DunType,
} from '../engine/divination/qimen';

// The screens build these keys from what the engines hand over, so every code
// an engine can produce needs a text in every language; a missing one would
// show English or the bare key in the middle of a chart.

function table(locale: UiLocale, namespace: string): Record<string, unknown> {
  const entry = LOCALE_TABLES.find((t) => t.locale === locale && t.namespace === namespace);
  return entry ? flattenTexts(entry.texts, locale, false) : {};
}

function missingTexts(namespace: string, keys: readonly string[]): string[] {
  const problems: string[] = [];
  for (const locale of UI_LANGUAGES) {
    const texts = table(locale, namespace);
    for (const key of keys) {
      const value = texts[key];
      if (typeof value !== 'string' || value.trim() === '') problems.push(`${locale} ${namespace}:${key}`);
    }
  }
  return problems;
}

const ELEMENTS = ['金', '木', '水', '火', '土'] as const;
const LINE_ORDINALS = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth'];
const LINE_NAMES = ['chuYao', 'erYao', 'sanYao', 'siYao', 'wuYao', 'shangYao'];
const COIN_CODES = ['CLASSIC', 'CNY', 'TWD', 'HKD', 'USD', 'EUR', 'GBP', 'JPY', 'KRW', 'SGD', 'THB', 'MXN'];

/** Every star, gate and deity the plates can hold, over all eighteen ju and sixty hours. */
function qimenPlateTerms(): Set<string> {
  const terms = new Set<string>();
  const stems = '甲乙丙丁戊己庚辛壬癸';
  const branches = '子丑寅卯辰巳午未申酉戌亥';
  for (const type of ['yang', 'yin'] as DunType[]) {
    for (let ju = 1; ju <= 9; ju += 1) {
      for (let i = 0; i < 60; i += 1) {
        const plates = layPlates(type, ju, stems[i % 10]! + branches[i % 12]!);
        for (const plate of [plates.jiuXing, plates.baMen, plates.baShen]) {
          for (const term of Object.values(plate)) if (term) terms.add(term);
        }
      }
    }
  }
  return terms;
}

function glossaryTermsOf(term: string): string[] {
  // The lodged pair is drawn as the two stars' names side by side.
  const parts = term === COMBINED_STAR ? ['天禽', '天芮'] : [term];
  return parts.flatMap((part) => [part, ...(STAR_INFO[part] ? [STAR_INFO[part].alias] : [])]);
}

describe('divination family keys cover every engine code', () => {
  const plateTerms = qimenPlateTerms();
  const relations = new Set(
    Object.keys(ELEMENT_NAMES).flatMap((a) => Object.keys(ELEMENT_NAMES).map((b) => elementRelation(a, b))),
  );

  it.each<[string, string, readonly string[]]>([
    ['coin', 'coin sets', COIN_CODES.map((code) => `currency.${code}`)],
    [
      'coin',
      'line kinds',
      LIUYAO_LINE_KINDS.flatMap((kind) => ['name', 'subtitle', 'explanation'].map((field) => `guide.${kind}.${field}`)),
    ],
    ['coin', 'faces', ['side.yang', 'side.yin']],
    ['liuyao', 'line ordinals', [...LINE_ORDINALS.map((o) => `yao.${o}`), 'yao.moving']],
    ['liuyao', 'six spirits', SIX_BEASTS.map((beast) => `analysis.liushen.${beast}`)],
    [
      'liuyao',
      'five relations',
      [...new Set(ELEMENTS.flatMap((a) => ELEMENTS.map((b) => SIX_RELATIVE_BY_ELEMENTS[a][b])))].map(
        (relative) => `analysis.liuqin.${relative}`,
      ),
    ],
    ['liuyao', 'self and response', ['analysis.shiying.shi', 'analysis.shiying.ying']],
    ['liuyao', 'line names', LINE_NAMES.map((name) => `analysis.yaoNames.${name}`)],
    ['liuyao', 'methods', ['coin', 'number', 'manual'].map((id) => `result.method.${liuyaoMethodCode(id)}`)],
    ['liuyao', 'categories', DIVINATION_CATEGORIES.map((c) => `category.${c}`)],
    [
      'meihua',
      'body-use readings',
      [...Object.values(BODY_USE_READING_KEYS), 'unknown'].map((key) => `result.wuxingRelations.${key}`),
    ],
    ['meihua', 'methods', ['1', '2', '3'].map((code) => `result.method.${code}`)],
    ['meihua', 'categories', DIVINATION_CATEGORIES.map((c) => `category.${c}`)],
    ['xiaoliuren', 'palace names', XIAO_LIU_REN_STATES.map((state) => `basic.${state}`)],
    ['xiaoliuren', 'palace readings', XIAO_LIU_REN_STATES.map((state) => `result.${state}`)],
    [
      'xiaoliuren',
      'positions',
      XIAO_LIU_REN_PALACES.flatMap((cell) => [`basic.${cell.activePalace}`, `basic.${cell.staticPalace}`]),
    ],
    ['xiaoliuren', 'methods', ['result.method.1', 'result.method.2']],
    ['xiaoliuren', 'categories', DIVINATION_CATEGORIES.map((c) => `category.${c}`)],
    ['qimen', 'palaces', Object.values(PALACE_INFO).map((info) => `gong.${info.name}`)],
    ['qimen', 'directions', Object.values(PALACE_INFO).map((info) => `direction.${info.direction}`)],
    ['qimen', 'yuan', YUAN_NAMES.map((name) => `yuan.${name}`)],
    ['qimen', 'cycles', ['dun.yang', 'dun.yin']],
    ['qimen', 'judgements', Object.keys(BAND_TEXT).map((band) => `jiXiong.${band}`)],
    ['qimen', 'palace relations', [...relations].filter(Boolean).map((relation) => `relation.${relation}`)],
    ['qimen', 'plate terms', [...plateTerms].flatMap(glossaryTermsOf).map((term) => `glossary.${term}`)],
    ['qimen', 'grid markers', ['glossary.空', 'glossary.马', 'glossary.驿马']],
  ])('%s: %s', (namespace, _family, keys) => {
    expect(keys.length).toBeGreaterThan(0);
    expect(missingTexts(namespace, keys)).toEqual([]);
  });

  it('reaches the stars, gates and deities of the chart, the lodged pair included', () => {
    for (const term of ['天蓬', '天英', COMBINED_STAR, '休门', '惊门', '值符', '九天']) {
      expect(plateTerms).toContain(term);
    }
  });
});

describe('divination texts in the store', () => {
  const store = initI18n({ storage: undefined, navigator: {}, language: 'en' });

  it.each<[UiLocale, string, string, string]>([
    ['en', 'liuyao', 'title', 'Liuyao Divination'],
    ['en', 'liuyao', 'shortTitle', 'Liuyao'],
    ['en', 'xiaoliuren', 'title', 'Xiao Liu Ren'],
    ['en', 'xiaoliuren', 'result.title', 'Xiao Liu Ren'],
    ['en', 'xiaoliuren', 'basic.startCourse', 'Start Divination'],
    ['es', 'xiaoliuren', 'basic.startCourse', 'Iniciar adivinación'],
    ['th', 'xiaoliuren', 'basic.startCourse', 'เริ่มตั้งดวง'],
    ['zh-Hans', 'liuyao', 'title', '六爻排盘'],
    ['zh-Hant', 'liuyao', 'title', '六爻排盤'],
  ])('%s %s:%s reads "%s"', (locale, namespace, key, expected) => {
    expect(store.getFixedT(locale)(`${namespace}:${key}`)).toBe(expected);
  });

  // The category names of the liuyao, meihua and qimen selects, and the name a
  // liuyao record sends to the server; xiao liu ren keeps its own wording.
  const CATEGORY_TABLE: Record<string, [string, string]> = {
    findPerson: ['寻人', 'Find Person'],
    wealth: ['财运', 'Wealth'],
    findObject: ['寻物', 'Find Object'],
    health: ['健康', 'Health'],
    lawsuit: ['官司', 'Lawsuit'],
    travel: ['出行', 'Travel'],
    loveMarriage: ['恋爱婚姻', 'Love & Marriage'],
    partnership: ['合作', 'Partnership'],
    career: ['事业', 'Career'],
    premonition: ['预兆', 'Premonition'],
    studyExam: ['学业考试', 'Study & Exam'],
    investment: ['投资', 'Investment'],
    homeProperty: ['房产', 'Real Estate'],
    other: ['其他', 'Other'],
  };
  it.each(['liuyao', 'meihua'])('names the fourteen %s categories as the category table does', (namespace) => {
    expect(Object.keys(CATEGORY_TABLE)).toEqual([...DIVINATION_CATEGORIES]);
    for (const [key, [zh, en]] of Object.entries(CATEGORY_TABLE)) {
      expect(store.getFixedT('zh-Hans')(`${namespace}:category.${key}`)).toBe(zh);
      expect(store.getFixedT('en')(`${namespace}:category.${key}`)).toBe(en);
    }
  });

  it('never shows the English liuyao title of the namespace itself', () => {
    const own = table('en', 'liuyao')['title'];
    expect(typeof own).toBe('string');
    expect(own).not.toBe('Liuyao Divination');
    expect(store.getFixedT('en')('liuyao:title')).not.toBe(own);
  });

  it.each<[UiLocale, string, string]>([
    ['en', '天蓬', 'Tian Peng'],
    ['en', '休门', 'Rest Gate'],
    ['zh-Hans', '天蓬', '天蓬'],
    ['zh-Hant', '开门', '開門'],
    ['en', COMBINED_STAR, COMBINED_STAR],
    ['ja', '未知', '未知'],
  ])('%s glossary term %s shows "%s"', (locale, term, expected) => {
    expect(store.getFixedT(locale)(`qimen:glossary.${term}`, { defaultValue: term })).toBe(expected);
  });

  it('fills the chart title placeholders in each language', () => {
    const values = { dun: 'D', num: 3, yuan: 'Y' };
    expect(store.getFixedT('zh-Hans')('qimen:pan.juTitle', values)).toBe('D3局 · Y');
    expect(store.getFixedT('en')('qimen:pan.juTitle', values)).toBe('D · Ju 3 · Y');
  });
});
