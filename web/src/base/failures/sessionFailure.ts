// The line a failed server command shows, with the step every signed-in
// feature needs: a session the server no longer knows (expired, or none at
// all) signs the user out everywhere and says so; a session that changed
// under the command asks for the action again; any other failure is told by
// the one failure rule (the server's own message, else the feature's sentence
// with the failure's kind).
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { isSignedOutError, matchesErrorCode } from '../commands/errors';
import { useSession } from '../session/session';
import { failureMessage } from './failureMessage';

/** The line of a failed command: `fallback` is the feature's sentence in the window's language. */
export type FailureTextFn = (failure: unknown, fallback: string) => string;

export type SessionFailure = 'signedOut' | 'sessionChanged' | null;

/** What a failure says about the session, if anything. */
export function sessionFailure(failure: unknown): SessionFailure {
  if (isSignedOutError(failure)) return 'signedOut';
  if (matchesErrorCode(failure, 'AUTH_SESSION_CHANGED')) return 'sessionChanged';
  return null;
}

/**
 * The line a failure shows. A signed-out failure also calls
 * `expireSession`. `t` gives the text of a desktop key.
 */
export function sessionFailureText(
  failure: unknown,
  fallback: string,
  t: (key: string) => string,
  expireSession: () => void,
): string {
  switch (sessionFailure(failure)) {
    case 'signedOut':
      expireSession();
      return t('record.sessionExpired');
    case 'sessionChanged':
      return t('record.sessionChanged');
    default:
      return failureMessage(failure, fallback);
  }
}

/**
 * The failure line of a view, in the window's language; a signed-out failure
 * ends the session the frame provides. The function keeps its identity while
 * the language stays.
 */
export function useFailureText(): FailureTextFn {
  const { t } = useTranslation('desktop');
  const { expireSession } = useSession();
  return useCallback<FailureTextFn>(
    (failure, fallback) => sessionFailureText(failure, fallback, (key) => t(key), expireSession),
    [t, expireSession],
  );
}

/**
 * For a failure a view shows in its own place (a list's failed load): a
 * signed-out failure still ends the session the frame provides. Returns
 * whether it did. The function keeps its identity.
 */
export function useEndLostSession(): (failure: unknown) => boolean {
  const { expireSession } = useSession();
  return useCallback(
    (failure: unknown) => {
      if (sessionFailure(failure) !== 'signedOut') return false;
      expireSession();
      return true;
    },
    [expireSession],
  );
}
