// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { UI_LANGUAGES, initI18n, type I18nStore } from '../i18n';
import { ListFailure } from './ListFailure';

let store: I18nStore;
const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterEach(cleanup);
afterAll(() => warn.mockRestore());

function show(props: Partial<Parameters<typeof ListFailure>[0]> = {}) {
  const onRetry = vi.fn();
  render(
    <I18nextProvider i18n={store}>
      <ListFailure failure="消息列表暂不可用（503）" sentence="Could not load messages." onRetry={onRetry} {...props} />
    </I18nextProvider>,
  );
  return onRetry;
}

describe('ListFailure', () => {
  it("says the feature's sentence with the kind, in the list's place, with a retry", async () => {
    await store.changeLanguage('en');
    const onRetry = show();
    const box = screen.getByRole('alert');
    expect(box.textContent).toBe('Could not load messages. (server error 503)Retry');
    expect(box.getAttribute('data-kept')).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });

  it('says the list still shows what it held, and keeps the server message as it stands', async () => {
    await store.changeLanguage('en');
    show({ failure: 'Too many requests, wait a minute.', kept: true });
    expect(screen.getByRole('alert').textContent).toBe('Too many requests, wait a minute. The list still shows what was loaded before.Retry');
  });

  it('names no code and no Chinese sentence of the shell in any language', async () => {
    for (const language of UI_LANGUAGES) {
      await store.changeLanguage(language);
      show({ failure: 'NOTIFICATIONS_NETWORK_ERROR', kept: true });
      const text = screen.getByRole('alert').textContent ?? '';
      expect(text).not.toContain('NOTIFICATIONS');
      expect(text).toContain(String(store.t('failureRule.kind.network', { ns: 'desktop' })));
      expect(text).toContain(String(store.t('failureRule.listKept', { ns: 'desktop' })));
      expect(store.exists('failureRule.listKept', { ns: 'desktop', lng: language, fallbackLng: false })).toBe(true);
      cleanup();
    }
  });

  it('holds the retry while one is on its way', async () => {
    await store.changeLanguage('en');
    show({ retrying: true });
    expect((screen.getByRole('button') as HTMLButtonElement).disabled).toBe(true);
  });
});
