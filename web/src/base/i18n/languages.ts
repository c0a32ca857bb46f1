// The seven interface languages, in the order the switcher lists them and the
// desktop table keeps its columns.
export const UI_LANGUAGES = ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th'] as const;

export type UiLocale = (typeof UI_LANGUAGES)[number];

export const DEFAULT_UI_LOCALE: UiLocale = 'zh-Hans';
export const FALLBACK_UI_LOCALE: UiLocale = 'en';

export interface LanguageOption {
  readonly label: string;
  readonly code: UiLocale;
}

export const LANGUAGE_OPTIONS: readonly LanguageOption[] = [
  { label: '简体中文', code: 'zh-Hans' },
  { label: '繁體中文', code: 'zh-Hant' },
  { label: 'English', code: 'en' },
  { label: 'Español', code: 'es' },
  { label: '日本語', code: 'ja' },
  { label: '한국어', code: 'ko' },
  { label: 'ไทย', code: 'th' },
];

/** A language's own name, as the switcher lists it. */
export function languageLabel(code: UiLocale): string {
  return LANGUAGE_OPTIONS.find((option) => option.code === code)?.label ?? code;
}

// The one local-storage entry the front end keeps: the chosen language.
export const LOCALE_STORAGE_KEY = 'pirl.desktop.locale';

export function isUiLocale(value: unknown): value is UiLocale {
  return typeof value === 'string' && (UI_LANGUAGES as readonly string[]).includes(value);
}

/**
 * Maps any language tag (or nothing) onto one of the seven codes. Every code
 * that reaches the text store, the stored choice or a command goes through
 * here. The checks are plain prefix tests on the whole lower-cased tag, so
 * "kok" counts as Korean and "zh-Hant-TW" as simplified Chinese.
 */
export function normalizeUiLocale(tag?: string | null): UiLocale {
  if (tag === undefined || tag === null) return DEFAULT_UI_LOCALE;
  const value = String(tag).trim().toLowerCase().replace(/_/g, '-');
  if (value === '') return DEFAULT_UI_LOCALE;
  if (value === 'zh-hant' || value.startsWith('zh-tw') || value.startsWith('zh-hk') || value.startsWith('zh-mo')) {
    return 'zh-Hant';
  }
  if (value.startsWith('zh')) return 'zh-Hans';
  if (value.startsWith('es')) return 'es';
  if (value.startsWith('ja')) return 'ja';
  if (value.startsWith('ko')) return 'ko';
  if (value.startsWith('th')) return 'th';
  return 'en';
}

// ---------------------------------------------------------------------------
// The start language. Kept here, beside the codes and with nothing heavier
// imported, because the first screen's script decides it too, before any of
// the front end's modules have loaded.

function readStoredLocale(storage: Storage | undefined): string | null {
  try {
    return storage ? storage.getItem(LOCALE_STORAGE_KEY) : null;
  } catch {
    return null;
  }
}

export function defaultStorage(): Storage | undefined {
  try {
    return typeof window !== 'undefined' ? window.localStorage : undefined;
  } catch {
    return undefined;
  }
}

export interface NavigatorLanguages {
  readonly languages?: readonly string[];
  readonly language?: string;
}

export function defaultNavigator(): NavigatorLanguages | undefined {
  return typeof navigator !== 'undefined' ? navigator : undefined;
}

/**
 * The language the front end starts in: a stored choice wins whatever it
 * holds (an empty text included); otherwise the web view's first preferred
 * language, or its language when it has no list.
 */
export function detectStartLocale(
  storage: Storage | undefined = defaultStorage(),
  nav: NavigatorLanguages | undefined = defaultNavigator(),
): UiLocale {
  const stored = readStoredLocale(storage);
  if (stored !== null) return normalizeUiLocale(stored);
  const preferred = nav?.languages && nav.languages.length > 0 ? nav.languages[0] : nav?.language;
  return normalizeUiLocale(preferred);
}
