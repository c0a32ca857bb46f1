// The ziwei reports panel, its chunk's renderer, and the record rules the
// workspace shares with it for palace readings.
export { ZiweiReportsPanel, default, type ZiweiReportsPanelProps } from './ZiweiReportsPanel';
export { ZIWEI_REPORT_TYPES, ziweiReportBaziId, ziweiReportBirthInfo, ziweiReportSlots } from './model';
export { ReportDocument } from '../../reports';
