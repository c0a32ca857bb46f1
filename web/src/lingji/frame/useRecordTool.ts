// The working state every Lingji record tool shares: its saved records with
// paging and filters, the record that is open, save (without saving an
// unchanged input twice) or, for the photo tools, the upload that makes the
// record, report generation and the report's polling (or the progress's, with
// a cap on the polls), deletion of a selection, and the one way failures are
// shown.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DESKTOP_HOST_REQUIRED, failureText, isSignedOutError } from '../../base/commands/errors';
import type { LingjiRecordPageData, RecordReportGenerationData } from '../../base/commands';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { normalizeUiLocale } from '../../base/i18n/languages';
import { useReportPolling, type ReportPollAnswer } from '../../reports/useReportPolling';
import { confirmAction as systemConfirm, type ConfirmAction } from './confirm';
import { deleteLabel } from '../../base/dialogs/confirm';
import {
  EMPTY_FILTERS,
  fetchesOnOpen,
  failureDisplay,
  isFinalStatus,
  isPhotoTool,
  recordStage,
  filterRecords,
  generatedStatus,
  mergePage,
  mergeRecord,
  REPORT_POLL_FIRST_DELAY_MS,
  REPORT_POLL_INTERVAL_MS,
  REPORT_POLL_RETRY_MS,
  PROGRESS_AT_START,
  STATUS_COMPLETED,
  STATUS_GENERATING,
  type LingjiRecord,
  type LingjiTool,
  type RecordFilters,
} from './model';
import { frameKeys, type FrameKeys } from './keys';

export type BusyMarker = 'history' | 'load-more' | 'save' | 'upload' | 'generate' | 'open' | 'image' | 'delete';

export interface RecordToolCommands<R, I> {
  list: (query: { lastId: number | null; locale: string; filters: RecordFilters }) => Promise<LingjiRecordPageData<R> | undefined>;
  save: (input: I, locale: string) => Promise<R | undefined>;
  get: (recordId: number, locale: string) => Promise<R | undefined>;
  generate: (recordId: number, locale: string) => Promise<RecordReportGenerationData | undefined>;
  remove: (ids: number[], locale: string) => Promise<void>;
}

export type BuiltInput<I> = { input: I } | { error: string };

/** What a report's progress answer tells the frame. */
export interface ProgressAnswer {
  status: number;
  progress: number;
}

/**
 * Following a report by its progress rather than by the record: the progress
 * is asked for until the status is final or `maxPolls` polls have run, and
 * the record is read once at the end.
 */
export interface ProgressFollow<R, P extends ProgressAnswer> {
  ask: (recordId: number, locale: string) => Promise<P | undefined>;
  /** The record as the progress answer leaves it. */
  apply: (record: R, answer: P) => R;
  maxPolls: number;
}

export interface RecordToolOptions<R extends LingjiRecord, I> {
  tool: LingjiTool;
  hasSession: boolean;
  onNotify: (text: string) => void;
  onRequireAuth: () => void;
  onSessionExpired: () => void;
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
  progress?: ProgressFollow<R, any>;
}

