// The liuyao result card while a cast is shown: the najia chart, the trigrams
// and moving lines, the texts, the report's progress and the cloud actions.
import { LineIcon } from '../../base';
import { useSession } from '../../base/session/session';
import type { LiuyaoCast } from '../../engine/divination';
import { divinationStatusLabel, formatDateTime, statusTextKey } from '../shared';
import { LiuyaoChartView } from './LiuyaoChartView';
import type { LiuyaoToolState } from './useLiuyaoTool';
import { ActionFailure } from '../../base/failures/ActionFailure';

export interface LiuyaoResultProps {
  tool: LiuyaoToolState;
  cast: LiuyaoCast;
  instant: Date;
}

export function LiuyaoResult({ tool, cast, instant }: LiuyaoResultProps) {
  const { hasSession, requireSignIn } = useSession();
  const { tx, language, cloud, busy } = tool;
  const { record } = cloud;
  const statusLabel = record ? divinationStatusLabel(record.status) : null;
  const castingBlocked = tool.reveal.revealing || busy;
  return (
    <section className="liuyao-result">
      <header className="liuyao-result-head">
        <div>
          <p className="liuyao-eyebrow">{tx('liuyao:result.title')}</p>
          <h2>{cast.base.name}</h2>
        </div>
        <div className="liuyao-badges">
          <span className="liuyao-badge">{tx('workshop.localResult')}</span>
          {record && statusLabel && (
            <span className={`liuyao-badge liuyao-status is-${statusLabel}`}>{tx(statusTextKey(record.status))}</span>
          )}
        </div>
      </header>
      <LiuyaoChartView cast={cast} dateTime={instant} locale={language} />
      <dl className="liuyao-summary">
        <div>
          <dt>{tx('liuyao:basic.upperGua')}</dt>
          <dd>
            {cast.upper.symbol} {cast.upper.name}
          </dd>
        </div>
        <div>
          <dt>{tx('liuyao:basic.lowerGua')}</dt>
          <dd>
            {cast.lower.symbol} {cast.lower.name}
          </dd>
        </div>
        <div>
          <dt>{tx('liuyao:basic.movingYao')}</dt>
          <dd>{cast.movingLines.length > 0 ? cast.movingLines.join(' · ') : tx('workshop.liuyao.noMoving')}</dd>
        </div>
      </dl>
      <div className="liuyao-reading">
        <h3>{tx('meihua:result.texts.guaci')}</h3>
        <p>{cast.base.judgement || cast.base.image}</p>
        {cast.movingLines.map((position) => {
          const line = cast.base.lines[position - 1];
          return (
            <p key={position}>
              <strong>{tx('meihua:result.texts.yaoText', { yao: position })}</strong> {line?.text || line?.plainText || '—'}
            </p>
          );
        })}
      </div>
      <ActionFailure className="liuyao-error" text={cloud.list.error} />
      {record?.status === 1 && (
        <div className="liuyao-progress" role="status">
          <strong>{tx('workshop.cloud.generating')}</strong>
          <p>
            {record.estimatedEndTime
              ? tx('workshop.cloud.estimatedAt', { time: formatDateTime(record.estimatedEndTime, language) })
              : tx('workshop.cloud.generatingDesc')}
          </p>
        </div>
      )}
      <div className="liuyao-actions">
        <button type="button" className="liuyao-secondary" data-action="archive" onClick={cloud.historyEntry.onClick}>
          <LineIcon name="history" size={16} />
          {tx('workshop.cloud.history')}
        </button>
        {!hasSession && (
          <button type="button" className="liuyao-secondary" data-action="sign-in" onClick={requireSignIn}>
            {tx('workshop.cloud.signInSave')}
          </button>
        )}
        {hasSession && !record && (
          <button
            type="button"
            className="liuyao-secondary"
            data-action="save"
            disabled={castingBlocked}
            onClick={() => void cloud.save()}
          >
            <LineIcon name="save" size={16} />
            {cloud.busy === 'save' ? tx('workshop.cloud.saving') : tx('workshop.cloud.save')}
          </button>
        )}
        {hasSession && (!record || statusLabel === 'saved' || statusLabel === 'failed') && (
          <button
            type="button"
            className="liuyao-primary"
            data-action="ai-report"
            disabled={castingBlocked}
            onClick={() => void cloud.report.prepareGeneration()}
          >
            <LineIcon name="sparkles" size={16} />
            {tx('workshop.cloud.aiReport')}
          </button>
        )}
        {record && statusLabel === 'completed' && (
          <button
            type="button"
            className="liuyao-primary"
            data-action="read-report"
            disabled={busy}
            onClick={() => void cloud.openRecord(record, 'report')}
          >
            {tx('workshop.cloud.readReport')}
          </button>
        )}
      </div>
    </section>
  );
}
