// The report archive's state and commands: the first page of all nineteen
// types at once, older pages on demand, the filters, the reports still being
// written followed until done, and the report opened in the reader.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DESKTOP_HOST_REQUIRED, matchesErrorCode } from '../../base/commands/errors';
import { useFailureText } from '../../base/failures/sessionFailure';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { normalizeUiLocale } from '../../base/i18n';
import { useSession } from '../../base/session/session';
import type { ReportArchiveWorkspaceProps } from '../../base/workspaceProps';
import { ARCHIVE_POLL_INTERVAL_MS, useReportPolling } from '../useReportPolling';
import {
  ArchiveCursors,
  archiveEntryKey,
  archiveTypeInfo,
  archiveTypesOf,
  fetchArchivePage,
  fetchArchiveProgress,
  fetchArchiveReport,
  filterArchiveEntries,
  isArchiveEntryCompleted,
  isArchiveEntryGenerating,
  isArchiveType,
  mergeArchiveEntries,
  NoDesktopHostError,
  reportArchiveTypes,
  type ArchiveFamilyFilter,
  type ArchivePage,
  type ArchiveProgress,
  type ArchiveStatusFilter,
  type OpenedArchiveReport,
  type PageInfo,
  type ReportArchiveEntry,
} from './model';

type PageResult = { type: string; page: ArchivePage } | { type: string; failure: unknown };

async function settle(type: string, run: () => Promise<ArchivePage>): Promise<PageResult> {
  try {
    return { type, page: await run() };
  } catch (failure) {
    return { type, failure };
  }
}

/** A failure as the failure rule reads it: no answer at all is the desktop host missing. */
function failureReason(failure: unknown): unknown {
  return failure instanceof NoDesktopHostError ? new Error(DESKTOP_HOST_REQUIRED) : failure;
}

function failuresOf(results: readonly PageResult[]) {
  return results.filter((r): r is { type: string; failure: unknown } => 'failure' in r);
}

export interface ReportArchiveOptions {
  initialTarget: ReportArchiveWorkspaceProps['initialTarget'];
}