export interface RecordTool<R extends LingjiRecord> {
  keys: FrameKeys;
  locale: string;
  records: R[];
  visible: R[];
  loaded: boolean;
  hasMore: boolean;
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

export function useRecordTool<R extends LingjiRecord, I>(options: RecordToolOptions<R, I>): RecordTool<R> {
  const { tool, hasSession } = options;
  const { t, i18n } = useTranslation('desktop');
  const locale = normalizeUiLocale(i18n.language);
  const keys = useMemo(() => frameKeys(tool), [tool]);
  const latest = useRef(options);
  latest.current = options;

  const [records, setRecords] = useState<R[]>([]);
  const recordsRef = useRef<R[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [hasMore, setHasMore] = useState(false);
  const cursor = useRef<number | null>(null);
  const [openRecord, setOpenState] = useState<R | null>(null);
  const openRef = useRef<R | null>(null);
  const [uploaded, setUploadedState] = useState<R | null>(null);
  const uploadedRef = useRef<R | null>(null);
  const [progress, setProgress] = useState(0);
  const photo = isPhotoTool(tool);
  const [error, setError] = useState('');
  const [formError, setFormError] = useState('');
  const [selection, setSelection] = useState<ReadonlySet<number>>(new Set());
  const [filters, setFilterState] = useState<RecordFilters>(EMPTY_FILTERS);
  const filtersRef = useRef(filters);
  filtersRef.current = filters;
  const serverFilterKey = options.serverFilterKey?.(filters) ?? '';
  const saveMemory = useRef<{ id: number; key: string } | null>(null);
  const busy = useBusyAction<BusyMarker>();
  // Answers of an account or a language that is no longer current are dropped.
  const era = useRef(0);

  const putRecords = useCallback((next: (list: R[]) => R[]) => {
    recordsRef.current = next(recordsRef.current);
    setRecords(recordsRef.current);
  }, []);
  const setOpen = useCallback((record: R | null) => {
    openRef.current = record;
    setOpenState(record);
  }, []);
  const setUploaded = useCallback((record: R | null) => {
    uploadedRef.current = record;
    setUploadedState(record);
  }, []);
  const merge = useCallback((record: R) => putRecords((list) => mergeRecord(list, record)), [putRecords]);
  const update = useCallback(
    (record: R) => {
      if (openRef.current?.id === record.id) setOpen(record);
      if (uploadedRef.current?.id === record.id) setUploaded(record);
      merge(record);
    },
    [merge, setOpen, setUploaded],
  );

  const showFailure = useCallback(
    (failure: unknown, fallback: string) => {
      const own = latest.current.failureTexts?.[failureText(failure).trim()];
      if (own !== undefined) {
        setError(t(own));
        return;
      }
      const shown = failureDisplay(failure, fallback);
      if (shown.kind === 'expired') latest.current.onSessionExpired();
      else if (shown.kind === 'sessionChanged') latest.current.onNotify(t('record.sessionChanged'));
      else setError(shown.text);
    },
    [t],
  );

  const loadPage = useCallback(
    (next: boolean) => {
      const mine = era.current;
      void busy.run(
        async () => {
          const page = await latest.current.commands.list({
            lastId: next ? cursor.current : null,
            locale,
            filters: filtersRef.current,
          });
          if (mine !== era.current) return;
          if (page === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
          putRecords((list) => (next ? mergePage(list, page.items) : [...page.items]));
          setHasMore(page.hasMore);
          cursor.current = page.lastId;
          setLoaded(true);
        },
        (failure) => {
          if (mine === era.current) showFailure(failure, t(keys.historyLoadFailed));
        },
        next ? 'load-more' : 'history',
      );
    },
    [busy, locale, putRecords, showFailure, t, keys],
  );

  // The first page: on arrival with a user, on sign-in, on a change of language
  // and (the naming list) of the server's filters. Signing out forgets everything.
  useEffect(() => {
    era.current += 1;
    busy.reset();
    // A photo tool starts again from its upload pane with every arrival, sign-in or language.
    if (photo) {
      putRecords(() => []);
      setOpen(null);
      setUploaded(null);
      setHasMore(false);
      setLoaded(false);
      cursor.current = null;
    }
    if (!hasSession) {
      putRecords(() => []);
      setOpen(null);
      setLoaded(false);
      setHasMore(false);
      setSelection(new Set());
      cursor.current = null;
      saveMemory.current = null;
      return;
    }
    setSelection(new Set());
    loadPage(false);
    // `loadPage` changes with the language, which is listed itself.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [hasSession, locale, serverFilterKey]);

  const ensureSaved = useCallback(async (): Promise<R | null> => {
    const o = latest.current;
    const built = o.build();
    if ('error' in built) {
      setFormError(built.error);
      return null;
    }
    const key = o.dedupeKey(built.input);
    const memory = saveMemory.current;
    if (memory !== null && memory.key === key) {
      return (
        recordsRef.current.find((r) => r.id === memory.id) ??
        o.placeholder(memory.id, built.input, new Date().toISOString())
      );
    }
    const saved = await o.commands.save(built.input, locale);
    if (saved === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
    const record = saved.createdAt ? saved : { ...saved, createdAt: new Date().toISOString() };
    saveMemory.current = { id: record.id, key };
    merge(record);
    return record;
  }, [locale, merge]);

  const save = useCallback(() => {
    if (!latest.current.hasSession) {
      latest.current.onRequireAuth();
      return;
    }
    void busy.run(
      async () => {
        setError('');
        const record = await ensureSaved();
        if (record === null) return;
        setOpen(record);
        latest.current.onNotify(t(keys.savedSuccess));
      },
      (failure) => showFailure(failure, t(keys.saveFailed)),
      'save',
    );
  }, [busy, ensureSaved, keys, setOpen, showFailure, t]);

  const upload = useCallback(() => {
    const send = latest.current.upload;
    if (send === undefined) return;
    if (!latest.current.hasSession) {
      latest.current.onRequireAuth();
      return;
    }
    const mine = era.current;
    void busy.run(
      async () => {
        setError('');
        const record = await send(locale);
        if (record === null || mine !== era.current) return;
        setUploaded(record);
        merge(record);
      },
      (failure) => {
        if (mine === era.current) showFailure(failure, t(keys.uploadFailed));
      },
      'upload',
    );
  }, [busy, keys, locale, merge, setUploaded, showFailure, t]);

  const generate = useCallback(
    (given?: R) => {
      if (!latest.current.hasSession) {
        latest.current.onRequireAuth();
        return;
      }
      void busy.run(
        async () => {
          setError('');
          const record = given ?? (await ensureSaved());
          if (record === null) return;
          // A photo reading stays where it is until the server has taken the request.
          if (!photo) setOpen(record);
          const answer = await latest.current.commands.generate(record.id, locale);
          if (answer === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
          const base =
            recordsRef.current.find((r) => r.id === record.id) ??
            (uploadedRef.current?.id === record.id ? uploadedRef.current : null) ??
            (openRef.current?.id === record.id ? openRef.current : null);
          if (base === null) throw new Error(`${photo ? 'BIOMETRIC' : tool.toUpperCase()}_RECORD_NOT_FOUND`);
          const started = latest.current.onGenerate?.(base) ?? base;
          const next = {
            ...started,
            estimatedEndTime: photo ? (answer.estimatedEndTime ?? started.estimatedEndTime ?? null) : answer.estimatedEndTime,
            status: generatedStatus(tool, answer.status),
          };
          setOpen(next);
          merge(next);
          if (photo) {
            setUploaded(null);
            setProgress(recordStage(tool, next.status) === 'finished' ? 100 : PROGRESS_AT_START);
          }
          // A report the server answers as already written is read at once:
          // nothing polls for it, and the record alone holds no report.
          if (recordStage(tool, next.status) === 'finished') {
            const written = await latest.current.commands.get(record.id, locale);
            if (written === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
            if (openRef.current?.id === written.id) setOpen(written);
            merge(written);
          }
          if (keys.generationStarted !== null) latest.current.onNotify(t(keys.generationStarted));
        },
        (failure) => showFailure(failure, t(keys.generateFailed)),
        'generate',
      );
    },
    [busy, ensureSaved, keys, locale, merge, photo, setOpen, setUploaded, showFailure, t, tool],
  );

  const open = useCallback(
    (record: R) => {
      setOpen(record);
      if (photo) {
        const stage = recordStage(tool, record.status);
        setProgress(stage === 'generating' ? PROGRESS_AT_START : record.status >= STATUS_COMPLETED ? 100 : 0);
      }
      const remembered = latest.current.onOpen?.(record) ?? null;
      if (remembered !== null) saveMemory.current = { id: record.id, key: remembered };
      const fetches = fetchesOnOpen(tool, record);
      if (tool !== 'hehun' && tool !== 'hehuo') {
        setFormError('');
        if (fetches) setError('');
      } else {
        setError('');
      }
      if (!fetches) return;
      const fetch = async () => {
        const answer = await latest.current.commands.get(record.id, locale);
        if (answer === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
        if (openRef.current?.id === answer.id) setOpen(answer);
        merge(answer);
      };
      const fail = (failure: unknown) => showFailure(failure, t(keys.reportLoadFailed));
      // A row opens while another action runs; its fetch then goes without the busy mark.
      if (busy.running()) fetch().catch(fail);
      else void busy.run(fetch, fail, 'open');
    },
    [busy, keys, locale, merge, photo, setOpen, showFailure, t, tool],
  );

  const close = useCallback(() => setOpen(null), [setOpen]);

  const deleteSelected = useCallback(() => {
    const ids = [...selection];
    if (ids.length === 0) return;
    const ask = latest.current.confirm ?? systemConfirm;
    void ask(t(keys.deleteConfirm, { count: ids.length }), { confirmLabel: deleteLabel(), danger: true }).then((confirmed) => {
      if (!confirmed) return;
      void busy.run(
        async () => {
          setError('');
          await latest.current.commands.remove(ids, locale);
          const gone = new Set(ids);
          putRecords((list) => list.filter((r) => !gone.has(r.id)));
          if (openRef.current !== null && gone.has(openRef.current.id)) setOpen(null);
          if (uploadedRef.current !== null && gone.has(uploadedRef.current.id)) setUploaded(null);
          latest.current.onDeleted?.(ids);
          setSelection(new Set());
          latest.current.onNotify(t(keys.deletedSuccess));
        },
        (failure) => showFailure(failure, t(keys.deleteFailed)),
        'delete',
      );
    });
  }, [busy, keys, locale, putRecords, selection, setOpen, setUploaded, showFailure, t]);

  const toggleSelected = useCallback((record: R) => {
    if (record.status === STATUS_GENERATING) return;
    setSelection((current) => {
      const next = new Set(current);
      if (next.has(record.id)) next.delete(record.id);
      else next.add(record.id);
      return next;
    });
  }, []);

  const newReading = useCallback(() => {
    setOpen(null);
    setUploaded(null);
    setProgress(0);
    saveMemory.current = null;
    setError('');
    setFormError('');
  }, [setOpen, setUploaded]);
  const clearUploaded = useCallback(() => setUploaded(null), [setUploaded]);
  const runAside = useCallback(
    (marker: BusyMarker, work: () => Promise<void>) => {
      if (busy.running()) void work().catch(() => undefined);
      else void busy.run(work, () => undefined, marker);
    },
    [busy],
  );

  // The written report of a record whose progress reached its end; `quiet`
  // leaves a failure unshown (the last read after the poll cap).
  const readFinished = useCallback(
    (id: number, quiet: boolean) => {
      latest.current.commands
        .get(id, locale)
        .then((answer) => {
          if (answer === undefined) return;
          if (openRef.current?.id === answer.id) setOpen(answer);
          merge(answer);
        })
        .catch((failure: unknown) => {
          if (!quiet) showFailure(failure, t(keys.reportLoadFailed));
        });
    },
    [keys, locale, merge, setOpen, showFailure, t],
  );
  const forgetSave = useCallback(() => {
    saveMemory.current = null;
  }, []);

  // The open record's report while it is being written: 1.2 s after it starts,
  // every 4 s while it stays generating, 7 s after a failed fetch. A tool that
  // follows the progress instead asks every 4 s whatever the answer, reads the
  // record once the status is final, and gives up after its last poll with
  // one more read of the record.
  const polled = openRecord !== null && openRecord.status === STATUS_GENERATING && hasSession ? String(openRecord.id) : null;
  const polls = useRef(0);
  useReportPolling<number, R | ProgressAnswer | undefined>({
    key: polled,
    restartWith: locale,
    targets: (key) => {
      polls.current = 0;
      return [Number(key)];
    },
    ask: (id) => {
      polls.current += 1;
      const follow = latest.current.progress;
      return follow === undefined ? latest.current.commands.get(id, locale) : follow.ask(id, locale);
    },
    onPass: (answers) => {
      const answer = answers[0];
      const result = answer?.result;
      if (answer === undefined || result?.status !== 'fulfilled' || result.value === undefined) return;
      const follow = latest.current.progress;
      if (follow === undefined) {
        const record = result.value as R;
        if (openRef.current?.id === record.id) setOpen(record);
        merge(record);
        return;
      }
      const step = result.value as ProgressAnswer;
      const current = openRef.current;
      if (current === null || current.id !== answer.target) return;
      setProgress(step.progress);
      const next = follow.apply(current, step);
      setOpen(next);
      merge(next);
      if (isFinalStatus(tool, step.status)) readFinished(next.id, false);
    },
    cadence: {
      firstMs: REPORT_POLL_FIRST_DELAY_MS,
      nextMs: (answers: readonly ReportPollAnswer<number, R | ProgressAnswer | undefined>[]) => {
        const answer = answers[0];
        const result = answer?.result;
        if (answer === undefined || result === undefined) return null;
        const follow = latest.current.progress;
        if (result.status === 'rejected') {
          if (isSignedOutError(result.reason)) {
            latest.current.onSessionExpired();
            return null;
          }
          if (follow === undefined) return REPORT_POLL_RETRY_MS;
        } else {
          if (result.value === undefined) return null;
          if (result.value.status !== STATUS_GENERATING) return null;
          if (follow === undefined) return REPORT_POLL_INTERVAL_MS;
        }
        if (polls.current >= follow.maxPolls) {
          readFinished(answer.target, true);
          return null;
        }
        return REPORT_POLL_INTERVAL_MS;
      },
    },
  });

  const { searchText, accept } = options;
  const visible = useMemo(() => {
    const passing = filterRecords(records, filters, searchText);
    return accept === undefined ? passing : passing.filter(accept);
  }, [records, filters, searchText, accept]);
  const setFilters = useCallback((change: Partial<RecordFilters>) => setFilterState((f) => ({ ...f, ...change })), []);

  return {
    keys,
    locale,
    records,
    visible,
    loaded,
    hasMore,
    busy: busy.marker,
    openRecord,
    error,
    formError,
    setFormError,
    setError,
    selection,
    toggleSelected,
    filters,
    setFilters,
    loadMore: () => loadPage(true),
    save,
    generate,
    open,
    close,
    deleteSelected,
    reload: () => loadPage(false),
    upload,
    uploaded,
    clearUploaded,
    progress,
    update,
    runAside,
    newReading,
    forgetSave,
  };
}
