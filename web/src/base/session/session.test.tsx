// @vitest-environment jsdom
import { renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { SessionProvider, useSession } from './session';

describe('useSession', () => {
  it('reads what the frame provides; its steps keep their identity and call the latest handlers', () => {
    const given = { hasSession: true, onExpired: vi.fn(), onSignInRequired: vi.fn() };
    const wrapper = ({ children }: { children: ReactNode }) => <SessionProvider {...given}>{children}</SessionProvider>;
    const hook = renderHook(() => useSession(), { wrapper });
    const first = hook.result.current;
    expect(first.hasSession).toBe(true);

    const later = { onExpired: vi.fn(), onSignInRequired: vi.fn() };
    Object.assign(given, later);
    hook.rerender();
    // New handlers alone change nothing a view depends on.
    expect(hook.result.current).toBe(first);
    first.expireSession();
    first.requireSignIn();
    expect([later.onExpired.mock.calls.length, later.onSignInRequired.mock.calls.length]).toEqual([1, 1]);

    given.hasSession = false;
    hook.rerender();
    expect(hook.result.current.hasSession).toBe(false);
    expect(hook.result.current.expireSession).toBe(first.expireSession);
  });

  it('fails at once when drawn outside a provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(() => useSession())).toThrow(/SessionProvider/);
  });
});
