// The ziwei texts of all seven languages. This module is only imported by the
// screens that show ziwei texts (the ziwei screens and the report archive, all
// loaded on demand), so the tables travel in their chunks instead of the
// language chunks every screen pays for.
import en from '../locales/en/ziwei.json';
import es from '../locales/es/ziwei.json';
import ja from '../locales/ja/ziwei.json';
import ko from '../locales/ko/ziwei.json';
import th from '../locales/th/ziwei.json';
import zhHans from '../locales/zh-Hans/ziwei.json';
import zhHant from '../locales/zh-Hant/ziwei.json';
import { registerZiweiTexts, type I18nStore } from '../base/i18n/store';
import type { UiLocale } from '../base/i18n/languages';

export const ZIWEI_RESOURCES: Readonly<Record<UiLocale, unknown>> = {
  'zh-Hans': zhHans,
  'zh-Hant': zhHant,
  en,
  es,
  ja,
  ko,
  th,
};

/** Adds the `ziwei` namespace to the store; a second call, from another ziwei screen, does nothing. */
export function registerZiweiNamespace(store: I18nStore): void {
  registerZiweiTexts(store, ZIWEI_RESOURCES);
}
