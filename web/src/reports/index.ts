export { ReportDocument, type ReportDocumentProps } from './ReportDocument';
export { parseReportContent, clampScore, safeColor } from './model';
