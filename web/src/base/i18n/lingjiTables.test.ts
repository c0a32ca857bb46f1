import { describe, expect, it } from 'vitest';
import { flattenTexts } from './flatten';
import { UI_LANGUAGES, type UiLocale } from './languages';
import { LOCALE_TABLES } from './resources';
import { initI18n } from './store';

// The Lingji screens, the report archive and the k-line chart build these
// keys from record statuses, catalogue ids and naming types, so each of the
// ten namespaces must hold exactly its agreed key set in every language.
// The lists are written out here in the grouped form "a.{b, c}" rather than
// read from the tables, so a key dropped from or added to a table shows up.

/** Expands "a, b.{c, d.{e}}" into ["a", "b.c", "b.d.e"]. */
function expand(list: string, prefix = ''): string[] {
  const items: string[] = [];
  let depth = 0;
  let current = '';
  for (const char of list) {
    if (char === ',' && depth === 0) {
      items.push(current.trim());
      current = '';
      continue;
    }
    if (char === '{') depth += 1;
    if (char === '}') depth -= 1;
    current += char;
  }
  if (current.trim() !== '') items.push(current.trim());
  return items.flatMap((item) => {
    const open = item.indexOf('{');
    if (open < 0) return [prefix + item];
    return expand(item.slice(open + 1, -1), prefix + item.slice(0, open));
  });
}

const STATUS = 'status.{saved, generating, completed, failed}';
const FAILURES = 'saveFailed, generateFailed, deleteFailed';

