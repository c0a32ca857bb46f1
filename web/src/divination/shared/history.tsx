// The archive of a tool: the button at the foot of its form card and the
// list that replaces its chart while open.
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../../base';
import { ActionFailure } from '../../base/failures/ActionFailure';
import { ListFailure } from '../../base/failures/ListFailure';
import { useSession } from '../../base/session/session';
import { divinationStatusLabel, statusTextKey } from './status';
import type { DivinationRecordBase } from './useRecordTool';
import './divination.css';

export interface HistoryEntryButtonProps {
  loaded: boolean;
  loading: boolean;
  onClick: () => void;
  toolName: string;
  total: number;
}

export function HistoryEntryButton({ loaded, loading, onClick, toolName, total }: HistoryEntryButtonProps) {
  const { t } = useTranslation('desktop');
  const { hasSession } = useSession();
  const status = !hasSession
    ? t('workshop.cloud.signInSync')
    : loading
      ? t('workshop.cloud.historyLoading')
      : loaded
        ? t('workshop.cloud.historyCount', { count: total })
        : t('workshop.cloud.historyTapToLoad');
  return (
    <button type="button" className="workshop-history-entry" onClick={onClick}>
      <LineIcon name="history" size={18} />
      <span>
        <strong>{t('workshop.cloud.historyTitleGeneric', { tool: toolName })}</strong>
        <small>{status}</small>
      </span>
      <LineIcon name="chevron" size={15} />
    </button>
  );
}

/** A failed load of the archive: why, which load, and the tool's sentence for it. */
export interface HistoryFailure {
  failure: unknown;
  step: 'first' | 'more' | null;
  sentence: string;
}

export interface HistoryListProps<R extends DivinationRecordBase> {
  busyId: number | null;
  /** The failure of opening a record or its report. */
  error: string;
  /** The archive's failed load; null when the last load did not fail. */
  loadFailure: HistoryFailure | null;
  /** What the last deletion could not do, shown at its rows. */
  deleteLine: { ids: readonly number[]; text: string } | null;
  getSubtitle: (record: R) => string;
  getSymbol: (record: R) => string;
  getTitle: (record: R) => string;
  hasMore: boolean;
  loaded: boolean;
  loading: boolean;
  onBack: () => void;
  onLoadMore: () => void;
  /** The load that failed, again. */
  onRetry: () => void;
  onOpen: (record: R) => void;
  onOpenReport?: (record: R) => void;
  onRemove: (record: R) => void;
  records: readonly R[];
  toolName: string;
  total: number;
}

export function HistoryList<R extends DivinationRecordBase>({
  busyId,
  error,
  loadFailure,
  deleteLine,
  getSubtitle,
  getSymbol,
  getTitle,
  hasMore,
  loaded,
  loading,
  onBack,
  onLoadMore,
  onRetry,
  onOpen,
  onOpenReport,
  onRemove,
  records,
  toolName,
  total,
}: HistoryListProps<R>) {
  const { t } = useTranslation('desktop');
  return (
    <section className="workshop-history">
      <header className="workshop-history-header">
        <div>
          <p className="workshop-eyebrow">{t('workshop.cloud.cloudArchive')}</p>
          <h3>{t('workshop.cloud.historyTitleGeneric', { tool: toolName })}</h3>
        </div>
        <button type="button" className="workshop-text-button" onClick={onBack}>
          {t('workshop.cloud.backToChart')}
        </button>
      </header>
      {loaded ? (
        <p className="workshop-history-summary">
          {t('workshop.cloud.historySummaryGeneric', { count: total, tool: toolName })}
        </p>
      ) : null}
      <ActionFailure className="workshop-error" text={error} />
      {loading && records.length === 0 ? <p className="workshop-history-loading">{t('ziweiDesktop.loading')}</p> : null}
      {/* A failed load shows in the list's place, or where the failed page would be, never as an empty archive. */}
      {loadFailure !== null && !loading && (records.length === 0 || loadFailure.step !== 'more') ? (
        <ListFailure
          className="workshop-history-failure"
          failure={loadFailure.failure}
          sentence={loadFailure.sentence}
          kept={records.length > 0}
          onRetry={onRetry}
        />
      ) : null}
      {loaded && !loading && loadFailure === null && records.length === 0 ? (
        <div className="workshop-history-empty">
          <LineIcon name="history" size={28} />
          <strong>{t('workshop.cloud.noHistoryGeneric', { tool: toolName })}</strong>
          <p>{t('workshop.cloud.noHistoryDescGeneric', { tool: toolName })}</p>
        </div>
      ) : null}
      {records.length > 0 ? (
        <ul className="workshop-history-rows">
          {records.map((record) => {
            const label = divinationStatusLabel(record.status);
            return (
              <li key={record.id} className="workshop-history-row" data-status={label}>
                <button
                  type="button"
                  className="workshop-history-open"
                  disabled={busyId === record.id}
                  onClick={() => onOpen(record)}
                >
                  <span className="workshop-history-symbol" aria-hidden="true">
                    {getSymbol(record)}
                  </span>
                  <span className="workshop-history-text">
                    <span className="workshop-history-title">
                      <strong>{getTitle(record)}</strong>
                      <em className="workshop-status" data-status={label}>
                        {t(statusTextKey(record.status))}
                      </em>
                    </span>
                    <span className="workshop-history-matter">{record.matter}</span>
                    <small>{getSubtitle(record)}</small>
                  </span>
                </button>
                {record.status === 2 && onOpenReport ? (
                  <button type="button" className="workshop-text-button" onClick={() => onOpenReport(record)}>
                    {t('workshop.cloud.readReport')}
                  </button>
                ) : null}
                <button
                  type="button"
                  className="workshop-icon-button"
                  aria-label={t('workshop.cloud.delete')}
                  title={t('workshop.cloud.delete')}
                  disabled={record.status === 1 || busyId !== null}
                  onClick={() => onRemove(record)}
                >
                  <LineIcon name="trash" size={16} />
                </button>
                {deleteLine?.ids.includes(record.id) ? <ActionFailure className="workshop-error workshop-row-error" text={deleteLine.text} /> : null}
              </li>
            );
          })}
        </ul>
      ) : null}
      {loadFailure !== null && loadFailure.step === 'more' && records.length > 0 && !loading ? (
        <ListFailure className="workshop-history-failure" failure={loadFailure.failure} sentence={loadFailure.sentence} kept onRetry={onRetry} />
      ) : hasMore ? (
        <button type="button" className="workshop-load-more" disabled={loading} onClick={onLoadMore}>
          {loading ? t('ziweiDesktop.loading') : t('workshop.cloud.loadMore')}
        </button>
      ) : null}
    </section>
  );
}
