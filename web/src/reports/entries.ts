// What the chart report panels share about listed reports: the statuses the
// server gives them and where a newly ordered one goes.
import type { ReportSummaryData } from '../shell/commands';

export const STATUS_FAILED = -1;
export const STATUS_PENDING = 0;
export const STATUS_GENERATING = 1;
export const STATUS_COMPLETED = 2;

/** The list with the entry put at its head, replacing an entry of the same id. */
export function withEntryFirst(entries: readonly ReportSummaryData[], entry: ReportSummaryData): ReportSummaryData[] {
  return [entry, ...entries.filter((e) => e.id !== entry.id)];
}
