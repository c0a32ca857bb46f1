// What the chart report panels share about listed reports: the statuses the
// server gives them, how a newly ordered one is listed and where it goes.
import type { ReportGenerationData, ReportSummaryData } from '../shell/commands';

export const STATUS_FAILED = -1;
export const STATUS_PENDING = 0;
export const STATUS_GENERATING = 1;
export const STATUS_COMPLETED = 2;

/** The list with the entry put at its head, replacing an entry of the same id. */
export function withEntryFirst(entries: readonly ReportSummaryData[], entry: ReportSummaryData): ReportSummaryData[] {
  return [entry, ...entries.filter((e) => e.id !== entry.id)];
}

export type ReportOrder = Pick<ReportSummaryData, 'baziId' | 'baziName' | 'reportIndex' | 'reportType'>;

/** The listed form of a report the server has just accepted: being written, created now. */
export function queuedEntry(answer: ReportGenerationData, order: ReportOrder): ReportSummaryData {
  return {
    ...order,
    createdAt: new Date().toISOString(),
    estimatedEndTime: answer.estimatedEndTime,
    id: answer.reportId,
    status: STATUS_GENERATING,
    title: null,
  };
}
