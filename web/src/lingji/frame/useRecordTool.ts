// The working state every Lingji record tool shares, on the record core every
// tool with reports shares: its saved records with their local filters (and
// the naming list's server filters), the selection for deleting, save without
// saving an unchanged input twice or, for the photo tools, the upload that
// makes the record, and the report followed by the record or by its progress
// (with a cap on the polls).
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { failureText } from '../../base/commands/errors';
import { normalizeUiLocale } from '../../base/i18n/languages';
import { useSession } from '../../base/session/session';
import type { RecordLine } from '../../reports/recordTool/model';
import { need, useRecordToolCore } from '../../reports/recordTool/useRecordToolCore';
import { LINGJI_POLL_FIRST_MS, LINGJI_POLL_INTERVAL_MS, LINGJI_POLL_RETRY_MS } from '../../reports/useReportPolling';
import { confirmAction as systemConfirm } from './confirm';
import { frameKeys } from './keys';
import {
  EMPTY_FILTERS,
  fetchesOnOpen,
  filterRecords,
  generatedStatus,
  isFinalStatus,
  isPhotoTool,
  PROGRESS_AT_START,
  recordStage,
  STATUS_COMPLETED,
  STATUS_GENERATING,
  toolStatusLabel,
  type LingjiRecord,
  type RecordFilters,
} from './model';
import type { BusyMarker, RecordTool, RecordToolOptions } from './recordToolTypes';

export type * from './recordToolTypes';

