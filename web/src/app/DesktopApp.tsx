// The front end's root: title bar, navigation rail, working area and status
// bar; the signed-in state (provided to every view as the session context),
// the toast, the dialogs and the two polls that every workspace shares.
// `DesktopApp` owns the session; `DesktopFrame` draws everything under it.
import { Suspense, useCallback, useEffect, useMemo, useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { useChartSettings, useHemisphereFromRecord } from '../base/chartSettings';
import { failureMessage } from '../base/failures/failureMessage';
import { currentUiLocale } from '../base/i18n';
import type { ChartRecord } from '../base/records/chartRecord';
import type { ChartSystem } from '../base/records/RecordSidebar';
import { useRecordList } from '../base/records/useRecordList';
import { SessionProvider, useSession } from '../base/session/session';
import type { NavigationTarget, ReportTarget } from '../base/workspaceProps';
import { ChartArea, type BaziReportRequest } from './ChartArea';
import { ModuleArea, type SettingsRequest } from './ModuleArea';
import { NavigationRail } from './NavigationRail';
import { StatusBar } from './StatusBar';
import { TitleBar } from './TitleBar';
import { useFrameSession, type FrameSession } from './useFrameSession';
import { useFrameStartup } from './useFrameStartup';
import { useShortcuts } from './useShortcuts';
import { useToast } from './useToast';
import { AuthDialog, RecordEditorDialog } from './workspaces';

export { SESSION_POLL_MS, UNREAD_POLL_MS } from './useFrameSession';
export { LOADING_RUNTIME } from './useFrameStartup';
export { TOAST_MS } from './useToast';

type EditorState = null | { mode: 'create' } | { mode: 'edit'; record: ChartRecord };

export function DesktopApp() {
  const { i18n } = useTranslation('desktop');
  const toast = useToast();
  const session = useFrameSession(currentUiLocale(i18n), toast.show);
  return (
    <SessionProvider hasSession={session.signedIn} onExpired={session.expire} onSignInRequired={session.openSignIn}>
      <DesktopFrame session={session} toast={toast} />
    </SessionProvider>
  );
}

interface DesktopFrameProps {
  session: FrameSession;
  toast: { text: string; show: (text: string) => void };
}

function DesktopFrame({ session, toast }: DesktopFrameProps) {
  const { t, i18n } = useTranslation('desktop');
  const locale = currentUiLocale(i18n);
  const showToast = toast.show;
  const { hasSession } = useSession();

  const [target, setTarget] = useState<NavigationTarget>('workspace');
  const [editor, setEditor] = useState<EditorState>(null);
  const [settingsRequest, setSettingsRequest] = useState<SettingsRequest | null>(null);
  const [archiveTarget, setArchiveTarget] = useState<(ReportTarget & { nonce: number }) | null>(null);
  const [chartSystem, setChartSystem] = useState<ChartSystem>('bazi');
  // A report panel asked for from the Lingji catalogue: the bazi workspace opens
  // on it once; leaving the chart area forgets the request.
  const [baziReportRequest, setBaziReportRequest] = useState<BaziReportRequest | null>(null);
  useEffect(() => {
    if (target !== 'workspace') setBaziReportRequest(null);
  }, [target]);

  const chart = useChartSettings((failure) => showToast(failureMessage(failure, t('parameters.preferenceSaveFailed'), { local: true })));
  const startup = useFrameStartup({ locale, notify: showToast, applyPreferences: chart.applyPreferences });

  const list = useRecordList({
    locale,
    t: (key, values) => t(key, values ?? {}),
    notify: showToast,
    openEditor: (mode, record) => setEditor(mode === 'edit' && record ? { mode, record } : { mode: 'create' }),
    openAccountOverview: () => {
      setSettingsRequest({ view: 'overview', feedbackId: null, nonce: Date.now() });
      setTarget('settings');
    },
    switchToWorkspace: () => setTarget('workspace'),
    forgetInspection: () => undefined,
  });
  useHemisphereFromRecord(list.selectedRecord?.id ?? null, list.selectedRecord?.isSouth ?? false, chart.changeSettings);

  // An open editor belongs to the session (the list lets its records go itself).
  useEffect(() => {
    if (!hasSession) setEditor(null);
  }, [hasSession]);

  const navigate = useCallback((next: NavigationTarget) => {
    setSettingsRequest(null);
    setArchiveTarget(null);
    setTarget(next);
  }, []);
  useShortcuts(setTarget, list.addRecord);

  const { changeCollapsed } = chart;
  const openBaziReport = useCallback(
    (reportType: string) => {
      setChartSystem('bazi');
      changeCollapsed(false);
      setBaziReportRequest((last) => ({ reportType, nonce: (last?.nonce ?? 0) + 1 }));
      setTarget('workspace');
    },
    [changeCollapsed],
  );
  const requests = useMemo(
    () => ({
      openBaziReport,
      openNavigation: setTarget,
      openReport: (report: ReportTarget) => {
        setArchiveTarget({ ...report, nonce: Date.now() });
        setTarget('reports');
      },
      openFeedback: (feedbackId: number | string) => {
        setSettingsRequest({ view: 'feedback', feedbackId, nonce: Date.now() });
        setTarget('settings');
      },
      returnToWorkspace: () => setTarget('workspace'),
    }),
    [openBaziReport],
  );

  const gridClasses = ['workspace-grid'];
  if (target !== 'workspace') gridClasses.push('module-mode');
  else if (chartSystem === 'bazi' && chart.collapsed) gridClasses.push('bazi-inspector-collapsed');
  const gridStyle = { '--bazi-inspector-width': `${chart.width}px` } as CSSProperties;

  return (
    <div className="desktop-shell">
      <TitleBar platform={startup.runtime.platform} onLanguageLoadFailed={startup.languageLoadFailed} />
      <div className={gridClasses.join(' ')} style={gridStyle}>
        <NavigationRail active={target} unreadCount={session.unreadCount} onNavigate={navigate} />
        {target === 'workspace' ? (
          <ChartArea
            list={list}
            chart={chart}
            chartSystem={chartSystem}
            onChartSystemChange={setChartSystem}
            baziReportRequest={baziReportRequest}
            onNotify={showToast}
          />
        ) : (
          <ModuleArea
            target={target}
            list={list}
            runtime={startup.runtime}
            settingsRequest={settingsRequest}
            archiveTarget={archiveTarget}
            requests={requests}
            onNotify={showToast}
            onSignOut={session.signOut}
            onUnreadCountChange={session.setUnreadCount}
          />
        )}
      </div>
      <StatusBar runtime={startup.runtime} apiHealth={startup.apiHealth} onSignOut={session.signOut} onCheckApi={startup.checkApi} />
      <div className={`toast${toast.text ? ' visible' : ''}`} role="status" aria-live="polite">
        {toast.text}
      </div>
      {session.authOpen ? (
        <Suspense fallback={null}>
          <AuthDialog onClose={session.closeSignIn} onSignedIn={session.signedInAs} />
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
  );
}
