export {
  UI_LANGUAGES,
  LANGUAGE_OPTIONS,
  LOCALE_STORAGE_KEY,
  DEFAULT_UI_LOCALE,
  FALLBACK_UI_LOCALE,
  isUiLocale,
  languageLabel,
  detectStartLocale,
  normalizeUiLocale,
  type UiLocale,
  type LanguageOption,
} from './languages';
export { substituteBrand, PRODUCT_NAME, PRODUCT_WEB_SITE } from './brand';
export { flattenTexts } from './flatten';
export {
  TEXT_OVERRIDES,
  applyDocumentLanguage,
  changeUiLanguage,
  currentUiLocale,
  getI18n,
  initI18n,
  initI18nAsync,
  loadBaziTexts,
  registerFeatureNamespaces,
  registerZiweiTexts,
  startLanguageFailure,
  type I18nStore,
  type InitI18nOptions,
} from './store';
export { LanguageSwitcher } from './LanguageSwitcher';
