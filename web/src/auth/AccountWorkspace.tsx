// The signed-in user's own page: profile, feedback, sign-in and security, and
// the desktop preferences. Everything it shows is read through the command
// layer; nothing outlives the page.
import { Suspense, useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon, failureMessage, type AccountWorkspaceProps } from '../base';
import {
  cancelAccountClosure,
  closeAccount,
  getAccountProfile,
  getDesktopPreferences,
  loadAccountAvatar,
  recordDesktopProfileBirthdayMutation,
  sendAccountBindingCode,
  setDesktopCoinCode,
  updateAccountAvatar,
  updateAccountBinding,
  updateAccountProfile,
} from '../base/commands';
import { useBusyAction } from '../base/hooks/useBusyAction';
import { useShownText } from '../base/failures/ActionFailure';
import { useFailureText } from '../base/failures/sessionFailure';
import { useSession } from '../base/session/session';
import { currentUiLocale } from '../base/i18n';
import { accountReducer, bindingReducer, CLOSED_BINDING, NO_ACCOUNT } from './accountState';
import { isValidCode } from './loginRules';
import {
  accountContact,
  accountDisplayName,
  accountInitial,
  bindingDestination,
  checkBindingDestination,
  localDateKey,
  toProfileDraft,
  validateProfileDraft,
  type BindingMethod,
} from './profile';
import { ProfileView, type AvatarState } from './ProfileView';
import { PreferencesView } from './PreferencesView';
import { SecurityView, type BindingState, type ClosureState } from './SecurityView';
import { confirmAction } from '../base/dialogs/confirm';
import './account.css';

export type AccountView = 'overview' | 'feedback' | 'security' | 'preferences';

const NAVIGATION: ReadonlyArray<{ view: AccountView; key: string; icon: string }> = [
  { view: 'overview', key: 'account.nav.profile', icon: 'user' },
  { view: 'feedback', key: 'account.nav.feedback', icon: 'messages' },
  { view: 'security', key: 'account.nav.security', icon: 'lock' },
  { view: 'preferences', key: 'account.nav.preferences', icon: 'settings' },
];

type AccountWorkspaceOwnProps = Omit<AccountWorkspaceProps, 'initialView'> & { initialView?: AccountView };

