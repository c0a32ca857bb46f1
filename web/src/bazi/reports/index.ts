// The bazi reports panel, a chunk of its own loaded when the reports tab first shows.
export { BaziReportsPanel, default, type BaziReportsPanelProps } from './BaziReportsPanel';
