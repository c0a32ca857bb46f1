// The record list's state and its loads, saves and deletes. The session comes
// from the frame's session context: the list loads while signed in, empties
// itself when the session ends, and a failure that ends the session ends it
// through the one failure rule. The frame owns the toast and the dialogs; the
// list asks for them through the callbacks it is given.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import {
  DESKTOP_HOST_REQUIRED,
  deleteBaziRecord,
  getAccountProfile,
  listBaziRecords,
  saveBaziRecord,
  type BaziRecordMutationInput,
} from '../commands';
import { defaultChartRecordFromProfile, toBaziChartRecord, type ChartRecord, type RecordSource } from './chartRecord';
import { readSearchTextsAhead, recordSearchText, searchRecords, visibleRecords, type RecordCategory, type RecordView } from './recordFilters';
import { confirmAction, deleteLabel, type ConfirmAction } from '../dialogs/confirm';
import { failureMessage } from '../failures/failureMessage';
import { sessionFailure, useFailureText } from '../failures/sessionFailure';
import { useBusyAction } from '../hooks/useBusyAction';
import { useSession } from '../session/session';

export const RECORD_PAGE_SIZE = 20;
export const SEARCH_DEBOUNCE_MS = 280;

export interface RecordListHost {
  locale: string;
  /** Translates a desktop-table key. */
  t: (key: string, values?: Record<string, unknown>) => string;
  notify: (text: string) => void;
  openEditor: (mode: 'create' | 'edit', record?: ChartRecord) => void;
  openAccountOverview: () => void;
  switchToWorkspace: () => void;
  forgetInspection: () => void;
  /** Asks before deleting; the program's confirmation dialog unless replaced. */
  confirm?: ConfirmAction;
}

