// How chart terms are shown: the engine's texts are simplified Chinese, the
// CJK interface languages show them through their glossary, the others keep the
// Chinese and only gloss it. A missing key shows the term itself, never
// another language's text.
import type { TFunction } from 'i18next';
import { localizeGanZhi, type Language } from '../../engine/bazi';

export const CJK_LOCALES: readonly string[] = ['ja', 'ko', 'zh-Hans', 'zh-Hant'];

export interface ChartTexts {
  language: Language;
  cjk: boolean;
  /** `ziwei:<group>.<key>`, the key itself when missing. */
  term: (group: string, key: string) => string;
  /** A star, brightness or cycle name as the board shows it. */
  star: (name: string) => string;
  /** The English (or other) gloss of a term outside the CJK languages, else null. */
  gloss: (name: string) => string | null;
  /** A palace name on the board: through the table only in the CJK languages. */
  boardPalace: (name: string) => string;
  /** A palace name in the inspector, through the table in every language. */
  palace: (name: string) => string;
  hua: (hua: string) => string;
  stemBranch: (text: string) => string;
  bureau: (name: string) => string;
}

export function chartTexts(t: TFunction, language: Language): ChartTexts {
  const cjk = CJK_LOCALES.includes(language);
  const term = (group: string, key: string): string =>
    key === '' ? '' : String(t(`ziwei:${group}.${key}`, { defaultValue: key, fallbackLng: false } as never));
  const gloss = (name: string): string | null => {
    if (cjk || name === '') return null;
    const text = term('glossary', name);
    return text === name ? null : text;
  };
  return {
    language,
    cjk,
    term,
    star: (name) => (cjk ? term('glossary', name) : name),
    gloss,
    boardPalace: (name) => (cjk ? term('palace', name) : name),
    palace: (name) => term('palace', name),
    hua: (hua) => (cjk ? term('mutagen', hua) : hua),
    stemBranch: (text) => localizeGanZhi(text, language),
    bureau: (name) => (language === 'ko' || !cjk ? term('fiveElementsClass', name) : name),
  };
}