export function useReportArchive({ initialTarget }: ReportArchiveOptions) {
  const { t, i18n } = useTranslation('desktop');
  const { hasSession } = useSession();
  const failureText = useFailureText();
  const locale = normalizeUiLocale(i18n.language);

  const targetType = initialTarget && isArchiveType(initialTarget.reportType) ? initialTarget.reportType : null;
  const [entries, setEntries] = useState<ReportArchiveEntry[]>([]);
  const [pageInfo, setPageInfo] = useState<Record<string, PageInfo>>({});
  const [family, setFamily] = useState<ArchiveFamilyFilter>(targetType ? archiveTypeInfo(targetType).family : 'all');
  const [type, setType] = useState<string>(targetType ?? 'all');
  const [status, setStatus] = useState<ArchiveStatusFilter>('all');
  const [query, setQuery] = useState('');
  const [loading, setLoading] = useState(false);
  const [failedTypes, setFailedTypes] = useState<string[]>([]);
  // Why the last load of the list (its first pages, or older ones) failed, for
  // every type or some; null when it did not. What was listed stays.
  const [listFailure, setListFailure] = useState<{ reason: unknown; step: 'first' | 'more' } | null>(null);
  const [progress, setProgress] = useState<Record<string, number>>({});
  const [openReport, setOpenReport] = useState<OpenedArchiveReport | null>(null);
  const [detailError, setDetailError] = useState('');
  // Older pages and opening a report: one run of each at a time.
  const more = useBusyAction();
  const opening = useBusyAction();
  const { reset: resetMore } = more;
  const { reset: resetOpening } = opening;

  // Moves on with every full load and when the archive is left: answers of an earlier one are dropped.
  const generation = useRef(0);
  const cursors = useRef(new ArchiveCursors());
  const openedNonce = useRef<number | null>(null);

  const typeLabel = useCallback((reportType: string) => t(archiveTypeInfo(reportType).labelKey), [t]);

  const archiveErrorText = useCallback(
    (failure: unknown, fallbackKey: string): string => {
      if (failure instanceof NoDesktopHostError) return t('ziweiDesktop.desktopHostRequired');
      return failureText(failure, t(fallbackKey));
    },
    [failureText, t],
  );

  /**
   * Takes the pages in; `replace` starts the list afresh, except for the types
   * in `kept` (which failed to answer): they keep what was listed and counted.
   */
  const recordPages = useCallback((pages: readonly ArchivePage[], replace: boolean, kept: ReadonlySet<string> = new Set()) => {
    setEntries((old) =>
      mergeArchiveEntries(
        replace ? old.filter((entry) => kept.has(entry.reportType)) : old,
        pages.flatMap((page) => page.entries),
        false,
      ),
    );
    setPageInfo((old) => {
      const next: Record<string, PageInfo> = replace
        ? Object.fromEntries(Object.entries(old).filter(([reportType]) => kept.has(reportType)))
        : { ...old };
      for (const page of pages) {
        const known = old[page.reportType];
        next[page.reportType] = {
          limit: page.limit,
          page: page.page,
          totalPages: page.totalPages,
          total: page.page > 1 && known ? known.total : page.total,
        };
      }
      return next;
    });
  }, []);

  /** An expired session among the answers signs out and ends the load; true when it did. */
  const signedOut = useCallback(
    (failures: readonly { failure: unknown }[]) => {
      const expired = failures.find((r) => matchesErrorCode(r.failure, 'AUTH_EXPIRED'));
      if (expired) archiveErrorText(expired.failure, 'reportArchive.loadFailed');
      return expired !== undefined;
    },
    [archiveErrorText],
  );

  const fullLoad = useCallback(async () => {
    setOpenReport(null);
    setDetailError('');
    const mine = ++generation.current;
    resetMore();
    resetOpening();
    if (!hasSession) {
      setEntries([]);
      setPageInfo({});
      setListFailure(null);
      setFailedTypes([]);
      setLoading(false);
      return;
    }
    setLoading(true);
    const results = await Promise.all(
      reportArchiveTypes.map((row) => settle(row.reportType, () => fetchArchivePage(row.reportType, 1, locale, cursors.current))),
    );
    if (generation.current !== mine) return;
    const failures = failuresOf(results);
    if (!signedOut(failures)) {
      setFailedTypes(failures.map((r) => r.type));
      setListFailure(failures.length > 0 ? { reason: failureReason(failures[0]?.failure), step: 'first' } : null);
      const pages = results.flatMap((r) => ('page' in r ? [r.page] : []));
      if (pages.length > 0) recordPages(pages, true, new Set(failures.map((r) => r.type)));
    }
    setLoading(false);
  }, [hasSession, locale, recordPages, resetMore, resetOpening, signedOut]);

  useEffect(() => {
    void fullLoad();
  }, [fullLoad]);
  useEffect(
    () => () => {
      generation.current += 1;
    },
    [],
  );

  // Filters ---------------------------------------------------------------
  const chooseFamily = (next: ArchiveFamilyFilter) => {
    setFamily(next);
    if (type !== 'all' && next !== 'all' && archiveTypeInfo(type).family !== next) setType('all');
  };
  const clearFilters = () => {
    setQuery('');
    setStatus('all');
  };
  const typesInView = type !== 'all' ? [type] : archiveTypesOf(family);
  const shown = useMemo(
    () => filterArchiveEntries(entries, family, type, status, query, typeLabel),
    [entries, family, type, status, query, typeLabel],
  );
  const inScope = useMemo(() => filterArchiveEntries(entries, family, type, 'all', '', typeLabel), [entries, family, type, typeLabel]);
  const totalOf = (types: readonly string[]) => types.reduce((sum, rt) => sum + (pageInfo[rt]?.total ?? 0), 0);

  // Older pages -------------------------------------------------------------
  const hasOlder = (rt: string) => {
    const info = pageInfo[rt];
    return info === undefined || info.page < info.totalPages;
  };
  const moreCandidates = typesInView.filter((rt) => !failedTypes.includes(rt) && hasOlder(rt));
  /** Older pages of the types in view; `again` also asks the types whose older page failed. */
  const loadMore = async (again = false) => {
    const asked = again ? typesInView.filter((rt) => hasOlder(rt)) : moreCandidates;
    if (asked.length === 0) return;
    const mine = generation.current;
    await more.run(
      async () => {
        const results = await Promise.all(
          asked.map((rt) => settle(rt, () => fetchArchivePage(rt, (pageInfo[rt]?.page ?? 0) + 1, locale, cursors.current))),
        );
        if (generation.current !== mine) return;
        const failures = failuresOf(results);
        if (signedOut(failures)) return;
        recordPages(results.flatMap((r) => ('page' in r ? [r.page] : [])), false);
        const answered = new Set(results.flatMap((r) => ('page' in r ? [r.type] : [])));
        setFailedTypes((old) => [...new Set([...old.filter((rt) => !answered.has(rt)), ...failures.map((r) => r.type)])]);
        setListFailure((old) => (failures.length > 0 ? { reason: failureReason(failures[0]?.failure), step: 'more' } : again ? null : old));
      },
      () => undefined,
    );
  };
  /** The load that failed, again: the first pages afresh, or the older pages that failed. */
  const retry = () => (listFailure?.step === 'more' ? loadMore(true) : fullLoad());

  // Progress of reports being written ----------------------------------------
  const generating = useMemo(() => entries.filter(isArchiveEntryGenerating), [entries]);
  const generatingSet = useMemo(() => generating.map(archiveEntryKey).sort().join('|'), [generating]);
  const generatingRef = useRef(generating);
  generatingRef.current = generating;
  useReportPolling<ReportArchiveEntry, ArchiveProgress>({
    key: hasSession && generatingSet !== '' ? generatingSet : null,
    restartWith: locale,
    targets: () => generatingRef.current,
    ask: (entry) => fetchArchiveProgress(entry, locale),
    // A failed answer leaves its bar as it was; it is asked again next time.
    onPass: (answers) => {
      const given = answers.flatMap(({ target, result }) =>
        result.status === 'fulfilled' ? [{ key: archiveEntryKey(target), answer: result.value }] : [],
      );
      setProgress((old) => {
        const next = { ...old };
        for (const { key, answer } of given) if (answer.progress !== null && Number.isFinite(answer.progress)) next[key] = answer.progress;
        return next;
      });
      const replaced = new Map(given.flatMap(({ key, answer }) => (answer.entry ? [[key, answer.entry] as const] : [])));
      if (replaced.size > 0) setEntries((old) => old.map((entry) => replaced.get(archiveEntryKey(entry)) ?? entry));
    },
    cadence: { firstMs: 0, nextMs: () => ARCHIVE_POLL_INTERVAL_MS },
  });

  // Opening a report ----------------------------------------------------------
  const { run: runOpening } = opening;
  const openEntry = useCallback(
    async (entry: ReportArchiveEntry) => {
      if (!isArchiveEntryCompleted(entry)) return;
      const mine = generation.current;
      await runOpening(
        async () => {
          setDetailError('');
          const opened = await fetchArchiveReport(entry, locale);
          if (generation.current === mine) setOpenReport(opened);
        },
        (failure) => {
          if (generation.current === mine) setDetailError(archiveErrorText(failure, 'reportArchive.detailFailed'));
        },
        archiveEntryKey(entry),
      );
    },
    [archiveErrorText, locale, runOpening],
  );

  // A report named by a message opens once the list holds it.
  useEffect(() => {
    if (!initialTarget || loading || openedNonce.current === initialTarget.nonce) return;
    const found = entries.find(
      (entry) => String(entry.id) === String(initialTarget.id) && entry.reportType === initialTarget.reportType,
    );
    if (!found || !isArchiveEntryCompleted(found)) return;
    openedNonce.current = initialTarget.nonce;
    void openEntry(found);
  }, [entries, initialTarget, loading, openEntry]);

  const isTarget = (entry: ReportArchiveEntry) =>
    initialTarget !== null && String(entry.id) === String(initialTarget.id) && entry.reportType === initialTarget.reportType;

  return {
    locale,
    typeLabel,
    family,
    chooseFamily,
    type,
    setType,
    status,
    setStatus,
    query,
    setQuery,
    clearFilters,
    filtersSet: query.trim() !== '' || status !== 'all',
    loading,
    listFailure,
    retry,
    failedTypes,
    /** Every type failed: nothing of this load could be read. */
    failedAll: failedTypes.length >= reportArchiveTypes.length,
    /** How many entries are held, whatever the filters show. */
    listedCount: entries.length,
    /** Every entry listed, newest first, whatever the filters. */
    entries,
    /** The entries the filters let through, in the same order. */
    shown,
    pageInfo,
    totalOf,
    /** The count of every report of the types in view, as the server last told it. */
    totalMetric: totalOf(typesInView),
    completedCount: inScope.filter(isArchiveEntryCompleted).length,
    generatingCount: inScope.filter(isArchiveEntryGenerating).length,
    progress,
    canLoadMore: moreCandidates.length > 0,
    loadingMore: more.busy,
    loadMore: () => loadMore(),
    reload: fullLoad,
    /** The key of the entry being opened; '' when none. */
    opening: opening.marker,
    openEntry,
    openReport,
    closeReport: () => setOpenReport(null),
    detailError,
    setDetailError,
    isTarget,
  };
}

export type ReportArchive = ReturnType<typeof useReportArchive>;
