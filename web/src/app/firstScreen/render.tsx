// Used by the build only (scripts/first-screen.mjs): the frame's first screen
// in each language as markup, drawn by React's server renderer from the same
// tree the window's first render draws. Before any answer has come back that
// render is the same for everyone in a language (signed out, no preferences
// read, the first workspace still on its way), so the page can show it while
// its scripts load, and the front end then takes it over where it stands.
import { renderToString } from 'react-dom/server';
import { UI_LANGUAGES, initI18n, type UiLocale } from '../../base/i18n';
import { loadLocaleTables } from '../../base/i18n/resources';
import { FrontEnd } from '../FrontEnd';

export async function renderFirstScreens(): Promise<Record<UiLocale, string>> {
  const screens = {} as Record<UiLocale, string>;
  for (const language of UI_LANGUAGES) {
    await loadLocaleTables(language);
    // No storage, navigator or document: the language is given, and nothing
    // the store would write belongs in the build.
    const texts = initI18n({ language, storage: undefined, navigator: undefined, document: undefined });
    screens[language] = renderToString(<FrontEnd texts={texts} />);
  }
  return screens;
}
