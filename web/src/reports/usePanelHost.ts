// What a chart report panel needs of its host: the host's callbacks change
// identity on every draw, so the panel reads the latest through a ref, and a
// failed command's text follows the one failure rule. `alive` is false once
// the panel has gone, so that late answers are dropped.
import { useCallback, useRef } from 'react';
import { useMounted } from '../base/hooks/useMounted';
import { sessionFailure, sessionFailureText } from '../base/failures/sessionFailure';

export interface ReportPanelHostProps {
  onNotify: (text: string) => void;
  onRequireAuth: () => void;
  onSessionExpired: () => void;
}

type Translate = (key: string) => string;

export function useReportPanelHost<P extends ReportPanelHostProps>(props: P, t: Translate) {
  const host = useRef(props);
  host.current = props;
  const notify = useCallback((text: string) => host.current.onNotify(text), []);
  /** The failure's text, or the text of `fallbackKey`; an expired session also tells the host. */
  const errorText = useCallback(
    (failure: unknown, fallbackKey: string) =>
      sessionFailureText(failure, t(fallbackKey), t, () => host.current.onSessionExpired()),
    [t],
  );
  /** Tells the host of a lost session; a failed list shows its own failure. */
  const signOutIfLost = useCallback((failure: unknown) => {
    if (sessionFailure(failure) === 'signedOut') host.current.onSessionExpired();
  }, []);
  const alive = useMounted();
  return { host, notify, errorText, signOutIfLost, alive };
}
