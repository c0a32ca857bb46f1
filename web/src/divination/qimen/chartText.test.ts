import i18next from 'i18next';
import { describe, expect, it } from 'vitest';
import { ELEMENT_COLOURS, ELEMENT_TEXT_COLOURS } from '../../base/styles/elementColours';
import { calculateQimen, layPlates, analyzeQimen } from '../../engine/divination/qimen';
import {
  chartText,
  formationTitle,
  ganZhiColour,
  isCjkLocale,
  lookedUpTexts,
  palaceNarrative,
  suggestionList,
  toneOfJiXiong,
  type QimenTranslate,
} from './chartText';

// A text store with no translations at all: every lookup yields its default,
// filled in the way i18next fills placeholders.
const defaultsOnly: QimenTranslate = (_key, { defaultValue, ...values }) =>
  defaultValue.replace(/\{\{(\w+)\}\}/g, (_m, name: string) => String(values[name] ?? ''));

// A store that knows a few English words and marks every other lookup.
const english: Record<string, string> = {
  'qimen:glossary.天蓬': 'Tian Peng',
  'qimen:glossary.天禽': 'Tian Qin',
  'qimen:glossary.天芮': 'Tian Rui',
  'qimen:glossary.休门': 'Rest Gate',
  'qimen:gong.坎': 'Kan',
};
const someEnglish: QimenTranslate = (key, options) =>
  Object.hasOwn(english, key) ? english[key]! : defaultsOnly(key, options);

const chartOf = (type: 'yang' | 'yin', ju: number, time: string, day: string, purpose?: string) => {
  const plates = layPlates(type, ju, time);
  return { ...plates, siZhu: { year: '', month: '', day, time }, ...analyzeQimen({ ...plates, siZhu: { day, time }, purpose }) };
};

describe('the chart in Chinese with nothing translated', () => {
  const text = chartText(defaultsOnly, 'zh-Hans');

  // The lodged pair is written as the two stars' glossary names, one after the other.
  it('words every outer palace as the engine reads it', () => {
    for (const [type, ju, time, day] of [
      ['yang', 1, '甲子', '甲子'],
      ['yang', 1, '丙寅', '甲子'],
      ['yin', 9, '庚午', '癸酉'],
    ] as const) {
      const chart = chartOf(type, ju, time, day);
      for (const gong of ['1', '3', '4', '6', '7', '8', '9'] as const) {
        expect(palaceNarrative(text, chart.jiuGongAnalysis[gong]), `${type}${ju} ${time} palace ${gong}`).toBe(
          chart.jiuGongAnalysis[gong].explain.replace('禽芮(', '天禽天芮('),
        );
      }
    }
  });

  it('gives the engine its own suggestions back', () => {
    const chart = chartOf('yang', 1, '甲子', '甲子', '事业');
    const pan = { ...chart, basicInfo: { purpose: '事业' } } as unknown as Parameters<typeof suggestionList>[1];
    expect(suggestionList(text, pan).slice(0, 3)).toEqual(chart.analysis.suggestions.slice(0, 3));
    expect(suggestionList(text, pan)).toContain('本盘见吉格：星奇伏吟，可借势而为。');
  });

  it('the same duty palace for star and door gives one sentence without advice', () => {
    const chart = chartOf('yang', 1, '甲子', '甲子');
    const pan = { ...chart, basicInfo: { purpose: '' } } as unknown as Parameters<typeof suggestionList>[1];
    expect(suggestionList(text, pan)[1]).toBe('【值使】主事之门，同落正北方(坎宫)，该宫小吉。');
  });
});

