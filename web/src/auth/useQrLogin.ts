// The QR tab's flow: start (capabilities, then a new QR session), the
// countdown, the poll loop and the cancel on leaving. Every answer that
// arrives after the start counter moved on, or after its loop stopped, is
// dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  beginQrLogin,
  cancelQrLogin,
  desktopAuthCapabilities,
  isDesktopHost,
  pollQrLogin,
} from '../base/commands';
import {
  countdownSeconds,
  pollRetryDelay,
  qrPhaseOfPoll,
  type QrLoginBeginData,
  type QrPhase,
} from './loginRules';

export interface QrLoginState {
  phase: QrPhase;
  session: QrLoginBeginData | null;
  secondsLeft: number;
  /** Why the QR session could not be started, when a command failed; else null. */
  failure: unknown;
  restart: () => void;
}

const LIVE_PHASES: ReadonlySet<QrPhase> = new Set(['pending', 'scanned']);

export function useQrLogin(
  active: boolean,
  locale: string,
  onSignedIn: (displayName: string | null) => void,
): QrLoginState {
  const [phase, setPhase] = useState<QrPhase>('checking');
  const [session, setSession] = useState<QrLoginBeginData | null>(null);
  const [secondsLeft, setSecondsLeft] = useState(0);
  const [failure, setFailure] = useState<unknown>(null);
  const counter = useRef(0);
  const signedIn = useRef(false);
  const signedInCallback = useRef(onSignedIn);
  signedInCallback.current = onSignedIn;

  const start = useCallback(() => {
    counter.current += 1;
    const mine = counter.current;
    signedIn.current = false;
    setPhase('checking');
    setSession(null);
    setFailure(null);
    if (!isDesktopHost()) {
      setPhase('preview');
      return;
    }
    const run = async () => {
      const capabilities = await desktopAuthCapabilities();
      if (counter.current !== mine) return;
      if (capabilities?.desktopQrLogin !== true) {
        setPhase('unavailable');
        return;
      }
      let begun: QrLoginBeginData | undefined;
      try {
        begun = await beginQrLogin(locale);
      } catch (problem) {
        // The server's refusal or the kind of failure is told under the title.
        if (counter.current === mine) setFailure(problem);
        throw problem;
      }
      if (counter.current !== mine || !begun) return;
      setSession(begun);
      setSecondsLeft(countdownSeconds(begun.expiresAt, Date.now()));
      setPhase('pending');
    };
    run().catch(() => {
      if (counter.current === mine) setPhase('unavailable');
    });
  }, [locale]);

  // Entering the tab (or a language change while it is shown) starts a new
  // session; leaving it tells the shell to drop the one it holds.
  useEffect(() => {
    if (!active) return undefined;
    start();
    return () => {
      counter.current += 1;
      setSession(null);
      if (!signedIn.current) cancelQrLogin().catch(() => undefined);
    };
  }, [active, start]);

  const live = session !== null && LIVE_PHASES.has(phase);

  useEffect(() => {
    if (!live || !session) return undefined;
    const timer = setInterval(() => {
      const left = countdownSeconds(session.expiresAt, Date.now());
      setSecondsLeft(left);
      if (left === 0) setPhase((prev) => (LIVE_PHASES.has(prev) ? 'expired' : prev));
    }, 1000);
    return () => clearInterval(timer);
  }, [live, session]);

  useEffect(() => {
    if (!live || !session) return undefined;
    const current = session;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const schedule = (delay: number) => {
      timer = setTimeout(poll, delay);
    };
    function poll() {
      pollQrLogin().then(
        (answer) => {
          if (stopped) return;
          if (!answer) {
            schedule(pollRetryDelay(current.pollIntervalMs));
            return;
          }
          const next = qrPhaseOfPoll(answer);
          if (answer.signedIn === true) {
            signedIn.current = true;
            setPhase(next);
            signedInCallback.current(typeof answer.displayName === 'string' ? answer.displayName : null);
            return;
          }
          // The countdown may have expired the code while this poll was out.
          setPhase((prev) => (LIVE_PHASES.has(prev) ? next : prev));
          // A change between pending and scanned restarts the loop through
          // the effect; the same phase keeps polling from here.
          if (next === phase) schedule(current.pollIntervalMs);
        },
        () => {
          if (!stopped) schedule(pollRetryDelay(current.pollIntervalMs));
        },
      );
    }
    schedule(current.pollIntervalMs);
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, [live, session, phase]);

  return { phase, session, secondsLeft, failure, restart: start };
}
