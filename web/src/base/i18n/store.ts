import i18next, { type i18n as I18nStore } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { SITE_ORIGIN } from '../settings';
import { flattenTexts } from './flatten';
import {
  DEFAULT_UI_LOCALE,
  FALLBACK_UI_LOCALE,
  LOCALE_STORAGE_KEY,
  UI_LANGUAGES,
  defaultNavigator,
  defaultStorage,
  detectStartLocale,
  normalizeUiLocale,
  type NavigatorLanguages,
  type UiLocale,
} from './languages';
import {
  DESKTOP_NS,
  LOCALE_TABLES,
  baziChunkLoader,
  desktopTable,
  featureTables,
  loadLocaleTables,
  type LocaleTable,
} from './resources';

export type { I18nStore };

// Namespaces registered at start, before `academy` and `news`.
const FEATURE_NAMESPACE_ORDER = [
  'biometric', 'chenggu', 'coin', 'common', 'feedback', 'find', 'haoma', 'hehun', 'hehuo', 'jiemeng', 'kline',
  'liuyao', 'meihua', 'message', 'mine', 'qimen', 'qimenText', 'qiming', 'taohua', 'xiaoliuren', 'yi',
] as const;
const LATE_FEATURE_NAMESPACES = ['academy', 'news'] as const;

export const STORE_NAMESPACES = [
  'desktop', 'academy', 'bazi', 'biometric', 'chenggu', 'coin', 'common', 'feedback', 'find', 'haoma', 'hehun',
  'hehuo', 'jiemeng', 'kline', 'liuyao', 'meihua', 'message', 'mine', 'news', 'qimen', 'qimenText', 'qiming',
  'taohua', 'xiaoliuren', 'yi', 'ziwei',
] as const;

type OverrideTable = Partial<Record<UiLocale, Record<string, Record<string, string>>>>;

// Applied after every feature namespace and replacing what is there.
export const TEXT_OVERRIDES: OverrideTable = {
  en: {
    liuyao: { title: 'Liuyao Divination', shortTitle: 'Liuyao' },
    xiaoliuren: { title: 'Xiao Liu Ren', 'basic.startCourse': 'Start Divination', 'result.title': 'Xiao Liu Ren' },
  },
  es: { xiaoliuren: { 'basic.startCourse': 'Iniciar adivinación' } },
  th: { xiaoliuren: { 'basic.startCourse': 'เริ่มตั้งดวง' } },
};

// ---------------------------------------------------------------------------
// The remembered choice, written tolerant of a full or locked-down storage
// (reading it and the rest of the start language: languages.ts).

function writeStoredLocale(storage: Storage | undefined, code: UiLocale): void {
  try {
    storage?.setItem(LOCALE_STORAGE_KEY, code);
  } catch {
    // A full or disabled storage only costs the remembered choice.
  }
}

export function applyDocumentLanguage(code: UiLocale, doc: Document | undefined = globalThis.document): void {
  if (!doc) return;
  doc.documentElement.lang = code;
  doc.documentElement.dir = 'ltr';
}

// ---------------------------------------------------------------------------
// The store.

let activeStore: I18nStore | undefined;

/** The store created by `initI18n`; screens normally reach it through the hooks. */
export function getI18n(): I18nStore {
  if (!activeStore) throw new Error('The text store has not been initialised.');
  return activeStore;
}

/**
 * The language every screen works in and passes to commands as `locale`.
 * Before the store exists this is the default language.
 */
export function currentUiLocale(store: I18nStore | undefined = activeStore): UiLocale {
  if (!store) return DEFAULT_UI_LOCALE;
  return normalizeUiLocale(store.resolvedLanguage ?? store.language);
}

// The languages whose tables each store holds; a language joins once its
// tables are at hand (all of them in tests, the loaded ones in the program).
// Kept per resource store, which the copies react-i18next hands to
// components share with the store itself.
const registeredLanguages = new WeakMap<object, Set<UiLocale>>();
const registeredZiweiStores = new WeakSet<I18nStore>();
// The language each store was last asked to switch to, so a slow load never
// overrides a later choice.
const requestedLanguages = new WeakMap<object, UiLocale>();

