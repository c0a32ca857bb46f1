// The feedback center of the account page: the user's tickets (searchable,
// filtered by status, 20 a page), the selected ticket's conversation with
// support and its screenshots, a reply box with pictures, deleting a ticket
// that is still pending, and the form for a new ticket. Screenshots are
// chosen in the system's file dialog and staged by the shell, which hands
// back a handle and a preview; the screen only sends handles. The state and
// commands live in `useFeedbackCenter`; this draws them.
import { ListFailure } from '../base/failures/ListFailure';
import { LineIcon } from '../base/icons/LineIcon';
import type { FeedbackCenterProps } from '../base/workspaceProps';
import { FeedbackForm } from './FeedbackForm';
import { FeedbackThread } from './FeedbackThread';
import { ConversationFailure, formatMoment, LoadMoreButton, statusLabel, StatusTag, typeLabel } from './parts';
import { useFeedbackCenter, type FeedbackCenterState, type StatusFilter } from './useFeedbackCenter';
import './feedback.css';

const FILTERS: StatusFilter[] = ['all', 0, 1, 2, 3];

export function FeedbackCenter(props: FeedbackCenterProps) {
  const center = useFeedbackCenter(props);
  const { t, tickets } = center;
  return (
    <section className="feedback-center">
      <header className="feedback-center-header">
        <div>
          <span className="feedback-eyebrow">{t('feedbackDesktop.eyebrow')}</span>
          <h2>{t('feedback:myFeedback')}</h2>
          <p>{t('feedbackDesktop.description')}</p>
        </div>
        <button type="button" className="primary-button" onClick={center.openForm}>
          <LineIcon name="plus" size={16} />
          {t('feedback:submitFeedback')}
        </button>
      </header>
      <div className="feedback-center-layout">
        <div className="feedback-tickets">
          <form className="feedback-search" onSubmit={center.applySearch}>
            <label>
              <LineIcon name="search" size={15} />
              <input
                type="search"
                value={center.searchDraft}
                placeholder={t('feedbackDesktop.search')}
                aria-label={t('feedbackDesktop.search')}
                onChange={(event) => center.setSearchDraft(event.target.value)}
              />
            </label>
            <button type="submit">{t('feedbackDesktop.searchAction')}</button>
          </form>
          <div className="feedback-filters">
            {FILTERS.map((value) => (
              <button key={String(value)} type="button" aria-pressed={center.statusFilter === value} onClick={() => center.setStatusFilter(value)}>
                {value === 'all' ? t('feedbackDesktop.all') : statusLabel(t, value)}
              </button>
            ))}
          </div>
          <div className="feedback-list-heading">
            <strong>{t('feedbackDesktop.tickets')}</strong>
            <span className="feedback-count">
              {tickets.items.length}
              {tickets.hasMore ? '+' : ''}
            </span>
            <button
              type="button"
              className="feedback-refresh"
              aria-label={t('feedbackDesktop.refresh')}
              title={t('feedbackDesktop.refresh')}
              disabled={tickets.loading}
              onClick={center.refresh}
            >
              <LineIcon name="refresh" size={15} />
            </button>
          </div>
          {tickets.failed && tickets.failedStep !== 'more' ? <TicketsFailure center={center} /> : null}
          <TicketList center={center} />
          {tickets.failed && tickets.failedStep === 'more' ? (
            <TicketsFailure center={center} />
          ) : tickets.hasMore ? (
            <LoadMoreButton t={t} busy={tickets.loadingMore} onClick={() => void tickets.loadMore()} />
          ) : null}
        </div>
        <div className="feedback-detail">
          <Detail center={center} />
        </div>
      </div>
      {center.preview ? (
        <div
          className="feedback-preview"
          role="presentation"
          onClick={(event) => {
            if (event.target === event.currentTarget) center.setPreview('');
          }}
        >
          <button type="button" className="dialog-close-x" aria-label={t('account.close')} onClick={() => center.setPreview('')}>
            ×
          </button>
          <img src={center.preview} alt={t('feedback:screenshots')} />
        </div>
      ) : null}
    </section>
  );
}

function Detail({ center }: { center: FeedbackCenterState }) {
  const { t, detail, ticket, selectedId } = center;
  if (center.mode === 'create') return <FeedbackForm center={center} />;
  if (ticket) return <FeedbackThread center={center} ticket={ticket} />;
  if (detail.loading) return <div className="feedback-empty">{t('feedbackDesktop.loading')}</div>;
  // A conversation that failed to load says so in its place, with a retry.
  if (detail.failed && selectedId !== null) return <ConversationFailure center={center} />;
  return (
    <div className="feedback-empty">
      <LineIcon name="messages" size={26} />
      <strong>{t('feedbackDesktop.selectTicket')}</strong>
      <p>{t('feedbackDesktop.selectHint')}</p>
    </div>
  );
}

function TicketsFailure({ center }: { center: FeedbackCenterState }) {
  const { t, tickets } = center;
  return (
    <ListFailure
      className="feedback-list-failure"
      failure={tickets.failure}
      sentence={t('feedbackDesktop.listFailed')}
      kept={tickets.items.length > 0}
      retrying={tickets.loading || tickets.loadingMore}
      retryLabel={t('feedbackDesktop.retry')}
      onRetry={() => void tickets.retry()}
    />
  );
}

function TicketList({ center }: { center: FeedbackCenterState }) {
  const { t, locale, tickets } = center;
  if (tickets.loading && tickets.items.length === 0) return <div className="feedback-empty">{t('feedbackDesktop.loading')}</div>;
  // A list that failed to load says so above; it never reads as having no tickets.
  if (tickets.items.length === 0) {
    if (tickets.failed) return null;
    return (
      <div className="feedback-empty">
        <LineIcon name="messages" size={26} />
        <strong>{t('feedback:noFeedback')}</strong>
        <p>{t('feedback:noFeedbackTip')}</p>
      </div>
    );
  }
  return (
    <div className="feedback-ticket-list">
      {tickets.items.map((item) => (
        <button
          key={item.id}
          type="button"
          className="feedback-ticket"
          data-ticket-id={item.id}
          aria-current={center.mode === 'list' && item.id === center.selectedId ? 'true' : undefined}
          onClick={() => center.choose(item.id)}
        >
          <span className="feedback-ticket-head">
            <span className="feedback-ticket-id">
              #{item.id} · {typeLabel(t, item.feedbackType)}
            </span>
            <StatusTag t={t} status={item.status} />
          </span>
          <strong>{item.title}</strong>
          <span className="feedback-ticket-description">{item.description}</span>
          <time dateTime={item.createdAt}>{formatMoment(item.createdAt, locale)}</time>
        </button>
      ))}
    </div>
  );
}

export default FeedbackCenter;
