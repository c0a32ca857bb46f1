// Sign-in and security: the bound phone and e-mail with the form that changes
// them, the privacy notes, sign-out and closing the account.
import { useEffect, useId, useRef, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon, failureMessage } from '../base';
import { openLegalDocument } from '../base/commands';
import { CODE_MAX_LENGTH, EMAIL_MAX_LENGTH, PHONE_MAX_LENGTH, filterCodeInput, filterPhoneInput, isValidCode } from './loginRules';
import { formatAccountMoment, type AccountProfileData, type BindingMethod } from './profile';
import { useDialogFocus } from '../base/hooks/useDialogFocus';

export interface BindingState {
  method: BindingMethod | null;
  destination: string;
  code: string;
  error: string;
  cooldown: number;
  busy: boolean;
  open: (method: BindingMethod) => void;
  close: () => void;
  setDestination: (text: string) => void;
  setCode: (text: string) => void;
  sendCode: () => void;
  confirm: () => void;
}

export interface ClosureState {
  dialogOpen: boolean;
  confirmation: string;
  busy: boolean;
  /** The page's banner text, repeated inside the dialog that covers it. */
  error: string;
  openDialog: () => void;
  closeDialog: () => void;
  setConfirmation: (text: string) => void;
  request: () => void;
  cancel: () => void;
}

export interface SecurityViewProps {
  profile: AccountProfileData;
  locale: string;
  binding: BindingState;
  closure: ClosureState;
  onSignOut: () => void;
  onNotify: (text: string) => void;
}

const CONFIRM_WORD = 'CONFIRM';

function BindingForm({ binding }: { binding: BindingState }) {
  const { t } = useTranslation('desktop');
  const id = useId();
  const destinationRef = useRef<HTMLInputElement>(null);
  const method = binding.method as BindingMethod;
  const methodLabel = t(method === 'email' ? 'common:profile.email' : 'common:profile.phone');

  useEffect(() => {
    destinationRef.current?.focus();
  }, [method]);

  return (
    <form
      className="account-card account-binding"
      aria-labelledby={`${id}-title`}
      onSubmit={(e) => {
        e.preventDefault();
        binding.confirm();
      }}
      noValidate
    >
      <div className="account-card-head">
        <h3 id={`${id}-title`}>{t('account.binding.title', { method: methodLabel })}</h3>
        <button type="button" className="account-icon-close" aria-label={t('account.close')} onClick={binding.close}>
          ×
        </button>
      </div>
      <div className="account-field">
        <label htmlFor={`${id}-destination`}>{methodLabel}</label>
        <input
          ref={destinationRef}
          id={`${id}-destination`}
          type={method === 'email' ? 'email' : 'tel'}
          inputMode={method === 'email' ? 'email' : 'numeric'}
          maxLength={method === 'email' ? EMAIL_MAX_LENGTH : PHONE_MAX_LENGTH}
          value={binding.destination}
          onChange={(e) =>
            binding.setDestination(method === 'phone' ? filterPhoneInput(e.target.value) : e.target.value.slice(0, EMAIL_MAX_LENGTH))
          }
        />
      </div>
      <div className="account-field">
        <label htmlFor={`${id}-code`}>{t('common:profile.inputCode')}</label>
        <div className="account-code-row">
          <input
            id={`${id}-code`}
            type="text"
            autoComplete="one-time-code"
            inputMode="numeric"
            maxLength={CODE_MAX_LENGTH}
            value={binding.code}
            onChange={(e) => binding.setCode(filterCodeInput(e.target.value))}
          />
          <button
            type="button"
            className="secondary-button"
            disabled={binding.cooldown > 0 || binding.busy}
            onClick={binding.sendCode}
          >
            {binding.cooldown > 0 ? `${binding.cooldown}s` : t('account.binding.sendCode')}
          </button>
        </div>
      </div>
      <p className="account-form-error" aria-live="polite">
        {binding.error ? <span role="alert">{binding.error}</span> : null}
      </p>
      <button type="submit" className="primary-button" disabled={binding.busy || !isValidCode(binding.code)}>
        {binding.busy ? t('account.saving') : t('account.binding.confirm')}
      </button>
    </form>
  );
}

