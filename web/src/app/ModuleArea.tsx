// The working area while the rail shows a module: the workspace of the target
// in its error boundary, or the landing of a module that is not part of this
// program yet. Only the app top loads workspaces; each reads the session from
// the frame.
import { Suspense, useEffect, useReducer, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { RuntimeInfo } from '../base/commands';
import type { RecordList } from '../base/records/useRecordList';
import type { NavigationTarget, ReportTarget } from '../base/workspaceProps';
import { ErrorBoundary, WorkspaceFailure } from './ErrorBoundary';
import { ModuleLanding } from './ModuleLanding';
import { navigationItem } from './navigation';
import {
  AcademyWorkspace,
  AccountWorkspace,
  CalendarWorkspace,
  DivinationWorkspace,
  FeedbackCenter,
  LingjiWorkspace,
  MessageWorkspace,
  ReportArchiveWorkspace,
  type Chunk,
} from './workspaces';

// The chunk each rail target draws.
const TARGET_CHUNKS: Partial<Record<NavigationTarget, Chunk>> = {
  divination: DivinationWorkspace,
  calendar: CalendarWorkspace,
  lingji: LingjiWorkspace,
  reports: ReportArchiveWorkspace,
  academy: AcademyWorkspace,
  messages: MessageWorkspace,
  settings: AccountWorkspace,
};

/** The account page asked for on a view (from the record list or a notification). */
export interface SettingsRequest {
  view: 'overview' | 'feedback';
  feedbackId: number | string | null;
  nonce: number;
}

/** What one area asks the frame to open in another. */
export interface FrameRequests {
  openBaziReport: (reportType: string) => void;
  openNavigation: (target: NavigationTarget) => void;
  openReport: (report: ReportTarget) => void;
  openFeedback: (feedbackId: number | string) => void;
  returnToWorkspace: () => void;
}

export interface ModuleAreaProps {
  target: NavigationTarget;
  list: RecordList;
  runtime: RuntimeInfo;
  settingsRequest: SettingsRequest | null;
  archiveTarget: (ReportTarget & { nonce: number }) | null;
  requests: FrameRequests;
  onNotify: (text: string) => void;
  onSignOut: () => void;
  onUnreadCountChange: (total: number) => void;
}

export function ModuleArea(props: ModuleAreaProps) {
  const { t } = useTranslation('desktop');
  const { target, list, requests, onNotify, settingsRequest } = props;

  // A workspace whose chunk is not at hand yet: the loading box is drawn here
  // while the frame fetches it, and the workspace in the update that follows.
  // Left to Suspense, the box would stay at least 300 ms (React holds a
  // fallback that long once shown), however soon the chunk arrived.
  const targetChunk = TARGET_CHUNKS[target];
  const [failedChunk, setFailedChunk] = useState<unknown>(null);
  const [, chunkArrived] = useReducer((n: number) => n + 1, 0);
  const fetchingChunk = targetChunk !== undefined && !targetChunk.isLoaded() && failedChunk !== targetChunk;
  useEffect(() => {
    if (!fetchingChunk || !targetChunk) return undefined;
    let current = true;
    targetChunk.load().then(
      () => {
        if (current) chunkArrived();
      },
      // The workspace then tries itself and shows its failure, with a retry.
      () => {
        if (current) setFailedChunk(targetChunk);
      },
    );
    return () => {
      current = false;
    };
  }, [fetchingChunk, targetChunk]);

  function content(): ReactNode {
    switch (target) {
      case 'divination':
        return <DivinationWorkspace onNotify={onNotify} />;
      case 'calendar':
        return <CalendarWorkspace onNotify={onNotify} />;
      case 'lingji':
        return (
          <LingjiWorkspace
            onNotify={onNotify}
            records={list.records}
            recordSource={list.source}
            selectedRecord={list.selectedRecord}
            onOpenBaziReport={requests.openBaziReport}
            onOpenNavigation={requests.openNavigation}
          />
        );
      case 'reports':
        return <ReportArchiveWorkspace key={props.archiveTarget?.nonce ?? 0} initialTarget={props.archiveTarget} />;
      case 'academy':
        return <AcademyWorkspace onNotify={onNotify} />;
      case 'messages':
        return (
          <MessageWorkspace
            onNotify={onNotify}
            onOpenReport={requests.openReport}
            onOpenFeedback={requests.openFeedback}
            onUnreadCountChange={props.onUnreadCountChange}
          />
        );
      case 'settings':
        return (
          <AccountWorkspace
            key={settingsRequest?.nonce ?? 0}
            onNotify={onNotify}
            initialView={settingsRequest?.view ?? 'overview'}
            initialFeedbackId={settingsRequest?.feedbackId ?? null}
            feedbackCenter={FeedbackCenter}
            runtime={props.runtime}
            onSignOut={props.onSignOut}
            onAccountChanged={list.accountChanged}
          />
        );
      default: {
        const item = navigationItem(target);
        return <ModuleLanding target={target} icon={item?.icon ?? 'workspace'} onReturn={requests.returnToWorkspace} />;
      }
    }
  }

  const loadingKey = navigationItem(target)?.loadingKey ?? 'nav.workspace';
  const loadingBox = <div className="module-loading">{t(loadingKey)}</div>;
  return (
    <main className="module-content">
      <ErrorBoundary key={target} fallback={(retry) => <WorkspaceFailure onRetry={retry} />}>
        <Suspense fallback={loadingBox}>{fetchingChunk ? loadingBox : content()}</Suspense>
      </ErrorBoundary>
    </main>
  );
}
