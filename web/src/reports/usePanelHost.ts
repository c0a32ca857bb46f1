// What a chart report panel needs of its host: the host's callbacks change
// identity on every draw, so the panel reads the latest through a ref; the
// session comes from the frame, and a failed command's text follows the one
// failure rule. `alive` is false once the panel has gone, so that late
// answers are dropped.
import { useCallback, useRef } from 'react';
import { useEndLostSession, useFailureText } from '../base/failures/sessionFailure';
import { useMounted } from '../base/hooks/useMounted';
import { useSession } from '../base/session/session';

export interface ReportPanelHostProps {
  onNotify: (text: string) => void;
}

type Translate = (key: string) => string;

export function useReportPanelHost<P extends ReportPanelHostProps>(props: P, t: Translate) {
  const host = useRef(props);
  host.current = props;
  const { hasSession, requireSignIn } = useSession();
  const notify = useCallback((text: string) => host.current.onNotify(text), []);
  const failureText = useFailureText();
  /** The failure's text, or the text of `fallbackKey`; an expired session also ends it in the frame. */
  const errorText = useCallback((failure: unknown, fallbackKey: string) => failureText(failure, t(fallbackKey)), [failureText, t]);
  /** Ends a lost session in the frame; a failed list shows its own failure. */
  const signOutIfLost = useEndLostSession();
  const alive = useMounted();
  return { host, hasSession, requireSignIn, notify, errorText, signOutIfLost, alive };
}
