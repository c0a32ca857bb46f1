// Test support: the session a view under test reads, given the way the frame
// gives it, with the text store when the test names one. A step a test does
// not name does nothing.
import type { ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import type { I18nStore } from '../i18n';
import { SessionProvider } from './session';

export interface TestSessionProps {
  hasSession?: boolean;
  expireSession?: () => void;
  requireSignIn?: () => void;
  /** The text store the view reads its texts from. */
  i18n?: I18nStore;
  children?: ReactNode;
}

const nothing = () => undefined;

/** Draws `children` inside a session (signed out unless `hasSession`). */
export function TestSession({ hasSession = false, expireSession = nothing, requireSignIn = nothing, i18n, children }: TestSessionProps) {
  const session = (
    <SessionProvider hasSession={hasSession} onExpired={expireSession} onSignInRequired={requireSignIn}>
      {children}
    </SessionProvider>
  );
  return i18n ? <I18nextProvider i18n={i18n}>{session}</I18nextProvider> : session;
}

/**
 * A `wrapper` for `render` or `renderHook` that draws inside `session`. The
 * object is read at every drawing: a test changes a field and draws again.
 */
export function sessionWrapper(session: Omit<TestSessionProps, 'children'> = {}) {
  return function SessionWrapper({ children }: { children: ReactNode }) {
    return <TestSession {...session}>{children}</TestSession>;
  };
}
