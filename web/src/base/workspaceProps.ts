// What the frame hands each workspace and dialog it loads: the props of every
// workspace, shared by the frame that draws them and the workspaces that take them.
// The session is not among them: every view reads it from the frame's session
// context (`base/session`).
import type { ComponentType } from 'react';
import type { BaziRecordMutationInput, RuntimeInfo } from './commands';
import type { ChartRecord, RecordSource } from './records/chartRecord';

export const NAVIGATION_TARGETS = [
  'workspace', 'divination', 'calendar', 'lingji', 'reports', 'academy', 'messages', 'settings',
] as const;
export type NavigationTarget = (typeof NAVIGATION_TARGETS)[number];

export interface WorkspaceProps {
  onNotify: (text: string) => void;
}

export interface ReportTarget {
  id: number | string;
  reportType: string;
}

export interface LingjiWorkspaceProps extends WorkspaceProps {
  records: ChartRecord[];
  recordSource: RecordSource;
  selectedRecord: ChartRecord | null;
  onOpenBaziReport: (reportType: string) => void;
  onOpenNavigation: (target: NavigationTarget) => void;
}

export interface MessageWorkspaceProps extends WorkspaceProps {
  onOpenReport: (target: ReportTarget) => void;
  onOpenFeedback: (feedbackId: number | string) => void;
  onUnreadCountChange: (total: number) => void;
}

export interface ReportArchiveWorkspaceProps {
  initialTarget: (ReportTarget & { nonce: number }) | null;
}

/** The account page's feedback view: opened on one ticket (from a notification) or on the first. */
export interface FeedbackCenterProps {
  initialFeedbackId: number | string | null;
  onNotify: (text: string) => void;
}

export interface AccountWorkspaceProps extends WorkspaceProps {
  initialView: 'overview' | 'feedback';
  initialFeedbackId: number | string | null;
  /** The feedback center, a chunk of its own that the frame hands in (a workspace imports no other). */
  feedbackCenter?: ComponentType<FeedbackCenterProps>;
  runtime: RuntimeInfo;
  onSignOut: () => void;
  onAccountChanged: () => void;
}

export interface ZiweiWorkspaceProps extends WorkspaceProps {
  record: ChartRecord;
}

export interface AuthDialogProps {
  onClose: () => void;
  onSignedIn: (displayName: string | null) => void;
}

export interface RecordEditorDialogProps {
  mode: 'create' | 'edit';
  record?: ChartRecord;
  onClose: () => void;
  /**
   * Saves the record: true once saved; otherwise what went wrong, in the
   * window's language, for the editor's own line (false: nothing to say).
   */
  onSave: (input: BaziRecordMutationInput) => Promise<boolean | string>;
  /**
   * The chart's late-Zi setting: the four-pillar lookup offers only birth times
   * whose saved record the chart reads with the chosen pillars.
   */
  lateZiSect?: boolean;
}
