import { useTranslation } from 'react-i18next';
import { ListFailure } from '../failures/ListFailure';
import { LineIcon } from '../icons/LineIcon';
import { useSession } from '../session/session';
import { shortcutLabel } from '../shortcuts';
import { RecordCards } from './RecordCards';
import { RECORD_CATEGORIES, RECORD_VIEWS, type RecordCategory } from './recordFilters';
import { useRecordSearch, type RecordList } from './useRecordList';

export type ChartSystem = 'bazi' | 'ziwei';

export const RECORD_SEARCH_INPUT_ID = 'record-search-input';

export interface RecordSidebarProps {
  list: RecordList;
  chartSystem: ChartSystem;
  onChartSystemChange: (system: ChartSystem) => void;
}

export function RecordSidebar({ list, chartSystem, onChartSystemChange }: RecordSidebarProps) {
  const { t } = useTranslation('desktop');
  const { hasSession } = useSession();
  // The query lives here for drawing: a keystroke redraws the sidebar alone.
  const { query, setQuery, visible } = useRecordSearch(list);
  const blankQuery = query.trim() === '';
  const sourceText = list.loadFailed
    ? t('record.loadFailedTitle')
    : list.source === 'server'
      ? t('record.serverData')
      : list.source === 'loading'
        ? t('record.syncing')
        : hasSession
          ? t('record.serverData')
          : t('record.sourceSignedOut');
  return (
    <aside className="record-sidebar">
      <header className="sidebar-heading">
        <div>
          <p className="eyebrow">{t('record.eyebrow').toUpperCase()}</p>
          <h1 className="sidebar-title">{t('record.title')}</h1>
        </div>
        <button
          type="button"
          className="icon-button elevated"
          aria-label={t('record.new')}
          title={t('record.newTitle', { shortcut: shortcutLabel('N') })}
          onClick={list.addRecord}
        >
          <LineIcon name="plus" size={17} />
        </button>
      </header>

      <div className="metaphysics-system-switch" role="group" aria-label={t('record.systemAria')}>
        {(['bazi', 'ziwei'] as const).map((system) => (
          <button
            key={system}
            type="button"
            aria-pressed={chartSystem === system}
            className={chartSystem === system ? 'active' : undefined}
            onClick={() => onChartSystemChange(system)}
          >
            <LineIcon name={system === 'bazi' ? 'workspace' : 'ziwei'} size={15} />
            <span>{t(`record.system.${system}`)}</span>
          </button>
        ))}
      </div>

      <label className="search-field">
        <LineIcon name="search" size={15} />
        <span className="visually-hidden">{t('record.search')}</span>
        <input
          id={RECORD_SEARCH_INPUT_ID}
          type="search"
          value={query}
          placeholder={t('record.searchPlaceholder')}
          onChange={(event) => setQuery(event.target.value)}
        />
        <span className="kbd">{shortcutLabel('K', ' ')}</span>
      </label>

      <div className="filter-row">
        {RECORD_VIEWS.map((view) => (
          <button
            key={view}
            type="button"
            className={`filter-pill${list.view === view ? ' active' : ''}`}
            aria-pressed={list.view === view}
            onClick={() => list.setView(view)}
          >
            {t(`record.${view}`)}
          </button>
        ))}
        <label className={`filter-more${list.category !== 'default' ? ' active' : ''}`} title={t('record.moreFilters')}>
          <LineIcon name="sliders" size={15} />
          <span className="visually-hidden">{t('record.categoryFilter')}</span>
          <select
            aria-label={t('record.categoryFilter')}
            value={list.category}
            onChange={(event) => list.setCategory(event.target.value as RecordCategory)}
          >
            {RECORD_CATEGORIES.map((category) => (
              <option key={category} value={category}>
                {t(`editor.category.${category}`)}
              </option>
            ))}
          </select>
        </label>
      </div>

      {list.loadFailed ? (
        <ListFailure
          className="record-load-failed"
          failure={list.loadFailure}
          sentence={t('record.loadFailedTitle')}
          kept={list.records.length > 0}
          retrying={list.source === 'loading'}
          retryLabel={t('record.retry')}
          onRetry={list.retry}
        />
      ) : null}

      {list.searchReplaced > 0 && !blankQuery ? (
        <p className="record-search-note">{t('record.searchReplacedList', { count: list.searchReplaced })}</p>
      ) : null}

      <RecordCards records={visible} selectedId={list.selectedRecord?.id ?? null} onSelect={list.select}>
        {visible.length === 0 && !list.loadFailed ? (
          <div className="record-list-empty">
            <p>{!blankQuery ? t('record.empty') : hasSession ? t('record.emptyLibrary') : t('record.sidebarSignedOut')}</p>
            {!blankQuery ? (
              <button type="button" className="secondary-button" onClick={() => setQuery('')}>
                {t('record.clearSearch')}
              </button>
            ) : null}
          </div>
        ) : null}
      </RecordCards>

      {list.canLoadMore ? (
        <button type="button" className="record-load-more" disabled={list.loadingMore} onClick={list.loadMore}>
          {list.loadingMore ? t('record.loadingMore') : t('record.loadMore')}
        </button>
      ) : null}

      <footer className="sidebar-foot">
        {/* The count as the server last told it; none before it has. */}
        <span>{list.countKnown ? t('record.count', { count: list.count }) : null}</span>
        <span className="sidebar-source">
          <i className={list.loadFailed ? 'source-failed' : `source-${list.source}`} aria-hidden="true" />
          {sourceText}
        </span>
      </footer>
    </aside>
  );
}

