import { describe, expect, it } from 'vitest';
import { flattenTexts } from './flatten';
import { isUiLocale, UI_LANGUAGES, type UiLocale } from './languages';
import { DESKTOP_NS } from './resources';

// Every table on disk, the ones loaded later (bazi, ziwei) included: a text
// missing in one language would show another language's text there.
const LOCALE_TABLES = Object.entries(
  import.meta.glob<unknown>(['../../locales/*/*.json', '../../locales/*/*.ts', '!../../locales/*/*.test.ts'], {
    eager: true,
    import: 'default',
  }),
).flatMap(([path, texts]) => {
  const [, locale, namespace] = /\/locales\/([^/]+)\/([^/]+)\.(?:json|ts)$/.exec(path) ?? [];
  return locale !== undefined && namespace !== undefined && isUiLocale(locale) ? [{ locale, namespace, texts }] : [];
});

// Keys whose text is deliberately empty in some languages (the number stands alone).
const EMPTY_ALLOWED: Record<string, readonly UiLocale[]> = {
  'common:report.year_suffix': ['en', 'es', 'th'],
  'common:report.month_suffix': ['en', 'es', 'th'],
  'common:report.day_suffix': ['en', 'es', 'th'],
};

// The ziwei bureaus (木三局 …) are keys written in the characters they name:
// the board looks them up only in the languages that translate them and shows
// the characters themselves in Chinese and Japanese.
const BUREAUS = 'ziwei:fiveElementsClass.';
const BUREAU_LANGUAGES: readonly UiLocale[] = ['en', 'es', 'ko', 'th'];

// A count's singular form ("key_one") exists only in the languages whose
// plural rules have that form; the others use the key itself for every count.
const PLURAL_FORM = /_(zero|one|two|few|many)$/;
function pluralLanguages(key: string): readonly UiLocale[] | undefined {
  const form = PLURAL_FORM.exec(key)?.[1];
  if (!form) return undefined;
  return UI_LANGUAGES.filter((locale) => new Intl.PluralRules(locale).resolvedOptions().pluralCategories.includes(form as Intl.LDMLPluralRule));
}

function placeholders(text: string): string {
  return [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)]
    .map((match) => match[1])
    .sort()
    .join(',');
}

const namespaces = [...new Set(LOCALE_TABLES.map((table) => table.namespace))].sort();

function flatTable(locale: UiLocale, namespace: string): Record<string, unknown> | undefined {
  const table = LOCALE_TABLES.find((entry) => entry.locale === locale && entry.namespace === namespace);
  if (!table) return undefined;
  // The desktop table is flat already; flattening it is a no-op that keeps the check uniform.
  return flattenTexts(table.texts, locale, false);
}

describe('text tables', () => {
  it('include the desktop table', () => {
    expect(namespaces).toContain(DESKTOP_NS);
  });

  it('name no key that exists on a Mac only: shortcut labels come from the frame, which names Ctrl on Linux', () => {
    const problems: string[] = [];
    for (const table of LOCALE_TABLES) {
      for (const [key, value] of Object.entries(flattenTexts(table.texts, table.locale, false))) {
        if (typeof value === 'string' && /⌘|\bCmd\b/.test(value)) problems.push(`${table.locale} ${table.namespace}:${key}`);
      }
    }
    expect(problems).toEqual([]);
  });

  describe.each(namespaces)('namespace %s', (namespace) => {
    const tables = new Map(UI_LANGUAGES.map((locale) => [locale, flatTable(locale, namespace)] as const));
    const allKeys = [...new Set([...tables.values()].flatMap((texts) => Object.keys(texts ?? {})))].sort();

    it('exists in every language', () => {
      const missing = UI_LANGUAGES.filter((locale) => tables.get(locale) === undefined);
      expect(missing).toEqual([]);
    });

    it('has every key in every language, with a text of its own', () => {
      const problems: string[] = [];
      for (const key of allKeys) {
        const fullKey = `${namespace}:${key}`;
        const expectedIn = pluralLanguages(key) ?? (fullKey.startsWith(BUREAUS) ? BUREAU_LANGUAGES : UI_LANGUAGES);
        for (const locale of UI_LANGUAGES) {
          const value = tables.get(locale)?.[key];
          if (!expectedIn.includes(locale)) {
            if (value !== undefined) problems.push(`${locale} ${fullKey}: expected no text`);
            continue;
          }
          if (Array.isArray(value)) {
            // A list of texts (the hour branches of a report): as long as the English one, every item written.
            const reference = tables.get('en')?.[key];
            const length = Array.isArray(reference) ? reference.length : value.length;
            if (value.length !== length || value.some((item) => typeof item !== 'string' || item === '')) {
              problems.push(`${locale} ${fullKey}: incomplete list`);
            }
          } else if (typeof value !== 'string') {
            problems.push(`${locale} ${fullKey}: missing`);
          } else if (value === '' && !(EMPTY_ALLOWED[fullKey] ?? []).includes(locale)) {
            problems.push(`${locale} ${fullKey}: empty`);
          } else if (value === key || value === fullKey) {
            problems.push(`${locale} ${fullKey}: text equals its key`);
          }
        }
      }
      expect(problems).toEqual([]);
    });

    it('uses the same placeholders in every translation', () => {
      const problems: string[] = [];
      for (const key of allKeys) {
        const reference = tables.get('en')?.[key] ?? tables.get('zh-Hans')?.[key];
        // A singular may name the one thing instead of counting it ("Delete the selected record?").
        if (typeof reference !== 'string' || PLURAL_FORM.test(key)) continue;
        for (const locale of UI_LANGUAGES) {
          const value = tables.get(locale)?.[key];
          if (typeof value === 'string' && value !== '' && placeholders(value) !== placeholders(reference)) {
            problems.push(`${locale} ${namespace}:${key}: {${placeholders(value)}} vs {${placeholders(reference)}}`);
          }
        }
      }
      expect(problems).toEqual([]);
    });
  });
});
