// The one core of every record tool with an AI report (the divination tools,
// the Lingji tools): the saved records paged by cursor, the record that is
// open, one action at a time, ordering the report, following it while the
// server writes it, deleting, and the failure line. A tool family configures
// it (its commands, its lines, how it follows a report) and adds what is its
// own: how a record is saved, opened and drawn.
//
// Answers that come after the account or the language changed, or after the
// tool was left, are dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { DESKTOP_HOST_REQUIRED } from '../../base/commands/errors';
import type { RecordReportGenerationData } from '../../base/commands';
import { confirmAction, deleteLabel, type ConfirmAction } from '../../base/dialogs/confirm';
import { useEndLostSession, useFailureText } from '../../base/failures/sessionFailure';
import { mergeNewestFirst } from '../../base/hooks/pagedList';
import { useBusyAction, type BusyAction } from '../../base/hooks/useBusyAction';
import { useMounted } from '../../base/hooks/useMounted';
import { usePagedList, type PagedList } from '../../base/hooks/usePagedList';
import { useSession } from '../../base/session/session';
import { useFollowReport, type FollowRules } from './useFollowReport';
import { isWriting, type RecordLine, type ReportRecord } from './model';

export type { FollowRules, ProgressAnswer, ProgressFollow } from './useFollowReport';

export interface RecordPage<R> {
  items: readonly R[];
  hasMore: boolean;
  lastId: number | null;
  total?: number;
}

export interface RecordToolCoreCommands<R> {
  /** The page after `cursor` (null: the first page). */
  list: (cursor: number | null, locale: string) => Promise<RecordPage<R> | undefined>;
  /** A record with its report as it stands. */
  read: (id: number, locale: string) => Promise<R | undefined>;
  generate: (id: number, locale: string) => Promise<RecordReportGenerationData | undefined>;
  /** Deletes the records; answers the ids the server kept because their report is being written. */
  remove: (ids: number[], locale: string) => Promise<readonly number[] | undefined>;
}

/** The session (whether the list loads, and the sign-out of an expired one) comes from the frame. */
export interface RecordToolCoreOptions<R extends ReportRecord> {
  locale: string;
  commands: RecordToolCoreCommands<R>;
  onNotify: (text: string) => void;
  /** The family's wording of a line; null where it says nothing. */
  say: (line: RecordLine) => string | null;
  follow: FollowRules<R>;
  /** Whether a report ordered is already written when the order answers with this status. */
  isDone: (status: number) => boolean;
  /** More inputs of the list (filters the server applies), as one text: a change reloads it. */
  listKey?: string;
  /** The list waits to be opened (`list.reload`) instead of loading with the tool. */
  listOnDemand?: boolean;
  /** A record the tool touches goes to the top of the list; otherwise it takes its place by number. */
  touchedFirst?: boolean;
  /** The tool's own words for a failure it names, else null. */
  ownFailure?: (failure: unknown) => string | null;
  confirm?: ConfirmAction;
}

/** The steps of ordering a report that differ between families. */
export interface OrderSteps<R> {
  /** The record to order for (the given one, the open one, or the input saved now); null for nothing. */
  target: () => Promise<R | null>;
  /** The record as the order's answer leaves it; may throw (a record that is gone). */
  ordered: (target: R, answer: RecordReportGenerationData) => R;
  /** Called with the written record when the order answered as done. */
  finished?: (record: R) => void;
}