const EXPECTED: Record<string, { count: number; keys: string[] }> = {
  find: {
    count: 39,
    keys: expand(
      'tools.{title, dailyHexagram, liunian, dayun, liuyue, liuri, zeji, mingli, chenggu, jiemeng, hehun, hehuo, ' +
        'taohua, qiming, haoma, kline, palm, facial}, toolDescriptions.{dailyHexagram, liunian, dayun, liuyue, ' +
        'liuri, zeji, mingli, chenggu, jiemeng, hehun, hehuo, taohua, qiming, haoma, kline}, ' +
        'categories.{destiny, loveCareer, divination, auspicious, physiognomy, more}',
    ),
  },
  chenggu: {
    count: 10,
    keys: expand(
      'title, description, selectArchive, ganzhiInfo, yearPillar, monthPillar, dayPillar, timePillar, boneWeight, bazi',
    ),
  },
  biometric: {
    count: 66,
    keys: expand(
      'palmistry.{title, aiVersion, intro}, physiognomy.{title, aiVersion, intro}, auth.needLogin, bazi.{title, placeholder, linkedHint, selectButton}, ' +
        'upload.{reselect, privacy, uploading, failed, placeholderTitle, imageExpired}, result.{elapsed, reportTitle}, ' +
        'guide.{upload, palm.{title, brandChar1, brandChar2, brandChar3, brandChar4, whatIsTitle, whatIsDesc, ' +
        'cl0, cl1, cl2, cl3, cl4, cl5, cl6}, facial.{title, brandChar1, brandChar2, brandChar3, brandChar4, ' +
        'whatIsTitle, whatIsDesc, cl1, cl2, cl3, cl4, cl5, cl6}}, ' +
        'generate.{button, processing, estimatedTime, failed, cancelled}, ' +
        'history.{title, empty, deleteBatchConfirm, deleteFailed, selectedCount}, ' +
        'status.{cancelled, failed, pending, processing, completed, archived}, tags.{privacy, ai, bazi}',
    ),
  },
  haoma: {
    count: 34,
    keys: expand(
      'title, result, history, description, phoneNumber, phoneNumberPlaceholder, phoneNumberInvalid, ' +
        'emptyPhoneNumber, baziInfo, baziHint, profile, generate, save, saveFailed, generateFailed, deleteFailed, ' +
        'generating, unknownNumber, bazi, sevenDimensions, wuxingDistribution, positiveEffects, negativeEffects, ' +
        `fortuneAnalysis, advantages, suggestions, ${STATUS}, addPhoneNumber, removeNumber, maxNumbersReached, ` +
        'phoneDuplicate',
    ),
  },
  hehun: {
    count: 16,
    keys: expand(
      `title, reportTitle, person1, person2, notSelected, generate, save, history, generating, ${STATUS}, ${FAILURES}`,
    ),
  },
  hehuo: {
    count: 16,
    keys: expand(
      'title, reportTitle, compatibilityBanner, selectFromArchive, notSelected, generate, save, history, ' +
        `generating, ${STATUS}, ${FAILURES}`,
    ),
  },
  jiemeng: {
    count: 20,
    keys: expand(
      'title, result, description, dreamContent, dreamPlaceholder, dreamContentTooLong, dreamContentInvalid, ' +
        'generate, save, history, ' +
        `generating, emptyDream, cancel, ${STATUS}, ${FAILURES}`,
    ),
  },
  kline: {
    count: 44,
    keys: expand(
      'title, result, selectBaziProfile, startAnalysis, processing, save, history, lifeIndex, dayunChart, ' +
        `liunianDetail, emptyBazi, generating, ${STATUS}, ${FAILURES}, profile.{selectProfile, stepsDayun}, ` +
        'pillars.{year, month, day, hour}, features.{dayunKline, ohlcData, liunianAnalysis, summary}, disclaimer, ' +
        'estimatedTime, generatedTime, ageRange, ohlc.{open, high, low, close}, yearLabel, peakPeriod, ' +
        'troughPeriod, keyInsights, strengths, challenges, advice',
    ),
  },
  qiming: {
    count: 62,
    keys: expand(
      'title, result, history, aiVersion, description, gender.{male, female}, surname, surnamePlaceholder, ' +
        'selectedNames, inputName, maxNamesReached, recommendNames, recommendNamesHint, userNames, ' +
        'recommendedNames, nameType, nameTypes.{single, double, triple}, avoidChars, inputAvoidChar, ' +
        'selectProfile, baziInfo, generate, save, emptySurname, atLeastOneName, selectNameType, ' +
        `${FAILURES}, basicInfo, companyResult, productResult, notGenerated, generating, generatingHint, ` +
        `generateFailedMessage, ${STATUS}, namingTypes.{personal, company, product}, companyNames, productNames, ` +
        'inputFullName, industry, industryPlaceholder, brandValues, brandValuesPlaceholder, productCategory, ' +
        'productCategoryPlaceholder, targetAudience, targetAudiencePlaceholder, positioning, ' +
        'positioningPlaceholder, emptyIndustry, emptyProductCategory, emptyTargetAudience',
    ),
  },
  taohua: {
    count: 17,
    keys: expand(
      'title, reportTitle, description, selectProfile, generate, save, history, person, notSelected, ' +
        `generating, ${STATUS}, ${FAILURES}`,
    ),
  },
};

const NAMESPACES = Object.keys(EXPECTED);

// Texts that exist in the Chinese scripts and English only; the other
// languages show the English text.
const CHINESE_AND_ENGLISH_ONLY = new Set(['qiming:generatingHint', 'qiming:generateFailedMessage']);
const ENGLISH_FALLBACK_LANGUAGES: readonly UiLocale[] = ['es', 'ja', 'ko', 'th'];

// Every placeholder these namespaces use; every other key has none.
const PLACEHOLDERS: Record<string, string> = {
  'biometric:generate.estimatedTime': 'seconds',
  'biometric:history.deleteBatchConfirm': 'count',
  'biometric:history.selectedCount': 'count',
  'jiemeng:dreamContentTooLong': 'max',
  'kline:profile.stepsDayun': 'count',
  'kline:ageRange': 'end,start',
  'kline:generatedTime': 'time',
  'kline:yearLabel': 'year',
};

