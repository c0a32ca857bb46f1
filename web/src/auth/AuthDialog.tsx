// The sign-in dialog: QR sign-in with the phone app, or a code sent to an
// e-mail address or a phone. It never sees a token; the shell keeps the
// session and the dialog only reports that one exists.
import { useRef, useState, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { QRCodeSVG } from 'qrcode.react';
import { LineIcon, failureMessage, type AuthDialogProps } from '../base';
import { currentUiLocale } from '../base/i18n';
import { CodeLoginForm } from './CodeLoginForm';
import { formatCountdown, type QrPhase } from './loginRules';
import { useDialogFocus } from '../base/hooks/useDialogFocus';
import { useQrLogin } from './useQrLogin';
import './auth.css';

export type AuthTab = 'qr' | 'email' | 'phone';

const TABS: readonly AuthTab[] = ['qr', 'email', 'phone'];
const BRAND_MARK = '岚';

function QrPanel({
  locale,
  onSignedIn,
  onClose,
}: {
  locale: string;
  onSignedIn: (displayName: string | null) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation('desktop');
  const { phase, session, secondsLeft, failure, restart } = useQrLogin(true, locale, onSignedIn);
  const showCode = session !== null && (phase === 'pending' || phase === 'scanned');
  const retryable: readonly QrPhase[] = ['expired', 'rejected', 'unavailable'];

  return (
    <div className="auth-qr">
      <div className={`auth-qr-frame phase-${phase}`}>
        {showCode ? (
          <div className="auth-qr-code">
            <QRCodeSVG
              value={session.qrPayload}
              size={184}
              level="M"
              marginSize={1}
              fgColor="#1F2937"
              bgColor="#FFFFFF"
              role="img"
              aria-label={t('auth.phase.pending.title')}
            />
            {phase === 'scanned' ? (
              <span className="auth-qr-scanned">
                <LineIcon name="check" size={28} />
              </span>
            ) : null}
          </div>
        ) : phase === 'success' ? (
          <LineIcon name="check" size={36} className="auth-qr-success" />
        ) : (
          <LineIcon name={phase === 'checking' ? 'clock' : 'workspace'} size={34} className="auth-qr-placeholder" />
        )}
      </div>
      <h2 id="auth-dialog-title">{t(`auth.phase.${phase}.title`)}</h2>
      <p id="auth-dialog-detail">{t(`auth.phase.${phase}.detail`)}</p>
      {phase === 'unavailable' && failure !== null ? (
        <p className="auth-qr-failure auth-error" role="alert">{failureMessage(failure, t('auth.qr.startFailed'))}</p>
      ) : null}
      {showCode ? <p className="auth-expiry">{t('auth.expiry', { time: formatCountdown(secondsLeft) })}</p> : null}
      {retryable.includes(phase) ? (
        <button type="button" className="secondary-button" onClick={restart}>
          <LineIcon name="refresh" size={14} />
          {t('auth.retry')}
        </button>
      ) : null}
      {phase === 'success' ? (
        <button type="button" className="primary-button" onClick={onClose}>
          {t('auth.enter')}
        </button>
      ) : null}
    </div>
  );
}

export function AuthDialog({ onClose, onSignedIn }: AuthDialogProps) {
  const { t, i18n } = useTranslation('desktop');
  const locale = currentUiLocale(i18n);
  const [tab, setTab] = useState<AuthTab>('phone');
  const dialogRef = useRef<HTMLElement>(null);
  useDialogFocus(dialogRef, onClose);

  // Only a press that starts on the backdrop itself closes the dialog, so a
  // text selection dragged out of a field does not.
  const onBackdropMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };

  const tabLabel: Record<AuthTab, string> = {
    qr: t('auth.method.qr'),
    email: t('auth.method.email'),
    phone: t('auth.method.phone'),
  };

  return createPortal(
    <div className="auth-backdrop" role="presentation" onMouseDown={onBackdropMouseDown}>
      <section
        ref={dialogRef}
        className="auth-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="auth-dialog-title"
        aria-describedby="auth-dialog-detail"
        tabIndex={-1}
      >
        <button type="button" className="auth-close" aria-label={t('auth.close')} onClick={onClose}>
          ×
        </button>
        <header className="auth-header">
          <span className="auth-brand-mark" aria-hidden="true">
            {BRAND_MARK}
          </span>
          <div>
            <p className="eyebrow">{t('auth.eyebrow').toLocaleUpperCase(locale)}</p>
            <h1 className="auth-title">{t('auth.title')}</h1>
          </div>
        </header>
        <div className="auth-tabs" role="group" aria-label={t('auth.method.label')}>
          {TABS.map((id) => (
            <button
              key={id}
              type="button"
              className={`auth-tab${tab === id ? ' active' : ''}`}
              aria-pressed={tab === id}
              onClick={() => setTab(id)}
            >
              {tabLabel[id]}
            </button>
          ))}
        </div>
        <div className="auth-body">
          {tab === 'qr' ? (
            <QrPanel locale={locale} onSignedIn={onSignedIn} onClose={onClose} />
          ) : (
            <CodeLoginForm method={tab} locale={locale} onSignedIn={onSignedIn} onClose={onClose} />
          )}
        </div>
        <footer className="auth-footer">
          <span>
            <LineIcon name="check" size={14} />
            {tab === 'qr' ? t('auth.phoneConfirm') : t('auth.form.codeSecurity')}
          </span>
          <span>
            <LineIcon name="check" size={14} />
            {t('auth.keychain')}
          </span>
          <p>{t('auth.fallback')}</p>
        </footer>
      </section>
    </div>,
    document.body,
  );
}

export default AuthDialog;
