// The liuyao archive: the saved casts, newest first, each to open, to read its
// report when written, or to delete; further pages on demand.
import { LineIcon } from '../../base';
import { ActionFailure } from '../../base/failures/ActionFailure';
import { ListFailure } from '../../base/failures/ListFailure';
import { castFromLiuyaoRecord } from '../../engine/divination';
import { ICHING_LOOKUP } from '../iching';
import { divinationStatusLabel, formatDateTime, statusTextKey } from '../shared';
import type { LiuyaoToolState } from './useLiuyaoTool';

export function LiuyaoHistory({ tool }: { tool: LiuyaoToolState }) {
  const { tx, language, cloud, busy, busyRecordId } = tool;
  const { list } = cloud;
  const count = Math.max(list.total, list.records.length);
  const loadFailure = list.failed && !list.loading;
  const failureView = (
    <ListFailure
      className="liuyao-history-failure"
      failure={list.failure}
      sentence={list.failedSentence}
      kept={list.records.length > 0}
      onRetry={() => void list.retry()}
    />
  );
  return (
    <section className="liuyao-history">
      <header className="liuyao-result-head">
        <div>
          <p className="liuyao-eyebrow">{tx('workshop.cloud.cloudArchive')}</p>
          <h2>{tx('workshop.cloud.history')}</h2>
        </div>
        <button type="button" className="liuyao-text-button" onClick={() => cloud.setView('chart')}>
          {tx('workshop.cloud.backToChart')}
        </button>
      </header>
      <p className="liuyao-history-summary">{tx('workshop.cloud.historySummary', { count })}</p>
      <ActionFailure className="liuyao-error" text={list.error} />
      {list.loading && list.records.length === 0 && <p>{tx('ziweiDesktop.loading')}</p>}
      {/* A failed load shows in the list's place, or where the failed page would be, never as an empty archive. */}
      {loadFailure && (list.records.length === 0 || list.failedStep !== 'more') ? failureView : null}
      {list.loaded && !list.loading && !list.failed && list.records.length === 0 && (
        <div className="liuyao-history-empty">
          <LineIcon name="history" size={28} />
          <strong>{tx('workshop.cloud.noHistory')}</strong>
          <p>{tx('workshop.cloud.noHistoryDesc')}</p>
        </div>
      )}
      <ul className="liuyao-history-list">
        {list.records.map((entry) => {
          const entryCast = castFromLiuyaoRecord(entry, language, ICHING_LOOKUP);
          const label = divinationStatusLabel(entry.status);
          return (
            <li key={entry.id} className={`liuyao-history-row is-${label}`} data-record-id={entry.id}>
              <button
                type="button"
                className="liuyao-history-open"
                disabled={busyRecordId === entry.id}
                onClick={() => void cloud.openRecord(entry)}
              >
                <span className="liuyao-history-symbol" aria-hidden="true">
                  {entryCast?.base.symbol ?? '卦'}
                </span>
                <span className="liuyao-history-text">
                  <strong>{entryCast?.base.name ?? tx('workshop.cloud.legacyRecord')}</strong>
                  <span className={`liuyao-status is-${label}`}>{tx(statusTextKey(entry.status))}</span>
                  <span className="liuyao-history-matter">{entry.matter}</span>
                  <small>
                    {formatDateTime(entry.qikeTime, language)} · {tx(`liuyao:result.method.${entry.method}`)}
                  </small>
                </span>
              </button>
              {entry.status === 2 && (
                <button
                  type="button"
                  className="liuyao-text-button"
                  data-action="read-report"
                  onClick={() => void cloud.openRecord(entry, 'report')}
                >
                  {tx('workshop.cloud.readReport')}
                </button>
              )}
              <button
                type="button"
                className="liuyao-icon-button"
                data-action="delete"
                aria-label={tx('workshop.cloud.delete')}
                title={tx('workshop.cloud.delete')}
                disabled={entry.status === 1 || busy}
                onClick={() => tool.remove(entry)}
              >
                <LineIcon name="trash" size={16} />
              </button>
              {list.deleteLine?.ids.includes(entry.id) ? (
                <ActionFailure className="liuyao-error liuyao-row-error" text={list.deleteLine.text} />
              ) : null}
            </li>
          );
        })}
      </ul>
      {loadFailure && list.failedStep === 'more' && list.records.length > 0 ? (
        failureView
      ) : list.hasMore && (
        <button type="button" className="liuyao-load-more" disabled={list.loading} onClick={() => void list.load(true)}>
          {list.loading ? tx('ziweiDesktop.loading') : tx('workshop.cloud.loadMore')}
        </button>
      )}
    </section>
  );
}
