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
      const expected = EXPECTED[namespace]!.keys;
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

  it.each(UI_LANGUAGES.filter((locale) => locale !== 'en'))('%s shows its own naming hints', (locale) => {
    const t = store.getFixedT(locale);
    const english = store.getFixedT('en');
    for (const key of ['qiming:generatingHint', 'qiming:generateFailedMessage']) expect(t(key)).not.toBe(english(key));
  });
});
