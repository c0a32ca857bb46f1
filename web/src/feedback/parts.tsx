// Small pieces of the feedback center: type and status labels, the status
// tag, the load-more button and the conversation's failed load.
import { ListFailure } from '../base/failures/ListFailure';
import { FEEDBACK_TYPES, STATUS_KEYS } from './rules';
import type { FeedbackCenterState, Text } from './useFeedbackCenter';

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

/** The open ticket's failed load: in the conversation's place, or (with it kept) where it failed. */
export function ConversationFailure({ center }: { center: FeedbackCenterState }) {
  const { t, detail } = center;
  return (
    <ListFailure
      className="feedback-conversation-failure"
      failure={detail.failure}
      sentence={t('feedbackDesktop.detailFailed')}
      kept={center.ticket !== null}
      retrying={detail.loading || detail.loadingMore}
      retryLabel={t('feedbackDesktop.retry')}
      onRetry={() => void detail.retry()}
    />
  );
}
