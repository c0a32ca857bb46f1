// The chat is a chunk of its own, loaded when a report reader first shows it.
import { createElement, lazy, Suspense } from 'react';
import type { ReportChatPanelProps } from './ReportChatPanel';

const LazyReportChatPanel = lazy(() => import('./ReportChatPanel'));

export function ReportChatPanel(props: ReportChatPanelProps) {
  return createElement(Suspense, { fallback: null }, createElement(LazyReportChatPanel, props));
}