export interface EmptyRecordPanelProps {
  source: RecordList['source'];
  onCreate: () => void;
  /** The list could not be loaded: no "no records yet", but the failure and a retry. */
  loadFailed?: boolean;
  /** Why it could not be loaded. */
  loadFailure?: unknown;
  onRetry?: () => void;
}

export function EmptyRecordPanel({ source, onCreate, loadFailed, loadFailure, onRetry }: EmptyRecordPanelProps) {
  const { t } = useTranslation('desktop');
  const { hasSession, requireSignIn } = useSession();
  if (loadFailed && hasSession && source !== 'loading') {
    return (
      <section className="record-empty-workspace">
        <LineIcon name="records" size={27} />
        <ListFailure failure={loadFailure} sentence={t('record.loadFailedTitle')} retryLabel={t('record.retry')} onRetry={() => onRetry?.()} />
      </section>
    );
  }
  const loading = source === 'loading';
  const pick = (whenLoading: string, signedIn: string, signedOut: string) =>
    t(loading ? whenLoading : hasSession ? signedIn : signedOut);
  return (
    <section className="record-empty-workspace">
      <LineIcon name={loading ? 'clock' : 'records'} size={27} />
      <p className="eyebrow">{(hasSession ? t('record.emptyEyebrow') : t('record.privacyEyebrow')).toUpperCase()}</p>
      <h2>{pick('record.loadingTitle', 'record.emptyLibrary', 'record.signedOutEmpty')}</h2>
      <p>{pick('record.loadingDescription', 'record.emptyLibraryDescription', 'record.signedOutEmptyDescription')}</p>
      {!loading && hasSession ? (
        <button type="button" className="primary-button" onClick={onCreate}>
          <LineIcon name="plus" size={15} />
          {t('record.createFirst')}
        </button>
      ) : null}
      {!loading && !hasSession ? (
        <button type="button" className="primary-button" onClick={requireSignIn}>
          <LineIcon name="user" size={15} />
          {t('record.signIn')}
        </button>
      ) : null}
      {!hasSession ? (
        <p className="record-empty-privacy">
          <LineIcon name="check" size={13} />
          {t('record.emptyPrivacy')}
        </p>
      ) : null}
    </section>
  );
}
