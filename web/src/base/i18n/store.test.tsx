// @vitest-environment jsdom
import { act, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider, useTranslation } from 'react-i18next';
import { beforeEach, describe, expect, it } from 'vitest';
import { LOCALE_STORAGE_KEY, detectStartLocale } from './languages';
import { LanguageSwitcher } from './LanguageSwitcher';
import { currentUiLocale, initI18n, registerFeatureNamespaces, registerZiweiTexts } from './store';

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const data = new Map(Object.entries(initial));
  return {
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    getItem: (key) => data.get(key) ?? null,
    key: (index) => [...data.keys()][index] ?? null,
    removeItem: (key) => void data.delete(key),
    setItem: (key, value) => void data.set(key, String(value)),
  };
}

const english = { languages: ['en-US', 'zh-CN'], language: 'en-US' };

beforeEach(() => {
  document.documentElement.lang = 'zh-CN';
  document.documentElement.removeAttribute('dir');
});

describe('start language', () => {
  it.each([
    ['a stored empty entry beats the web view', { [LOCALE_STORAGE_KEY]: '' }, english, 'zh-Hans'],
    ['a stored code', { [LOCALE_STORAGE_KEY]: 'ja' }, english, 'ja'],
    ['a stored tag edited by hand is normalised', { [LOCALE_STORAGE_KEY]: 'zh_TW' }, english, 'zh-Hant'],
    ['only the first preferred language counts', {}, english, 'en'],
    ['the web view language when there is no list', {}, { languages: [], language: 'ko-KR' }, 'ko'],
    ['nothing known', {}, {}, 'zh-Hans'],
  ])('%s', (_name, stored, nav, expected) => {
    expect(detectStartLocale(memoryStorage(stored), nav)).toBe(expected);
  });
});

describe('initI18n', () => {
  it('starts in the detected language without writing the choice', () => {
    const storage = memoryStorage();
    const store = initI18n({ storage, navigator: english });
    expect(currentUiLocale(store)).toBe('en');
    expect(document.documentElement.lang).toBe('en');
    expect(document.documentElement.dir).toBe('ltr');
    expect(storage.getItem(LOCALE_STORAGE_KEY)).toBeNull();
  });

  it('writes the choice and the page language on every change', async () => {
    const storage = memoryStorage();
    const store = initI18n({ storage, navigator: english });
    await store.changeLanguage('ja');
    expect(storage.getItem(LOCALE_STORAGE_KEY)).toBe('ja');
    expect(document.documentElement.lang).toBe('ja');
    expect(document.documentElement.dir).toBe('ltr');
    expect(currentUiLocale(store)).toBe('ja');
  });

  it('shows the page title pieces and shared placeholders per language', async () => {
    const store = initI18n({ storage: memoryStorage({ [LOCALE_STORAGE_KEY]: 'zh-Hans' }), navigator: {} });
    const title = () => `${store.t('app.brand')} · ${store.t('app.windowTitle')}`;
    expect(title()).toBe('岚杉 · 命理工作台');
    await store.changeLanguage('en');
    expect(title()).toBe('Kestrane · Metaphysics Workspace');
    for (const code of ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th']) {
      await store.changeLanguage(code);
      expect(store.t('status.apiReachable', { code: 200, latency: 87 })).toBe('API 200 · 87ms');
      expect(store.t('notesDesktop.judgment.-1')).not.toBe('notesDesktop.judgment.-1');
    }
  });

  it('takes dotted keys literally and falls back to English, then to the bare key', async () => {
    const store = initI18n({ storage: memoryStorage({ [LOCALE_STORAGE_KEY]: 'ko' }), navigator: {} });
    store.addResourceBundle('en', 'probe', { 'only.english': 'English text' });
    expect(store.t('probe:only.english')).toBe('English text');
    expect(store.t('probe:nowhere.at.all')).toBe('nowhere.at.all');
    expect(store.t('common:languages.selectLanguage')).not.toBe('languages.selectLanguage');
  });

  it('honours empty texts', async () => {
    const store = initI18n({ storage: memoryStorage({ [LOCALE_STORAGE_KEY]: 'es' }), navigator: {} });
    expect(store.t('common:report.year_suffix')).toBe('');
    await store.changeLanguage('zh-Hans');
    expect(store.t('common:report.year_suffix')).toBe('年');
  });

  it('applies the overrides after the namespaces and registers only once', () => {
    const store = initI18n({ storage: memoryStorage({ [LOCALE_STORAGE_KEY]: 'en' }), navigator: {} });
    expect(store.t('liuyao:title')).toBe('Liuyao Divination');
    expect(store.getFixedT('es')('xiaoliuren:basic.startCourse')).toBe('Iniciar adivinación');
    store.addResourceBundle('en', 'common', { cancel: 'changed' }, true, true);
    registerFeatureNamespaces(store);
    expect(store.t('common:cancel')).toBe('changed');
  });

  it('registers ziwei texts once, unsubstituted', () => {
    const store = initI18n({ storage: memoryStorage({ [LOCALE_STORAGE_KEY]: 'en' }), navigator: {} });
    registerZiweiTexts(store, { en: { star: { ziwei: 'PIRL star' } } });
    registerZiweiTexts(store, { en: { star: { ziwei: 'second' } } });
    expect(store.t('ziwei:star.ziwei')).toBe('PIRL star');
  });
});

describe('LanguageSwitcher', () => {
  function Probe() {
    const { t } = useTranslation(['desktop', 'common']);
    return <p data-testid="probe">{t('nav.settings')}</p>;
  }

  it('switches every screen at once and remembers the choice', () => {
    const storage = memoryStorage();
    const store = initI18n({ storage, navigator: { languages: ['zh-CN'] } });
    render(
      <I18nextProvider i18n={store}>
        <LanguageSwitcher />
        <Probe />
      </I18nextProvider>,
    );
    const select = screen.getByRole('combobox', { name: '界面语言' }) as HTMLSelectElement;
    expect(select.value).toBe('zh-Hans');
    expect(screen.getByTestId('probe').textContent).toBe('设置');
    act(() => {
      fireEvent.change(select, { target: { value: 'en' } });
    });
    expect(screen.getByRole('combobox', { name: 'Interface language' })).toHaveProperty('value', 'en');
    expect(screen.getByTestId('probe').textContent).toBe('Settings');
    expect(storage.getItem(LOCALE_STORAGE_KEY)).toBe('en');
    expect(document.documentElement.lang).toBe('en');
  });
});
