// What the record core reads of a record, and the lines it asks its family for.

/** What the core reads of every record with an AI report. */
export interface ReportRecord {
  id: number;
  status: number;
  estimatedEndTime?: string | null;
}

/** The status of a record whose report the server is writing. */
export const STATUS_WRITING = 1;

export function isWriting(status: number): boolean {
  return status === STATUS_WRITING;
}

/**
 * The lines the core shows or says, each in the family's words (null where
 * the family says nothing): failures of the list, of reading, preparing and
 * ordering a report and of a follow-up read; the notices of a report queued,
 * ready on order, and ready while followed; deletion's notice, failure, and
 * the line for records kept because their report is being written.
 */
export type RecordLine =
  | 'listFailed'
  | 'openFailed'
  | 'prepareFailed'
  | 'generateFailed'
  | 'refreshFailed'
  | 'reportQueued'
  | 'orderReady'
  | 'followReady'
  | 'deleted'
  | 'deleteFailed'
  | 'deleteKept';
