// The first screen's script: a classic script the page runs as it is parsed,
// before the entry module has been fetched. It puts the start language's
// first screen for this kind of host (written at build time, see render.tsx)
// into the root, so the window shows its frame at once; the entry then takes
// it over (main.tsx). Where the build left no such screen, the root stays
// empty and the entry draws as it always did.
//
// Once the screen is on show, the start language's text chunk is asked for,
// with the modules the entry imports its tables through: the entry fetches
// them only after its own modules have run, and the front end cannot draw
// before they are in. Asked for before the first frame, its fetch
// and compilation would hold that frame up instead.
import { detectStartLocale } from '../../base/i18n/languages';
import { isLinuxHost } from '../../base/shortcuts';
import { settleSansStack } from '../../base/styles/fontStack';
import { FIRST_SCREEN_ATTRIBUTE, afterNextFrame, firstScreenKey, keepFirstScreenClicks } from './shared';

declare const __FIRST_SCREENS__: Readonly<Record<string, string>>;
// The text chunk of each language (src/base/i18n/resources.ts), by language,
// and after it the small modules through which the entry imports its tables.
declare const __LANGUAGE_CHUNKS__: Readonly<Record<string, readonly string[]>>;
// Each table is named once: the build writes a table out wherever its name
// stands, and the screens are most of this script.
const SCREENS = __FIRST_SCREENS__;
const LANGUAGE_CHUNKS = __LANGUAGE_CHUNKS__;

function preloadLanguageTexts(language: string): void {
  const modules = Object.prototype.hasOwnProperty.call(LANGUAGE_CHUNKS, language) ? LANGUAGE_CHUNKS[language] : undefined;
  for (const href of modules ?? []) {
    const link = document.createElement('link');
    link.rel = 'modulepreload';
    link.crossOrigin = '';
    link.href = href;
    document.head.append(link);
  }
}

// Before anything is laid out, so that the first layout looks up only the fonts the system has.
settleSansStack();
const root = document.getElementById('root');
const language = detectStartLocale();
const key = firstScreenKey(language, isLinuxHost());
const markup = Object.prototype.hasOwnProperty.call(SCREENS, key) ? SCREENS[key] : undefined;
if (root && markup !== undefined && root.childElementCount === 0) {
  root.innerHTML = markup;
  root.setAttribute(FIRST_SCREEN_ATTRIBUTE, language);
  document.documentElement.lang = language;
  document.documentElement.dir = 'ltr';
  keepFirstScreenClicks(root);
  afterNextFrame(() => preloadLanguageTexts(language), 'painted');
}
