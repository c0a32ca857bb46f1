// The I Ching texts of the workspace: the eight trigrams and the sixty-four
// hexagrams in every interface language, and the lookups the casting tools,
// the daily hexagram and the library go through.
//
// Each language is one JSON document in ./data. Every lookup finds its entry
// in the simplified Chinese tables (the base: the one place the structure —
// numbers, binaries, symbols, elements — is read from) and only then takes the
// texts of the asked language, so a language that lacks an entry still shows
// the base entry instead of nothing.
import {
  TRIGRAM_KEYS,
  isTrigramKey,
  type HexagramLineText,
  type IchingLookup,
  type LocalizedHexagram,
  type LocalizedTrigram,
  type TrigramElement,
  type TrigramKey,
} from '../../engine/divination/iching';
import { use } from 'react';
import { UI_LANGUAGES, isUiLocale, type UiLocale } from '../../base/i18n/languages';
import { currentUiLocale } from '../../base/i18n';

export { EARTHLY_BRANCHES, TRIGRAM_KEYS } from '../../engine/divination/iching';
export type { HexagramLineText, LocalizedHexagram, LocalizedTrigram, TrigramElement, TrigramKey } from '../../engine/divination/iching';

export interface TrigramEntry {
  number: number;
  binary: string;
  symbol: string;
  name: string;
  wuxing: TrigramElement;
  direction: string;
  meaning: string;
}

export interface HexagramEntry {
  abbreviation: string;
  binary: string;
  fullName: string;
  image: string;
  judgement: string;
  lines: HexagramLineText[];
  number: number;
  symbol: string;
}

export type TrigramTable = Readonly<Record<TrigramKey, TrigramEntry>>;

export interface IchingTexts {
  baguas: TrigramTable;
  hexagrams: readonly HexagramEntry[];
}

const BASE_LANGUAGE: UiLocale = 'zh-Hans';

// The base language's document travels with this module. In the built
// program every other language's is a chunk of its own, fetched for the
// window's language (`loadIchingTexts`, awaited below for the language the
// module starts in, and by `useIchingTexts` on a change of language): seven
// languages' texts weigh three times the rest of the workspace, to compile
// and to keep. Outside the build (tests, the dev server) all are at hand.
const atHand: Record<string, IchingTexts> = import.meta.env.PROD
  ? import.meta.glob<IchingTexts>('./data/zh-Hans.json', { eager: true, import: 'default' })
  : import.meta.glob<IchingTexts>('./data/*.json', { eager: true, import: 'default' });
const fetched = import.meta.glob<IchingTexts>(['./data/*.json', '!./data/zh-Hans.json'], { import: 'default' });

const texts: Partial<Record<UiLocale, IchingTexts>> = {};
for (const language of UI_LANGUAGES) {
  const document = atHand[`./data/${language}.json`];
  if (document) texts[language] = document;
}

/** The texts by language code: the languages at hand so far. */
export const ICHING_TEXTS: Readonly<Partial<Record<UiLocale, IchingTexts>>> = texts;

const baseTexts = ICHING_TEXTS[BASE_LANGUAGE];
if (!baseTexts) throw new Error(`The I Ching texts of ${BASE_LANGUAGE} are missing`);

const loading = new Map<UiLocale, Promise<void>>();

/** Fetches a language's texts (once; a failed fetch is tried again by the next call). */
export function loadIchingTexts(language: string): Promise<void> {
  if (!isUiLocale(language) || texts[language]) return Promise.resolve();
  const load = fetched[`./data/${language}.json`];
  if (!load) return Promise.resolve();
  let pending = loading.get(language);
  if (!pending) {
    pending = load().then(
      (document) => {
        texts[language] = document;
        loading.delete(language);
      },
      (error: unknown) => {
        loading.delete(language);
        throw error;
      },
    );
    loading.set(language, pending);
  }
  return pending;
}

/**
 * Holds a screen back (it suspends) until the language's texts are at hand,
 * for a language the window switched to after this module started. A fetch
 * that fails fails the screen, which offers to try again.
 */
