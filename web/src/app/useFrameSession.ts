// The frame's session: whether the user is signed in (as the shell said at
// start-up and at every check since), the two polls of a signed-in window
// (the session every six hours, the unread count every five minutes, both
// again when the window comes back into view), the sign-in dialog, signing
// out, and ending a session the server no longer knows. The frame provides
// it to every view through the session context; what belongs to the session
// (the record list, an open editor) is let go by its owner once `signedIn`
// goes false.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ensureSession, getNotificationUnreadCounts, isSignedOutError, signOut } from '../base/commands';
import { failureMessage } from '../base/failures/failureMessage';

export const SESSION_POLL_MS = 21_600_000;
export const UNREAD_POLL_MS = 300_000;

export interface FrameSession {
  signedIn: boolean;
  /** The unread notifications in all, as last heard (0 while signed out). */
  unreadCount: number;
  setUnreadCount: (total: number) => void;
  authOpen: boolean;
  openSignIn: () => void;
  closeSignIn: () => void;
  /** The sign-in dialog signed the user in. */
  signedInAs: (displayName: string | null) => void;
  /** Signs out at the user's request. */
  signOut: () => void;
  /** The server no longer knows the session: signed out, the sign-in dialog opens, the toast says so. */
  expire: () => void;
}

export function useFrameSession(locale: string, notify: (text: string) => void): FrameSession {
  const { t } = useTranslation('desktop');
  const [signedIn, setSignedIn] = useState(false);
  const [unreadCount, setUnreadCount] = useState(0);
  const [authOpen, setAuthOpen] = useState(false);

  /** Ends the session here and says why; `askSignIn` opens the sign-in dialog too. */
  const end = useCallback(
    (said: string, askSignIn: boolean) => {
      setSignedIn(false);
      if (askSignIn) setAuthOpen(true);
      notify(said);
    },
    [notify],
  );
  const expire = useCallback(() => end(t('record.sessionExpired'), true), [end, t]);

  // The count belongs to the session.
  useEffect(() => {
    if (!signedIn) setUnreadCount(0);
  }, [signedIn]);

  // The shell's answer at start-up, and again whenever the language changes.
  useEffect(() => {
    let cancelled = false;
    ensureSession(locale).then(
      (answer) => {
        if (!cancelled) setSignedIn(answer.signedIn);
      },
      () => undefined,
    );
    return () => {
      cancelled = true;
    };
  }, [locale]);

  // Polls while signed in. A session check that finds none signs out without
  // the dialog (nobody asked for anything); an unread poll refused for an
  // expired session ends it like any command.
  const steps = useRef({ end, expire, t });
  steps.current = { end, expire, t };
  useEffect(() => {
    if (!signedIn) return undefined;
    let cancelled = false;
    const checkSession = () => {
      ensureSession(locale).then(
        (answer) => {
          if (cancelled || answer.signedIn) return;
          steps.current.end(steps.current.t('record.sessionExpired'), false);
        },
        () => undefined,
      );
    };
    const fetchUnread = () => {
      getNotificationUnreadCounts(locale).then(
        (answer) => {
          if (!cancelled && answer && typeof answer.total === 'number') setUnreadCount(answer.total);
        },
        (failure: unknown) => {
          if (!cancelled && isSignedOutError(failure)) steps.current.expire();
        },
      );
    };
    const onVisibility = () => {
      if (document.visibilityState !== 'visible') return;
      checkSession();
      fetchUnread();
    };
    fetchUnread();
    const sessionTimer = setInterval(checkSession, SESSION_POLL_MS);
    const unreadTimer = setInterval(fetchUnread, UNREAD_POLL_MS);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      cancelled = true;
      clearInterval(sessionTimer);
      clearInterval(unreadTimer);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [signedIn, locale]);

  const signedInAs = useCallback(
    (name: string | null) => {
      setSignedIn(true);
      notify(name ? t('app.loginSuccessNamed', { name }) : t('app.loginSuccess'));
    },
    [notify, t],
  );

  const signOutNow = useCallback(() => {
    signOut().then(
      () => end(t('app.signedOut'), false),
      (failure: unknown) => notify(failureMessage(failure, t('app.signOutFailed'))),
    );
  }, [end, notify, t]);

  const openSignIn = useCallback(() => setAuthOpen(true), []);
  const closeSignIn = useCallback(() => setAuthOpen(false), []);

  return {
    signedIn,
    unreadCount,
    setUnreadCount,
    authOpen,
    openSignIn,
    closeSignIn,
    signedInAs,
    signOut: signOutNow,
    expire,
  };
}
