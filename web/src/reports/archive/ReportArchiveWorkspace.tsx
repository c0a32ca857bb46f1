// Every AI report of the signed-in user in one archive: the first page of all
// nineteen types at once, merged newest first, filtered by family, type,
// status and text; older pages on demand; reports still being written are
// followed until done; a completed one opens in a reader with its family's
// renderer, printing and, for chart and liuyao reports, the follow-up chat.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { matchesErrorCode } from '../../base/commands/errors';
import { normalizeUiLocale, type I18nStore } from '../../base/i18n';
import { LineIcon } from '../../base/icons/LineIcon';
import { usePrintShortcut } from '../../base/print/printView';
import { SafeRichText } from '../../base/richText/SafeRichText';
import type { ReportArchiveWorkspaceProps } from '../../base/workspaceProps';
import { reportErrorText } from '../errorText';
import { KlineReportView } from '../kline/KlineReportView';
import { ReportChatPanel } from '../lazyChat';
import { ReportDocument } from '../ReportDocument';
import { registerZiweiNamespace } from '../ziweiResources';
import {
  ARCHIVE_FAMILIES,
  ArchiveCursors,
  archiveEntryKey,
  archiveTime,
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
  shownIndex,
  type ArchiveFamily,
  type ArchiveFamilyFilter,
  type ArchivePage,
  type ArchiveStatusFilter,
  type OpenedArchiveReport,
  type PageInfo,
  type ReportArchiveEntry,
} from './model';
import './reportArchive.css';

export const ARCHIVE_POLL_INTERVAL_MS = 6000;
export const ARCHIVE_PRINT_VIEW = 'archive-report';

const FAMILY_GLYPHS: Record<ArchiveFamily, string> = { bazi: '八', ziwei: '紫', lingji: '灵', divination: '卦' };
const FAMILY_LABELS: Record<ArchiveFilterFamilyKey, string> = {
  all: 'reportArchive.all',
  bazi: 'reportArchive.bazi',
  ziwei: 'reportArchive.ziwei',
  lingji: 'reportArchive.lingji',
  divination: 'reportArchive.divination',
};
type ArchiveFilterFamilyKey = ArchiveFamilyFilter;

const CHAT_FAMILIES = new Set<ArchiveFamily>(['bazi', 'ziwei', 'divination']);

type PageResult = { type: string; page: ArchivePage } | { type: string; failure: unknown };

async function settle(type: string, run: () => Promise<ArchivePage>): Promise<PageResult> {
  try {
    return { type, page: await run() };
  } catch (failure) {
    return { type, failure };
  }
}

