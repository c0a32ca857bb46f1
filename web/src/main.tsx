import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { App } from './shell/App';
import { initI18nAsync } from './shell/i18n';
import './shell/styles/shell.css';

const root = document.getElementById('root');
if (!root) throw new Error('Kestrane Desktop root element is missing');

// The language is settled, and its texts fetched, before the first draw, so
// nothing flashes in the wrong language.
const texts = await initI18nAsync();
createRoot(root).render(
  <StrictMode>
    <I18nextProvider i18n={texts}>
      <App />
    </I18nextProvider>
  </StrictMode>,
);