function ClosingDialog({ closure }: { closure: ClosureState }) {
  const { t } = useTranslation('desktop');
  const id = useId();
  const dialogRef = useRef<HTMLElement>(null);
  useDialogFocus(dialogRef, closure.closeDialog);

  const onBackdropMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) closure.closeDialog();
  };

  return (
    <div className="account-dialog-backdrop" role="presentation" onMouseDown={onBackdropMouseDown}>
      <section
        ref={dialogRef}
        className="account-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        aria-describedby={`${id}-warning`}
        tabIndex={-1}
      >
        <p className="eyebrow">{t('account.closure.eyebrow')}</p>
        <h2 id={`${id}-title`}>{t('account.closure.confirmTitle')}</h2>
        <p id={`${id}-warning`}>{t('account.closure.warning')}</p>
        <div className="account-field">
          <label htmlFor={`${id}-confirm`}>{t('account.closure.typeConfirm')}</label>
          <input
            id={`${id}-confirm`}
            type="text"
            autoComplete="off"
            spellCheck={false}
            placeholder={CONFIRM_WORD}
            value={closure.confirmation}
            onChange={(e) => closure.setConfirmation(e.target.value)}
          />
        </div>
        {closure.error ? (
          <p className="account-form-error" role="alert">
            {closure.error}
          </p>
        ) : null}
        <div className="account-form-actions">
          <button type="button" className="secondary-button" disabled={closure.busy} onClick={closure.closeDialog}>
            {t('account.close')}
          </button>
          <button
            type="button"
            className="primary-button danger"
            disabled={closure.confirmation !== CONFIRM_WORD || closure.busy}
            onClick={closure.request}
          >
            {closure.busy ? t('account.saving') : t('account.closure.confirm')}
          </button>
        </div>
      </section>
    </div>
  );
}

export function SecurityView({ profile, locale, binding, closure, onSignOut, onNotify }: SecurityViewProps) {
  const { t } = useTranslation('desktop');
  const rows: ReadonlyArray<{ method: BindingMethod; label: string; value: string | null; action: string }> = [
    { method: 'phone', label: 'common:profile.phone', value: profile.phone, action: 'common:profile.updatePhone' },
    { method: 'email', label: 'common:profile.email', value: profile.email, action: 'common:profile.updateEmail' },
  ];
  const openLegal = (document: 'privacy' | 'agreement') => {
    openLegalDocument(document, locale).catch((failure: unknown) =>
      onNotify(failureMessage(failure, t('auth.form.legalOpenFailed'), { local: true })),
    );
  };

  return (
    <div className="account-view">
      <section className="account-card">
        <p className="eyebrow">{t('account.securityEyebrow')}</p>
        <h2>{t('account.securityTitle')}</h2>
        <p className="account-hint">{t('account.securityHint')}</p>
        <ul className="account-rows">
          {rows.map((row) => (
            <li key={row.method}>
              <LineIcon name={row.method === 'email' ? 'mail' : 'user'} size={16} />
              <div>
                <span>{t(row.label)}</span>
                <strong>{row.value || t('account.notBound')}</strong>
              </div>
              <button type="button" className="secondary-button" onClick={() => binding.open(row.method)}>
                {t(row.action)}
              </button>
            </li>
          ))}
        </ul>
      </section>

      {binding.method ? <BindingForm binding={binding} /> : null}

      <section className="account-card">
        <p className="eyebrow">{t('account.privacyEyebrow')}</p>
        <h2>{t('account.privacyTitle')}</h2>
        <p className="account-hint">{t('account.privacyHint')}</p>
        <div className="account-notes">
          <div>
            <strong>{t('account.keychainTitle')}</strong>
            <p>{t('account.keychainHint')}</p>
          </div>
          <div>
            <strong>{t('account.apiBoundaryTitle')}</strong>
            <p>{t('account.apiBoundaryHint')}</p>
          </div>
        </div>
        <div className="account-form-actions start">
          <button type="button" className="secondary-button" onClick={() => openLegal('privacy')}>
            {t('mine:menu.privacy')}
          </button>
          <button type="button" className="secondary-button" onClick={() => openLegal('agreement')}>
            {t('mine:menu.agreement')}
          </button>
        </div>
      </section>

      <section className="account-card account-session">
        <div>
          <h2>{t('account.signOut')}</h2>
          <p className="account-hint">{t('account.signOutHint')}</p>
        </div>
        <button type="button" className="secondary-button" onClick={onSignOut}>
          <LineIcon name="logout" size={15} />
          {t('mine:logout')}
        </button>
      </section>

      <section className="account-card account-danger">
        <p className="eyebrow">{t('account.closure.eyebrow')}</p>
        <h2>{t('account.closure.title')}</h2>
        {profile.status === 1 ? (
          <>
            <p className="account-hint">
              {t('account.closure.pending', {
                date: formatAccountMoment(profile.willCloseAt, locale, t('account.notSet')),
              })}
            </p>
            <button type="button" className="secondary-button" disabled={closure.busy} onClick={closure.cancel}>
              {closure.busy ? t('account.saving') : t('account.closure.cancel')}
            </button>
          </>
        ) : (
          <>
            <p className="account-hint">{t('account.closure.hint')}</p>
            <button type="button" className="secondary-button danger" onClick={closure.openDialog}>
              {t('common:profile.deleteAccount')}
            </button>
          </>
        )}
      </section>

      {closure.dialogOpen ? <ClosingDialog closure={closure} /> : null}
    </div>
  );
}
