export { ReportDocument, type ReportDocumentProps, type ReportHeading } from './ReportDocument';
export { parseReportContent, clampScore, safeColor } from './model';
export type { ReportChatPanelProps } from './ReportChatPanel';
export { ReportChatPanel } from './lazyChat';
export { ReportReader, type ReportReaderProps } from './ReportReader';
export { useReportProgress, type ReportProgress } from './useReportProgress';
export {
  ARCHIVE_POLL_INTERVAL_MS,
  LINGJI_POLL_FIRST_MS,
  LINGJI_POLL_INTERVAL_MS,
  LINGJI_POLL_RETRY_MS,
  REPORT_POLL_INTERVAL_MS,
  useReportPolling,
  type ReportPollAnswer,
  type ReportPollCadence,
} from './useReportPolling';
export { useReportPanelHost, type ReportPanelHostProps } from './usePanelHost';
export { useOpenedReport, type OpenedReport } from './useOpenedReport';
export {
  ReportHistoryList,
  ReportProgressBar,
  ReportsHeading,
  reportTintStyle,
  type ReportHistoryRow,
} from './panelParts';
export {
  queuedEntry,
  reportDateText,
  STATUS_COMPLETED,
  STATUS_FAILED,
  STATUS_GENERATING,
  STATUS_PENDING,
  withEntryFirst,
  type ReportOrder,
} from './entries';