function tablesAtHand(locale: UiLocale): boolean {
  return LOCALE_TABLES.some((table) => table.locale === locale);
}

function registerLanguage(store: I18nStore, locale: UiLocale, tables: readonly LocaleTable[]): void {
  const add = (namespace: string): void => {
    for (const table of tables) {
      if (table.locale === locale && table.namespace === namespace) {
        store.addResourceBundle(locale, namespace, flattenTexts(table.texts, locale, true), true, false);
      }
    }
  };
  for (const namespace of FEATURE_NAMESPACE_ORDER) add(namespace);
  for (const namespace of LATE_FEATURE_NAMESPACES) add(namespace);
  // Namespaces added later to the locale folders follow the known ones.
  const known = new Set<string>([...FEATURE_NAMESPACE_ORDER, ...LATE_FEATURE_NAMESPACES]);
  const extra = [...new Set(tables.map((table) => table.namespace).filter((ns) => !known.has(ns)))].sort();
  for (const namespace of extra) add(namespace);
  const byNamespace = TEXT_OVERRIDES[locale];
  if (byNamespace) {
    for (const [namespace, texts] of Object.entries(byNamespace)) {
      store.addResourceBundle(locale, namespace, texts, true, true);
    }
  }
}

/**
 * Registers every feature namespace and then the overrides, for each language
 * whose tables are at hand; a language already registered is left alone.
 */
export function registerFeatureNamespaces(store: I18nStore): void {
  const registered = registeredLanguages.get(store.store) ?? new Set<UiLocale>();
  registeredLanguages.set(store.store, registered);
  const pending = UI_LANGUAGES.filter((locale) => !registered.has(locale) && tablesAtHand(locale));
  if (pending.length === 0) return;
  const tables = featureTables();
  for (const locale of pending) {
    if (!store.hasResourceBundle(locale, DESKTOP_NS)) {
      store.addResourceBundle(locale, DESKTOP_NS, desktopTable(locale), true, false);
    }
    registerLanguage(store, locale, tables);
    registered.add(locale);
  }
}

/**
 * Switches the store to another language, first fetching and registering its
 * tables when the store does not hold them yet. A language already held
 * switches at once, within the caller's turn.
 */
export function changeUiLanguage(store: I18nStore, code: UiLocale): Promise<void> {
  requestedLanguages.set(store.store, code);
  const switchNow = async (): Promise<void> => {
    await store.changeLanguage(code);
  };
  if (registeredLanguages.get(store.store)?.has(code)) return switchNow();
  return loadLocaleTables(code).then(() => {
    registerFeatureNamespaces(store);
    if (requestedLanguages.get(store.store) !== code) return undefined;
    return switchNow();
  });
}

/** Registers one language's bazi dictionary on first use. */
export async function loadBaziTexts(store: I18nStore, code: UiLocale): Promise<void> {
  if (store.hasResourceBundle(code, 'bazi')) return;
  const load = baziChunkLoader(code);
  if (!load) throw new Error(`No bazi texts for ${code}.`);
  const texts = await load();
  store.addResourceBundle(code, 'bazi', flattenTexts(texts, code, false), true, false);
}

/** Registers the ziwei texts of all seven languages, given the chunk's tables; later calls do nothing. */
export function registerZiweiTexts(store: I18nStore, resources: Partial<Record<UiLocale, unknown>>): void {
  if (registeredZiweiStores.has(store)) return;
  for (const locale of UI_LANGUAGES) {
    const texts = resources[locale];
    if (texts !== undefined) {
      store.addResourceBundle(locale, 'ziwei', flattenTexts(texts, locale, false), true, false);
    }
  }
  registeredZiweiStores.add(store);
}

export interface InitI18nOptions {
  readonly storage?: Storage;
  readonly navigator?: NavigatorLanguages;
  readonly document?: Document;
  /** Starts in this language instead of the detected one, without storing it. */
  readonly language?: UiLocale;
}

/**
 * Creates the text store in the start language, registers the feature
 * namespaces of every language whose tables are at hand and keeps the page
 * language and the stored choice in step with every later change. Runs
 * synchronously; the built program first fetches the tables it starts with
 * through `initI18nAsync`.
 */
