// The options and the state of a Lingji record tool (see useRecordTool).
import type { LingjiRecordPageData, RecordReportGenerationData } from '../../base/commands';
import type { ProgressFollow } from '../../reports/recordTool/useRecordToolCore';
import type { ConfirmAction } from './confirm';
import type { FrameKeys } from './keys';
import type { LingjiRecord, LingjiTool, RecordFilters } from './model';

export type { ProgressAnswer, ProgressFollow } from '../../reports/recordTool/useRecordToolCore';

export type BusyMarker = 'history' | 'load-more' | 'save' | 'upload' | 'generate' | 'open' | 'image' | 'delete';

export interface RecordToolCommands<R, I> {
  list: (query: { lastId: number | null; locale: string; filters: RecordFilters }) => Promise<LingjiRecordPageData<R> | undefined>;
  save: (input: I, locale: string) => Promise<R | undefined>;
  get: (recordId: number, locale: string) => Promise<R | undefined>;
  generate: (recordId: number, locale: string) => Promise<RecordReportGenerationData | undefined>;
  remove: (ids: number[], locale: string) => Promise<void>;
}

export type BuiltInput<I> = { input: I } | { error: string };

/** The session (and asking for a sign-in without one) comes from the frame. */
export interface RecordToolOptions<R extends LingjiRecord, I> {
  tool: LingjiTool;
  onNotify: (text: string) => void;
  commands: RecordToolCommands<R, I>;
  /** The compose pane's input, or the code of the first rule it breaks. */
  build: () => BuiltInput<I>;
  /** The text two inputs share exactly when saving the second would store the same record again. */
  dedupeKey: (input: I) => string;
  /** The record shown for an unchanged save whose record has left the list. */
  placeholder: (id: number, input: I, createdAt: string) => R;
  /** What the search field is matched against. */
  searchText: (record: R) => string;
  /**
   * The filters the server applies too (the naming list's), as one text: a
   * change reloads the first page and clears the selection.
   */
  serverFilterKey?: (filters: RecordFilters) => string;
  /** A filter of the view's own, applied with the shared ones. */
  accept?: (record: R) => boolean;
  /**
   * Called when a history record opens: the view takes the record's input into
   * its compose pane and answers the save-memory key of that input (so saving
   * it unchanged reuses the record), or null to leave the memory alone.
   */
  onOpen?: (record: R) => string | null;
  /** Asks before deleting; the system dialog by default. */
  confirm?: ConfirmAction;
  /**
   * A tool whose record is made by an upload (a photo the user picks) instead
   * of a save: answers the new record, or null when the user chose nothing.
   */
  upload?: (locale: string) => Promise<R | null>;
  /** The record as a generation start leaves it, before the answer's status is put in (a start time, say). */
  onGenerate?: (record: R) => R;
  /** Failure codes the tool tells in words of its own: code -> desktop text key. */
  failureTexts?: Readonly<Record<string, string>>;
  /** The records just deleted (the view drops what it holds of them). */
  onDeleted?: (ids: readonly number[]) => void;
  /** Follows a report being written through its progress; through the record itself when absent. */
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  progress?: Omit<ProgressFollow<R, any>, 'isFinal'>;
}

export interface RecordTool<R extends LingjiRecord> {
  keys: FrameKeys;
  locale: string;
  records: R[];
  visible: R[];
  loaded: boolean;
  hasMore: boolean;
  /** The last load of the list failed; what it listed stays. */
  listFailed: boolean;
  /** Why it failed, and which load: the first page, or a further one. */
  listFailure: unknown;
  listFailedStep: 'first' | 'more' | null;
  /** The load of the list that failed, again. */
  retryList: () => void;
  /** The failure of the last deletion (or the records it kept), shown at the delete button. */
  deleteError: string;
  /** The failure of a photo tool's upload, shown at its pick button. */
  uploadError: string;
  busy: BusyMarker | '';
  openRecord: R | null;
  error: string;
  formError: string;
  setFormError: (code: string) => void;
  setError: (text: string) => void;
  selection: ReadonlySet<number>;
  toggleSelected: (record: R) => void;
  filters: RecordFilters;
  setFilters: (change: Partial<RecordFilters>) => void;
  loadMore: () => void;
  save: () => void;
  generate: (record?: R) => void;
  open: (record: R) => void;
  close: () => void;
  deleteSelected: () => void;
  /** Reloads the first page with the filters as they stand. */
  reload: () => void;
  /** The upload step of a photo tool. */
  upload: () => void;
  /** The record just uploaded and waiting for its reading; null when none. */
  uploaded: R | null;
  clearUploaded: () => void;
  /** How far the open record's report has come, 0 to 100 (the tools that follow progress). */
  progress: number;
  /** A record changed by the view: it replaces its entry and the open or uploaded record of its id. */
  update: (record: R) => void;
  /**
   * Runs work of the view under the busy mark `marker`, or without a mark
   * while another action runs; its failure is the view's to handle.
   */
  runAside: (marker: BusyMarker, work: () => Promise<void>) => void;
  /** Closes the record and forgets the save memory; the view resets its compose pane. */
  newReading: () => void;
  /** Forgets the save memory (a change of the compose pane's people). */
  forgetSave: () => void;
}
