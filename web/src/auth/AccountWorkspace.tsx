// The signed-in user's own page: profile, feedback, sign-in and security, and
// the desktop preferences. Everything it shows is read through the command
// layer; nothing outlives the page.
import { Suspense, useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon, type AccountWorkspaceProps } from '../shell';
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
} from '../shell/commands';
import { currentUiLocale } from '../shell/i18n';
import { isValidCode } from './loginRules';
import {
  accountContact,
  accountDisplayName,
  accountErrorText,
  accountInitial,
  bindingDestination,
  checkBindingDestination,
  localDateKey,
  toProfileDraft,
  validateProfileDraft,
  type AccountProfileData,
  type BindingMethod,
  type ProfileDraft,
} from './profile';
import { ProfileView, type AvatarState } from './ProfileView';
import { PreferencesView } from './PreferencesView';
import { SecurityView, type BindingState, type ClosureState } from './SecurityView';
import { FeedbackCenterSlot } from './slots';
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
  hasSession,
  initialView = 'overview',
  initialFeedbackId,
  runtime,
  onAccountChanged,
  onNotify,
  onRequireAuth,
  onSessionExpired,
  onSignOut,
}: AccountWorkspaceOwnProps) {
  const { t, i18n } = useTranslation('desktop');
  const locale = currentUiLocale(i18n);

  const [view, setView] = useState<AccountView>(initialView);
  const [profile, setProfile] = useState<AccountProfileData | null>(null);
  const [draft, setDraft] = useState<ProfileDraft | null>(null);
  const [avatarDataUrl, setAvatarDataUrl] = useState<string | null>(null);
  const [error, setError] = useState('');
  const [loading, setLoading] = useState(false);
  const [saving, setSaving] = useState(false);
  const [avatarBusy, setAvatarBusy] = useState(false);
  const [bindingBusy, setBindingBusy] = useState(false);
  const [closureBusy, setClosureBusy] = useState(false);
  const [coinBusy, setCoinBusy] = useState(false);
  const [bindingMethod, setBindingMethod] = useState<BindingMethod | null>(null);
  const [bindingDestinationText, setBindingDestinationText] = useState('');
  const [bindingCode, setBindingCode] = useState('');
  const [bindingError, setBindingError] = useState('');
  const [cooldown, setCooldown] = useState(0);
  const [closeDialogOpen, setCloseDialogOpen] = useState(false);
  const [closeConfirmation, setCloseConfirmation] = useState('');
  const [coinCode, setCoinCode] = useState('CLASSIC');

  const requestCounter = useRef(0);
  const hasSessionRef = useRef(hasSession);
  hasSessionRef.current = hasSession;

  const errorText = useCallback(
    (failure: unknown, fallbackKey: string) => accountErrorText(failure, fallbackKey, t, onSessionExpired),
    [t, onSessionExpired],
  );
  const hostRequired = useCallback(() => new Error(t('account.desktopHostRequired')), [t]);

  const replaceProfile = (next: AccountProfileData) => {
    setProfile(next);
    setDraft(toProfileDraft(next));
  };

  // Profile load -------------------------------------------------------------
  const loadProfile = useCallback(async (): Promise<boolean> => {
    if (!hasSessionRef.current) return false;
    requestCounter.current += 1;
    const mine = requestCounter.current;
    const latest = () => requestCounter.current === mine;
    setLoading(true);
    setError('');
    try {
      const answer = await getAccountProfile<AccountProfileData>(locale);
      if (!latest()) return false;
      if (!answer) throw hostRequired();
      setProfile(answer);
      setDraft(toProfileDraft(answer));
      setAvatarDataUrl(null);
      if (answer.avatarAvailable) {
        loadAccountAvatar<{ dataUrl?: string | null }>(locale).then(
          (avatar) => {
            if (latest() && avatar?.dataUrl) setAvatarDataUrl(avatar.dataUrl);
          },
          () => undefined,
        );
      }
      return true;
    } catch (failure) {
      if (latest()) setError(errorText(failure, 'account.loadFailed'));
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
    setProfile(null);
    setDraft(null);
    setAvatarDataUrl(null);
    setLoading(false);
    return undefined;
  }, [hasSession]);
  useEffect(
    () => () => {
      requestCounter.current += 1;
    },
    [],
  );

  // Profile save -------------------------------------------------------------
  const saveProfile = async () => {
    if (!draft || !profile || saving) return;
    const checked = validateProfileDraft(draft);
    if (!checked.ok) {
      setError(t(`account.validation.${checked.failure}`));
      return;
    }
    // Only the birth moment counts against the daily limit; a new time zone
    // alone changes how the same moment is shown.
    const birthdayChanged = draft.birthLocal !== toProfileDraft(profile).birthLocal;
    const today = localDateKey();
    setSaving(true);
    setError('');
    try {
      if (birthdayChanged) {
        const preferences = await getDesktopPreferences();
        if (preferences.profileBirthdayMutationDate === today && preferences.profileBirthdayMutationCount >= 3) {
          setError(t('common:profile.birthdayModifyLimitMessage'));
          return;
        }
      }
      const answer = await updateAccountProfile<AccountProfileData>({ ...checked.value }, locale);
      if (!answer) throw hostRequired();
      if (birthdayChanged) {
        try {
          await recordDesktopProfileBirthdayMutation(today);
        } catch {
          onNotify(t('account.preferences.saveFailed'));
        }
      }
      replaceProfile(answer);
      onAccountChanged();
      onNotify(t('account.profileSaved'));
    } catch (failure) {
      setError(errorText(failure, 'account.profileSaveFailed'));
    } finally {
      setSaving(false);
    }
  };

  // Avatar ---------------------------------------------------------------------
  const changeAvatar = async () => {
    if (avatarBusy) return;
    setAvatarBusy(true);
    setError('');
    try {
      const answer = await updateAccountAvatar<{ cancelled?: boolean; dataUrl?: string | null }>(locale);
      if (!answer || answer.cancelled === true) return;
      if (answer.dataUrl) {
        const dataUrl = answer.dataUrl;
        setAvatarDataUrl(dataUrl);
        setProfile((current) => (current ? { ...current, avatarAvailable: true } : current));
        onNotify(t('account.avatarSaved'));
      }
    } catch (failure) {
      setError(errorText(failure, 'account.avatarSaveFailed'));
    } finally {
      setAvatarBusy(false);
    }
  };

  // Binding ----------------------------------------------------------------------
  useEffect(() => {
    if (cooldown <= 0) return undefined;
    const timer = setTimeout(() => setCooldown((left) => Math.max(0, left - 1)), 1000);
    return () => clearTimeout(timer);
  }, [cooldown]);

  const openBinding = (method: BindingMethod) => {
    setBindingMethod(method);
    setBindingDestinationText((method === 'email' ? profile?.email : profile?.phone) ?? '');
    setBindingCode('');
    setCooldown(0);
    setBindingError('');
  };

  const bindingCheck = (): { destination: string } | null => {
    const destination = bindingMethod ? bindingDestination(bindingMethod, bindingDestinationText) : '';
    const problem = checkBindingDestination(bindingMethod, destination, profile);
    if (problem) {
      setBindingError(t(problem));
      return null;
    }
    return { destination };
  };

  const sendBindingCode = async () => {
    if (cooldown > 0 || bindingBusy || !bindingMethod) return;
    const checked = bindingCheck();
    if (!checked) return;
    setBindingBusy(true);
    setBindingError('');
    try {
      const answer = await sendAccountBindingCode<{ cooldownSeconds?: number }>(checked.destination, locale, bindingMethod);
      const seconds = answer?.cooldownSeconds;
      setCooldown(typeof seconds === 'number' && seconds > 0 ? Math.floor(seconds) : 60);
      onNotify(t('account.binding.codeSent'));
    } catch (failure) {
      setBindingError(errorText(failure, 'account.binding.codeFailed'));
    } finally {
      setBindingBusy(false);
    }
  };

  const confirmBinding = async () => {
    if (bindingBusy || !bindingMethod) return;
    const checked = bindingCheck();
    if (!checked) return;
    if (!isValidCode(bindingCode)) {
      setBindingError(t('account.binding.codeInvalid'));
      return;
    }
    setBindingBusy(true);
    setBindingError('');
    try {
      const answer = await updateAccountBinding<AccountProfileData>(
        { code: bindingCode, destination: checked.destination, method: bindingMethod },
        locale,
      );
      if (!answer) throw hostRequired();
      replaceProfile(answer);
      setBindingMethod(null);
      onNotify(t('account.binding.updated'));
    } catch (failure) {
      setBindingError(errorText(failure, 'account.binding.updateFailed'));
    } finally {
      setBindingBusy(false);
    }
  };

  // Closing ------------------------------------------------------------------------
  const requestClosure = async () => {
    if (closeConfirmation !== 'CONFIRM' || closureBusy) return;
    setClosureBusy(true);
    setError('');
    try {
      const answer = await closeAccount<AccountProfileData>(closeConfirmation, locale);
      if (!answer) throw hostRequired();
      replaceProfile(answer);
      setCloseDialogOpen(false);
      setCloseConfirmation('');
      onNotify(t('account.closure.scheduled'));
    } catch (failure) {
      setError(errorText(failure, 'account.closure.failed'));
    } finally {
      setClosureBusy(false);
    }
  };

  const cancelClosure = async () => {
    if (closureBusy) return;
    setClosureBusy(true);
    setError('');
    try {
      const answer = await cancelAccountClosure<AccountProfileData>(locale);
      if (!answer) throw hostRequired();
      replaceProfile(answer);
      onNotify(t('account.closure.cancelled'));
    } catch (failure) {
      setError(errorText(failure, 'account.closure.cancelFailed'));
    } finally {
      setClosureBusy(false);
    }
  };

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

  const selectCoin = async (code: string) => {
    if (coinBusy) return;
    setCoinBusy(true);
    try {
      const preferences = await setDesktopCoinCode(code);
      setCoinCode(preferences.coinCode);
      onNotify(t('account.preferences.saved'));
    } catch (failure) {
      onNotify(errorText(failure, 'account.preferences.saveFailed'));
    } finally {
      setCoinBusy(false);
    }
  };

  const signOut = () => {
    if (window.confirm(t('account.signOutConfirm'))) onSignOut();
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
          <button type="button" className="primary-button" onClick={onRequireAuth}>
            {t('account.signIn')}
          </button>
        </div>
      </section>
    );
  }

  const avatar: AvatarState = {
    dataUrl: avatarDataUrl,
    initial: profile ? accountInitial(profile, locale) : '·',
    busy: avatarBusy,
    onChange: () => void changeAvatar(),
  };
  const binding: BindingState = {
    method: bindingMethod,
    destination: bindingDestinationText,
    code: bindingCode,
    error: bindingError,
    cooldown,
    busy: bindingBusy,
    open: openBinding,
    close: () => setBindingMethod(null),
    setDestination: setBindingDestinationText,
    setCode: setBindingCode,
    sendCode: () => void sendBindingCode(),
    confirm: () => void confirmBinding(),
  };
  const closure: ClosureState = {
    dialogOpen: closeDialogOpen,
    confirmation: closeConfirmation,
    busy: closureBusy,
    error,
    openDialog: () => {
      setError('');
      setCloseConfirmation('');
      setCloseDialogOpen(true);
    },
    closeDialog: () => {
      if (!closureBusy) setCloseDialogOpen(false);
    },
    setConfirmation: setCloseConfirmation,
    request: () => void requestClosure(),
    cancel: () => void cancelClosure(),
  };

  function content() {
    switch (view) {
      case 'overview':
        return profile && draft ? (
          <ProfileView
            profile={profile}
            draft={draft}
            avatar={avatar}
            saving={saving}
            onDraftChange={setDraft}
            onSubmit={() => void saveProfile()}
          />
        ) : null;
      case 'feedback':
        return FeedbackCenterSlot ? (
          <Suspense fallback={<p className="account-loading">{t('account.loading')}</p>}>
            <FeedbackCenterSlot
              initialFeedbackId={initialFeedbackId}
              onNotify={onNotify}
              onSessionExpired={onSessionExpired}
            />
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
          <PreferencesView runtime={runtime} coinCode={coinCode} coinBusy={coinBusy} onSelectCoin={(code) => void selectCoin(code)} />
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
              <strong>{profile ? accountDisplayName(profile) : t('account.loading')}</strong>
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
            <div className="account-banner" role="alert">
              <span className="account-banner-mark" aria-hidden="true">
                !
              </span>
              <span className="account-banner-text">{error}</span>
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
