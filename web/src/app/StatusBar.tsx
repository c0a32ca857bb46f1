import { useTranslation } from 'react-i18next';
import type { RuntimeInfo } from '../base/commands';
import { LineIcon } from '../base/icons/LineIcon';
import { useSession } from '../base/session/session';

export interface ApiHealth {
  latencyMs: number;
  reachable: boolean;
  statusCode: number | null;
}

export type ApiHealthState = null | 'checking' | ApiHealth;

export interface StatusBarProps {
  runtime: RuntimeInfo;
  apiHealth: ApiHealthState;
  onSignOut: () => void;
  onCheckApi: () => void;
}

export function StatusBar({ runtime, apiHealth, onSignOut, onCheckApi }: StatusBarProps) {
  const { t } = useTranslation('desktop');
  const { hasSession, requireSignIn } = useSession();
  let apiLabel: string;
  if (apiHealth === 'checking') apiLabel = t('status.apiChecking');
  else if (apiHealth)
    apiLabel = apiHealth.reachable
      ? t('status.apiReachable', { code: apiHealth.statusCode, latency: apiHealth.latencyMs })
      : t('status.apiUnreachable');
  else apiLabel = runtime.platform === 'web-preview' ? t('status.browserPreview') : t('status.checkApi');
  return (
    <footer className="status-bar">
      <span className="status-version">
        <i className="status-dot" aria-hidden="true" />
        {t('app.brand')} {runtime.version}
      </span>
      <span className="status-channel">{runtime.distributionChannel}</span>
      <span className="status-spacer" />
      {hasSession ? (
        <button type="button" className="status-button" title={t('status.signOutTitle')} onClick={onSignOut}>
          <LineIcon name="cloud" size={13} />
          {t('status.signOut')}
        </button>
      ) : (
        <button type="button" className="status-button status-login" onClick={requireSignIn}>
          <LineIcon name="cloud" size={13} />
          {t('status.scanLogin')}
        </button>
      )}
      <button type="button" className="status-button status-api" disabled={apiHealth === 'checking'} onClick={onCheckApi}>
        <LineIcon name="check" size={12} />
        {apiLabel}
      </button>
    </footer>
  );
}