export function initI18n(options: InitI18nOptions = {}): I18nStore {
  const storage = 'storage' in options ? options.storage : defaultStorage();
  const nav = 'navigator' in options ? options.navigator : defaultNavigator();
  const doc = options.document ?? globalThis.document;

  // Only the languages whose tables are at hand; the others join when the
  // user switches to them.
  const resources: Record<string, Record<string, Record<string, string>>> = {};
  for (const locale of UI_LANGUAGES) {
    if (tablesAtHand(locale)) resources[locale] = { [DESKTOP_NS]: desktopTable(locale) };
  }

  const store = i18next.createInstance();
  store.use(initReactI18next);
  void store.init({
    react: { useSuspense: false },
    defaultNS: DESKTOP_NS,
    fallbackLng: FALLBACK_UI_LOCALE,
    initAsync: false,
    // Texts that name the product web site say {{site}}: the build's one
    // site setting fills it in everywhere.
    interpolation: { escapeValue: false, defaultVariables: { site: SITE_ORIGIN } },
    keySeparator: false,
    lng: options.language ?? detectStartLocale(storage, nav),
    ns: [...STORE_NAMESPACES],
    resources,
    returnNull: false,
    supportedLngs: [...UI_LANGUAGES],
  });
  activeStore = store;

  registerFeatureNamespaces(store);
  applyDocumentLanguage(currentUiLocale(store), doc);
  // Subscribed only now, so the start language itself is never written: the
  // entry appears with the user's first change.
  store.on('languageChanged', (language: string) => {
    const code = normalizeUiLocale(language);
    applyDocumentLanguage(code, doc);
    writeStoredLocale(storage, code);
  });
  return store;
}

// The start language whose tables could not be fetched, per store, so the
// frame can say why the window came up in the fallback language.
const startFailures = new WeakMap<object, UiLocale>();

/** The start language the store had to do without, or null when it started as asked. */
export function startLanguageFailure(store: I18nStore): UiLocale | null {
  return startFailures.get(store.store) ?? null;
}

/**
 * Fetches the tables of the start language, then creates the store as
 * `initI18n` does. Every other language is fetched when the user switches to
 * it; the fallback language, which fills any text a language lacks, follows
 * right after the first frame. When the start language cannot be fetched the
 * store starts in the fallback language; the stored choice stays, so the next
 * start tries again, and `startLanguageFailure` tells which language was
 * missing.
 */
export async function initI18nAsync(options: InitI18nOptions = {}): Promise<I18nStore> {
  const storage = 'storage' in options ? options.storage : defaultStorage();
  const nav = 'navigator' in options ? options.navigator : defaultNavigator();
  const start = options.language ?? detectStartLocale(storage, nav);
  const [startLoad] = await Promise.allSettled([loadLocaleTables(start)]);
  if (startLoad.status === 'fulfilled' || start === FALLBACK_UI_LOCALE) {
    const store = initI18n({ ...options, storage, navigator: nav, language: start });
    if (start !== FALLBACK_UI_LOCALE) whenIdle(() => void loadFallbackTexts(store));
    return store;
  }
  console.error(`The texts of ${start} could not be loaded; starting in ${FALLBACK_UI_LOCALE}.`, startLoad.reason);
  await loadLocaleTables(FALLBACK_UI_LOCALE);
  const store = initI18n({ ...options, storage, navigator: nav, language: FALLBACK_UI_LOCALE });
  startFailures.set(store.store, start);
  return store;
}

/** Fetches and registers the fallback language's tables (a failure leaves the store as it is). */
export async function loadFallbackTexts(store: I18nStore): Promise<void> {
  try {
    await loadLocaleTables(FALLBACK_UI_LOCALE);
    registerFeatureNamespaces(store);
  } catch (error: unknown) {
    console.error(`The ${FALLBACK_UI_LOCALE} texts could not be loaded.`, error);
  }
}

// After the first frame has been drawn: the fallback texts are not needed to
// draw it, but should be at hand before anything else opens.
function whenIdle(run: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(run, 0));
  else setTimeout(run, 0);
}