export function useRecordTool<R extends LingjiRecord, I>(options: RecordToolOptions<R, I>): RecordTool<R> {
  const { tool } = options;
  const { hasSession, requireSignIn } = useSession();
  const session = useRef({ hasSession, requireSignIn });
  session.current = { hasSession, requireSignIn };
  const { t, i18n } = useTranslation('desktop');
  const locale = normalizeUiLocale(i18n.language);
  const keys = useMemo(() => frameKeys(tool), [tool]);
  const latest = useRef(options);
  latest.current = options;
  const photo = isPhotoTool(tool);

  const [filters, setFilterState] = useState<RecordFilters>(EMPTY_FILTERS);
  const filtersRef = useRef(filters);
  filtersRef.current = filters;
  const serverFilterKey = options.serverFilterKey?.(filters) ?? '';
  const started = keys.generationStarted === null ? null : t(keys.generationStarted);
  const lines: Record<RecordLine, string | null> = {
    listFailed: t(keys.historyLoadFailed),
    openFailed: t(keys.reportLoadFailed),
    prepareFailed: t(keys.generateFailed),
    generateFailed: t(keys.generateFailed),
    refreshFailed: null,
    reportQueued: started,
    orderReady: started,
    followReady: null,
    deleted: t(keys.deletedSuccess),
    deleteFailed: t(keys.deleteFailed),
    deleteKept: null,
  };

  const core = useRecordToolCore<R, BusyMarker>({
    locale,
    commands: {
      list: (cursor, at) => latest.current.commands.list({ lastId: cursor, locale: at, filters: filtersRef.current }),
      read: (id, at) => latest.current.commands.get(id, at),
      generate: (id, at) => latest.current.commands.generate(id, at),
      remove: async (ids, at) => {
        await latest.current.commands.remove(ids, at);
        return [];
      },
    },
    onNotify: options.onNotify,
    say: (name) => lines[name],
    follow: {
      firstMs: LINGJI_POLL_FIRST_MS,
      intervalMs: LINGJI_POLL_INTERVAL_MS,
      retryMs: LINGJI_POLL_RETRY_MS,
      progress: options.progress && { ...options.progress, isFinal: (status: number) => isFinalStatus(tool, status) },
    },
    isDone: (status) => recordStage(tool, status) === 'finished',
    listKey: serverFilterKey,
    // The tool's own words for the failure codes it names.
    ownFailure: (failure) => {
      const own = latest.current.failureTexts?.[failureText(failure).trim()];
      return own === undefined ? null : t(own);
    },
    confirm: options.confirm ?? systemConfirm,
  });
  const { list, busy, setOpen, setError, showFailure, setProgress } = core;
  const [uploadError, setUploadError] = useState('');

  const [uploaded, setUploadedState] = useState<R | null>(null);
  const uploadedRef = useRef<R | null>(null);
  const setUploaded = useCallback((record: R | null) => {
    uploadedRef.current = record;
    setUploadedState(record);
  }, []);
  const [formError, setFormError] = useState('');
  const [selection, setSelection] = useState<ReadonlySet<number>>(new Set());
  const saveMemory = useRef<{ id: number; key: string } | null>(null);

  // Every arrival, sign-in, language and server filter starts the list again
  // (the core reloads it) with nothing selected; a photo tool also starts
  // from its upload pane, and signing out forgets what was open and saved.
  useEffect(() => {
    setSelection(new Set());
    setUploadError('');
    if (photo) {
      setOpen(null);
      setUploaded(null);
    }
    if (!hasSession) {
      setOpen(null);
      saveMemory.current = null;
    }
  }, [hasSession, locale, serverFilterKey, photo, setOpen, setUploaded]);

  const update = (record: R) => {
    if (uploadedRef.current?.id === record.id) setUploaded(record);
    core.put(record);
  };

  const ensureSaved = async (): Promise<R | null> => {
    const o = latest.current;
    const built = o.build();
    if ('error' in built) {
      setFormError(built.error);
      return null;
    }
    const key = o.dedupeKey(built.input);
    const memory = saveMemory.current;
    if (memory !== null && memory.key === key) {
      return list.itemsNow().find((r) => r.id === memory.id) ?? o.placeholder(memory.id, built.input, new Date().toISOString());
    }
    const saved = need(await o.commands.save(built.input, locale));
    const record = saved.createdAt ? saved : { ...saved, createdAt: new Date().toISOString() };
    saveMemory.current = { id: record.id, key };
    core.put(record);
    return record;
  };

  /** Runs an action that needs a session; without one it asks to sign in. */
  const signedIn = (action: () => void) => () => {
    if (session.current.hasSession) action();
    else session.current.requireSignIn();
  };

  const save = signedIn(() => {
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
  });

  const upload = () => {
    const send = latest.current.upload;
    if (send === undefined) return;
    signedIn(() => {
      const live = core.era();
      void busy.run(
        async () => {
          setError('');
          setUploadError('');
          const record = await send(locale);
          if (record === null || !live()) return;
          setUploaded(record);
          core.put(record);
        },
        (failure) => {
          if (live()) setUploadError(core.failureText(failure, t(keys.uploadFailed)));
        },
        'upload',
      );
    })();
  };

  const generate = (given?: R) =>
    signedIn(() => {
      void core.order('generate', {
        target: async () => {
          const record = given ?? (await ensureSaved());
          // A photo reading stays where it is until the server has taken the request.
          if (record !== null && !photo) setOpen(record);
          return record;
        },
        ordered: (record, answer) => {
          const open = core.openNow();
          const base =
            list.itemsNow().find((r) => r.id === record.id) ??
            (uploadedRef.current?.id === record.id ? uploadedRef.current : null) ??
            (open?.id === record.id ? open : null);
          if (base === null) throw new Error(`${photo ? 'BIOMETRIC' : tool.toUpperCase()}_RECORD_NOT_FOUND`);
          const begun = latest.current.onGenerate?.(base) ?? base;
          const next = {
            ...begun,
            estimatedEndTime: photo ? (answer.estimatedEndTime ?? begun.estimatedEndTime ?? null) : answer.estimatedEndTime,
            status: generatedStatus(tool, answer.status),
          };
          if (photo) {
            setUploaded(null);
            setProgress(recordStage(tool, next.status) === 'finished' ? 100 : PROGRESS_AT_START);
          }
          return next;
        },
      });
    })();

  const open = (record: R) => {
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
    const fetch = async () => core.put(need(await latest.current.commands.get(record.id, locale)));
    const fail = (failure: unknown) => showFailure(failure, t(keys.reportLoadFailed));
    // A row opens while another action runs; its fetch then goes without the busy mark.
    if (busy.running()) fetch().catch(fail);
    else void busy.run(fetch, fail, 'open');
  };

  const deleteSelected = () => {
    const ids = [...selection];
    if (ids.length === 0) return;
    void core.remove(ids, t(keys.deleteConfirm, { count: ids.length }), 'delete').then((gone) => {
      if (gone.length === 0) return;
      if (uploadedRef.current !== null && gone.includes(uploadedRef.current.id)) setUploaded(null);
      latest.current.onDeleted?.(gone);
      setSelection(new Set());
    });
  };

  const toggleSelected = useCallback((record: R) => {
    if (record.status === STATUS_GENERATING) return;
    setSelection((current) => {
      const next = new Set(current);
      if (next.has(record.id)) next.delete(record.id);
      else next.add(record.id);
      return next;
    });
  }, []);

  const newReading = () => {
    setOpen(null);
    setUploaded(null);
    setProgress(0);
    saveMemory.current = null;
    setError('');
    setUploadError('');
    setFormError('');
  };
  const runAside = (marker: BusyMarker, work: () => Promise<void>) => {
    if (busy.running()) void work().catch(() => undefined);
    else void busy.run(work, () => undefined, marker);
  };

  const { searchText, accept } = options;
  const records = list.items;
  // The search finds what a row shows: the tool's own texts and the status in the window's language.
  const visible = useMemo(() => {
    const shown = (r: R) => `${searchText(r)} ${t(keys.status(toolStatusLabel(tool, r.status)))}`;
    const passing = filterRecords(records, filters, shown);
    return accept === undefined ? passing : passing.filter(accept);
  }, [records, filters, searchText, accept, t, keys, tool]);
  const setFilters = useCallback((change: Partial<RecordFilters>) => setFilterState((f) => ({ ...f, ...change })), []);
  const listBusy: BusyMarker | '' = list.loading ? 'history' : list.loadingMore ? 'load-more' : '';

  return {
    keys,
    locale,
    records,
    visible,
    loaded: list.loaded,
    hasMore: list.hasMore,
    listFailed: list.failed,
    listFailure: list.failure,
    listFailedStep: list.failedStep,
    retryList: () => void list.retry(),
    deleteError: core.deleteLine?.text ?? '',
    uploadError,
    busy: busy.marker !== '' ? busy.marker : listBusy,
    openRecord: core.open,
    error: core.error,
    formError,
    setFormError,
    setError,
    selection,
    toggleSelected,
    filters,
    setFilters,
    loadMore: () => void list.loadMore(),
    save,
    generate,
    open,
    close: () => setOpen(null),
    deleteSelected,
    reload: () => void list.reload(),
    upload,
    uploaded,
    clearUploaded: () => {
      setUploaded(null);
      setUploadError('');
    },
    progress: core.progress,
    update,
    runAside,
    newReading,
    forgetSave: () => {
      saveMemory.current = null;
    },
  };
}