export interface RecordToolCore<R extends ReportRecord, M extends string> {
  list: PagedList<R>;
  /** The family's sentence for a failed list load, which the list shows with the failure's kind and a retry. */
  listSentence: string;
  open: R | null;
  /** Opens a record (or none) without touching the list. */
  setOpen: (record: R | null) => void;
  /** The open record as last set, ahead of the next drawing. */
  openNow: () => R | null;
  /** A record changed: it takes its place in the list and replaces the open one of its id. */
  put: (record: R) => void;
  /** A record opened and put in the list. */
  show: (record: R) => void;
  /** The failure line of the record's actions (save, open, order); a failed list load is the list's own. */
  error: string;
  setError: (text: string) => void;
  /** What the last deletion could not do (failed, or records kept while written): the line and the ids it was for. */
  deleteLine: DeleteLine | null;
  /** The line of a failure: the tool's own words, else the one failure rule with `fallback`. */
  failureText: (failure: unknown, fallback: string) => string;
  /** Puts a failure on the error line (`failureText`). */
  showFailure: (failure: unknown, fallback: string) => void;
  busy: BusyAction<M>;
  /** False once the account or the language changed or the tool was left since `era()` was read. */
  era: () => () => boolean;
  mounted: { readonly current: boolean };
  /** A command's answer, or the failure of a missing one. */
  need: <T>(answer: T | undefined | null) => T;
  order: (marker: M, steps: OrderSteps<R>) => Promise<void>;
  /** Asks, then deletes the records; answers the ids deleted. `marker` marks the action while it runs. */
  remove: (ids: readonly number[], question: string, marker: M) => Promise<readonly number[]>;
  /** How far the open record's report has come (the tools that follow progress). */
  progress: number;
  setProgress: (percent: number) => void;
}

/** A deletion's failure, shown at the control that started it. */
export interface DeleteLine {
  ids: readonly number[];
  text: string;
}

export function need<T>(answer: T | undefined | null): T {
  if (answer === undefined || answer === null) throw new Error(DESKTOP_HOST_REQUIRED);
  return answer;
}