// The agreed zh-Hans and en texts.
const AGREED: readonly [string, string, string][] = [
  ['find:tools.kline', '人生K线图', 'Life K-Line Chart'],
  ['find:tools.chenggu', '袁天罡称骨', 'Yuan Tiangang Bone Weighing'],
  ['find:categories.destiny', '命理术数', 'Fate & Fortune'],
  ['find:categories.physiognomy', '相术', 'Palm & Face Reading'],
  ['chenggu:boneWeight', '骨重', 'Bone Weight'],
  [
    'biometric:upload.privacy',
    '\u{1F6E1}\u{FE0F} 图片仅用于生成报告，7 天后自动删除',
    '\u{1F6E1}\u{FE0F} Images are used only for generation and auto-deleted after 7 days.',
  ],
  ['biometric:upload.imageExpired', '图片已过期，但报告永久保留', 'Photo expired, but the report is preserved'],
  ['biometric:generate.estimatedTime', '预计还需约 {{seconds}} 秒', 'About {{seconds}} seconds remaining'],
  ['biometric:guide.palm.cl0', '建议拍左手', 'Left hand preferred'],
  ['biometric:status.archived', '已归档', 'Archived'],
  ['haoma:maxNumbersReached', '最多添加3个号码', 'Maximum 3 numbers allowed'],
  ['haoma:phoneDuplicate', '该号码已添加', 'This number has already been added'],
  ['jiemeng:dreamContentTooLong', '梦境内容不能超过{{max}}字', 'Dream content cannot exceed {{max}} characters'],
  ['jiemeng:emptyDream', '梦境描述至少需要10个字', 'Dream description requires at least 10 characters'],
  ['kline:estimatedTime', '预计需要1-2分钟，请耐心等待', 'Expected 1-2 minutes, please wait'],
  ['kline:ageRange', '{{start}}-{{end}}岁', 'Age {{start}}-{{end}}'],
  ['kline:ohlc.open', '开', 'Open'],
  ['kline:ohlc.close', '收', 'Close'],
  ['kline:disclaimer', '仅供娱乐参考，不构成任何人生决策依据', 'For entertainment only, not life advice'],
  ['qiming:surnamePlaceholder', '请输入姓氏（1-2个字）', 'Enter surname (1-2 characters)'],
  ['qiming:maxNamesReached', '最多只能添加5个名字', 'Maximum of 5 names allowed'],
  ['qiming:namingTypes.company', '企业起名', 'Company'],
  ['qiming:status.failed', '生成失败', 'Failed'],
];

function table(locale: UiLocale, namespace: string): Record<string, unknown> | undefined {
  const entry = LOCALE_TABLES.find((t) => t.locale === locale && t.namespace === namespace);
  return entry ? flattenTexts(entry.texts, locale, false) : undefined;
}

function placeholders(text: string): string {
  return [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)]
    .map((match) => match[1])
    .sort()
    .join(',');
}

function marks(locale: UiLocale, guide: 'palm' | 'facial'): string[] {
  const texts = table(locale, 'biometric') ?? {};
  return [1, 2, 3, 4].map((n) => String(texts[`guide.${guide}.brandChar${n}`]));
}

