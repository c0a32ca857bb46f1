// The archive's list side: the family and type choices with their counts,
// the search and status filters, the merged list (or its failure with a
// retry, its loading line or its empty state) and the older pages.
import { memo, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { ListFailure } from '../../base/failures/ListFailure';
import { LineIcon } from '../../base/icons/LineIcon';
import { WindowedList } from '../../base/lists/WindowedList';
import { FAMILY_LABELS, useArchiveTexts, type ArchiveTexts } from './archiveTexts';
import {
  ARCHIVE_FAMILIES,
  archiveEntryKey,
  archiveTypeInfo,
  archiveTypesOf,
  isArchiveEntryCompleted,
  isArchiveEntryGenerating,
  shownIndex,
  type ArchiveFamily,
  type ReportArchiveEntry,
} from './model';
import type { ReportArchive } from './useReportArchive';

const FAMILY_GLYPHS: Record<ArchiveFamily, string> = { bazi: '八', ziwei: '紫', lingji: '灵', divination: '卦' };
const STATUS_CHOICES = [
  ['all', 'reportArchive.statusAll'],
  ['completed', 'reportArchive.statusCompleted'],
  ['generating', 'reportArchive.statusGenerating'],
] as const;

export function ArchiveBrowser({ archive }: { archive: ReportArchive }) {
  const { t } = useTranslation('desktop');
  const { family, type, typeLabel } = archive;
  const familyTypes = archiveTypesOf(family);
  return (
    <div className="report-archive-body">
      {/* Each side scrolls in a square box inside a rounded frame: a rounded box that scrolls makes every keystroke's
          frame several times dearer to draw. */}
      <div className="scroll-frame">
        <aside className="report-archive-sidebar">
          <div className="report-archive-family" role="group" aria-label={t('reportArchive.family')}>
            {(['all', ...ARCHIVE_FAMILIES] as const).map((key) => (
              <button key={key} type="button" data-family={key} aria-pressed={family === key} onClick={() => archive.chooseFamily(key)}>
                <span className="report-archive-family-glyph" aria-hidden="true">
                  {key === 'all' ? <LineIcon name="reports" size={15} /> : FAMILY_GLYPHS[key]}
                </span>
                <span>{t(FAMILY_LABELS[key])}</span>
              </button>
            ))}
          </div>
          <div className="report-archive-type-list">
            <h2>{t('reportArchive.reportTypes')}</h2>
            <button type="button" aria-pressed={type === 'all'} onClick={() => archive.setType('all')}>
              <span>{t('reportArchive.allTypes')}</span>
              <span className="report-archive-count">{archive.totalOf(familyTypes)}</span>
            </button>
            {familyTypes.map((rt) => (
              <button
                key={rt}
                type="button"
                data-layer={archiveTypeInfo(rt).layer}
                data-report-type={rt}
                aria-pressed={type === rt}
                onClick={() => archive.setType(rt)}
              >
                <span>{typeLabel(rt)}</span>
                <span className="report-archive-count">{archive.pageInfo[rt]?.total ?? 0}</span>
              </button>
            ))}
          </div>
        </aside>
      </div>
      <div className="scroll-frame">
        <div className="report-archive-main">
          <div className="report-archive-toolbar">
            <label className="report-archive-search">
              <LineIcon name="search" size={15} aria-hidden="true" />
              <input
                type="search"
                value={archive.query}
                placeholder={t('reportArchive.search')}
                aria-label={t('reportArchive.search')}
                onChange={(event) => archive.setQuery(event.target.value)}
              />
            </label>
            <div className="report-archive-status" role="group" aria-label={t('reportArchive.status')}>
              {STATUS_CHOICES.map(([value, key]) => (
                <button key={value} type="button" data-status={value} aria-pressed={archive.status === value} onClick={() => archive.setStatus(value)}>
                  {t(key)}
                </button>
              ))}
            </div>
            <button type="button" className="report-archive-refresh" disabled={archive.loading} onClick={() => void archive.reload()}>
              <LineIcon name="history" size={15} aria-hidden="true" />
              <span>{t('reportArchive.refresh')}</span>
            </button>
          </div>
          {archive.listFailure?.step === 'first' && archive.listedCount > 0 && !archive.loading ? <ArchiveFailure archive={archive} /> : null}
          <ArchiveList archive={archive} />
          {archive.detailError !== '' ? <p className="report-archive-detail-error">{archive.detailError}</p> : null}
          {archive.listFailure?.step === 'more' && !archive.loading ? (
            <ArchiveFailure archive={archive} />
          ) : !(archive.listFailure !== null && archive.listedCount === 0) && !archive.loading ? (
            <footer className="report-archive-pagination">
              {archive.canLoadMore ? (
                <button type="button" disabled={archive.loadingMore} onClick={() => void archive.loadMore()}>
                  {t(archive.loadingMore ? 'reportArchive.loadingMore' : 'reportArchive.loadMore')}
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
    </div>
  );
}

/**
 * A failed load of the archive: every source, or some of them (the rest is
 * listed), with the failure's kind and a retry of what failed.
 */
function ArchiveFailure({ archive }: { archive: ReportArchive }) {
  const { t } = useTranslation('desktop');
  if (archive.listFailure === null) return null;
  const partial = !archive.failedAll;
  return (
    <ListFailure
      className="report-archive-failure"
      failure={archive.listFailure.reason}
      sentence={partial ? t('reportArchive.partial', { count: archive.failedTypes.length }) : t('reportArchive.loadFailed')}
      kept={!partial && archive.listedCount > 0}
      retrying={archive.loading || archive.loadingMore}
      retryLabel={t('reportArchive.retry')}
      onRetry={() => void archive.retry()}
    />
  );
}

function ArchiveList({ archive }: { archive: ReportArchive }) {
  const { t } = useTranslation('desktop');
  const { shown, filtersSet, type, family, typeLabel } = archive;
  const texts = useArchiveTexts(archive.locale, typeLabel);
  const rowTexts = useMemo<RowTexts>(
    () => ({
      ...texts,
      typeLabel,
      opening: t('reportArchive.opening'),
      generating: t('reportArchive.statusGenerating'),
      completed: t('reportArchive.statusCompleted'),
      failed: t('reportArchive.statusFailed'),
    }),
    [t, texts, typeLabel],
  );
  // Nothing could be read: the failure stands in the list's place, never its empty state.
  if (archive.listFailure !== null && archive.listedCount === 0 && !archive.loading) return <ArchiveFailure archive={archive} />;
  if (archive.loading) {
    return (
      <div className="report-archive-loading" aria-live="polite">
        <span className="report-archive-dots" aria-hidden="true">
          <i />
          <i />
          <i />
        </span>
        <span>{t('reportArchive.loading')}</span>
      </div>
    );
  }
  const empty =
    shown.length === 0 ? (
      <div className="report-archive-empty">
        <LineIcon name="reports" size={26} aria-hidden="true" />
        <h2>{t(filtersSet ? 'reportArchive.noMatches' : 'reportArchive.empty')}</h2>
        <p>{t(filtersSet ? 'reportArchive.noMatchesDescription' : 'reportArchive.emptyDescription')}</p>
      </div>
    ) : null;
  return (
    <>
      {empty ?? (
        <div className="report-archive-result-heading">
          <h2>{type !== 'all' ? typeLabel(type) : t(FAMILY_LABELS[family])}</h2>
          <span>{t('reportArchive.loaded', { count: shown.length, total: archive.totalMetric })}</span>
          {filtersSet ? (
            <button type="button" onClick={archive.clearFilters}>
              {t('reportArchive.clear')}
            </button>
          ) : null}
        </div>
      )}
      {/* While a report opens, no other opens (the opening is one action at a time): the row says it is opening and
          the list is busy, but the other rows are not disabled, which would draw them anew and then again, and hold
          the report's own answer up behind that. */}
      <fieldset className="report-archive-rows" aria-busy={archive.opening !== ''} hidden={empty !== null}>
        {/* Only the rows in view are in the page (each row as tall as the next), so a keystroke, a choice or a further
            page with a thousand reports listed costs the window what twenty rows cost. */}
        <WindowedList
          items={shown}
          keyOf={archiveEntryKey}
          draw={(entry) => {
            const key = archiveEntryKey(entry);
            return (
              <ArchiveRow
                entry={entry}
                texts={rowTexts}
                progress={archive.progress[key]}
                opening={archive.opening === key}
                target={archive.isTarget(entry)}
                onOpen={archive.openEntry}
              />
            );
          }}
          className="report-archive-list"
          windowClassName="report-archive-window"
          itemClassName="report-archive-item"
          itemHeightGuess={ROW_HEIGHT_GUESS}
          gap={0}
          ownScroll={false}
          restartKey={`${family} ${type} ${archive.status} ${archive.query}`}
        />
      </fieldset>
    </>
  );
}

/** A row's height (its room for the focus ring included) until one has been drawn and measured. */
const ROW_HEIGHT_GUESS = 86;

interface RowTexts extends ArchiveTexts {
  typeLabel: (reportType: string) => string;
  opening: string;
  generating: string;
  completed: string;
  failed: string;
}

interface ArchiveRowProps {
  entry: ReportArchiveEntry;
  texts: RowTexts;
  /** The progress last told of a report being written. */
  progress: number | undefined;
  /** This report is being opened. */
  opening: boolean;
  /** The report a message asked to open. */
  target: boolean;
  onOpen: (entry: ReportArchiveEntry) => void;
}

// A row is drawn again only when what it shows changes: with a thousand
// reports listed, a further page, a keystroke or a progress answer draws the
// rows it touches, not the whole list.
const ArchiveRow = memo(function ArchiveRow({ entry, texts, progress, opening, target, onOpen }: ArchiveRowProps) {
  const info = archiveTypeInfo(entry.reportType);
  const completed = isArchiveEntryCompleted(entry);
  const isGenerating = isArchiveEntryGenerating(entry);
  const state = isGenerating ? 'generating' : completed ? 'completed' : 'failed';
  const subject = texts.subjectOf(entry, false);
  return (
    <article data-family={entry.family} data-layer={info.layer} data-report-type={entry.reportType} data-message-target={target}>
      <button type="button" disabled={!completed} onClick={() => void onOpen(entry)}>
        <span className="report-archive-item-icon" aria-hidden="true">
          {info.glyph}
        </span>
        <span className="report-archive-item-copy">
          <strong>
            {texts.typeLabel(entry.reportType)}
            {shownIndex(entry.reportIndex) ? <em>{entry.reportIndex}</em> : null}
          </strong>
          <span className="report-archive-item-meta">
            {subject} · {texts.timeText(entry.createdAt)}
          </span>
          {entry.title !== null && entry.title !== subject ? <span className="report-archive-item-title">{entry.title}</span> : null}
        </span>
        <span className={`report-archive-item-status ${state}`}>
          <span>{opening ? texts.opening : texts[state]}</span>
          {isGenerating ? (
            <span className="report-archive-item-progress" aria-hidden="true">
              <i style={{ width: `${Math.max(0, Math.min(100, progress ?? 12))}%` }} />
            </span>
          ) : completed ? (
            <LineIcon name="arrow" size={14} aria-hidden="true" />
          ) : null}
        </span>
      </button>
    </article>
  );
});
