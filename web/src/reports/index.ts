import { createElement, lazy, Suspense } from 'react';
import type { ReportChatPanelProps } from './ReportChatPanel';

export { ReportDocument, type ReportDocumentProps } from './ReportDocument';
export { parseReportContent, clampScore, safeColor } from './model';
export type { ReportChatPanelProps } from './ReportChatPanel';
export { reportErrorText } from './errorText';

// The chat is a chunk of its own, loaded when a report reader first shows it.
const LazyReportChatPanel = lazy(() => import('./ReportChatPanel'));

export function ReportChatPanel(props: ReportChatPanelProps) {
  return createElement(Suspense, { fallback: null }, createElement(LazyReportChatPanel, props));
}