export function AccountWorkspace({
  initialView = 'overview',
  initialFeedbackId,
  feedbackCenter: FeedbackCenterSlot,
  runtime,
  onAccountChanged,
  onNotify,
  onSignOut,
}: AccountWorkspaceOwnProps) {
  const { t, i18n } = useTranslation('desktop');
  const { hasSession, requireSignIn } = useSession();
  const locale = currentUiLocale(i18n);

  const [view, setView] = useState<AccountView>(initialView);
  const [{ profile, draft, avatarDataUrl }, dispatchAccount] = useReducer(accountReducer, NO_ACCOUNT);
  const [bindingForm, dispatchBinding] = useReducer(bindingReducer, CLOSED_BINDING);
  const [error, setError] = useState('');
  // A failed save is told in the banner at the page's head, brought into sight from the button below.
  const banner = useShownText<HTMLDivElement>(error);
  const [loading, setLoading] = useState(false);
  // The last profile load failed: the page says so and offers a retry instead of "loading".
  const [loadFailed, setLoadFailed] = useState(false);
  const [closeDialogOpen, setCloseDialogOpen] = useState(false);
  const [closeConfirmation, setCloseConfirmation] = useState('');
  const [coinCode, setCoinCode] = useState('CLASSIC');
  // One guard per group of buttons that must not overlap: sending a code and
  // confirming share one, as do scheduling and cancelling the deletion. A run
  // that outlives the page still tells the shell what changed on the server.
  const saveAction = useBusyAction();
  const avatarAction = useBusyAction();
  const bindingAction = useBusyAction();
  const closureAction = useBusyAction();
  const coinAction = useBusyAction();

  const requestCounter = useRef(0);
  const hasSessionRef = useRef(hasSession);
  hasSessionRef.current = hasSession;

  const failureText = useFailureText();
  const errorText = useCallback((failure: unknown, fallbackKey: string) => failureText(failure, t(fallbackKey)), [failureText, t]);
  const hostRequired = useCallback(() => new Error(t('account.desktopHostRequired')), [t]);
  const showError = (fallbackKey: string) => (failure: unknown) => setError(errorText(failure, fallbackKey));

  // Profile load -------------------------------------------------------------
  const loadProfile = useCallback(async (): Promise<boolean> => {
    if (!hasSessionRef.current) return false;
    requestCounter.current += 1;
    const mine = requestCounter.current;
    const latest = () => requestCounter.current === mine;
    setLoading(true);
    setLoadFailed(false);
    setError('');
    try {
      const answer = await getAccountProfile(locale);
      if (!latest()) return false;
      if (!answer) throw hostRequired();
      dispatchAccount({ type: 'loaded', profile: answer });
      if (answer.avatarAvailable) {
        loadAccountAvatar(locale).then(
          (avatar) => {
            if (latest() && avatar?.dataUrl) dispatchAccount({ type: 'avatarLoaded', dataUrl: avatar.dataUrl });
          },
          () => undefined,
        );
      }
      return true;
    } catch (failure) {
      if (latest()) {
        setError(errorText(failure, 'account.loadFailed'));
        setLoadFailed(true);
      }
      return false;
    } finally {
      if (latest()) setLoading(false);
    }
  }, [locale, errorText, hostRequired]);

  const loadRef = useRef(loadProfile);
  loadRef.current = loadProfile;
  useEffect(() => {
    if (hasSession) {
      void loadRef.current();
      return undefined;
    }
    requestCounter.current += 1;
    dispatchAccount({ type: 'cleared' });
    setLoading(false);
    setLoadFailed(false);
    return undefined;
  }, [hasSession]);
  useEffect(
    () => () => {
      requestCounter.current += 1;
    },
    [],
  );

  // Profile save -------------------------------------------------------------
  const saveProfile = () => {
    if (!draft || !profile) return;
    const checked = validateProfileDraft(draft);
    if (!checked.ok) {
      setError(t(`account.validation.${checked.failure}`));
      return;
    }
    // Only the birth moment counts against the daily limit; a new time zone
    // alone changes how the same moment is shown.
    const birthdayChanged = draft.birthLocal !== toProfileDraft(profile).birthLocal;
    const today = localDateKey();
    void saveAction.run(async () => {
      setError('');
      if (birthdayChanged) {
        const preferences = await getDesktopPreferences();
        if (preferences.profileBirthdayMutationDate === today && preferences.profileBirthdayMutationCount >= 3) {
          setError(t('common:profile.birthdayModifyLimitMessage'));
          return;
        }
      }
      const answer = await updateAccountProfile({ ...checked.value }, locale);
      if (!answer) throw hostRequired();
      if (birthdayChanged) {
        try {
          await recordDesktopProfileBirthdayMutation(today);
        } catch (failure) {
          onNotify(failureMessage(failure, t('account.preferences.saveFailed'), { local: true }));
        }
      }
      dispatchAccount({ type: 'replaced', profile: answer });
      onAccountChanged();
      onNotify(t('account.profileSaved'));
    }, showError('account.profileSaveFailed'));
  };

  // Avatar ---------------------------------------------------------------------
  const changeAvatar = () =>
    void avatarAction.run(async () => {
      setError('');
      const answer = await updateAccountAvatar(locale);
      if (!answer || answer.cancelled === true || !answer.dataUrl) return;
      dispatchAccount({ type: 'avatarChanged', dataUrl: answer.dataUrl });
      onNotify(t('account.avatarSaved'));
    }, showError('account.avatarSaveFailed'));

  // Binding ----------------------------------------------------------------------
  const { cooldown } = bindingForm;
  useEffect(() => {
    if (cooldown <= 0) return undefined;
    const timer = setTimeout(() => dispatchBinding({ type: 'ticked' }), 1000);
    return () => clearTimeout(timer);
  }, [cooldown]);

  const openBinding = (method: BindingMethod) =>
    dispatchBinding({ type: 'opened', method, destination: (method === 'email' ? profile?.email : profile?.phone) ?? '' });

  const bindingError = (text: string) => dispatchBinding({ type: 'error', text });
  const showBindingError = (fallbackKey: string) => (failure: unknown) => bindingError(errorText(failure, fallbackKey));

  const bindingCheck = (method: BindingMethod): { destination: string } | null => {
    const destination = bindingDestination(method, bindingForm.destination);
    const problem = checkBindingDestination(method, destination, profile);
    if (problem) {
      bindingError(t(problem));
      return null;
    }
    return { destination };
  };

  const sendBindingCode = () => {
    const method = bindingForm.method;
    if (cooldown > 0 || !method) return;
    const checked = bindingCheck(method);
    if (!checked) return;
    void bindingAction.run(async () => {
      bindingError('');
      const answer = await sendAccountBindingCode(checked.destination, locale, method);
      const seconds = answer?.cooldownSeconds;
      dispatchBinding({ type: 'codeSent', cooldown: typeof seconds === 'number' && seconds > 0 ? Math.floor(seconds) : 60 });
      onNotify(t('account.binding.codeSent'));
    }, showBindingError('account.binding.codeFailed'));
  };

  const confirmBinding = () => {
    const { method, code } = bindingForm;
    if (!method) return;
    const checked = bindingCheck(method);
    if (!checked) return;
    if (!isValidCode(code)) {
      bindingError(t('account.binding.codeInvalid'));
      return;
    }
    void bindingAction.run(async () => {
      bindingError('');
      const answer = await updateAccountBinding({ code, destination: checked.destination, method }, locale);
      if (!answer) throw hostRequired();
      dispatchAccount({ type: 'replaced', profile: answer });
      dispatchBinding({ type: 'closed' });
      onNotify(t('account.binding.updated'));
    }, showBindingError('account.binding.updateFailed'));
  };

  // Closing ------------------------------------------------------------------------
  const requestClosure = () => {
    if (closeConfirmation !== 'CONFIRM') return;
    void closureAction.run(async () => {
      setError('');
      const answer = await closeAccount(closeConfirmation, locale);
      if (!answer) throw hostRequired();
      dispatchAccount({ type: 'replaced', profile: answer });
      setCloseDialogOpen(false);
      setCloseConfirmation('');
      onNotify(t('account.closure.scheduled'));
    }, showError('account.closure.failed'));
  };

  const cancelClosure = () =>
    void closureAction.run(async () => {
      setError('');
      const answer = await cancelAccountClosure(locale);
      if (!answer) throw hostRequired();
      dispatchAccount({ type: 'replaced', profile: answer });
      onNotify(t('account.closure.cancelled'));
    }, showError('account.closure.cancelFailed'));

  // Preferences ----------------------------------------------------------------------
  useEffect(() => {
    if (view !== 'preferences') return undefined;
    let left = false;
    getDesktopPreferences().then(
      (preferences) => {
        if (!left) setCoinCode(preferences.coinCode);
      },
      () => undefined,
    );
    return () => {
      left = true;
    };
  }, [view]);

  const selectCoin = (code: string) =>
    void coinAction.run(
      async () => {
        const preferences = await setDesktopCoinCode(code);
        setCoinCode(preferences.coinCode);
        onNotify(t('account.preferences.saved'));
      },
      (failure) => onNotify(errorText(failure, 'account.preferences.saveFailed')),
    );

  const signOut = () => {
    void confirmAction(t('account.signOutConfirm'), { confirmLabel: t('account.signOut') }).then((confirmed) => {
      if (confirmed) onSignOut();
    });
  };

  // Drawing --------------------------------------------------------------------------
  if (!hasSession) {
    return (
      <section className="account-workspace account-guest" aria-labelledby="account-guest-title">
        <div className="account-guest-card">
          <span className="account-guest-icon">
            <LineIcon name="user" size={28} />
          </span>
          <p className="eyebrow">{t('account.eyebrow').toLocaleUpperCase(locale)}</p>
          <h1 id="account-guest-title">{t('account.signInTitle')}</h1>
          <p>{t('account.signInDescription')}</p>
          <button type="button" className="primary-button" onClick={requireSignIn}>
            {t('account.signIn')}
          </button>
        </div>
      </section>
    );
  }

  const avatar: AvatarState = {
    dataUrl: avatarDataUrl,
    initial: profile ? accountInitial(profile, locale) : '·',
    busy: avatarAction.busy,
    onChange: changeAvatar,
  };
  const binding: BindingState = {
    ...bindingForm,
    busy: bindingAction.busy,
    open: openBinding,
    close: () => dispatchBinding({ type: 'closed' }),
    setDestination: (text) => dispatchBinding({ type: 'destinationTyped', text }),
    setCode: (text) => dispatchBinding({ type: 'codeTyped', text }),
    sendCode: sendBindingCode,
    confirm: confirmBinding,
  };
  const closure: ClosureState = {
    dialogOpen: closeDialogOpen,
    confirmation: closeConfirmation,
    busy: closureAction.busy,
    error,
    openDialog: () => {
      setError('');
      setCloseConfirmation('');
      setCloseDialogOpen(true);
    },
    closeDialog: () => {
      if (!closureAction.busy) setCloseDialogOpen(false);
    },
    setConfirmation: setCloseConfirmation,
    request: requestClosure,
    cancel: cancelClosure,
  };

  function content() {
    switch (view) {
      case 'overview':
        return profile && draft ? (
          <ProfileView
            profile={profile}
            draft={draft}
            avatar={avatar}
            saving={saveAction.busy}
            onDraftChange={(edited) => dispatchAccount({ type: 'draftEdited', draft: edited })}
            onSubmit={saveProfile}
          />
        ) : null;
      case 'feedback':
        return FeedbackCenterSlot ? (
          <Suspense fallback={<p className="account-loading">{t('account.loading')}</p>}>
            <FeedbackCenterSlot initialFeedbackId={initialFeedbackId} onNotify={onNotify} />
          </Suspense>
        ) : (
          <section className="account-card account-feedback-pending" aria-label={t('account.nav.feedback')}>
            <h2>{t('account.nav.feedback')}</h2>
          </section>
        );
      case 'security':
        return profile ? (
          <SecurityView profile={profile} locale={locale} binding={binding} closure={closure} onSignOut={signOut} onNotify={onNotify} />
        ) : null;
      case 'preferences':
        return profile ? (
          <PreferencesView runtime={runtime} coinCode={coinCode} coinBusy={coinAction.busy} onSelectCoin={selectCoin} />
        ) : null;
    }
  }

  return (
    <section className="account-workspace" aria-labelledby="account-title">
      <header className="account-header">
        <div>
          <p className="eyebrow">{t('account.eyebrow').toLocaleUpperCase(locale)}</p>
          <h1 id="account-title">{t('account.title')}</h1>
          <p className="account-description">{t('account.description')}</p>
        </div>
        <button type="button" className="secondary-button" disabled={loading} onClick={() => void loadProfile()}>
          <LineIcon name="refresh" size={15} />
          {loading ? t('account.refreshing') : t('account.refresh')}
        </button>
      </header>
      <div className="account-layout">
        <aside className="account-side">
          <div className="account-identity">
            <span className="account-avatar small" aria-hidden="true">
              {avatarDataUrl ? <img src={avatarDataUrl} alt="" /> : profile ? accountInitial(profile, locale) : '·'}
            </span>
            <div>
              <strong>{profile ? accountDisplayName(profile) : loading ? t('account.loading') : '—'}</strong>
              <span>{profile ? accountContact(profile) : '—'}</span>
            </div>
          </div>
          <nav className="account-nav" aria-label={t('account.nav.aria')}>
            {NAVIGATION.map((item) => (
              <button
                key={item.view}
                type="button"
                className={view === item.view ? 'active' : undefined}
                aria-current={view === item.view ? 'page' : undefined}
                onClick={() => setView(item.view)}
              >
                <LineIcon name={item.icon} size={16} />
                <span>{t(item.key)}</span>
                <LineIcon name="chevron" size={14} className="account-nav-chevron" />
              </button>
            ))}
          </nav>
          <div className="account-side-note">
            <LineIcon name="lock" size={15} />
            <div>
              <strong>{t('account.nativeSecurity')}</strong>
              <p>{t('account.nativeSecurityHint')}</p>
            </div>
          </div>
        </aside>
        <div className="account-content">
          {error ? (
            <div ref={banner} className="account-banner" role="alert">
              <span className="account-banner-mark" aria-hidden="true">
                !
              </span>
              <span className="account-banner-text">{error}</span>
              {loadFailed ? (
                <button type="button" className="account-banner-retry" onClick={() => void loadProfile()}>
                  {t('account.retry')}
                </button>
              ) : null}
              <button type="button" aria-label={t('account.close')} onClick={() => setError('')}>
                ×
              </button>
            </div>
          ) : null}
          {loading ? (
            <p className="account-loading" role="status">
              {t('account.loading')}
            </p>
          ) : null}
          {content()}
        </div>
      </div>
    </section>
  );
}

export default AccountWorkspace;
