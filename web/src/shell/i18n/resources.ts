import { isUiLocale, type UiLocale } from './languages';

// Every text table lives in src/locales/<language>/<namespace>.json (or a .ts
// module with a default export). `desktop` is the flat desktop table; every
// other file there is a nested feature namespace, registered at start. New
// namespaces only need their files dropped into each language folder.
// `bazi` and `ziwei` are large and come later, on first use, so they are left
// out of the eager set.
const eagerTables = import.meta.glob<unknown>(
  [
    '../../locales/*/*.json',
    '../../locales/*/*.ts',
    '!../../locales/*/*.test.ts',
    '!../../locales/*/bazi.*',
    '!../../locales/*/ziwei.*',
  ],
  { eager: true, import: 'default' },
);

// One chunk per language, loaded only when the bazi inspector asks for it.
const baziChunks = import.meta.glob<unknown>(['../../locales/*/bazi.json', '../../locales/*/bazi.ts'], {
  import: 'default',
});

export const DESKTOP_NS = 'desktop';

export interface LocaleTable {
  readonly locale: UiLocale;
  readonly namespace: string;
  readonly texts: unknown;
}

function parseTablePath(path: string): { locale: UiLocale; namespace: string } | null {
  const match = /\/locales\/([^/]+)\/([^/]+)\.(?:json|ts)$/.exec(path);
  if (!match) return null;
  const [, locale, namespace] = match;
  if (!isUiLocale(locale) || namespace === undefined) return null;
  return { locale, namespace };
}

function collectTables(): LocaleTable[] {
  const tables: LocaleTable[] = [];
  for (const [path, texts] of Object.entries(eagerTables)) {
    const parsed = parseTablePath(path);
    if (parsed) tables.push({ ...parsed, texts });
  }
  return tables;
}

export const LOCALE_TABLES: readonly LocaleTable[] = collectTables();

export function desktopTable(locale: UiLocale): Record<string, string> {
  const table = LOCALE_TABLES.find((entry) => entry.locale === locale && entry.namespace === DESKTOP_NS);
  const texts = table?.texts;
  return typeof texts === 'object' && texts !== null ? (texts as Record<string, string>) : {};
}

export function featureTables(): LocaleTable[] {
  return LOCALE_TABLES.filter((entry) => entry.namespace !== DESKTOP_NS);
}

export function baziChunkLoader(locale: UiLocale): (() => Promise<unknown>) | undefined {
  for (const [path, load] of Object.entries(baziChunks)) {
    if (parseTablePath(path)?.locale === locale) return load;
  }
  return undefined;
}
