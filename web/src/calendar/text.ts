// The workspace's texts: keys with a namespace ("common:...") are used as they
// are; every other key, "almanac.*" included, is a row of the desktop table,
// which holds the workspace's one copy of its texts.

import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { currentUiLocale, type UiLocale } from '../base/i18n';

export type TextFn = (key: string, values?: Record<string, unknown>) => string;

export function textKey(key: string): string {
  if (key.includes(':')) return key;
  return `desktop:${key}`;
}

export function useAlmanacText(): { tx: TextFn; language: UiLocale } {
  const { t, i18n } = useTranslation(['desktop', 'common']);
  const translate = t as unknown as (key: string, values?: Record<string, unknown>) => string;
  const tx = useCallback<TextFn>((key, values) => translate(textKey(key), values), [translate]);
  return { tx, language: currentUiLocale(i18n) };
}

// Formatters by language and options: making one costs far more than using
// it, and the month grid formats 42 dates per drawing.
const formatters = new Map<string, Intl.DateTimeFormat>();

/** A date formatted in the workspace language. */
export function formatDate(date: Date, language: UiLocale, options: Intl.DateTimeFormatOptions): string {
  const key = `${language}|${JSON.stringify(options)}`;
  let format = formatters.get(key);
  if (format === undefined) {
    format = new Intl.DateTimeFormat(language, options);
    formatters.set(key, format);
  }
  return format.format(date);
}
