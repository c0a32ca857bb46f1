// Sign-in or registration with a code sent to an e-mail address or a phone.
// One form serves both methods; switching the method starts it over but
// keeps the consent tick.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { useBusyAction } from '../base/hooks/useBusyAction';
import { useTranslation } from 'react-i18next';
import { LineIcon, failureMessage } from '../base';
import { DESKTOP_HOST_REQUIRED, loginWithCode, openLegalDocument, sendLoginCode } from '../base/commands';
import {
  EMAIL_MAX_LENGTH,
  PHONE_MAX_LENGTH,
  CODE_MAX_LENGTH,
  filterCodeInput,
  filterPhoneInput,
  isValidCode,
  isValidDestination,
  loginErrorText,
  normalizeDestination,
  type LoginMethod,
} from './loginRules';

interface FormState {
  method: LoginMethod;
  destination: string;
  code: string;
  consent: boolean;
  cooldown: number;
  sent: boolean;
  error: string;
}

function freshForm(method: LoginMethod, consent: boolean): FormState {
  return { method, destination: '', code: '', consent, cooldown: 0, sent: false, error: '' };
}

export interface CodeLoginFormProps {
  method: LoginMethod;
  locale: string;
  onSignedIn: (displayName: string | null) => void;
  onClose: () => void;
}

