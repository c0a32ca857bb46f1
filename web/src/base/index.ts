// What the base offers every workspace.
export { LineIcon, LINE_ICON_NAMES, type LineIconProps } from './icons/LineIcon';
export { SafeRichText, renderInlineMarks, type SafeRichTextProps } from './richText/SafeRichText';
export { parseRichTextBlocks, type RichTextBlock } from './richText/parse';
export { startPrintView, cancelPrintView, usePrintShortcut, isReportView, printFailureMessage } from './print/printView';
export { useMounted } from './hooks/useMounted';
export { cleanExportFileName } from './export/exportName';
export type { PngExportResult, ExportOptions } from './export/imageExport';
export type {
  WorkspaceProps,
  LingjiWorkspaceProps,
  MessageWorkspaceProps,
  ReportArchiveWorkspaceProps,
  AccountWorkspaceProps,
  ZiweiWorkspaceProps,
  AuthDialogProps,
  RecordEditorDialogProps,
  ReportTarget,
  NavigationTarget,
} from './workspaceProps';
export type { ChartRecord, RecordSource } from './records/chartRecord';
export { type BaziChartSettings, DEFAULT_BAZI_CHART_SETTINGS } from './chartSettings';

/** The export module is loaded on first use. */
export function loadImageExport() {
  return import('./export/imageExport');
}
export { DateField, type DateFieldProps } from './dates/DateField';
export {
  formatLocalDate,
  formatFieldValue,
  parseFieldValue,
  fieldPlaceholder,
  type DateFieldKind,
} from './dates/localDates';
export { onTabListKeyDown, tabIndexOf } from './hooks/tabList';
export { failureMessage, classifyFailure, type FailureKind } from './failures/failureMessage';
export { ListFailure, type ListFailureProps } from './failures/ListFailure';
