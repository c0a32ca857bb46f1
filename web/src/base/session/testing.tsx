// Test support: the session a view under test reads, given the way the frame
// gives it. A step a test does not name does nothing.
import type { ReactNode } from 'react';
import { SessionProvider } from './session';

export interface TestSessionProps {
  hasSession?: boolean;
  expireSession?: () => void;
  requireSignIn?: () => void;
  children?: ReactNode;
}

const nothing = () => undefined;

/** Draws `children` inside a session (signed out unless `hasSession`). */
export function TestSession({ hasSession = false, expireSession = nothing, requireSignIn = nothing, children }: TestSessionProps) {
  return (
    <SessionProvider hasSession={hasSession} onExpired={expireSession} onSignInRequired={requireSignIn}>
      {children}
    </SessionProvider>
  );
}

/** A `wrapper` for `render` or `renderHook` that draws inside `session`. */
export function sessionWrapper(session: Omit<TestSessionProps, 'children'> = {}) {
  return function SessionWrapper({ children }: { children: ReactNode }) {
    return <TestSession {...session}>{children}</TestSession>;
  };
}
