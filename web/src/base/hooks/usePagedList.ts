// A list read page by page with a cursor: its first page (with whatever
// detail or count comes with it), further pages on demand, and the local
// changes a view makes to what it lists (a record saved, one deleted).
//
// The inputs are one text: a change starts a new list from its first page.
// Every answer that comes after a newer load, a change of inputs or the view
// going away is dropped. A failed load keeps what was listed and says so
// (`failure`), so a view shows the failure with a retry in the list's place
// and never an empty list; `retry` repeats the step that failed.
import { useCallback, useEffect, useRef, useState } from 'react';
import { appendNew, idOf, pagingGoesOn, type ItemKey, type ListPage } from './pagedList';

export type { ItemKey, ListPage } from './pagedList';

/** The answer to the first page: the page, and what comes with it. */
export interface FirstPage<T, D = undefined, C = number> {
  page: ListPage<T, C>;
  /** The thing the list belongs to (a book for its chapters), when it comes with the first page. */
  detail?: D;
  /** How many items the server holds in all, when it says. */
  total?: number;
}

export interface PagedListOptions<T, D = undefined, C = number, K extends ItemKey = number> {
  /** The inputs as one text: a change empties the list and (unless on demand) loads its first page. */
  inputs: string;
  /** Loads the first page; null when there is nothing to load (no session, no host). No answer is a failure. */
  first: (() => Promise<FirstPage<T, D, C> | undefined>) | null;
  /** Loads the page after `cursor`. No answer is a failure. */
  more: (cursor: C) => Promise<ListPage<T, C> | undefined>;
  /** What names an item; its `id` by default. */
  keyOf?: (item: T) => K;
  /**
   * How a page joins the items listed (the first page joins an empty list):
   * by default an item already listed keeps its place and a new one goes last.
   */
  merge?: (listed: readonly T[], page: readonly T[]) => T[];
  /** Selects the first item of every fresh list (and keeps a selection a reload still lists). */
  autoSelect?: boolean;
  /** The first page waits for `reload` (a list opened by a button) instead of loading with the inputs. */
  onDemand?: boolean;
  /**
   * Told of every load that failed, and whether it was the first page or a
   * further one (not of answers dropped as late); a missing answer fails with
   * undefined.
   */
  onFailure?: (failure: unknown, step: 'first' | 'more') => void;
}

export interface PagedList<T, D = undefined, K extends ItemKey = number> {
  items: T[];
  /** The items as last set, ahead of the next drawing (for a step that follows a change at once). */
  itemsNow: () => readonly T[];
  detail: D | undefined;
  /** The server's count as last told and changed since; null before a first page arrived. */
  total: number | null;
  hasMore: boolean;
  /** A first page is on its way (the first load, a reload or a retry). */
  loading: boolean;
  /** A further page is on its way. */
  loadingMore: boolean;
  /** A first page of these inputs has arrived. */
  loaded: boolean;
  /** The last load failed; what was listed before is still listed. */
  failed: boolean;
  /** The rejection of the failed load; undefined when it gave no answer. */
  failure: unknown;
  /** Which load failed: the first page (shown where the list starts) or a further one (shown at its foot). */
  failedStep: 'first' | 'more' | null;
  selectedId: K | null;
  select: (key: K) => void;
  loadMore: () => Promise<void>;
  /** The first page again; what is listed stays until it answers. */
  reload: () => Promise<void>;
  /** The load that failed, again. */
  retry: () => Promise<void>;
  /**
   * A change the view makes to the items listed; `countChange` (a number, or
   * one read from the items before the change) moves the total with it, never
   * below 0 and not before a first page told it.
   */
  edit: (change: (items: readonly T[]) => T[], countChange?: number | ((items: readonly T[]) => number)) => void;
  /** A change the view makes to the detail (a ticket's status after a reply). */
  editDetail: (change: (detail: D | undefined) => D | undefined) => void;
}

interface State<T, D, C, K> {
  items: T[];
  detail: D | undefined;
  total: number | null;
  cursor: C | null;
  hasMore: boolean;
  loading: boolean;
  loadingMore: boolean;
  loaded: boolean;
  failure: { step: 'first' | 'more'; reason: unknown } | null;
  selectedId: K | null;
}

function emptyState<T, D, C, K>(loading: boolean): State<T, D, C, K> {
  return {
    items: [],
    detail: undefined,
    total: null,
    cursor: null,
    hasMore: false,
    loading,
    loadingMore: false,
    loaded: false,
    failure: null,
    selectedId: null,
  };
}