describe('terms', () => {
  it('shows Chinese terms in the grid outside the CJK languages, glossary names elsewhere', () => {
    const en = chartText(someEnglish, 'en');
    expect([en.gridTerm('天蓬'), en.glossary('天蓬'), en.gridTerm('空'), en.gridTerm('马')]).toEqual([
      '天蓬',
      'Tian Peng',
      '空',
      '马',
    ]);
    expect(en.glossary('禽芮')).toBe('Tian QinTian Rui');
    expect(en.glossary('')).toBe('');
    expect(en.palaceLabel('1')).toBe('Kan');
    expect(en.palaceLabel('2')).toBe('坤');
  });

  it.each([
    ['zh-Hans', true],
    ['zh-hant', true],
    ['ja', true],
    ['KO', true],
    ['en', false],
    ['th', false],
    ['es', false],
  ])('%s counts as CJK: %s', (locale, cjk) => {
    expect(isCjkLocale(locale)).toBe(cjk);
  });

  it('writes stems and branches in Hangul for Korean, decade head included', () => {
    const ko = chartText(defaultsOnly, 'ko');
    expect(ko.ganZhi(`${ko.decadeHead('丙寅')}戊`)).toBe('갑자무');
    expect(ko.decadeHead('??')).toBe('甲子');
    expect(ko.element('mu')).toBe('목');
  });

  it.each([
    ['甲', '木'],
    ['丁', '火'],
    ['子', '水'],
    ['申', '金'],
    ['未', '土'],
    ['禽', undefined],
  ])('%s is drawn in the shared colours of %s: the ink for text, the bright hue for a large glyph', (character, element) => {
    expect(ganZhiColour(character)).toBe(element && ELEMENT_TEXT_COLOURS[element]);
    expect(ganZhiColour(character, 'large')).toBe(element && ELEMENT_COLOURS[element]);
  });

  it.each([
    ['da_ji', 'ji'],
    ['xiao_ji', 'ji'],
    ['ping', 'ping'],
    ['xiao_xiong', 'xiong'],
    ['da_xiong', 'xiong'],
    ['', 'ping'],
  ])('%s reads as %s', (key, tone) => {
    expect(toneOfJiXiong(key)).toBe(tone);
  });
});

describe('formations', () => {
  const text = chartText(defaultsOnly, 'zh-Hans');

  it('names a stem pattern by its pair and the others by their kind', () => {
    const titles = chartOf('yang', 1, '丙寅', '甲子').geju.map((g) => formationTitle(text, g));
    expect(titles).toContain('三奇入墓');
    expect(titles).toContain('六仪击刑');
    expect(titles).toContain('天乙合会');
  });
});

describe('a whole chart', () => {
  it('casts at a fixed moment and words the lodged star pair in the details language', () => {
    const pan = calculateQimen({ date: new Date(2024, 5, 1, 12, 0), lateZiSect: 1 });
    const gong = (Object.keys(pan.jiuGongAnalysis) as (keyof typeof pan.jiuGongAnalysis)[]).find(
      (g) => pan.jiuGongAnalysis[g].xing === '禽芮',
    );
    expect(gong).toBeDefined();
    const narrative = palaceNarrative(chartText(someEnglish, 'en'), pan.jiuGongAnalysis[gong!]);
    expect(narrative).toContain('Tian QinTian Rui');
  });
});

describe('texts kept across charts', () => {
  it('reuses a looked-up text, and reads the tables again once a table is added or loaded', async () => {
    const store = i18next.createInstance();
    await store.init({ lng: 'en', resources: { en: { qimen: { 'glossary.天蓬': 'Tian Peng' } } }, keySeparator: false });
    let lookups = 0;
    const counted: QimenTranslate = (key, options) => {
      lookups += 1;
      return store.t(key, options);
    };
    const draw = () => chartText(counted, 'en', lookedUpTexts(store, 'en'));
    expect(draw().glossary('天蓬')).toBe('Tian Peng');
    expect(draw().glossary('天蓬')).toBe('Tian Peng');
    expect(lookups).toBe(1);
    // Not in the tables yet: the Chinese term stands in, until a table brings the word.
    expect(draw().glossary('天英')).toBe('天英');
    store.addResourceBundle('en', 'qimen', { 'glossary.天英': 'Tian Ying' }, true);
    expect(draw().glossary('天英')).toBe('Tian Ying');
    // Each language keeps its own texts.
    expect(lookedUpTexts(store, 'ko')).not.toBe(lookedUpTexts(store, 'en'));
  });
});
