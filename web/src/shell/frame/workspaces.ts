// Every workspace and both dialogs are chunks of their own, loaded the first
// time they are shown. A workspace that is not built yet resolves to an empty
// pane with its title; replace its loader with the real import when it lands.
import { lazy, type ComponentType } from 'react';
import type { RuntimeInfo } from '../commands';
import type { BirthRecord, RecordSource } from '../records/birthRecord';
import type { NavigationTarget } from './navigation';

export interface WorkspaceProps {
  hasSession: boolean;
  onNotify: (text: string) => void;
  onRequireAuth: () => void;
  onSessionExpired: () => void;
}

export interface ReportTarget {
  id: number | string;
  reportType: string;
}

export interface LingjiWorkspaceProps extends WorkspaceProps {
  records: BirthRecord[];
  recordSource: RecordSource;
  selectedRecord: BirthRecord | null;
  onOpenBaziReport: (reportType: string) => void;
  onOpenNavigation: (target: NavigationTarget) => void;
}

export interface MessageWorkspaceProps extends WorkspaceProps {
  onOpenReport: (target: ReportTarget) => void;
  onOpenFeedback: (feedbackId: number | string) => void;
  onUnreadCountChange: (total: number) => void;
}

export interface ReportArchiveWorkspaceProps {
  hasSession: boolean;
  initialTarget: (ReportTarget & { nonce: number }) | null;
  onRequireAuth: () => void;
  onSessionExpired: () => void;
}

export interface AccountWorkspaceProps extends WorkspaceProps {
  initialView: 'overview' | 'feedback';
  initialFeedbackId: number | string | null;
  runtime: RuntimeInfo;
  onSignOut: () => void;
  onAccountChanged: () => void;
}

export interface ZiweiWorkspaceProps extends WorkspaceProps {
  record: BirthRecord;
}

export interface AuthDialogProps {
  onClose: () => void;
  onSignedIn: (displayName: string | null) => void;
}

export interface RecordEditorDialogProps {
  mode: 'create' | 'edit';
  record?: BirthRecord;
  onClose: () => void;
  onSave: (input: Record<string, unknown>) => Promise<boolean>;
}

function pending<P>(titleKey: string): () => Promise<{ default: ComponentType<P> }> {
  return () => import('./PendingWorkspace').then((m) => ({ default: m.makePendingWorkspace<P>(titleKey) }));
}

function pendingDialog<P extends { onClose: () => void }>(
  titleKey: string,
  closeKey: string,
): () => Promise<{ default: ComponentType<P> }> {
  return () => import('./PendingWorkspace').then((m) => ({ default: m.makePendingDialog<P>(titleKey, closeKey) }));
}

export const DivinationWorkspace = lazy(pending<WorkspaceProps>('nav.divination'));
export const CalendarWorkspace = lazy(() => import('../../calendar'));
export const LingjiWorkspace = lazy(pending<LingjiWorkspaceProps>('nav.lingji'));
export const ReportArchiveWorkspace = lazy(pending<ReportArchiveWorkspaceProps>('nav.reports'));
export const AcademyWorkspace = lazy(pending<Record<string, never>>('nav.academy'));
export const MessageWorkspace = lazy(pending<MessageWorkspaceProps>('nav.messages'));
export const AccountWorkspace = lazy(() => import('../../auth/AccountWorkspace'));
export const ZiweiWorkspace = lazy(pending<ZiweiWorkspaceProps>('record.system.ziwei'));
export const AuthDialog = lazy(() => import('../../auth/AuthDialog'));
export const RecordEditorDialog = lazy(pendingDialog<RecordEditorDialogProps>('editor.eyebrow', 'editor.close'));