export function useRecordToolCore<R extends ReportRecord, M extends string>(options: RecordToolCoreOptions<R>): RecordToolCore<R, M> {
  const { locale } = options;
  const { hasSession } = useSession();
  const latest = useRef(options);
  latest.current = options;
  const say = useCallback((line: RecordLine) => latest.current.say(line) ?? '', []);
  const failureLine = useFailureText();
  const endLostSession = useEndLostSession();
  const [error, setError] = useState('');
  const [deleteLine, setDeleteLine] = useState<DeleteLine | null>(null);
  const busy = useBusyAction<M>();
  const mounted = useMounted();

  // Moves on when the account or the language changes and when the tool is left.
  const epoch = useRef(0);
  const { reset } = busy;
  useEffect(() => {
    epoch.current += 1;
    reset();
    setError('');
    setDeleteLine(null);
    return () => {
      epoch.current += 1;
    };
  }, [hasSession, locale, reset]);
  const era = useCallback(() => {
    const mine = epoch.current;
    return () => mine === epoch.current;
  }, []);

  const failureText = useCallback(
    (failure: unknown, fallback: string) => latest.current.ownFailure?.(failure) ?? failureLine(failure, fallback),
    [failureLine],
  );
  const showFailure = useCallback((failure: unknown, fallback: string) => setError(failureText(failure, fallback)), [failureText]);

  const list = usePagedList<R>({
    inputs: `${hasSession}\u0000${locale}\u0000${options.listKey ?? ''}`,
    first: hasSession
      ? async () => {
          const page = need(await latest.current.commands.list(null, locale));
          return { page: { items: page.items, hasMore: page.hasMore, cursor: page.lastId }, total: page.total };
        }
      : null,
    more: async (cursor) => {
      const page = need(await latest.current.commands.list(cursor, locale));
      return { items: page.items, hasMore: page.hasMore, cursor: page.lastId };
    },
    merge: mergeNewestFirst,
    onDemand: options.listOnDemand,
    // The list shows its own failure with a retry (`list.failed`); a lost session still signs out.
    onFailure: endLostSession,
  });

  const [open, setOpenState] = useState<R | null>(null);
  const openRef = useRef<R | null>(null);
  const setOpen = useCallback((record: R | null) => {
    openRef.current = record;
    setOpenState(record);
  }, []);
  const { edit } = list;
  const put = useCallback(
    (record: R) => {
      if (openRef.current?.id === record.id) setOpen(record);
      edit(
        (items) => {
          const others = items.filter((r) => r.id !== record.id);
          return latest.current.touchedFirst ? [record, ...others] : mergeNewestFirst(others, [record]);
        },
        // A record new to the list counts once in its total.
        (items) => (items.some((r) => r.id === record.id) ? 0 : 1),
      );
    },
    [edit, setOpen],
  );
  const show = useCallback(
    (record: R) => {
      setOpen(record);
      put(record);
    },
    [put, setOpen],
  );

  const [progress, setProgress] = useState(0);
  useFollowReport<R>({
    following: hasSession && open !== null && isWriting(open.status) ? open.id : null,
    locale,
    rules: options.follow,
    read: (id) => latest.current.commands.read(id, locale),
    openNow: () => openRef.current,
    put,
    setOpen,
    setProgress,
    isDone: (status) => latest.current.isDone(status),
    onFailed: (failure) => {
      const line = latest.current.say('refreshFailed');
      if (line !== null) showFailure(failure, line);
    },
    onFailedRead: (failure) => showFailure(failure, say('openFailed')),
    onReady: () => {
      const line = latest.current.say('followReady');
      if (line !== null) latest.current.onNotify(line);
    },
  });

  const { run } = busy;
  const order = useCallback(
    async (marker: M, steps: OrderSteps<R>) => {
      const live = era();
      let step: 'prepare' | 'generate' = 'prepare';
      await run(
        async (mark) => {
          setError('');
          const target = await steps.target();
          if (!live() || target === null) return;
          step = 'generate';
          mark('generate' as M);
          const o = latest.current;
          const answer = need(await o.commands.generate(target.id, o.locale));
          if (!live()) return;
          const next = steps.ordered(target, answer);
          show(next);
          if (!o.isDone(next.status)) {
            const queued = o.say('reportQueued');
            if (queued !== null) o.onNotify(queued);
            return;
          }
          const ready = o.say('orderReady');
          if (ready !== null) o.onNotify(ready);
          // A report the server answers as already written is read at once: nothing follows it.
          const written = await o.commands.read(target.id, o.locale);
          if (!live()) return;
          if (written) put(written);
          steps.finished?.(written ?? next);
        },
        (failure) => {
          if (live()) showFailure(failure, say(step === 'prepare' ? 'prepareFailed' : 'generateFailed'));
        },
        marker,
      );
    },
    [era, put, run, say, show, showFailure],
  );

  const remove = useCallback(
    async (ids: readonly number[], question: string, marker: M) => {
      let removed: number[] = [];
      if (ids.length === 0 || busy.running()) return removed;
      const ask = latest.current.confirm ?? confirmAction;
      if (!(await ask(question, { confirmLabel: deleteLabel(), danger: true })) || busy.running()) return removed;
      const live = era();
      await run(
        async () => {
          setDeleteLine(null);
          const o = latest.current;
          const kept = new Set((await o.commands.remove([...ids], o.locale)) ?? []);
          if (!live()) return;
          removed = ids.filter((id) => !kept.has(id));
          const gone = new Set(removed);
          if (gone.size > 0) {
            edit((items) => items.filter((r) => !gone.has(r.id)), -gone.size);
            if (openRef.current !== null && gone.has(openRef.current.id)) setOpen(null);
            o.onNotify(say('deleted'));
          }
          if (kept.size > 0) setDeleteLine({ ids: [...kept], text: say('deleteKept') });
        },
        (failure) => {
          if (live()) setDeleteLine({ ids: [...ids], text: failureText(failure, say('deleteFailed')) });
        },
        marker,
      );
      return removed;
    },
    [busy, edit, era, failureText, run, say, setOpen],
  );

  return {
    list,
    listSentence: say('listFailed'),
    open,
    setOpen,
    openNow: () => openRef.current,
    put,
    show,
    error,
    setError,
    deleteLine,
    failureText,
    showFailure,
    busy,
    era,
    mounted,
    need,
    order,
    remove,
    progress,
    setProgress,
  };
}

