// The front end's root: title bar, navigation rail, working area and status
// bar; the signed-in state, the toast, the dialogs and the two polls that
// every workspace shares.
import { Suspense, useCallback, useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import {
  checkApiHealth,
  ensureSession,
  getNotificationUnreadCounts,
  isSignedOutError,
  signOut,
  type RuntimeInfo,
} from '../base/commands';
import { currentUiLocale, languageLabel, startLanguageFailure, type UiLocale } from '../base/i18n';
import { API_ORIGIN } from '../base/settings';
import { failureMessage } from '../base/failures/failureMessage';
import type { ChartRecord } from '../base/records/chartRecord';
import { EmptyRecordPanel, RECORD_SEARCH_INPUT_ID, RecordSidebar, type ChartSystem } from '../base/records/RecordSidebar';
import { useRecordList } from '../base/records/useRecordList';
import { useChartSettings, useHemisphereFromRecord } from '../base/chartSettings';
import { SessionProvider } from '../base/session/session';
import { ErrorBoundary, WorkspaceFailure } from './ErrorBoundary';
import { ModuleLanding } from './ModuleLanding';
import { NavigationRail } from './NavigationRail';
import type { NavigationTarget, ReportTarget } from '../base/workspaceProps';
import { navigationItem, SHORTCUT_TARGETS } from './navigation';
import { isShortcutModifier, isTypingTarget } from '../base/shortcuts';
import { startupPreferences, startupRuntimeInfo } from './startupCommands';
import { StatusBar, type ApiHealthState } from './StatusBar';
import { TitleBar } from './TitleBar';
import { afterNextFrame } from './firstScreen/shared';
import {
  AcademyWorkspace,
  AccountWorkspace,
  AuthDialog,
  BaziWorkspace,
  CalendarWorkspace,
  DivinationWorkspace,
  FeedbackCenter,
  LingjiWorkspace,
  MessageWorkspace,
  RecordEditorDialog,
  ReportArchiveWorkspace,
  ZiweiWorkspace,
  prefetchWorkspaces,
} from './workspaces';

export const SESSION_POLL_MS = 21_600_000;
export const UNREAD_POLL_MS = 300_000;
export const TOAST_MS = 2_600;

export const LOADING_RUNTIME: Readonly<RuntimeInfo> = Object.freeze({
  apiOrigin: API_ORIGIN,
  distributionChannel: 'loading',
  name: 'Kestrane',
  platform: 'macos',
  version: '1.0.1',
});

type EditorState = null | { mode: 'create' } | { mode: 'edit'; record: ChartRecord };
interface SettingsRequest {
  view: 'overview' | 'feedback';
  feedbackId: number | string | null;
  nonce: number;
}

export function DesktopApp() {
  const { t, i18n } = useTranslation('desktop');
  const locale = currentUiLocale(i18n);

  const [target, setTarget] = useState<NavigationTarget>('workspace');
  const [signedIn, setSignedIn] = useState(false);
  const [unreadCount, setUnreadCount] = useState(0);
  const [runtime, setRuntime] = useState<RuntimeInfo>(LOADING_RUNTIME);
  const [apiHealth, setApiHealth] = useState<ApiHealthState>(null);
  const [toast, setToast] = useState('');
  const [authOpen, setAuthOpen] = useState(false);
  const [editor, setEditor] = useState<EditorState>(null);
  const [settingsRequest, setSettingsRequest] = useState<SettingsRequest | null>(null);
  const [archiveTarget, setArchiveTarget] = useState<(ReportTarget & { nonce: number }) | null>(null);
  const [chartSystem, setChartSystem] = useState<ChartSystem>('bazi');

  // Toast ------------------------------------------------------------------
  const toastTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const showToast = useCallback((text: string) => {
    clearTimeout(toastTimer.current);
    setToast(text);
    toastTimer.current = setTimeout(() => setToast(''), TOAST_MS);
  }, []);
  useEffect(() => () => clearTimeout(toastTimer.current), []);
  // Once the frame's first render has been drawn, the start-up benchmark hears of it and the panes the rail can open
  // are fetched while the window idles (the tests draw each pane as they need it). Not before: fetching and compiling
  // the first of them (the divination workspace is the largest chunk of all) would hold up that first frame.
  useEffect(() => {
    afterNextFrame(() => {
      if (import.meta.env.PROD) prefetchWorkspaces();
    }, 'interactive');
  }, []);

  // Languages whose texts could not be fetched: the window stays in (or, at
  // start, comes up in) a language it holds, and says so.
  const languageLoadFailed = useCallback(
    (code: UiLocale) => {
      showToast(
        t('language.loadFailed', { language: languageLabel(code), current: languageLabel(currentUiLocale(i18n)) }),
      );
    },
    [i18n, showToast, t],
  );
  const startNoticeShown = useRef(false);
  useEffect(() => {
    if (startNoticeShown.current) return;
    startNoticeShown.current = true;
    const missing = startLanguageFailure(i18n);
    if (missing) languageLoadFailed(missing);
  }, [i18n, languageLoadFailed]);

  const chart = useChartSettings((failure) => showToast(failureMessage(failure, t('parameters.preferenceSaveFailed'), { local: true })));
  // A report panel asked for from the Lingji catalogue: the bazi workspace opens
  // on it once; leaving the chart area forgets the request.
  const [baziReportRequest, setBaziReportRequest] = useState<{ reportType: string; nonce: number } | null>(null);
  useEffect(() => {
    if (target !== 'workspace') setBaziReportRequest(null);
  }, [target]);

  // Record list --------------------------------------------------------------
  const list = useRecordList({
    hasSession: signedIn,
    locale,
    t: (key, values) => t(key, values ?? {}),
    notify: showToast,
    onSignedOut: () => setSignedIn(false),
    openSignIn: () => setAuthOpen(true),
    openEditor: (mode, record) => setEditor(mode === 'edit' && record ? { mode, record } : { mode: 'create' }),
    openAccountOverview: () => {
      setSettingsRequest({ view: 'overview', feedbackId: null, nonce: Date.now() });
      setTarget('settings');
    },
    switchToWorkspace: () => setTarget('workspace'),
    forgetInspection: () => undefined,
  });
  const resetList = list.reset;
  useHemisphereFromRecord(list.selectedRecord?.id ?? null, list.selectedRecord?.isSouth ?? false, chart.changeSettings);

  // Leaving the signed-in state always clears what belonged to the session.
  useEffect(() => {
    if (signedIn) return;
    setUnreadCount(0);
    resetList();
  }, [signedIn, resetList]);

  const expireSession = useCallback(() => {
    setSignedIn(false);
    setEditor(null);
    setAuthOpen(true);
    resetList();
    showToast(t('record.sessionExpired'));
  }, [resetList, showToast, t]);

  // Start-up ---------------------------------------------------------------
  const applyPreferences = chart.applyPreferences;
  useEffect(() => {
    let cancelled = false;
    startupPreferences().then(
      (prefs) => {
        if (!cancelled) applyPreferences(prefs);
      },
      () => undefined,
    );
    return () => {
      cancelled = true;
    };
  }, [applyPreferences]);

  useEffect(() => {
    let cancelled = false;
    startupRuntimeInfo().then(
      (info) => {
        if (!cancelled) setRuntime(info);
      },
      () => undefined,
    );
    ensureSession(locale).then(
      (answer) => {
        if (cancelled) return;
        setSignedIn(answer.signedIn);
        if (!answer.signedIn) resetList();
      },
      () => undefined,
    );
    return () => {
      cancelled = true;
    };
  }, [locale, resetList]);

  useEffect(() => {
    document.title = `${t('app.brand')} · ${t('app.windowTitle')}`;
  }, [t, locale]);

  // Polls while signed in ----------------------------------------------------
  const pollHandlers = useRef({ expireSession, showToast, t, resetList });
  pollHandlers.current = { expireSession, showToast, t, resetList };
  useEffect(() => {
    if (!signedIn) return undefined;
    let cancelled = false;
    const checkSession = () => {
      ensureSession(locale).then(
        (answer) => {
          if (cancelled || answer.signedIn) return;
          const h = pollHandlers.current;
          setSignedIn(false);
          setEditor(null);
          h.resetList();
          h.showToast(h.t('record.sessionExpired'));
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
          if (!cancelled && isSignedOutError(failure)) pollHandlers.current.expireSession();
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

  // Sign-in, sign-out, API check -------------------------------------------
  const onSignedIn = useCallback(
    (name: string | null) => {
      setSignedIn(true);
      showToast(name ? t('app.loginSuccessNamed', { name }) : t('app.loginSuccess'));
    },
    [showToast, t],
  );

  const doSignOut = useCallback(() => {
    signOut().then(
      () => {
        setSignedIn(false);
        setUnreadCount(0);
        setEditor(null);
        resetList();
        showToast(t('app.signedOut'));
      },
      (failure: unknown) => showToast(failureMessage(failure, t('app.signOutFailed'))),
    );
  }, [resetList, showToast, t]);

  const checkApi = useCallback(() => {
    setApiHealth('checking');
    checkApiHealth().then(
      (answer) => {
        if (answer === undefined || answer === null) {
          setApiHealth(null);
          showToast(t('app.apiDesktopOnly'));
          return;
        }
        setApiHealth(answer);
      },
      (failure: unknown) => {
        setApiHealth({ latencyMs: 0, reachable: false, statusCode: null });
        showToast(failureMessage(failure, t('app.apiCheckFailed')));
      },
    );
  }, [showToast, t]);

  // Navigation ---------------------------------------------------------------
  const navigate = useCallback((next: NavigationTarget) => {
    setSettingsRequest(null);
    setArchiveTarget(null);
    setTarget(next);
  }, []);

  const keyHandlers = useRef({ addRecord: list.addRecord });
  keyHandlers.current = { addRecord: list.addRecord };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isShortcutModifier(event) || isTypingTarget(event.target)) return;
      const key = event.key.toLowerCase();
      const shortcutTarget = SHORTCUT_TARGETS[event.key];
      if (shortcutTarget) {
        event.preventDefault();
        setTarget(shortcutTarget);
      } else if (key === 'k') {
        event.preventDefault();
        setTarget('workspace');
        requestAnimationFrame(() => document.getElementById(RECORD_SEARCH_INPUT_ID)?.focus());
      } else if (key === 'n') {
        event.preventDefault();
        keyHandlers.current.addRecord();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // Working area -------------------------------------------------------------
  const requireSignIn = useCallback(() => setAuthOpen(true), []);
  const common = { onNotify: showToast };
  const loadingBox = (key: string, className = 'module-loading') => <div className={className}>{t(key)}</div>;

  function workspaceContent(): ReactNode {
    switch (target) {
      case 'divination':
        return <DivinationWorkspace {...common} />;
      case 'calendar':
        return <CalendarWorkspace {...common} />;
      case 'lingji':
        return (
          <LingjiWorkspace
            {...common}
            records={list.records}
            recordSource={list.source}
            selectedRecord={list.selectedRecord}
            onOpenBaziReport={(reportType) => {
              setChartSystem('bazi');
              chart.changeCollapsed(false);
              setBaziReportRequest((last) => ({ reportType, nonce: (last?.nonce ?? 0) + 1 }));
              setTarget('workspace');
            }}
            onOpenNavigation={setTarget}
          />
        );
      case 'reports':
        return (
          <ReportArchiveWorkspace
            key={archiveTarget?.nonce ?? 0}
            initialTarget={archiveTarget}
          />
        );
      case 'academy':
        return <AcademyWorkspace {...common} />;
      case 'messages':
        return (
          <MessageWorkspace
            {...common}
            onOpenReport={(report) => {
              setArchiveTarget({ ...report, nonce: Date.now() });
              setTarget('reports');
            }}
            onOpenFeedback={(feedbackId) => {
              setSettingsRequest({ view: 'feedback', feedbackId, nonce: Date.now() });
              setTarget('settings');
            }}
            onUnreadCountChange={setUnreadCount}
          />
        );
      case 'settings':
        return (
          <AccountWorkspace
            key={settingsRequest?.nonce ?? 0}
            {...common}
            initialView={settingsRequest?.view ?? 'overview'}
            initialFeedbackId={settingsRequest?.feedbackId ?? null}
            feedbackCenter={FeedbackCenter}
            runtime={runtime}
            onSignOut={doSignOut}
            onAccountChanged={list.accountChanged}
          />
        );
      default: {
        const item = navigationItem(target);
        return <ModuleLanding target={target} icon={item?.icon ?? 'workspace'} onReturn={() => setTarget('workspace')} />;
      }
    }
  }

  const selected = list.selectedRecord;
  const gridClasses = ['workspace-grid'];
  if (target !== 'workspace') gridClasses.push('module-mode');
  else if (chartSystem === 'bazi' && chart.collapsed) gridClasses.push('bazi-inspector-collapsed');
  const gridStyle = { '--bazi-inspector-width': `${chart.width}px` } as CSSProperties;
  const loadingKey = navigationItem(target)?.loadingKey ?? 'nav.workspace';

  return (
    <SessionProvider hasSession={signedIn} onExpired={expireSession} onSignInRequired={requireSignIn}>
    <div className="desktop-shell">
      <TitleBar platform={runtime.platform} onLanguageLoadFailed={languageLoadFailed} />
      <div className={gridClasses.join(' ')} style={gridStyle}>
        <NavigationRail active={target} unreadCount={unreadCount} onNavigate={navigate} />
        {target === 'workspace' ? (
          <>
            <RecordSidebar list={list} hasSession={signedIn} chartSystem={chartSystem} onChartSystemChange={setChartSystem} />
            {!selected ? (
              <EmptyRecordPanel
                source={list.source}
                hasSession={signedIn}
                onCreate={list.addRecord}
                onSignIn={() => setAuthOpen(true)}
                loadFailed={list.loadFailed}
                onRetry={list.retry}
              />
            ) : chartSystem === 'ziwei' ? (
              <ErrorBoundary
                key={selected.id}
                fallback={(retry) => <WorkspaceFailure className="module-failure chart-span" onRetry={retry} />}
              >
                <Suspense fallback={loadingBox('ziweiDesktop.title', 'module-loading chart-span')}>
                  <div className="chart-span">
                    <ZiweiWorkspace key={selected.id} {...common} record={selected} />
                  </div>
                </Suspense>
              </ErrorBoundary>
            ) : (
              <ErrorBoundary
                key={selected.id}
                fallback={(retry) => <WorkspaceFailure className="module-failure chart-span" onRetry={retry} />}
              >
                <Suspense fallback={loadingBox('nav.workspace', 'module-loading chart-span')}>
                  <BaziWorkspace
                    key={`${selected.id}:${baziReportRequest?.nonce ?? 0}`}
                    record={selected}
                    source={list.source}
                    pending={list.mutationPending}
                    settings={chart.settings}
                    onSettings={chart.changeSettings}
                    collapsed={chart.collapsed}
                    onCollapsed={chart.changeCollapsed}
                    width={chart.width}
                    onWidth={chart.changeWidth}
                    onToast={showToast}
                    onEdit={list.editRecord}
                    onDelete={() => void list.deleteRecord()}
                    initialTab={baziReportRequest === null ? undefined : 'professional'}
                    initialInspectorTab={baziReportRequest === null ? undefined : 'reports'}
                    initialReportType={baziReportRequest?.reportType ?? null}
                  />
                </Suspense>
              </ErrorBoundary>
            )}
          </>
        ) : (
          <main className="module-content">
            <ErrorBoundary key={target} fallback={(retry) => <WorkspaceFailure onRetry={retry} />}>
              <Suspense fallback={loadingBox(loadingKey)}>{workspaceContent()}</Suspense>
            </ErrorBoundary>
          </main>
        )}
      </div>
      <StatusBar
        runtime={runtime}
        signedIn={signedIn}
        apiHealth={apiHealth}
        onSignOut={doSignOut}
        onSignIn={() => setAuthOpen(true)}
        onCheckApi={checkApi}
      />
      <div className={`toast${toast ? ' visible' : ''}`} role="status" aria-live="polite">
        {toast}
      </div>
      {authOpen ? (
        <Suspense fallback={null}>
          <AuthDialog onClose={() => setAuthOpen(false)} onSignedIn={onSignedIn} />
        </Suspense>
      ) : null}
      {editor ? (
        <Suspense fallback={null}>
          <RecordEditorDialog
            mode={editor.mode}
            record={editor.mode === 'edit' ? editor.record : undefined}
            onClose={() => setEditor(null)}
            onSave={list.saveRecord}
            lateZiSect={chart.settings.lateZiSect}
          />
        </Suspense>
      ) : null}
    </div>
    </SessionProvider>
  );
}
