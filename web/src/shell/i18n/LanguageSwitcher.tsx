import type { ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { LANGUAGE_OPTIONS, normalizeUiLocale } from './languages';
import { currentUiLocale } from './store';

const DESKTOP = 'desktop';

export function LanguageSwitcher() {
  const { t, i18n } = useTranslation(DESKTOP);
  const label = t('language.label');
  const onChange = (event: ChangeEvent<HTMLSelectElement>): void => {
    void i18n.changeLanguage(normalizeUiLocale(event.target.value));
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
