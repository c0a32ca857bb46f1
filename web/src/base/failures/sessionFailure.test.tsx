// @vitest-environment jsdom
import { renderHook } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { initI18n, type I18nStore } from '../i18n';
import { sessionWrapper } from '../session/testing';
import { sessionFailureText, useEndLostSession, useFailureText } from './sessionFailure';

let store: I18nStore;
beforeAll(async () => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  await store.changeLanguage('en');
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

function errorText(expireSession = vi.fn()) {
  return renderHook(() => useFailureText(), { wrapper: sessionWrapper({ i18n: store, hasSession: true, expireSession }) }).result.current;
}

const EXPIRED = 'Your session expired. Sign in again; no user data is shown until then.';
const CHANGED = 'Your sign-in session changed. Please retry the action.';

describe('useFailureText', () => {
  it.each([
    ['a code by its kind', 'MEIHUA_RECORDS_NETWORK_ERROR', 'fallback (no connection to the server; check the network)'],
    ['an Error by its message', new Error('server said no'), 'server said no'],
    ['a server sentence', 'The service is busy.', 'The service is busy.'],
    ['240 characters', 'x'.repeat(240), 'x'.repeat(240)],
    ['241 characters', 'x'.repeat(241), 'fallback'],
    ['an empty text', '', 'fallback'],
    ['an absent value', undefined, 'fallback'],
    ['null', null, 'fallback'],
    ['a plain object', { code: 1 }, 'fallback'],
    ['the text [object Object]', '[object Object]', 'fallback'],
    ['a number', 42, '42'],
    ['AUTH_SESSION_CHANGED', 'AUTH_SESSION_CHANGED', CHANGED],
    ['AUTH_SESSION_CHANGED with a detail', 'AUTH_SESSION_CHANGED: store moved', CHANGED],
    ['a code that only starts like AUTH_SESSION_CHANGED', 'AUTH_SESSION_CHANGED_LATER', 'fallback'],
    ['a code that only starts like AUTH_REQUIRED', 'AUTH_REQUIRED_SOON', 'fallback'],
  ])('shows %s', (_, error, expected) => {
    const expireSession = vi.fn();
    expect(errorText(expireSession)(error, 'fallback')).toBe(expected);
    expect(expireSession).not.toHaveBeenCalled();
  });

  // A missing session is as lost as an expired one: the server holds none for this user.
  it.each([['AUTH_EXPIRED'], ['AUTH_EXPIRED: token refused'], [new Error('AUTH_EXPIRED')], ['AUTH_REQUIRED'], ['AUTH_REQUIRED: no stored session'], [new Error('AUTH_REQUIRED')]])(
    'ends the session on %s',
    (error) => {
      const expireSession = vi.fn();
      expect(errorText(expireSession)(error, 'fallback')).toBe(EXPIRED);
      expect(expireSession).toHaveBeenCalledTimes(1);
    },
  );

  it('calls the sign-out the frame gives last, with the same function', () => {
    const first = vi.fn();
    const second = vi.fn();
    const session = { i18n: store, hasSession: true, expireSession: first };
    const hook = renderHook(() => useFailureText(), { wrapper: sessionWrapper(session) });
    const before = hook.result.current;
    session.expireSession = second;
    hook.rerender();
    expect(hook.result.current).toBe(before);
    hook.result.current('AUTH_EXPIRED', 'fallback');
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([0, 1]);
  });

  it('reads the session texts through the text function it is given', () => {
    const t = (key: string) => `<${key}>`;
    expect(sessionFailureText('AUTH_REQUIRED', 'f', t, () => undefined)).toBe('<record.sessionExpired>');
    expect(sessionFailureText('AUTH_SESSION_CHANGED', 'f', t, () => undefined)).toBe('<record.sessionChanged>');
  });
});

describe('useEndLostSession', () => {
  // A list shows its own failure; only a lost session goes on to the frame.
  it.each([
    ['AUTH_EXPIRED', true],
    [new Error('AUTH_REQUIRED'), true],
    ['AUTH_SESSION_CHANGED', false],
    ['LIST_NETWORK_ERROR', false],
    [undefined, false],
  ])('on %s ends the session: %s', (failure, ends) => {
    const expireSession = vi.fn();
    const end = renderHook(() => useEndLostSession(), { wrapper: sessionWrapper({ hasSession: true, expireSession }) }).result.current;
    expect(end(failure)).toBe(ends);
    expect(expireSession).toHaveBeenCalledTimes(ends ? 1 : 0);
  });
});
