// Used by the build only (scripts/first-screen.mjs): the frame's first screen
// in each language, for each kind of host, as markup drawn by React's server
// renderer from the same tree the window's first render draws. Before any
// answer has come back that render is the same for everyone in a language on
// a kind of host (signed out, no preferences read, the first workspace still
// on its way), so the page can show it while
// its scripts load, and the front end then takes it over where it stands.
import { renderToString } from 'react-dom/server';
import { UI_LANGUAGES, initI18n, type UiLocale } from '../../base/i18n';
import { loadLocaleTables } from '../../base/i18n/resources';
import { FrontEnd } from '../FrontEnd';
import { firstScreenKey } from './shared';

/** The first screen of one language as a host of that kind draws it. */
export function renderFirstScreen(language: UiLocale, linuxHost: boolean): string {
  // No storage, navigator or document for the texts: the language is given,
  // and nothing the store would write belongs in the build.
  const texts = initI18n({ language, storage: undefined, navigator: undefined, document: undefined });
  // The frame asks the navigator which host it is on; the build plays each.
  const saved = Object.getOwnPropertyDescriptor(globalThis, 'navigator');
  Object.defineProperty(globalThis, 'navigator', {
    configurable: true,
    value: { platform: linuxHost ? 'Linux x86_64' : 'Win32', userAgent: '', language },
  });
  try {
    return renderToString(<FrontEnd texts={texts} />);
  } finally {
    if (saved) Object.defineProperty(globalThis, 'navigator', saved);
    else Reflect.deleteProperty(globalThis, 'navigator');
  }
}

/** Every first screen, by `firstScreenKey`. */
export async function renderFirstScreens(): Promise<Record<string, string>> {
  const screens: Record<string, string> = {};
  for (const language of UI_LANGUAGES) {
    await loadLocaleTables(language);
    for (const linuxHost of [true, false]) screens[firstScreenKey(language, linuxHost)] = renderFirstScreen(language, linuxHost);
  }
  return screens;
}