function whole(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/**
 * A further page merged into the list: a record already listed is replaced in
 * its place, a new one goes to the end. Ids are looked up in one index of the
 * list, so a page costs the same however many records are listed.
 */
export function mergeRecordPage(listed: readonly ChartRecord[], page: readonly ChartRecord[]): ChartRecord[] {
  const merged = [...listed];
  const at = new Map<string, number>();
  merged.forEach((record, index) => at.set(record.id, index));
  for (const record of page) {
    const index = at.get(record.id);
    if (index === undefined) {
      at.set(record.id, merged.length);
      merged.push(record);
    } else {
      merged[index] = record;
    }
  }
  return merged;
}

/**
 * The search typed into the list's field. The list holds it (it outlives the
 * field, which goes while another workspace is shown, and the server's search
 * follows it), but only what draws it subscribes to it: a keystroke redraws
 * the field and the cards, never the frame around them.
 */
export interface RecordQuery {
  get: () => string;
  set: (query: string) => void;
  subscribe: (listener: () => void) => () => void;
}

export function createRecordQuery(): RecordQuery {
  let query = '';
  const listeners = new Set<() => void>();
  return {
    get: () => query,
    set: (next) => {
      if (next === query) return;
      query = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export interface LoadOptions {
  append?: boolean;
  page?: number;
  preferredId?: string | null;
  quiet?: boolean;
}

export function useRecordList(host: RecordListHost) {
  const { hasSession, requireSignIn } = useSession();
  const failureText = useFailureText();
  const [records, setRecords] = useState<ChartRecord[]>([]);
  const [source, setSource] = useState<RecordSource>('empty');
  const [count, setCount] = useState(0);
  const [page, setPage] = useState(1);
  const [totalPages, setTotalPages] = useState(1);
  const [loadingMore, setLoadingMore] = useState(false);
  const [selection, setSelection] = useState<string | null>(null);
  const [search] = useState(createRecordQuery);
  const [category, setCategory] = useState<RecordCategory>('default');
  const [view, setView] = useState<RecordView>('all');
  // One save or delete at a time; the chart's edit and delete buttons wait for it.
  const mutation = useBusyAction();
  const mutationPending = mutation.busy;
  const { run: runMutation, running: mutationRunning } = mutation;
  // The last load of the first page failed: what was shown stays, with a retry.
  const [loadFailed, setLoadFailed] = useState(false);
  // A search's first page from the server takes the place of the whole list,
  // also of the pages loaded before it; how many records that list held when
  // it had been paged beyond its first page (else 0), for the list to say so.
  const [searchReplaced, setSearchReplaced] = useState(0);
  // The search the records held were loaded for.
  const heldQuery = useRef('');
  const [loadFailure, setLoadFailure] = useState<unknown>(undefined);
  // A first page has answered since the list was last emptied: the count is the server's, not a guess.
  const [countKnown, setCountKnown] = useState(false);
  // Why the last delete failed, told beside the delete button; '' when it did not.
  const [deleteError, setDeleteError] = useState('');

  const generation = useRef(0);
  const hostRef = useRef(host);
  hostRef.current = host;
  // What the async steps read at the moment they run.
  const live = useRef({ category, source, count, hasSession, hasRecords: false, failureText, requireSignIn, held: 0, page: 1 });
  live.current = { category, source, count, hasSession, hasRecords: records.length > 0, failureText, requireSignIn, held: records.length, page };

  const reset = useCallback((nextSource: RecordSource = 'empty') => {
    setRecords([]);
    setSource(nextSource);
    setCount(0);
    setPage(1);
    setTotalPages(1);
    setLoadingMore(false);
    setSelection(null);
    setLoadFailed(false);
    setSearchReplaced(0);
    heldQuery.current = '';
    setCountKnown(false);
    setDeleteError('');
    hostRef.current.forgetInspection();
  }, []);

  const loadRecords = useCallback(
    async ({ append = false, page: wanted = 1, preferredId = null, quiet = false }: LoadOptions = {}): Promise<boolean> => {
      generation.current += 1;
      const mine = generation.current;
      const typed = search.get();
      const { category: filter, source: before, count: countBefore } = live.current;
      const { locale, t } = hostRef.current;
      if (append) setLoadingMore(true);
      else setSource('loading');
      try {
        const profileRequest =
          wanted === 1 && filter === 'default' ? getAccountProfile(locale).then((v) => ({ ok: true as const, v }), (e: unknown) => ({ ok: false as const, e })) : null;
        const listRequest = listBaziRecords({
          category: filter,
          limit: RECORD_PAGE_SIZE,
          locale,
          page: wanted,
          searchQuery: typed,
        });
        const [listResult, profileResult] = await Promise.all([
          listRequest.then((v) => ({ ok: true as const, v }), (e: unknown) => ({ ok: false as const, e })),
          profileRequest,
        ]);
        if (mine !== generation.current) return false;
        let failure: unknown = null;
        let failed = false;
        if (profileResult && !profileResult.ok && sessionFailure(profileResult.e) !== null) {
          failed = true;
          failure = profileResult.e;
        } else if (!listResult.ok) {
          failed = true;
          failure = listResult.e;
        }
        if (failed) {
          handleLoadFailure(failure, append, quiet, before);
          return false;
        }
        const answer = listResult.ok ? listResult.v : undefined;
        if (!answer) return false;

        const items = Array.isArray(answer.items) ? answer.items.map((item) => toBaziChartRecord(item)) : [];
        const profile = profileResult?.ok ? profileResult.v : undefined;
        const own = profile ? defaultChartRecordFromProfile(profile, t('record.self')) : null;
        const shown = (record: ChartRecord) => recordSearchText(record, t, locale);
        const ownFirst = own !== null && !items.some((item) => item.isDefault) && searchRecords([own], typed, shown).length > 0;
        const combined = ownFirst && own ? [own, ...items] : items;
        const total = whole(answer.total, 0);
        setPage(whole(answer.page, wanted));
        setTotalPages(whole(answer.totalPages, 1));
        setSource('server');
        if (!append) {
          setLoadFailed(false);
          const { held, page: pagedTo } = live.current;
          const searching = typed.trim() !== '';
          if (!searching) setSearchReplaced(0);
          else if (heldQuery.current.trim() === '') setSearchReplaced(pagedTo > 1 ? held : 0);
          heldQuery.current = typed;
        }
        setCountKnown(true);

        if (combined.length === 0) {
          if (wanted === 1) {
            setRecords([]);
            setSelection(null);
            hostRef.current.forgetInspection();
          }
          setCount(append ? Math.max(countBefore, total) : total);
          if (wanted === 1 && filter === 'default' && typed.trim() === '' && !quiet) hostRef.current.notify(t('record.cloudEmpty'));
          return true;
        }
        if (append) {
          setRecords((old) => mergeRecordPage(old, combined));
          setCount(Math.max(countBefore, total));
        } else {
          setRecords(combined);
          setCount(total + (ownFirst ? 1 : 0));
          setSelection((current) => {
            if (preferredId !== null && combined.some((r) => r.id === preferredId)) return preferredId;
            if (current !== null && combined.some((r) => r.id === current)) return current;
            return combined[0]!.id;
          });
        }
        return true;
      } finally {
        if (mine === generation.current) setLoadingMore(false);
      }

      // A session the server no longer knows ends through the failure rule,
      // and the frame says so; the list lets its records go at once.
      function handleLoadFailure(error: unknown, appending: boolean, isQuiet: boolean, sourceBefore: RecordSource): void {
        const h = hostRef.current;
        const kind = sessionFailure(error);
        const said = live.current.failureText(error, h.t('record.cloudLoadFailed'));
        if (kind === 'signedOut') {
          reset();
          return;
        }
        if (!appending) {
          // The records stay; the source goes back to what it was, so the list
          // does not sit in "loading" until some later load happens. A failed
          // load says so and offers a retry instead of an empty, synced list.
          const settled = sourceBefore === 'loading' ? (live.current.hasRecords ? 'server' : 'empty') : sourceBefore;
          setSource(settled);
          if (kind !== 'sessionChanged') {
            setLoadFailed(true);
            setLoadFailure(error);
          }
        }
        if (!isQuiet) h.notify(said);
      }
    },
    [reset, search],
  );

  // What the list held belongs to the session that ended.
  useEffect(() => {
    if (!hasSession) reset();
  }, [hasSession, reset]);

  // Loads while signed in whenever the language, the query or the category
  // changes, and when the session begins; typing is merged into one load.
  // Any change drops the answer of a load still under way.
  const searchTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const scheduleLoad = useCallback(() => {
    generation.current += 1;
    if (searchTimer.current !== null) clearTimeout(searchTimer.current);
    searchTimer.current = null;
    if (!live.current.hasSession) return;
    if (search.get().trim() === '') {
      void loadRecords();
      return;
    }
    searchTimer.current = setTimeout(() => {
      searchTimer.current = null;
      void loadRecords();
    }, SEARCH_DEBOUNCE_MS);
  }, [loadRecords, search]);
  useEffect(() => {
    scheduleLoad();
    return () => {
      if (searchTimer.current !== null) clearTimeout(searchTimer.current);
      searchTimer.current = null;
    };
  }, [hasSession, host.locale, category, scheduleLoad]);
  // A keystroke reaches the load through the query alone, not through a redraw of the list's holder.
  useEffect(() => search.subscribe(scheduleLoad), [search, scheduleLoad]);

  // The search finds what a card shows, in the window's language (the host's
  // texts change with the language alone).
  // One reading of the records per language, so the search keeps their texts between keystrokes.
  const { locale } = host;
  const shownText = useMemo(() => (record: ChartRecord) => recordSearchText(record, hostRef.current.t, locale), [locale]);
  // The texts are read while the window is idle, so that the first keystroke only searches them.
  useEffect(() => readSearchTextsAhead(records, shownText), [records, shownText]);
  const selectedRecord = useMemo(
    () => records.find((r) => r.id === selection) ?? records[0] ?? null,
    [records, selection],
  );
  const canLoadMore = source === 'server' && page < totalPages;

  const select = useCallback((id: string) => {
    hostRef.current.forgetInspection();
    setDeleteError('');
    setSelection(id);
  }, []);

  const retry = useCallback(() => {
    void loadRecords();
  }, [loadRecords]);

  const loadMore = useCallback(() => {
    if (live.current.source !== 'server' || loadingMore || page >= totalPages) return;
    void loadRecords({ append: true, page: page + 1 });
  }, [loadRecords, loadingMore, page, totalPages]);

  const addRecord = useCallback(() => {
    const h = hostRef.current;
    h.switchToWorkspace();
    if (!live.current.hasSession) {
      live.current.requireSignIn();
      h.notify(h.t('record.signInToCreate'));
      return;
    }
    h.openEditor('create');
  }, []);

  const editRecord = useCallback(() => {
    const h = hostRef.current;
    if (!selectedRecord) return;
    if (!live.current.hasSession || live.current.source !== 'server') {
      h.notify(h.t(live.current.hasSession ? 'canvas.demoEditUnavailable' : 'record.signInToEdit'));
      if (!live.current.hasSession) live.current.requireSignIn();
      return;
    }
    if (selectedRecord.isDefault) {
      h.openAccountOverview();
      return;
    }
    h.openEditor('edit', selectedRecord);
  }, [selectedRecord]);

  // What a failed change says, by the one failure rule; `announce` shows it
  // as a notice too (a save says it in the editor's own line instead). An
  // ended session is told by the frame.
  const mutationFailed = useCallback(
    (error: unknown, fallbackKey: string, announce = true): string => {
      const h = hostRef.current;
      const said = live.current.failureText(error, h.t(fallbackKey));
      if (sessionFailure(error) === 'signedOut') reset();
      else if (announce) h.notify(said);
      return said;
    },
    [reset],
  );

  const saveRecord = useCallback(
    async (input: BaziRecordMutationInput): Promise<true | string> => {
      const h = hostRef.current;
      if (!live.current.hasSession) return h.t('record.signInToEdit');
      // A save asked for while a delete runs is refused like any second action.
      let outcome: true | string = h.t('record.saveFailed');
      await runMutation(
        async () => {
          const answer = await saveBaziRecord(input, h.locale);
          if (!answer) {
            outcome = failureMessage(DESKTOP_HOST_REQUIRED, h.t('record.saveFailed'));
            return;
          }
          h.forgetInspection();
          const id = answer.id === undefined || answer.id === null ? null : String(answer.id);
          if (await loadRecords({ preferredId: id })) h.notify(h.t('record.saved'));
          outcome = true;
        },
        (error) => {
          outcome = mutationFailed(error, 'record.saveFailed', false);
        },
      );
      return outcome;
    },
    [loadRecords, mutationFailed, runMutation],
  );

  const deleteRecord = useCallback(async (): Promise<void> => {
    const h = hostRef.current;
    const record = selectedRecord;
    const state = live.current;
    if (!record || !state.hasSession || state.source !== 'server' || mutationRunning()) return;
    if (record.isDefault) {
      h.notify(h.t('record.defaultCannotDelete'));
      return;
    }
    const ask = h.confirm ?? confirmAction;
    if (!(await ask(h.t('record.deleteConfirm', { name: record.name }), { confirmLabel: deleteLabel(), danger: true }))) return;
    setDeleteError('');
    await runMutation(
      async () => {
        await deleteBaziRecord(record.id, h.locale);
        h.forgetInspection();
        if (await loadRecords()) h.notify(h.t('record.deleted'));
      },
      (error) => {
        // Said beside the delete button, which stays where the user pressed it
        // (an ended session empties the list and the frame says so).
        const said = mutationFailed(error, 'record.deleteFailed', false);
        if (sessionFailure(error) !== 'signedOut') setDeleteError(said);
      },
    );
  }, [loadRecords, mutationFailed, mutationRunning, runMutation, selectedRecord]);

  const accountChanged = useCallback(() => {
    if (live.current.hasSession) void loadRecords({ quiet: true });
  }, [loadRecords]);

  return {
    records,
    source,
    count,
    page,
    totalPages,
    loadingMore,
    selection,
    selectedRecord,
    search,
    shownText,
    category,
    view,
    mutationPending,
    canLoadMore,
    loadFailed,
    searchReplaced,
    loadFailure,
    countKnown,
    deleteError,
    retry,
    setQuery: search.set,
    setCategory,
    setView,
    select,
    loadMore,
    loadRecords,
    reset,
    addRecord,
    editRecord,
    saveRecord,
    deleteRecord,
    accountChanged,
  };
}

export type RecordList = ReturnType<typeof useRecordList>;

/**
 * The list's search as the field and the cards see it: the query, and the
 * records it shows (filtered by the category and the view too). Only the
 * component that calls this draws again at a keystroke.
 */
export function useRecordSearch(list: Pick<RecordList, 'search' | 'records' | 'category' | 'view' | 'shownText'>) {
  const { search, records, category, view, shownText } = list;
  // The first screen is drawn ahead in the build, with the same (empty) query.
  const query = useSyncExternalStore(search.subscribe, search.get, search.get);
  // The clock is read when the inputs change; its moving on is no reason to narrow again.
  const visible = useMemo(
    () => visibleRecords(records, category, query, view, Date.now(), shownText),
    [records, category, query, view, shownText],
  );
  return { query, setQuery: search.set, visible };
}