export function CodeLoginForm({ method, locale, onSignedIn, onClose }: CodeLoginFormProps) {
  const { t } = useTranslation('desktop');
  const [form, setForm] = useState<FormState>(() => freshForm(method, false));
  // One request at a time, a code or the sign-in: the guard holds before React
  // has drawn the disabled buttons, so a double click sends once.
  const action = useBusyAction<'code' | 'login'>();
  const busy = action.busy ? action.marker : null;
  // Answers that come back after the method changed belong to the old form.
  const generation = useRef(0);
  const ids = useId();

  if (form.method !== method) {
    generation.current += 1;
    setForm(freshForm(method, form.consent));
  }

  const { cooldown } = form;
  useEffect(() => {
    if (cooldown <= 0) return undefined;
    const timer = setTimeout(() => setForm((f) => ({ ...f, cooldown: Math.max(0, f.cooldown - 1) })), 1000);
    return () => clearTimeout(timer);
  }, [cooldown]);

  const destinationValid = isValidDestination(method, form.destination);
  const codeValid = isValidCode(form.code);
  const setError = (error: string) => setForm((f) => ({ ...f, error }));

  const sendCode = async () => {
    if (!destinationValid || form.cooldown > 0 || action.running()) return;
    const mine = generation.current;
    setError('');
    await action.run(
      async () => {
        const answer = await sendLoginCode(normalizeDestination(method, form.destination), locale, method);
        if (!answer) throw DESKTOP_HOST_REQUIRED;
        if (generation.current === mine) {
          const seconds = typeof answer.cooldownSeconds === 'number' ? Math.max(0, Math.floor(answer.cooldownSeconds)) : 0;
          setForm((f) => ({ ...f, cooldown: seconds, sent: true }));
        }
      },
      (failure) => {
        if (generation.current === mine) setError(loginErrorText(failure, 'auth.form.sendFailed', t));
      },
      'code',
    );
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!destinationValid) {
      setError(t(method === 'email' ? 'auth.form.invalidEmail' : 'auth.form.invalidPhone'));
      return;
    }
    if (!codeValid) {
      setError(t('auth.form.invalidCode'));
      return;
    }
    if (!form.consent) {
      setError(t('auth.form.agreementRequired'));
      return;
    }
    if (action.running()) return;
    const mine = generation.current;
    setError('');
    await action.run(
      async () => {
        const answer = await loginWithCode(form.code, normalizeDestination(method, form.destination), locale, method);
        if (!answer || answer.signedIn !== true) throw DESKTOP_HOST_REQUIRED;
        onSignedIn(typeof answer.displayName === 'string' ? answer.displayName : null);
        onClose();
      },
      (failure) => {
        if (generation.current === mine) setError(loginErrorText(failure, 'auth.form.loginFailed', t));
      },
      'login',
    );
  };

  const openLegal = (document: 'agreement' | 'privacy') => {
    openLegalDocument(document, locale).catch((failure: unknown) =>
      setError(failureMessage(failure, t('auth.form.legalOpenFailed'), { local: true })),
    );
  };

  const destinationId = `${ids}-destination`;
  const codeId = `${ids}-code`;
  const hintId = `${ids}-hint`;
  const consentId = `auth-consent-${method}`;
  const sendLabel =
    form.cooldown > 0
      ? t('auth.form.resendIn', { count: form.cooldown })
      : busy === 'code'
        ? t('auth.form.sending')
        : t('auth.form.sendCode');

  return (
    <form className="auth-code-form" onSubmit={submit} noValidate>
      <div className="auth-tab-heading">
        <h2 id="auth-dialog-title">{t(method === 'email' ? 'auth.method.email' : 'auth.method.phone')}</h2>
        <p id="auth-dialog-detail">
          {t(method === 'email' ? 'auth.form.emailAutoRegister' : 'auth.form.phoneAutoRegister')}
        </p>
      </div>

      <div className="auth-field">
        <label htmlFor={destinationId}>{t(method === 'email' ? 'auth.form.email' : 'auth.form.phone')}</label>
        {method === 'email' ? (
          <input
            id={destinationId}
            type="email"
            autoComplete="email"
            inputMode="email"
            maxLength={EMAIL_MAX_LENGTH}
            placeholder={t('auth.form.emailPlaceholder')}
            value={form.destination}
            onChange={(e) => {
              const destination = e.target.value.slice(0, EMAIL_MAX_LENGTH);
              setForm((f) => ({ ...f, destination }));
            }}
          />
        ) : (
          <input
            id={destinationId}
            type="tel"
            autoComplete="tel-national"
            inputMode="numeric"
            maxLength={PHONE_MAX_LENGTH}
            aria-describedby={hintId}
            placeholder={t('auth.form.phonePlaceholder')}
            value={form.destination}
            onChange={(e) => {
              const destination = filterPhoneInput(e.target.value);
              setForm((f) => ({ ...f, destination }));
            }}
          />
        )}
        {method === 'phone' ? (
          <small id={hintId} className="auth-field-hint">
            {t('auth.form.mainlandOnly')}
          </small>
        ) : null}
      </div>

      <div className="auth-field">
        <label htmlFor={codeId}>{t('auth.form.code')}</label>
        <div className="auth-code-row">
          <input
            id={codeId}
            type="text"
            autoComplete="one-time-code"
            inputMode="numeric"
            maxLength={CODE_MAX_LENGTH}
            placeholder={t('auth.form.codePlaceholder')}
            value={form.code}
            onChange={(e) => {
              const code = filterCodeInput(e.target.value);
              setForm((f) => ({ ...f, code }));
            }}
          />
          <button
            type="button"
            className="secondary-button auth-send-button"
            disabled={!destinationValid || form.cooldown > 0 || busy !== null}
            onClick={() => void sendCode()}
          >
            {sendLabel}
          </button>
        </div>
      </div>

      <div className="auth-status-line" aria-live="polite">
        {form.error ? (
          <span role="alert" className="auth-error">
            {form.error}
          </span>
        ) : form.sent ? (
          <span className="auth-sent">
            <LineIcon name="check" size={14} />
            {t('auth.form.codeSent')}
          </span>
        ) : null}
      </div>

      <div className="auth-consent">
        <input
          id={consentId}
          type="checkbox"
          checked={form.consent}
          onChange={(e) => {
            const consent = e.target.checked;
            setForm((f) => ({ ...f, consent, error: '' }));
          }}
        />
        <label htmlFor={consentId}>{t('auth.form.termsPrefix')}</label>{' '}
        <button type="button" className="auth-link" onClick={() => openLegal('agreement')}>
          {t('auth.form.agreement')}
        </button>{' '}
        {t('auth.form.and')}{' '}
        <button type="button" className="auth-link" onClick={() => openLegal('privacy')}>
          {t('auth.form.privacy')}
        </button>
      </div>

      <button type="submit" className="primary-button auth-submit" disabled={!destinationValid || !codeValid || busy !== null}>
        {busy === 'login' ? t('auth.form.signingIn') : t('auth.form.signIn')}
      </button>

      <p className="auth-tip">
        <LineIcon name="cloud" size={14} />
        {t('auth.form.accountSync')}
      </p>
    </form>
  );
}
