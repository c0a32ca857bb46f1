// The open ticket: its heading and status, the conversation with support and
// its screenshots, and the reply box (or the delete button of a ticket that
// is still pending).
import type { FeedbackTicketData } from '../base/commands';
import { ActionFailure } from '../base/failures/ActionFailure';
import { LineIcon } from '../base/icons/LineIcon';
import { ImageTiles, StagedImages } from './FeedbackImages';
import { MAX_IMAGES, PENDING, REPLY_MAX, RESOLVED } from './rules';
import { ConversationFailure, formatMoment, LoadMoreButton, StatusTag, typeLabel } from './parts';
import type { FeedbackCenterState } from './useFeedbackCenter';

export function FeedbackThread({ center, ticket }: { center: FeedbackCenterState; ticket: FeedbackTicketData }) {
  const { t, locale, detail, reply, closed, sending, uploading } = center;
  const tiles = (count: number, messageId: number | null) => (
    <ImageTiles feedbackId={ticket.id} count={count} messageId={messageId} locale={locale} onPreview={center.setPreview} />
  );
  const placeholder = closed ? t('feedback:thread.closedPlaceholder') : t('feedback:thread.inputPlaceholder');
  return (
    <div className="feedback-thread">
      <header className="feedback-thread-header">
        <span className="feedback-eyebrow">
          #{ticket.id} · {typeLabel(t, ticket.feedbackType)}
        </span>
        <h3>{ticket.title}</h3>
        <div className="feedback-thread-meta">
          <time dateTime={ticket.createdAt}>{formatMoment(ticket.createdAt, locale)}</time>
          <StatusTag t={t} status={ticket.status} />
        </div>
      </header>
      <div className="feedback-thread-scroll">
        {detail.failed && detail.failedStep !== 'more' ? <ConversationFailure center={center} /> : null}
        <p className="feedback-thread-hint">{t('feedbackDesktop.threadHint')}</p>
        <div className="feedback-bubble feedback-bubble-user">
          <span className="feedback-bubble-head">
            {t('feedback:thread.you')} · {formatMoment(ticket.createdAt, locale)}
          </span>
          <p>{ticket.description}</p>
          {tiles(ticket.screenshotCount, null)}
        </div>
        {detail.items.map((message) => (
          <div key={message.id} className={`feedback-bubble feedback-bubble-${message.senderType}`} data-message-id={message.id}>
            <span className="feedback-bubble-head">
              {message.senderType === 'user' ? t('feedback:thread.you') : message.senderName || t('feedback:thread.admin')} ·{' '}
              {formatMoment(message.createdAt, locale)}
            </span>
            {message.content ? <p>{message.content}</p> : null}
            {tiles(message.imageCount, message.id)}
          </div>
        ))}
        {detail.items.length === 0 && ticket.adminReply ? (
          <div className="feedback-bubble feedback-bubble-admin">
            <span className="feedback-bubble-head">{t('feedback:adminReply')}</span>
            <p>{ticket.adminReply}</p>
          </div>
        ) : null}
        {detail.failed && detail.failedStep === 'more' ? (
          <ConversationFailure center={center} />
        ) : detail.hasMore ? (
          <LoadMoreButton t={t} busy={detail.loadingMore} onClick={() => void detail.loadMore()} />
        ) : null}
      </div>
      <footer className="feedback-thread-footer">
        {/* What went wrong with deleting, replying or adding a picture, above those buttons. */}
        <ActionFailure className="feedback-error" text={center.detailError} />
        {ticket.status === PENDING ? (
          <button type="button" className="feedback-delete" disabled={center.deleting} onClick={() => void center.removeTicket()}>
            <LineIcon name="trash" size={15} />
            {t('feedbackDesktop.delete')}
          </button>
        ) : null}
        {ticket.status === RESOLVED ? <p className="feedback-thread-note">{t('feedback:thread.reopenHint')}</p> : null}
        {closed ? <p className="feedback-thread-note">{t('feedback:thread.closedHint')}</p> : null}
        <form className="feedback-reply" onSubmit={(event) => void center.sendReply(event)}>
          {reply.images.length > 0 ? (
            <div className="feedback-reply-images">
              <StagedImages images={reply.images} onRemove={(handle) => center.removeImage('reply', handle)} />
            </div>
          ) : null}
          <div className="feedback-reply-row">
            <button
              type="button"
              className="feedback-reply-image"
              aria-label={t('feedback:uploadImages')}
              title={t('feedback:uploadImages')}
              disabled={closed || sending || uploading || reply.images.length >= MAX_IMAGES}
              onClick={() => void center.addImage('reply')}
            >
              <LineIcon name="image" size={18} />
            </button>
            <textarea
              rows={2}
              value={reply.text}
              maxLength={REPLY_MAX}
              disabled={closed}
              placeholder={placeholder}
              aria-label={placeholder}
              onChange={(event) => reply.setText(event.target.value)}
            />
            <button
              type="submit"
              className="feedback-send"
              aria-label={t('feedbackDesktop.send')}
              title={t('feedbackDesktop.send')}
              disabled={!center.canSend}
            >
              <LineIcon name="arrow" size={18} />
            </button>
          </div>
        </form>
      </footer>
    </div>
  );
}
