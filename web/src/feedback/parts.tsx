// Small pieces of the feedback center: type and status labels, the status
// tag and the load-more button.
import { FEEDBACK_TYPES, STATUS_KEYS } from './rules';
import type { Text } from './useFeedbackCenter';

export { formatMoment } from '../base/dates/localDates';

export const typeLabel = (t: Text, type: string) =>
  (FEEDBACK_TYPES as readonly string[]).includes(type) ? t(`feedback:types.${type}`) : type;

export const statusLabel = (t: Text, status: number) => (STATUS_KEYS[status] ? t(STATUS_KEYS[status]) : String(status));

export function StatusTag({ t, status }: { t: Text; status: number }) {
  return (
    <span className="feedback-status" data-status={status}>
      {statusLabel(t, status)}
    </span>
  );
}

export function LoadMoreButton({ t, busy, onClick }: { t: Text; busy: boolean; onClick: () => void }) {
  return (
    <button type="button" className="feedback-load-more" disabled={busy} onClick={onClick}>
      {busy ? t('feedbackDesktop.loading') : t('record.loadMore')}
    </button>
  );
}