export function usePagedList<T, D = undefined, C = number, K extends ItemKey = number>(
  options: PagedListOptions<T, D, C, K>,
): PagedList<T, D, K> {
  const [state, setState] = useState<State<T, D, C, K>>(() => emptyState(options.first !== null && options.onDemand !== true));
  // The state as last set, ahead of the next drawing: two changes in one turn build on each other.
  const now = useRef(state);
  const latest = useRef(options);
  latest.current = options;
  // Moves on with every first-page load, change of inputs and leaving; an answer of an older one is dropped.
  const generation = useRef(0);

  const commit = useCallback((change: Partial<State<T, D, C, K>>) => {
    now.current = { ...now.current, ...change };
    setState(now.current);
  }, []);

  const fail = useCallback(
    (step: 'first' | 'more', reason: unknown) => {
      commit({ loading: false, loadingMore: false, failure: { step, reason } });
      latest.current.onFailure?.(reason, step);
    },
    [commit],
  );

  /**
   * The answer of a load started in generation `mine`; undefined when it
   * came late (dropped) or failed (told), a missing answer counting as failed.
   */
  const answerOf = useCallback(
    async <A,>(mine: number, step: 'first' | 'more', request: () => Promise<A | undefined>): Promise<A | undefined> => {
      let answer: A | undefined;
      try {
        answer = await request();
      } catch (reason) {
        if (mine === generation.current) fail(step, reason);
        return undefined;
      }
      if (mine !== generation.current) return undefined;
      if (answer === undefined) fail(step, undefined);
      return answer;
    },
    [fail],
  );

  const keyOf = useCallback((item: T) => (latest.current.keyOf ?? (idOf as (item: T) => K))(item), []);
  const join = useCallback(
    (listed: readonly T[], page: readonly T[]) => {
      const merge = latest.current.merge;
      return merge ? merge(listed, page) : appendNew(listed, page, keyOf);
    },
    [keyOf],
  );

  const reload = useCallback(async () => {
    const first = latest.current.first;
    if (first === null) return;
    const mine = ++generation.current;
    commit({ loading: true, loadingMore: false, failure: null });
    const answer = await answerOf(mine, 'first', first);
    if (answer === undefined) return;
    const { page, detail, total } = answer;
    const items = join([], page.items);
    const kept = now.current.selectedId;
    const selectedId = !latest.current.autoSelect
      ? kept
      : kept !== null && items.some((item) => keyOf(item) === kept)
        ? kept
        : items[0] === undefined
          ? null
          : keyOf(items[0]);
    commit({
      items,
      detail,
      total: total === undefined ? null : Math.max(total, items.length),
      cursor: page.cursor,
      hasMore: pagingGoesOn(null, page),
      loading: false,
      loaded: true,
      selectedId,
    });
  }, [answerOf, commit, join, keyOf]);

  const enabled = options.first !== null;
  const onDemand = options.onDemand === true;
  useEffect(() => {
    generation.current += 1;
    now.current = emptyState(false);
    setState(now.current);
    if (!onDemand) void reload();
    // Leaving (or new inputs) moves the generation on, so a late answer is dropped.
    return () => {
      generation.current += 1;
    };
  }, [options.inputs, enabled, onDemand, reload]);

  const loadMore = useCallback(async () => {
    const s = now.current;
    const sent = s.cursor;
    if (sent === null || !s.hasMore || s.loading || s.loadingMore) return;
    const mine = generation.current;
    commit({ loadingMore: true, failure: null });
    const page = await answerOf(mine, 'more', () => latest.current.more(sent));
    if (page === undefined) return;
    commit({
      items: join(now.current.items, page.items),
      cursor: page.cursor,
      hasMore: pagingGoesOn(sent, page),
      loadingMore: false,
    });
  }, [answerOf, commit, join]);

  const retry = useCallback(() => (now.current.failure?.step === 'more' ? loadMore() : reload()), [loadMore, reload]);

  const edit = useCallback(
    (change: (items: readonly T[]) => T[], countChange: number | ((items: readonly T[]) => number) = 0) => {
      const s = now.current;
      const counted = typeof countChange === 'number' ? countChange : countChange(s.items);
      commit({ items: change(s.items), total: s.total === null ? null : Math.max(0, s.total + counted) });
    },
    [commit],
  );

  const editDetail = useCallback(
    (change: (detail: D | undefined) => D | undefined) => commit({ detail: change(now.current.detail) }),
    [commit],
  );

  const select = useCallback(
    (key: K) => {
      if (now.current.selectedId !== key) commit({ selectedId: key });
    },
    [commit],
  );

  const itemsNow = useCallback(() => now.current.items, []);

  return {
    items: state.items,
    itemsNow,
    detail: state.detail,
    total: state.total,
    hasMore: state.hasMore,
    loading: state.loading,
    loadingMore: state.loadingMore,
    loaded: state.loaded,
    failed: state.failure !== null,
    failure: state.failure?.reason,
    failedStep: state.failure?.step ?? null,
    selectedId: state.selectedId,
    select,
    loadMore,
    reload,
    retry,
    edit,
    editDetail,
  };
}