export function ReportArchiveWorkspace({ hasSession, initialTarget, onRequireAuth, onSessionExpired }: ReportArchiveWorkspaceProps) {
  const { t, i18n } = useTranslation('desktop');
  // The ziwei layer labels come from the ziwei texts; registering twice does nothing.
  registerZiweiNamespace(i18n as unknown as I18nStore);
  const locale = normalizeUiLocale(i18n.language);

  const targetType = initialTarget && isArchiveType(initialTarget.reportType) ? initialTarget.reportType : null;
  const [entries, setEntries] = useState<ReportArchiveEntry[]>([]);
  const [pageInfo, setPageInfo] = useState<Record<string, PageInfo>>({});
  const [family, setFamily] = useState<ArchiveFamilyFilter>(targetType ? archiveTypeInfo(targetType).family : 'all');
  const [type, setType] = useState<string>(targetType ?? 'all');
  const [status, setStatus] = useState<ArchiveStatusFilter>('all');
  const [query, setQuery] = useState('');
  const [loading, setLoading] = useState(false);
  const [loadingMore, setLoadingMore] = useState(false);
  const [failedTypes, setFailedTypes] = useState<string[]>([]);
  const [error, setError] = useState('');
  const [progress, setProgress] = useState<Record<string, number>>({});
  const [openReport, setOpenReport] = useState<OpenedArchiveReport | null>(null);
  const [opening, setOpening] = useState('');
  const [detailError, setDetailError] = useState('');

  const generation = useRef(0);
  const cursors = useRef(new ArchiveCursors());
  const openedNonce = useRef<number | null>(null);
  const openingRef = useRef('');
  const loadingMoreRef = useRef(false);
  const expiredRef = useRef(onSessionExpired);
  expiredRef.current = onSessionExpired;

  const typeLabel = useCallback((reportType: string) => t(archiveTypeInfo(reportType).labelKey), [t]);

  const archiveErrorText = useCallback(
    (failure: unknown, fallbackKey: string): string => {
      if (failure instanceof NoDesktopHostError) return t('ziweiDesktop.desktopHostRequired');
      return reportErrorText(failure, t(fallbackKey), t, () => expiredRef.current());
    },
    [t],
  );

  const recordPages = useCallback((pages: readonly ArchivePage[], replace: boolean) => {
    setEntries((old) => mergeArchiveEntries(old, pages.flatMap((page) => page.entries), replace));
    setPageInfo((old) => {
      const next: Record<string, PageInfo> = replace ? {} : { ...old };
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

  const fullLoad = useCallback(async () => {
    setOpenReport(null);
    setDetailError('');
    generation.current += 1;
    const mine = generation.current;
    if (!hasSession) {
      setEntries([]);
      setPageInfo({});
      setError('');
      setFailedTypes([]);
      setLoading(false);
      return;
    }
    setLoading(true);
    setError('');
    const results = await Promise.all(
      reportArchiveTypes.map((row) => settle(row.reportType, () => fetchArchivePage(row.reportType, 1, locale, cursors.current))),
    );
    if (generation.current !== mine) return;
    const failures = results.filter((r): r is { type: string; failure: unknown } => 'failure' in r);
    const expired = failures.find((r) => matchesErrorCode(r.failure, 'AUTH_EXPIRED'));
    if (expired) {
      archiveErrorText(expired.failure, 'reportArchive.loadFailed');
      setLoading(false);
      return;
    }
    setFailedTypes(failures.map((r) => r.type));
    const pages = results.flatMap((r) => ('page' in r ? [r.page] : []));
    if (pages.length === 0) setError(archiveErrorText(failures[0]?.failure, 'reportArchive.loadFailed'));
    else recordPages(pages, true);
    setLoading(false);
  }, [archiveErrorText, hasSession, locale, recordPages]);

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
  const typesInView = type !== 'all' ? [type] : archiveTypesOf(family);
  const shown = useMemo(
    () => filterArchiveEntries(entries, family, type, status, query, typeLabel),
    [entries, family, type, status, query, typeLabel],
  );
  const inScope = useMemo(() => filterArchiveEntries(entries, family, type, 'all', '', typeLabel), [entries, family, type, typeLabel]);
  const totalOf = (types: readonly string[]) => types.reduce((sum, rt) => sum + (pageInfo[rt]?.total ?? 0), 0);
  const totalMetric = totalOf(typesInView);
  const completedCount = inScope.filter(isArchiveEntryCompleted).length;
  const generatingCount = inScope.filter(isArchiveEntryGenerating).length;
  const filtersSet = query.trim() !== '' || status !== 'all';

  // Older pages -------------------------------------------------------------
  const moreCandidates = typesInView.filter((rt) => {
    if (failedTypes.includes(rt)) return false;
    const info = pageInfo[rt];
    return info === undefined || info.page < info.totalPages;
  });
  const loadMore = async () => {
    if (loadingMoreRef.current || moreCandidates.length === 0) return;
    loadingMoreRef.current = true;
    setLoadingMore(true);
    setError('');
    const mine = generation.current;
    const results = await Promise.all(
      moreCandidates.map((rt) =>
        settle(rt, () => fetchArchivePage(rt, (pageInfo[rt]?.page ?? 0) + 1, locale, cursors.current)),
      ),
    );
    loadingMoreRef.current = false;
    setLoadingMore(false);
    if (generation.current !== mine) return;
    const failures = results.filter((r): r is { type: string; failure: unknown } => 'failure' in r);
    const expired = failures.find((r) => matchesErrorCode(r.failure, 'AUTH_EXPIRED'));
    if (expired) {
      archiveErrorText(expired.failure, 'reportArchive.loadFailed');
      return;
    }
    recordPages(results.flatMap((r) => ('page' in r ? [r.page] : [])), false);
    if (failures.length > 0) setFailedTypes((old) => [...new Set([...old, ...failures.map((r) => r.type)])]);
  };

  // Progress of reports being written ----------------------------------------
  const generating = useMemo(() => entries.filter(isArchiveEntryGenerating), [entries]);
  const generatingSet = useMemo(() => generating.map(archiveEntryKey).sort().join('|'), [generating]);
  const generatingRef = useRef(generating);
  generatingRef.current = generating;
  useEffect(() => {
    if (!hasSession || generatingSet === '') return undefined;
    let ended = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const poll = async () => {
      const batch = generatingRef.current;
      const answers = await Promise.all(
        batch.map((entry) =>
          fetchArchiveProgress(entry, locale).then(
            (answer) => ({ key: archiveEntryKey(entry), answer }),
            () => null,
          ),
        ),
      );
      if (ended) return;
      const given = answers.filter((a) => a !== null);
      setProgress((old) => {
        const next = { ...old };
        for (const { key, answer } of given) if (answer.progress !== null && Number.isFinite(answer.progress)) next[key] = answer.progress;
        return next;
      });
      const replaced = new Map(given.flatMap(({ key, answer }) => (answer.entry ? [[key, answer.entry] as const] : [])));
      if (replaced.size > 0) {
        setEntries((old) => old.map((entry) => replaced.get(archiveEntryKey(entry)) ?? entry));
      }
      timer = setTimeout(() => void poll(), ARCHIVE_POLL_INTERVAL_MS);
    };
    void poll();
    return () => {
      ended = true;
      clearTimeout(timer);
    };
  }, [generatingSet, hasSession, locale]);

  // Opening a report ----------------------------------------------------------
  const openEntry = useCallback(
    async (entry: ReportArchiveEntry) => {
      if (!isArchiveEntryCompleted(entry) || openingRef.current !== '') return;
      const key = archiveEntryKey(entry);
      openingRef.current = key;
      setOpening(key);
      setDetailError('');
      const mine = generation.current;
      try {
        const opened = await fetchArchiveReport(entry, locale);
        if (generation.current === mine) setOpenReport(opened);
      } catch (failure) {
        if (generation.current === mine) setDetailError(archiveErrorText(failure, 'reportArchive.detailFailed'));
      } finally {
        openingRef.current = '';
        setOpening('');
      }
    },
    [archiveErrorText, locale],
  );

  const targetKey = initialTarget ? `${initialTarget.reportType}:${initialTarget.id}` : null;
  const isTarget = (entry: ReportArchiveEntry) =>
    initialTarget !== null && String(entry.id) === String(initialTarget.id) && entry.reportType === initialTarget.reportType;
  useEffect(() => {
    if (!initialTarget || loading || openedNonce.current === initialTarget.nonce) return;
    const found = entries.find(
      (entry) => String(entry.id) === String(initialTarget.id) && entry.reportType === initialTarget.reportType,
    );
    if (!found || !isArchiveEntryCompleted(found)) return;
    openedNonce.current = initialTarget.nonce;
    void openEntry(found);
    // The target is looked for again whenever the list changes.
  }, [entries, initialTarget, loading, openEntry, targetKey]);

  // Printing ------------------------------------------------------------------
  const print = usePrintShortcut(ARCHIVE_PRINT_VIEW, openReport !== null, () => setDetailError(t('canvas.printFailed')));

  const timeText = (value: string | null): string => {
    const time = archiveTime(value);
    if (!Number.isFinite(time)) return t('reportArchive.noDate');
    try {
      return new Intl.DateTimeFormat(locale, {
        day: '2-digit',
        month: 'short',
        year: 'numeric',
        hour: '2-digit',
        minute: '2-digit',
      }).format(new Date(time));
    } catch {
      return t('reportArchive.noDate');
    }
  };

  const subjectOf = (entry: ReportArchiveEntry, inReader: boolean): string => {
    if (entry.family === 'lingji') return inReader ? (entry.title ?? typeLabel(entry.reportType)) : typeLabel(entry.reportType);
    if (entry.family === 'divination') return entry.title ?? t('reportArchive.divinationUntitled');
    if (entry.baziId === 0) return t('reportArchive.self');
    return entry.baziName ?? t('reportArchive.archiveNumber', { id: entry.baziId });
  };

  const hero = (
    <header className="report-archive-hero">
      <div className="report-archive-intro">
        <span className="report-archive-mark" aria-hidden="true">
          <LineIcon name="reports" size={22} />
        </span>
        <div>
          <p className="report-archive-eyebrow">{t('modules.reports.eyebrow')}</p>
          <h1>{t('modules.reports.title')}</h1>
          <p className="report-archive-description">{t('reportArchive.description')}</p>
        </div>
      </div>
      <dl className="report-archive-metrics" aria-label={t('reportArchive.summary')}>
        <div>
          <dt>{t('reportArchive.total')}</dt>
          <dd>{loading ? '—' : totalMetric}</dd>
        </div>
        <div>
          <dt>{t('reportArchive.loadedCompleted')}</dt>
          <dd>{loading ? '—' : completedCount}</dd>
        </div>
        <div>
          <dt>{t('reportArchive.generating')}</dt>
          <dd>{loading ? '—' : generatingCount}</dd>
        </div>
      </dl>
    </header>
  );

  if (openReport !== null) {
    const { entry, content } = openReport;
    const info = archiveTypeInfo(entry.reportType);
    const subject = subjectOf(entry, true);
    const metaParts = [subject, shownIndex(entry.reportIndex) ? entry.reportIndex : null, timeText(entry.createdAt)];
    const backLabel = t('reportArchive.back');
    return (
      <section className="report-archive-workspace report-archive-reading">
        <header className="report-archive-reader-header">
          <button type="button" className="report-archive-back" aria-label={backLabel} title={backLabel} onClick={() => setOpenReport(null)}>
            <LineIcon name="back" size={16} aria-hidden="true" />
          </button>
          <div className="report-archive-reader-title">
            <p className="report-archive-eyebrow">{t(FAMILY_LABELS[entry.family])}</p>
            <h1>{typeLabel(entry.reportType)}</h1>
            <p className="report-archive-reader-meta">{metaParts.filter((part) => part !== null).join(' · ')}</p>
          </div>
          <button type="button" className="report-archive-print" onClick={print}>
            <LineIcon name="download" size={15} aria-hidden="true" />
            <span>{t('ziweiDesktop.printReport')}</span>
          </button>
        </header>
        <div className="report-archive-reader-scroll">
          <div className="report-archive-document">
            {entry.reportType === 'najia_liuyao' ? (
              <ReportDocument
                content={content}
                reportType="najia_liuyao"
                heading={{ symbol: '易', eyebrow: t('workshop.cloud.reportEyebrow'), title: t('workshop.cloud.reportTitle') }}
              />
            ) : entry.reportType === 'kline' ? (
              <KlineReportView content={content} />
            ) : entry.reportType === 'palmistry' || entry.reportType === 'physiognomy' ? (
              <div className="biometric-archive-document">
                <SafeRichText content={typeof content === 'string' ? content : ''} />
              </div>
            ) : (
              <ReportDocument content={content} reportType={entry.reportType} />
            )}
            {CHAT_FAMILIES.has(info.family) ? (
              <ReportChatPanel
                key={archiveEntryKey(entry)}
                refId={entry.id}
                refType={entry.reportType}
                title={`${subject} · ${typeLabel(entry.reportType)}`}
                onSessionExpired={onSessionExpired}
              />
            ) : null}
          </div>
        </div>
      </section>
    );
  }

  if (!hasSession) {
    return (
      <section className="report-archive-workspace">
        {hero}
        <div className="report-archive-gate">
          <LineIcon name="cloud" size={26} aria-hidden="true" />
          <h2>{t('reportArchive.signInTitle')}</h2>
          <p>{t('reportArchive.signInDescription')}</p>
          <button type="button" onClick={onRequireAuth}>
            {t('auth.form.signIn')}
          </button>
        </div>
      </section>
    );
  }

  const headingLabel = type !== 'all' ? typeLabel(type) : t(FAMILY_LABELS[family]);
  const familyTypes = archiveTypesOf(family);

  return (
    <section className="report-archive-workspace">
      {hero}
      <div className="report-archive-body">
        <aside className="report-archive-sidebar">
          <div className="report-archive-family" role="group" aria-label={t('reportArchive.family')}>
            {(['all', ...ARCHIVE_FAMILIES] as const).map((key) => (
              <button key={key} type="button" data-family={key} aria-pressed={family === key} onClick={() => chooseFamily(key)}>
                <span className="report-archive-family-glyph" aria-hidden="true">
                  {key === 'all' ? <LineIcon name="reports" size={15} /> : FAMILY_GLYPHS[key]}
                </span>
                <span>{t(FAMILY_LABELS[key])}</span>
              </button>
            ))}
          </div>
          <div className="report-archive-type-list">
            <h2>{t('reportArchive.reportTypes')}</h2>
            <button type="button" aria-pressed={type === 'all'} onClick={() => setType('all')}>
              <span>{t('reportArchive.allTypes')}</span>
              <span className="report-archive-count">{totalOf(familyTypes)}</span>
            </button>
            {familyTypes.map((rt) => (
              <button
                key={rt}
                type="button"
                data-layer={archiveTypeInfo(rt).layer}
                data-report-type={rt}
                aria-pressed={type === rt}
                onClick={() => setType(rt)}
              >
                <span>{typeLabel(rt)}</span>
                <span className="report-archive-count">{pageInfo[rt]?.total ?? 0}</span>
              </button>
            ))}
          </div>
        </aside>
        <div className="report-archive-main">
          <div className="report-archive-toolbar">
            <label className="report-archive-search">
              <LineIcon name="search" size={15} aria-hidden="true" />
              <input
                type="search"
                value={query}
                placeholder={t('reportArchive.search')}
                aria-label={t('reportArchive.search')}
                onChange={(event) => setQuery(event.target.value)}
              />
            </label>
            <div className="report-archive-status" role="group" aria-label={t('reportArchive.status')}>
              {(
                [
                  ['all', 'reportArchive.statusAll'],
                  ['completed', 'reportArchive.statusCompleted'],
                  ['generating', 'reportArchive.statusGenerating'],
                ] as const
              ).map(([value, key]) => (
                <button key={value} type="button" data-status={value} aria-pressed={status === value} onClick={() => setStatus(value)}>
                  {t(key)}
                </button>
              ))}
            </div>
            <button type="button" className="report-archive-refresh" disabled={loading} onClick={() => void fullLoad()}>
              <LineIcon name="history" size={15} aria-hidden="true" />
              <span>{t('reportArchive.refresh')}</span>
            </button>
          </div>
          {failedTypes.length > 0 && error === '' ? (
            <p className="report-archive-warning">
              <LineIcon name="cloud" size={15} aria-hidden="true" />
              <span>{t('reportArchive.partial', { count: failedTypes.length })}</span>
            </p>
          ) : null}
          {error !== '' ? (
            <div className="report-archive-error">
              <p>{error}</p>
              <button type="button" onClick={() => void fullLoad()}>
                {t('reportArchive.retry')}
              </button>
            </div>
          ) : loading ? (
            <div className="report-archive-loading" aria-live="polite">
              <span className="report-archive-dots" aria-hidden="true">
                <i />
                <i />
                <i />
              </span>
              <span>{t('reportArchive.loading')}</span>
            </div>
          ) : shown.length === 0 ? (
            <div className="report-archive-empty">
              <LineIcon name="reports" size={26} aria-hidden="true" />
              <h2>{t(filtersSet ? 'reportArchive.noMatches' : 'reportArchive.empty')}</h2>
              <p>{t(filtersSet ? 'reportArchive.noMatchesDescription' : 'reportArchive.emptyDescription')}</p>
            </div>
          ) : (
            <>
              <div className="report-archive-result-heading">
                <h2>{headingLabel}</h2>
                <span>{t('reportArchive.loaded', { count: shown.length, total: totalMetric })}</span>
                {filtersSet ? (
                  <button
                    type="button"
                    onClick={() => {
                      setQuery('');
                      setStatus('all');
                    }}
                  >
                    {t('reportArchive.clear')}
                  </button>
                ) : null}
              </div>
              <ul className="report-archive-list">
                {shown.map((entry) => {
                  const key = archiveEntryKey(entry);
                  const info = archiveTypeInfo(entry.reportType);
                  const completed = isArchiveEntryCompleted(entry);
                  const isGenerating = isArchiveEntryGenerating(entry);
                  const state = isGenerating ? 'generating' : completed ? 'completed' : 'failed';
                  const subject = subjectOf(entry, false);
                  return (
                    <li key={key}>
                      <article data-family={entry.family} data-layer={info.layer} data-report-type={entry.reportType} data-message-target={isTarget(entry)}>
                        <button type="button" disabled={!completed || opening !== ''} onClick={() => void openEntry(entry)}>
                          <span className="report-archive-item-icon" aria-hidden="true">
                            {info.glyph}
                          </span>
                          <span className="report-archive-item-copy">
                            <strong>
                              {typeLabel(entry.reportType)}
                              {shownIndex(entry.reportIndex) ? <em>{entry.reportIndex}</em> : null}
                            </strong>
                            <span className="report-archive-item-meta">
                              {subject} · {timeText(entry.createdAt)}
                            </span>
                            {entry.title !== null && entry.title !== subject ? (
                              <span className="report-archive-item-title">{entry.title}</span>
                            ) : null}
                          </span>
                          <span className={`report-archive-item-status ${state}`}>
                            <span>
                              {opening === key
                                ? t('reportArchive.opening')
                                : t(
                                    isGenerating
                                      ? 'reportArchive.statusGenerating'
                                      : completed
                                        ? 'reportArchive.statusCompleted'
                                        : 'reportArchive.statusFailed',
                                  )}
                            </span>
                            {isGenerating ? (
                              <span className="report-archive-item-progress" aria-hidden="true">
                                <i style={{ width: `${Math.max(0, Math.min(100, progress[key] ?? 12))}%` }} />
                              </span>
                            ) : completed ? (
                              <LineIcon name="arrow" size={14} aria-hidden="true" />
                            ) : null}
                          </span>
                        </button>
                      </article>
                    </li>
                  );
                })}
              </ul>
            </>
          )}
          {detailError !== '' ? <p className="report-archive-detail-error">{detailError}</p> : null}
          {error === '' && !loading ? (
            <footer className="report-archive-pagination">
              {moreCandidates.length > 0 ? (
                <button type="button" disabled={loadingMore} onClick={() => void loadMore()}>
                  {t(loadingMore ? 'reportArchive.loadingMore' : 'reportArchive.loadMore')}
                </button>
              ) : (
                <p>
                  <LineIcon name="check" size={14} aria-hidden="true" />
                  <span>{t('reportArchive.allLoaded')}</span>
                </p>
              )}
            </footer>
          ) : null}
        </div>
      </div>
    </section>
  );
}

export default ReportArchiveWorkspace;