describe('Lingji text namespaces', () => {
  it.each(NAMESPACES)('%s lists the agreed number of keys', (namespace) => {
    const { count, keys } = EXPECTED[namespace]!;
    expect(new Set(keys).size).toBe(count);
  });

  it.each(NAMESPACES)('%s holds exactly its keys in every language, each with a text', (namespace) => {
    const problems: string[] = [];
    for (const locale of UI_LANGUAGES) {
      const texts = table(locale, namespace);
      if (!texts) {
        problems.push(`${locale}: no table`);
        continue;
      }
      const expected = EXPECTED[namespace]!.keys.filter(
        (key) => !(CHINESE_AND_ENGLISH_ONLY.has(`${namespace}:${key}`) && ENGLISH_FALLBACK_LANGUAGES.includes(locale)),
      );
      const actual = Object.keys(texts);
      for (const key of expected) if (!actual.includes(key)) problems.push(`${locale} ${key}: missing`);
      // A counted text may add its singular in the languages whose plural rules have one.
      const singularOf = (key: string) => {
        const base = key.endsWith('_one') ? key.slice(0, -'_one'.length) : null;
        return base && expected.includes(base) && new Intl.PluralRules(locale).resolvedOptions().pluralCategories.includes('one') ? base : null;
      };
      for (const key of actual) if (!expected.includes(key) && !singularOf(key)) problems.push(`${locale} ${key}: not agreed`);
      for (const [key, value] of Object.entries(texts)) {
        if (typeof value !== 'string' || value.trim() === '') problems.push(`${locale} ${key}: empty`);
        else if (placeholders(value) !== (PLACEHOLDERS[`${namespace}:${singularOf(key) ?? key}`] ?? '')) {
          problems.push(`${locale} ${key}: placeholders {${placeholders(value)}}`);
        }
      }
    }
    expect(problems).toEqual([]);
  });

  it.each(AGREED)('%s reads the agreed Chinese and English texts', (fullKey, zhHans, en) => {
    const [namespace, key] = fullKey.split(':') as [string, string];
    expect(table('zh-Hans', namespace)?.[key]).toBe(zhHans);
    expect(table('en', namespace)?.[key]).toBe(en);
  });

  it('marks the photo guides with one character each, spelling the module word in English', () => {
    expect(marks('en', 'palm').join('')).toBe('PALM');
    expect(marks('en', 'facial').join('')).toBe('FACE');
    for (const locale of UI_LANGUAGES) {
      for (const guide of ['palm', 'facial'] as const) {
        expect(marks(locale, guide).map((mark) => [...mark].length)).toEqual([1, 1, 1, 1]);
      }
    }
    // In Chinese the marks are the guide's title, character by character.
    for (const locale of ['zh-Hans', 'zh-Hant'] as const) {
      const texts = table(locale, 'biometric') ?? {};
      expect(marks(locale, 'palm').join('')).toBe(texts['guide.palm.title']);
      expect(marks(locale, 'facial').join('')).toBe(texts['guide.facial.title']);
    }
  });
});

describe('Lingji texts in the store', () => {
  const store = initI18n({ storage: undefined, navigator: {}, language: 'en' });

  it.each(UI_LANGUAGES)('%s has every Lingji text registered from the start', (locale) => {
    const t = store.getFixedT(locale);
    const problems: string[] = [];
    for (const namespace of NAMESPACES) {
      for (const [key, text] of Object.entries(table(locale, namespace) ?? {})) {
        if (t(`${namespace}:${key}`) !== text && !PLACEHOLDERS[`${namespace}:${key}`]) problems.push(key);
      }
    }
    expect(problems).toEqual([]);
    expect(t('find:tools.kline')).toBe(table(locale, 'find')?.['tools.kline']);
    expect(t('biometric:generate.estimatedTime', { seconds: 42 })).toContain('42');
  });

  it.each(ENGLISH_FALLBACK_LANGUAGES)('%s shows the English naming hints', (locale) => {
    const t = store.getFixedT(locale);
    const english = store.getFixedT('en');
    expect(t('qiming:generatingHint')).toBe(english('qiming:generatingHint'));
    expect(t('qiming:generateFailedMessage')).toBe('Generation failed, please go back and try again');
  });

  it('keeps its own naming hints in the Chinese scripts', () => {
    expect(store.getFixedT('zh-Hans')('qiming:generatingHint')).toBe('稍后可在「起名记录」中查看结果');
    expect(store.getFixedT('zh-Hant')('qiming:generateFailedMessage')).not.toBe(
      store.getFixedT('en')('qiming:generateFailedMessage'),
    );
  });
});
