import type { ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { LANGUAGE_OPTIONS, normalizeUiLocale } from './languages';
import { changeUiLanguage, currentUiLocale } from './store';

const DESKTOP = 'desktop';

export function LanguageSwitcher() {
  const { t, i18n } = useTranslation(DESKTOP);
  const label = t('language.label');
  const onChange = (event: ChangeEvent<HTMLSelectElement>): void => {
    // A language not yet held is fetched first; should that fail, the
    // switcher simply stays on the current language.
    changeUiLanguage(i18n, normalizeUiLocale(event.target.value)).catch((error: unknown) => {
      console.error('The texts of that language could not be loaded.', error);
    });
  };
  return (
    <label className="language-switcher">
      <span className="visually-hidden">{label}</span>
      <select aria-label={label} value={currentUiLocale(i18n)} onChange={onChange}>
        {LANGUAGE_OPTIONS.map((option) => (
          <option key={option.code} value={option.code}>
            {option.label}
          </option>
        ))}
      </select>
    </label>
  );
}
