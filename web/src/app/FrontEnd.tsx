// The whole front end as one element: what the entry renders into the root and
// what the build draws as the first screen, so the two can never differ.
import { StrictMode, useLayoutEffect } from 'react';
import { I18nextProvider } from 'react-i18next';
import type { I18nStore } from '../base/i18n';
import { App } from './App';
import { FIRST_SCREEN_ATTRIBUTE, replayFirstScreenClick } from './firstScreen/shared';

// Once the front end's own first render is in the page, the first screen's
// mark goes: from then on the root is React's. A button the user clicked on
// the first screen before is clicked again, now that it answers.
function FirstScreenTaken() {
  useLayoutEffect(() => {
    document.getElementById('root')?.removeAttribute(FIRST_SCREEN_ATTRIBUTE);
    replayFirstScreenClick();
  }, []);
  return null;
}

export function FrontEnd({ texts }: { texts: I18nStore }) {
  return (
    <StrictMode>
      <I18nextProvider i18n={texts}>
        <App />
        <FirstScreenTaken />
      </I18nextProvider>
    </StrictMode>
  );
}
