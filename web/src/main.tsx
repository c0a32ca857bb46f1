import { createRoot, hydrateRoot } from 'react-dom/client';
import { FrontEnd } from './app/FrontEnd';
import { FIRST_SCREEN_ATTRIBUTE, takeFirstScreenClick } from './app/firstScreen/shared';
import { sendStartupCommands } from './app/startupCommands';
import { FALLBACK_UI_LOCALE, currentUiLocale, initI18n, initI18nAsync, type I18nStore } from './base/i18n';
import './base/styles/shell.css';

const root = document.getElementById('root');
if (!root) throw new Error('Kestrane Desktop root element is missing');

// The language is settled, and its texts fetched, before the first draw, so
// nothing flashes in the wrong language. A start language that cannot be
// fetched gives way to the fallback language, which the entry script carries.
async function startTexts(): Promise<I18nStore> {
  try {
    return await initI18nAsync();
  } catch (error: unknown) {
    console.error('The text store could not be set up as asked; starting in the fallback language.', error);
    return initI18n({ language: FALLBACK_UI_LOCALE });
  }
}

// The frame's local start-up commands go out now, beside the text set-up and
// the first draw, rather than after the first paint.
sendStartupCommands();
const texts = await startTexts();
const tree = <FrontEnd texts={texts} />;

// The first screen drawn by the page's own script, when it is in the language
// the front end starts in, is taken over as it stands: React attaches to those
// elements instead of building the frame again. Should the first render ever
// differ from it, React draws that part afresh, as it would have without the
// first screen. A screen in another language (the start language's texts could
// not be fetched) is cleared and the frame drawn anew.
// A button clicked on the first screen meanwhile is clicked again once the
// front end answers input (FrontEnd); clicks from here on reach its handlers.
takeFirstScreenClick();
if (root.getAttribute(FIRST_SCREEN_ATTRIBUTE) === currentUiLocale(texts)) {
  hydrateRoot(root, tree, {
    onRecoverableError: (error) => console.warn('The first screen was drawn afresh where it differed.', error),
  });
} else {
  root.replaceChildren();
  createRoot(root).render(tree);
}
