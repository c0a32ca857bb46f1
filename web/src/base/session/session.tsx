// The session as every view sees it: whether the user is signed in, the step
// that ends a session the server no longer knows (signed out everywhere, asked
// to sign in again, told so), and the step that asks for a sign-in. The frame
// owns the signed-in state and provides it once; a view, hook or dialog reads
// it where it needs it instead of having it handed down through every layer.
import { createContext, useCallback, useContext, useMemo, useRef, type ReactNode } from 'react';

export interface Session {
  /** The user is signed in, as far as the program last heard. */
  hasSession: boolean;
  /** The server no longer knows the session: the frame signs out everywhere and says so. */
  expireSession: () => void;
  /** A feature that needs an account was asked for without one: the frame opens the sign-in. */
  requireSignIn: () => void;
}

const SessionContext = createContext<Session | null>(null);

export interface SessionProviderProps {
  hasSession: boolean;
  onExpired: () => void;
  onSignInRequired: () => void;
  children?: ReactNode;
}

/**
 * Provides the session to everything below. The two steps keep their
 * identity for the provider's life and call the latest handlers given, so a
 * view may hold them in an effect's dependencies; the value changes only with
 * `hasSession`.
 */
export function SessionProvider({ hasSession, onExpired, onSignInRequired, children }: SessionProviderProps) {
  const handlers = useRef({ onExpired, onSignInRequired });
  handlers.current = { onExpired, onSignInRequired };
  const expireSession = useCallback(() => handlers.current.onExpired(), []);
  const requireSignIn = useCallback(() => handlers.current.onSignInRequired(), []);
  const value = useMemo(() => ({ hasSession, expireSession, requireSignIn }), [hasSession, expireSession, requireSignIn]);
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

/** The session the frame provides; a view drawn outside a provider is a mistake and fails at once. */
export function useSession(): Session {
  const session = useContext(SessionContext);
  if (session === null) throw new Error('useSession: drawn outside a SessionProvider');
  return session;
}