export function useIchingTexts(language: string): void {
  if (!isUiLocale(language) || texts[language] || !fetched[`./data/${language}.json`]) return;
  use(loadIchingTexts(language));
}

// The window's language at the time the workspace is first drawn.
await loadIchingTexts(currentUiLocale()).catch(() => undefined);

export const BASE_TRIGRAMS: TrigramTable = baseTexts.baguas;
export const BASE_HEXAGRAMS: readonly HexagramEntry[] = baseTexts.hexagrams;

function textsOf(language: string): IchingTexts | undefined {
  return (UI_LANGUAGES as readonly string[]).includes(language) ? ICHING_TEXTS[language as UiLocale] : undefined;
}

/** A language's trigram table (the base table while that language has none). */
export function trigramTable(language: string): TrigramTable {
  return textsOf(language)?.baguas ?? BASE_TRIGRAMS;
}

/** A language's hexagram array (the base array while that language has none). */
export function hexagramTable(language: string): readonly HexagramEntry[] {
  return textsOf(language)?.hexagrams ?? BASE_HEXAGRAMS;
}

export function localizeTrigram(key: string, language: string): LocalizedTrigram {
  if (!isTrigramKey(key)) throw new Error(`Unknown trigram key: ${key}`);
  const base = BASE_TRIGRAMS[key];
  const entry = textsOf(language)?.baguas[key] ?? base;
  return { binary: base.binary, element: base.wuxing, key, name: entry.name, symbol: entry.symbol };
}

/**
 * The asked language's texts for a hexagram, matched by number. The data
 * documents are ours but the readers must never meet a missing member, so
 * each one falls back on its own (a missing name on the abbreviation and the
 * other way round); a text that is present but empty stays empty.
 */
export function localizeHexagram(entry: HexagramEntry, language: string): LocalizedHexagram {
  const found: Partial<HexagramEntry> =
    textsOf(language)?.hexagrams.find((candidate) => candidate.number === entry.number) ?? entry;
  return {
    abbreviation: found.abbreviation ?? found.fullName ?? '',
    binary: entry.binary,
    image: found.image ?? '',
    judgement: found.judgement ?? '',
    lines: found.lines ?? [],
    name: found.fullName ?? found.abbreviation ?? '',
    number: entry.number,
    symbol: found.symbol ?? '',
  };
}

export function hexagramByBinary(binary: string, language: string): LocalizedHexagram {
  const entry = BASE_HEXAGRAMS.find((candidate) => candidate.binary === binary);
  if (!entry) throw new Error(`Unknown hexagram binary: ${binary}`);
  return localizeHexagram(entry, language);
}

export function allHexagrams(language: string): LocalizedHexagram[] {
  return BASE_HEXAGRAMS.map((entry) => localizeHexagram(entry, language));
}

export function hexagramByNumber(number: unknown, language: string): LocalizedHexagram | undefined {
  const entry = BASE_HEXAGRAMS.find((candidate) => candidate.number === number);
  return entry ? localizeHexagram(entry, language) : undefined;
}

/** The trigram key of a three-character binary; kun when none matches. */
export function trigramKeyOfBinary(binary: string): TrigramKey {
  return keyOfBinary(binary) ?? 'kun';
}

function keyOfBinary(binary: string): TrigramKey | undefined {
  return TRIGRAM_KEYS.find((key) => BASE_TRIGRAMS[key].binary === binary);
}

export function trigramByBinary(binary: string, language: string): LocalizedTrigram | undefined {
  const key = keyOfBinary(binary);
  return key ? localizeTrigram(key, language) : undefined;
}

export function trigramsOfHexagram(
  hexagram: { readonly binary: string },
  language: string,
): { lower: LocalizedTrigram; upper: LocalizedTrigram } {
  const { binary } = hexagram;
  const upper = trigramByBinary(binary.slice(0, 3), language);
  const lower = trigramByBinary(binary.slice(3), language);
  if (!upper || !lower) throw new Error(`Unknown hexagram trigrams: ${binary}`);
  return { lower, upper };
}

/** The full seven-language lookup for the casting engines. */
export const ICHING_LOOKUP: IchingLookup = { hexagramByBinary, localizeTrigram };
