// The parts of a record tool's result card around its chart: the heading
// badges, the report progress strip, the error line and the action bar.
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../../base';
import { useSession } from '../../base/session/session';
import { formatDateTime } from './dates';
import { divinationStatusLabel, statusTextKey } from './status';
import type { DivinationRecordBase } from './useRecordTool';
import type { ReportBusy } from './useRecordTool';
import { ActionFailure } from '../../base/failures/ActionFailure';
import './divination.css';

/**
 * The record the history list marks busy: one being deleted, else one the
 * tool is opening ("open-" + id), else one whose report is opening.
 */
export function historyBusyId(listBusyId: number | null, toolBusy: string, reportBusy: ReportBusy): number | null {
  if (listBusyId !== null) return listBusyId;
  for (const [text, prefix] of [
    [toolBusy, 'open-'],
    [reportBusy, 'report-'],
  ] as const) {
    if (text.startsWith(prefix)) {
      const id = Number(text.slice(prefix.length));
      if (Number.isInteger(id) && id > 0) return id;
    }
  }
  return null;
}

export function ResultBadges({ record }: { record: DivinationRecordBase | null }) {
  const { t } = useTranslation('desktop');
  return (
    <div className="workshop-badges">
      <span className="workshop-badge">
        <LineIcon name="check" size={14} />
        {t('workshop.localResult')}
      </span>
      {record ? (
        <span className="workshop-badge workshop-status" data-status={divinationStatusLabel(record.status)}>
          <LineIcon name="cloud" size={14} />
          {t(statusTextKey(record.status))}
        </span>
      ) : null}
    </div>
  );
}

/** The error line and, while the record's report is being written, the progress strip. */
export function CloudNotices({ error, record }: { error: string; record: DivinationRecordBase | null }) {
  const { t, i18n } = useTranslation('desktop');
  return (
    <>
      <ActionFailure className="workshop-error" text={error} />
      {record?.status === 1 ? (
        <div className="workshop-progress" role="status">
          <span className="workshop-progress-pulse" aria-hidden="true" />
          <span>
            <strong>{t('workshop.cloud.generating')}</strong>
            <small>
              {record.estimatedEndTime
                ? t('workshop.cloud.estimatedAt', { time: formatDateTime(record.estimatedEndTime, i18n.language) })
                : t('workshop.cloud.generatingDesc')}
            </small>
          </span>
        </div>
      ) : null}
    </>
  );
}

export interface CloudActionBarProps {
  record: DivinationRecordBase | null;
  toolName: string;
  /** The tool is casting, saving or opening a record. */
  toolBusy: boolean;
  saving: boolean;
  reportBusy: ReportBusy;
  onHistory: () => void;
  onSave: () => void;
  onGenerate: () => void;
  onReadReport: () => void;
}

export function CloudActionBar({
  record,
  toolName,
  toolBusy,
  saving,
  reportBusy,
  onHistory,
  onSave,
  onGenerate,
  onReadReport,
}: CloudActionBarProps) {
  const { t } = useTranslation('desktop');
  const { hasSession, requireSignIn } = useSession();
  const label = record ? divinationStatusLabel(record.status) : null;
  const blocked = toolBusy || reportBusy !== '';
  return (
    <div className="workshop-actions">
      <button type="button" className="workshop-secondary-button" onClick={onHistory}>
        <LineIcon name="history" size={16} />
        {t('workshop.cloud.historyTitleGeneric', { tool: toolName })}
      </button>
      {!hasSession ? (
        <button type="button" className="workshop-primary-button" onClick={requireSignIn}>
          <LineIcon name="user" size={16} />
          {t('workshop.cloud.signInSave')}
        </button>
      ) : null}
      {hasSession && !record ? (
        <button type="button" className="workshop-secondary-button" disabled={blocked} onClick={onSave}>
          <LineIcon name="save" size={16} />
          {saving ? t('workshop.cloud.saving') : t('workshop.cloud.save')}
        </button>
      ) : null}
      {hasSession && (label === null || label === 'saved' || label === 'failed') ? (
        <button type="button" className="workshop-primary-button" disabled={blocked} onClick={onGenerate}>
          <LineIcon name="sparkles" size={16} />
          {t('workshop.cloud.aiReport')}
        </button>
      ) : null}
      {record?.status === 2 ? (
        <button type="button" className="workshop-primary-button" disabled={reportBusy !== ''} onClick={onReadReport}>
          <LineIcon name="reports" size={16} />
          {t('workshop.cloud.readReport')}
        </button>
      ) : null}
    </div>
  );
}
