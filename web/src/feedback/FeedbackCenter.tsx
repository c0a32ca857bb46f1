// The feedback center of the account page: the user's tickets (searchable,
// filtered by status, 20 a page), the selected ticket's conversation with
// support and its screenshots, a reply box with pictures, deleting a ticket
// that is still pending, and the form for a new ticket. Screenshots are
// chosen in the system's file dialog and staged by the shell, which hands
// back a handle and a preview; the screen only sends handles.
import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  createFeedback,
  deleteFeedback,
  discardFeedbackUpload,
  failureText,
  getFeedbackDetail,
  listFeedback,
  listFeedbackMessages,
  loadFeedbackImage,
  matchesErrorCode,
  sendFeedbackMessage,
  uploadFeedbackImage,
  type FeedbackMessageData,
  type FeedbackTicketData,
} from '../base/commands';
import { confirmAction, deleteLabel } from '../base/dialogs/confirm';
import { failureMessage } from '../base/failures/failureMessage';
import { normalizeUiLocale } from '../base/i18n';
import { LineIcon } from '../base/icons/LineIcon';
import type { FeedbackCenterProps } from '../base/workspaceProps';
import {
  CLOSED,
  CONTACT_MAX,
  DESCRIPTION_MAX,
  FEEDBACK_TYPES,
  LIST_PAGE,
  MAX_IMAGES,
  PENDING,
  PROCESSING,
  REPLY_MAX,
  RESOLVED,
  SCREENSHOT_FAILURE_TEXTS,
  STATUS_KEYS,
  TITLE_MAX,
  ticketDraftProblem,
  type FeedbackType,
} from './rules';
import './feedback.css';

type StatusFilter = 'all' | 0 | 1 | 2 | 3;
interface StagedImage {
  handle: number;
  previewDataUrl: string;
}
type Text = (key: string, options?: Record<string, unknown>) => string;

function formatMoment(text: string, locale: string): string {
  const moment = new Date(text);
  if (Number.isNaN(moment.getTime())) return text;
  try {
    return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(moment);
  } catch {
    return text;
  }
}

function useFeedbackTexts() {
  const { t: translate, i18n } = useTranslation(['desktop', 'feedback']);
  const t: Text = useCallback((key, options) => String(translate(key, options ?? {})), [translate]);
  return { t, locale: normalizeUiLocale(i18n.resolvedLanguage ?? i18n.language) };
}

const toId = (value: number | string | null): number | null => {
  if (value === null || value === '') return null;
  const n = Number(value);
  return Number.isSafeInteger(n) ? n : null;
};

export interface FeedbackImageTileProps {
  feedbackId: number;
  index: number;
  locale: string;
  messageId: number | null;
  onPreview: (dataUrl: string) => void;
}

/** One screenshot, fetched when it appears; one that cannot be loaded shows as expired. */
export function FeedbackImageTile({ feedbackId, index, locale, messageId, onPreview }: FeedbackImageTileProps) {
  const { t } = useFeedbackTexts();
  const [dataUrl, setDataUrl] = useState<string | null>(null);
  const [expired, setExpired] = useState(false);
  useEffect(() => {
    let live = true;
    setDataUrl(null);
    setExpired(false);
    loadFeedbackImage(feedbackId, messageId, index, locale).then(
      (answer) => {
        if (!live) return;
        setDataUrl(answer?.dataUrl ?? null);
        setExpired(answer ? answer.expired : true);
      },
      () => {
        if (live) setExpired(true);
      },
    );
    return () => {
      live = false;
    };
  }, [feedbackId, messageId, index, locale]);
  if (dataUrl) {
    return (
      <button type="button" className="feedback-image" aria-label={t('feedback:screenshots')} onClick={() => onPreview(dataUrl)}>
        <img src={dataUrl} alt="" />
      </button>
    );
  }
  return (
    <span className="feedback-image feedback-image-placeholder">
      <LineIcon name="image" size={18} />
      <small>{expired ? t('feedbackDesktop.imageExpired') : '…'}</small>
    </span>
  );
}

export function FeedbackCenter({ initialFeedbackId, onNotify, onSessionExpired }: FeedbackCenterProps) {
  const { t, locale } = useFeedbackTexts();
  const initialId = toId(initialFeedbackId);

  const [tickets, setTickets] = useState<FeedbackTicketData[]>([]);
  const [listCursor, setListCursor] = useState<number | null>(null);
  const [listHasMore, setListHasMore] = useState(false);
  const [statusFilter, setStatusFilter] = useState<StatusFilter>('all');
  const [searchDraft, setSearchDraft] = useState('');
  const [keyword, setKeyword] = useState('');
  const [selectedId, setSelectedId] = useState<number | null>(initialId);
  const [ticket, setTicket] = useState<FeedbackTicketData | null>(null);
  const [messages, setMessages] = useState<FeedbackMessageData[]>([]);
  const [messageCursor, setMessageCursor] = useState<number | null>(null);
  const [messageHasMore, setMessageHasMore] = useState(false);
  const [mode, setMode] = useState<'list' | 'create'>('list');
  const [newType, setNewType] = useState<FeedbackType>('bug');
  const [newTitle, setNewTitle] = useState('');
  const [newDescription, setNewDescription] = useState('');
  const [newContact, setNewContact] = useState('');
  const [newImages, setNewImages] = useState<StagedImage[]>([]);
  const [replyImages, setReplyImages] = useState<StagedImage[]>([]);
  const [replyText, setReplyText] = useState('');
  const [preview, setPreview] = useState('');
  const [listError, setListError] = useState('');
  const [detailError, setDetailError] = useState('');
  const [listLoading, setListLoading] = useState(false);
  const [detailLoading, setDetailLoading] = useState(false);
  const [loadingMore, setLoadingMore] = useState(false);
  const [sending, setSending] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [uploading, setUploading] = useState(false);
  const listGeneration = useRef(0);
  const detailGeneration = useRef(0);

  const live = useRef({ tickets, listCursor, selectedId, ticket, messages, messageCursor, messageHasMore, loadingMore });
  live.current = { tickets, listCursor, selectedId, ticket, messages, messageCursor, messageHasMore, loadingMore };
  const handlers = useRef({ onNotify, onSessionExpired, t });
  handlers.current = { onNotify, onSessionExpired, t };

  const errorText = useCallback((failure: unknown, fallbackKey: string, options?: Record<string, unknown>) => {
    const h = handlers.current;
    if (matchesErrorCode(failure, 'AUTH_EXPIRED')) {
      h.onSessionExpired();
      return h.t('record.sessionExpired');
    }
    if (matchesErrorCode(failure, 'AUTH_SESSION_CHANGED')) return h.t('record.sessionChanged');
    return failureMessage(failure, h.t(fallbackKey, options), { t: h.t });
  }, []);
  const hostRequired = () => new Error(handlers.current.t('feedbackDesktop.hostRequired'));

  // Tickets ------------------------------------------------------------------
  const loadList = useCallback(
    async (more: boolean) => {
      listGeneration.current += 1;
      const mine = listGeneration.current;
      if (more) setLoadingMore(true);
      else setListLoading(true);
      setListError('');
      try {
        const answer = await listFeedback(
          {
            keyword: keyword === '' ? undefined : keyword,
            lastId: more ? live.current.listCursor : undefined,
            limit: LIST_PAGE,
            status: statusFilter === 'all' ? undefined : statusFilter,
          },
          locale,
        );
        if (listGeneration.current !== mine) return;
        if (!answer) throw hostRequired();
        if (more) {
          const known = new Set(live.current.tickets.map((item) => item.id));
          setTickets([...live.current.tickets, ...answer.items.filter((item) => !known.has(item.id))]);
        } else {
          setTickets(answer.items);
          if (initialId === null && live.current.selectedId === null && answer.items[0]) setSelectedId(answer.items[0].id);
        }
        setListCursor(answer.lastId ?? null);
        setListHasMore(answer.hasMore);
      } catch (failure) {
        if (listGeneration.current === mine) setListError(errorText(failure, 'feedbackDesktop.listFailed'));
      } finally {
        if (listGeneration.current === mine) {
          setListLoading(false);
          setLoadingMore(false);
        }
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [keyword, statusFilter, locale, errorText, initialId],
  );

  useEffect(() => {
    void loadList(false);
    return () => {
      listGeneration.current += 1;
    };
  }, [loadList]);

  // The selected ticket ---------------------------------------------------------
  const loadDetail = useCallback(
    async (id: number) => {
      detailGeneration.current += 1;
      const mine = detailGeneration.current;
      setDetailLoading(true);
      setDetailError('');
      setTicket(null);
      setMessages([]);
      setMessageCursor(null);
      setMessageHasMore(false);
      try {
        const [detail, page] = await Promise.all([getFeedbackDetail(id, locale), listFeedbackMessages(id, undefined, locale)]);
        if (detailGeneration.current !== mine) return;
        if (!detail || !page) throw hostRequired();
        setTicket(detail);
        setMessages(page.items);
        setMessageCursor(page.lastId ?? null);
        setMessageHasMore(page.hasMore);
      } catch (failure) {
        if (detailGeneration.current === mine) setDetailError(errorText(failure, 'feedbackDesktop.detailFailed'));
      } finally {
        if (detailGeneration.current === mine) setDetailLoading(false);
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [locale, errorText],
  );

  useEffect(() => {
    if (mode !== 'list' || selectedId === null) return undefined;
    void loadDetail(selectedId);
    return () => {
      detailGeneration.current += 1;
    };
  }, [mode, selectedId, loadDetail]);

  const loadMoreMessages = async () => {
    const now = live.current;
    if (!now.ticket || now.messageCursor === null || !now.messageHasMore || now.loadingMore) return;
    const mine = detailGeneration.current;
    const ticketId = now.ticket.id;
    setLoadingMore(true);
    try {
      const page = await listFeedbackMessages(ticketId, now.messageCursor, locale);
      if (detailGeneration.current !== mine || live.current.selectedId !== ticketId) return;
      if (!page) throw hostRequired();
      const known = new Set(live.current.messages.map((m) => m.id));
      setMessages([...live.current.messages, ...page.items.filter((m) => !known.has(m.id))]);
      setMessageCursor(page.lastId ?? null);
      setMessageHasMore(page.hasMore);
    } catch (failure) {
      if (detailGeneration.current === mine) setDetailError(errorText(failure, 'feedbackDesktop.detailFailed'));
    } finally {
      setLoadingMore(false);
    }
  };

  // Screenshots -----------------------------------------------------------------
  const addImage = async (target: 'form' | 'reply') => {
    const staged = target === 'form' ? newImages : replyImages;
    if (staged.length >= MAX_IMAGES) {
      setDetailError(t('feedback:maxImagesReached', { max: MAX_IMAGES }));
      return;
    }
    setUploading(true);
    try {
      const answer = await uploadFeedbackImage(locale);
      if (answer && answer.handle !== null && answer.previewDataUrl) {
        const image = { handle: answer.handle, previewDataUrl: answer.previewDataUrl };
        (target === 'form' ? setNewImages : setReplyImages)((list) => [...list, image]);
      }
    } catch (failure) {
      const refusal = SCREENSHOT_FAILURE_TEXTS[failureText(failure).trim()];
      setDetailError(refusal ? t(refusal) : errorText(failure, 'feedbackDesktop.uploadFailed'));
    } finally {
      setUploading(false);
    }
  };
  const discard = (handle: number) => {
    discardFeedbackUpload(handle).then(
      () => undefined,
      () => undefined,
    );
  };
  const removeImage = (target: 'form' | 'reply', handle: number) => {
    (target === 'form' ? setNewImages : setReplyImages)((list) => list.filter((image) => image.handle !== handle));
    discard(handle);
  };

  // The new ticket --------------------------------------------------------------
  const openForm = () => {
    setMode('create');
    setDetailError('');
  };
  const cancelForm = () => {
    for (const image of newImages) discard(image.handle);
    setNewImages([]);
    setDetailError('');
    setMode('list');
  };
  const submitTicket = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    const problem = ticketDraftProblem({ title: newTitle, description: newDescription, contact: newContact });
    if (problem) {
      setDetailError(t(problem));
      return;
    }
    setSending(true);
    setDetailError('');
    try {
      const contact = newContact.trim();
      const created = await createFeedback(
        {
          feedbackType: newType,
          title: newTitle.trim(),
          description: newDescription.trim(),
          contact: contact === '' ? undefined : contact,
          uploadHandles: newImages.map((image) => image.handle),
        },
        locale,
      );
      if (!created) throw hostRequired();
      setNewType('bug');
      setNewTitle('');
      setNewDescription('');
      setNewContact('');
      setNewImages([]);
      setMode('list');
      setSelectedId(created.id);
      onNotify(t('feedback:submitSuccess'));
      void loadList(false);
    } catch (failure) {
      setDetailError(errorText(failure, 'feedback:submitFailed'));
    } finally {
      setSending(false);
    }
  };

  // Replies and deleting -------------------------------------------------------
  const closed = ticket?.status === CLOSED;
  const canSend = !!ticket && !closed && !sending && (replyText.trim() !== '' || replyImages.length > 0);
  const sendReply = async (event: FormEvent) => {
    event.preventDefault();
    if (!ticket || !canSend) return;
    const ticketId = ticket.id;
    setSending(true);
    setDetailError('');
    try {
      const content = replyText.trim();
      const message = await sendFeedbackMessage(
        ticketId,
        { content: content === '' ? undefined : content, uploadHandles: replyImages.map((image) => image.handle) },
        locale,
      );
      if (!message) throw hostRequired();
      setReplyText('');
      setReplyImages([]);
      if (!live.current.messages.some((m) => m.id === message.id)) setMessages((list) => [...list, message]);
      if (!live.current.messageHasMore) setMessageCursor(message.id);
      if (ticket.status === RESOLVED) {
        setTicket((current) => (current && current.id === ticketId ? { ...current, status: PROCESSING } : current));
        setTickets((list) => list.map((item) => (item.id === ticketId ? { ...item, status: PROCESSING } : item)));
      }
      onNotify(t('feedbackDesktop.sent'));
    } catch (failure) {
      setDetailError(errorText(failure, 'feedback:thread.sendFailed'));
    } finally {
      setSending(false);
    }
  };

  const removeTicket = async () => {
    if (!ticket || ticket.status !== PENDING || deleting) return;
    const confirmed = await confirmAction(t('feedback:confirmDeleteMessage'), { confirmLabel: deleteLabel(), danger: true });
    if (!confirmed) return;
    const ticketId = ticket.id;
    setDeleting(true);
    setDetailError('');
    try {
      await deleteFeedback(ticketId, locale);
      setTickets((list) => list.filter((item) => item.id !== ticketId));
      setSelectedId(null);
      setTicket(null);
      onNotify(t('feedback:deleteSuccess'));
      void loadList(false);
    } catch (failure) {
      setDetailError(errorText(failure, 'feedback:deleteFailed'));
    } finally {
      setDeleting(false);
    }
  };

  // Drawing ---------------------------------------------------------------------
  const typeLabel = (type: string) =>
    (FEEDBACK_TYPES as readonly string[]).includes(type) ? t(`feedback:types.${type}`) : type;
  const statusLabel = (status: number) => (STATUS_KEYS[status] ? t(STATUS_KEYS[status]) : String(status));
  const statusTag = (status: number) => (
    <span className="feedback-status" data-status={status}>
      {statusLabel(status)}
    </span>
  );
  const loadMoreButton = (onClick: () => void) => (
    <button type="button" className="feedback-load-more" disabled={loadingMore} onClick={onClick}>
      {loadingMore ? t('feedbackDesktop.loading') : t('record.loadMore')}
    </button>
  );
  const stagedList = (target: 'form' | 'reply', images: StagedImage[]) =>
    images.map((image) => (
      <span key={image.handle} className="feedback-staged">
        <img src={image.previewDataUrl} alt="" />
        <button
          type="button"
          aria-label={t('feedbackDesktop.removeImage')}
          title={t('feedbackDesktop.removeImage')}
          onClick={() => removeImage(target, image.handle)}
        >
          ×
        </button>
      </span>
    ));
  const tiles = (feedbackId: number, count: number, messageId: number | null) =>
    count > 0 ? (
      <div className="feedback-image-grid">
        {Array.from({ length: count }, (_, index) => (
          <FeedbackImageTile
            key={index}
            feedbackId={feedbackId}
            index={index}
            locale={locale}
            messageId={messageId}
            onPreview={setPreview}
          />
        ))}
      </div>
    ) : null;

  function form() {
    return (
      <form className="feedback-create" onSubmit={(event) => void submitTicket(event)} noValidate>
        <header className="feedback-create-header">
          <div>
            <span className="feedback-eyebrow">{t('feedbackDesktop.newTicket')}</span>
            <h3>{t('feedback:submitFeedback')}</h3>
          </div>
          <button type="button" className="dialog-close-x" aria-label={t('account.close')} title={t('account.close')} onClick={cancelForm}>
            ×
          </button>
        </header>
        <fieldset className="feedback-type-fieldset">
          <legend>{t('feedback:feedbackType')}</legend>
          <div className="feedback-type-grid">
            {FEEDBACK_TYPES.map((type) => (
              <button key={type} type="button" data-type={type} aria-pressed={newType === type} onClick={() => setNewType(type)}>
                <strong>{t(`feedback:types.${type}`)}</strong>
                <small>{t(`feedback:typeDescriptions.${type}`)}</small>
              </button>
            ))}
          </div>
        </fieldset>
        <label className="feedback-field">
          <span className="feedback-field-head">
            <span>{t('feedback:feedbackTitle')}</span>
            <small>
              {newTitle.length}/{TITLE_MAX}
            </small>
          </span>
          <input
            name="title"
            value={newTitle}
            maxLength={TITLE_MAX}
            required
            placeholder={t('feedback:titlePlaceholder')}
            onChange={(event) => setNewTitle(event.target.value)}
          />
        </label>
        <label className="feedback-field">
          <span className="feedback-field-head">
            <span>{t('feedback:feedbackDescription')}</span>
            <small>
              {newDescription.length}/{DESCRIPTION_MAX}
            </small>
          </span>
          <textarea
            name="description"
            rows={6}
            value={newDescription}
            maxLength={DESCRIPTION_MAX}
            minLength={10}
            required
            placeholder={t('feedback:descriptionPlaceholder')}
            onChange={(event) => setNewDescription(event.target.value)}
          />
        </label>
        <label className="feedback-field">
          <span className="feedback-field-head">
            <span>{t('feedback:contact')}</span>
          </span>
          <input
            name="contact"
            type="email"
            value={newContact}
            maxLength={CONTACT_MAX}
            placeholder={t('feedback:contactPlaceholder')}
            onChange={(event) => setNewContact(event.target.value)}
          />
          <small className="feedback-hint">{t('feedback:contactHint')}</small>
        </label>
        <div className="feedback-attachments">
          <span className="feedback-field-head">
            <span>{t('feedback:uploadImages')}</span>
          </span>
          <small className="feedback-hint">{t('feedback:uploadImagesTip')}</small>
          <div className="feedback-staged-list">
            {stagedList('form', newImages)}
            <button
              type="button"
              className="feedback-add-image"
              aria-label={t('feedback:uploadImages')}
              title={t('feedback:uploadImages')}
              disabled={newImages.length >= MAX_IMAGES || sending || uploading}
              onClick={() => void addImage('form')}
            >
              <LineIcon name="plus" size={20} />
            </button>
          </div>
        </div>
        <footer className="feedback-create-footer">
          <button type="button" className="secondary-button" onClick={cancelForm}>
            {t('feedbackDesktop.cancel')}
          </button>
          <button type="submit" className="primary-button" disabled={sending}>
            {sending ? t('feedbackDesktop.submitting') : t('feedback:submitFeedback')}
          </button>
        </footer>
      </form>
    );
  }

  function thread(current: FeedbackTicketData) {
    return (
      <div className="feedback-thread">
        <header className="feedback-thread-header">
          <span className="feedback-eyebrow">
            #{current.id} · {typeLabel(current.feedbackType)}
          </span>
          <h3>{current.title}</h3>
          <div className="feedback-thread-meta">
            <time dateTime={current.createdAt}>{formatMoment(current.createdAt, locale)}</time>
            {statusTag(current.status)}
          </div>
        </header>
        <div className="feedback-thread-scroll">
          <p className="feedback-thread-hint">{t('feedbackDesktop.threadHint')}</p>
          <div className="feedback-bubble feedback-bubble-user">
            <span className="feedback-bubble-head">
              {t('feedback:thread.you')} · {formatMoment(current.createdAt, locale)}
            </span>
            <p>{current.description}</p>
            {tiles(current.id, current.screenshotCount, null)}
          </div>
          {messages.map((message) => (
            <div key={message.id} className={`feedback-bubble feedback-bubble-${message.senderType}`} data-message-id={message.id}>
              <span className="feedback-bubble-head">
                {message.senderType === 'user'
                  ? t('feedback:thread.you')
                  : message.senderName || t('feedback:thread.admin')}{' '}
                · {formatMoment(message.createdAt, locale)}
              </span>
              {message.content ? <p>{message.content}</p> : null}
              {tiles(current.id, message.imageCount, message.id)}
            </div>
          ))}
          {messages.length === 0 && current.adminReply ? (
            <div className="feedback-bubble feedback-bubble-admin">
              <span className="feedback-bubble-head">{t('feedback:adminReply')}</span>
              <p>{current.adminReply}</p>
            </div>
          ) : null}
          {messageHasMore ? loadMoreButton(() => void loadMoreMessages()) : null}
        </div>
        <footer className="feedback-thread-footer">
          {current.status === PENDING ? (
            <button type="button" className="feedback-delete" disabled={deleting} onClick={() => void removeTicket()}>
              <LineIcon name="trash" size={15} />
              {t('feedbackDesktop.delete')}
            </button>
          ) : null}
          {current.status === RESOLVED ? <p className="feedback-thread-note">{t('feedback:thread.reopenHint')}</p> : null}
          {closed ? <p className="feedback-thread-note">{t('feedback:thread.closedHint')}</p> : null}
          <form className="feedback-reply" onSubmit={(event) => void sendReply(event)}>
            {replyImages.length > 0 ? <div className="feedback-reply-images">{stagedList('reply', replyImages)}</div> : null}
            <div className="feedback-reply-row">
              <button
                type="button"
                className="feedback-reply-image"
                aria-label={t('feedback:uploadImages')}
                title={t('feedback:uploadImages')}
                disabled={closed || sending || uploading || replyImages.length >= MAX_IMAGES}
                onClick={() => void addImage('reply')}
              >
                <LineIcon name="image" size={18} />
              </button>
              <textarea
                rows={2}
                value={replyText}
                maxLength={REPLY_MAX}
                disabled={closed}
                placeholder={closed ? t('feedback:thread.closedPlaceholder') : t('feedback:thread.inputPlaceholder')}
                aria-label={closed ? t('feedback:thread.closedPlaceholder') : t('feedback:thread.inputPlaceholder')}
                onChange={(event) => setReplyText(event.target.value)}
              />
              <button
                type="submit"
                className="feedback-send"
                aria-label={t('feedbackDesktop.send')}
                title={t('feedbackDesktop.send')}
                disabled={!canSend}
              >
                <LineIcon name="arrow" size={18} />
              </button>
            </div>
          </form>
        </footer>
      </div>
    );
  }

  function detail() {
    if (mode === 'create') return form();
    if (detailLoading) return <div className="feedback-empty">{t('feedbackDesktop.loading')}</div>;
    if (ticket) return thread(ticket);
    if (detailError && selectedId !== null) {
      return (
        <div className="feedback-empty">
          <button type="button" className="secondary-button" onClick={() => void loadDetail(selectedId)}>
            {t('feedbackDesktop.retry')}
          </button>
        </div>
      );
    }
    return (
      <div className="feedback-empty">
        <LineIcon name="messages" size={26} />
        <strong>{t('feedbackDesktop.selectTicket')}</strong>
        <p>{t('feedbackDesktop.selectHint')}</p>
      </div>
    );
  }

  function ticketList() {
    if (listLoading && tickets.length === 0) return <div className="feedback-empty">{t('feedbackDesktop.loading')}</div>;
    if (tickets.length === 0) {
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
        {tickets.map((item) => (
          <button
            key={item.id}
            type="button"
            className="feedback-ticket"
            data-ticket-id={item.id}
            aria-current={mode === 'list' && item.id === selectedId ? 'true' : undefined}
            onClick={() => {
              setMode('list');
              setSelectedId(item.id);
            }}
          >
            <span className="feedback-ticket-head">
              <span className="feedback-ticket-id">
                #{item.id} · {typeLabel(item.feedbackType)}
              </span>
              {statusTag(item.status)}
            </span>
            <strong>{item.title}</strong>
            <span className="feedback-ticket-description">{item.description}</span>
            <time dateTime={item.createdAt}>{formatMoment(item.createdAt, locale)}</time>
          </button>
        ))}
      </div>
    );
  }

  const filters: StatusFilter[] = ['all', 0, 1, 2, 3];
  return (
    <section className="feedback-center">
      <header className="feedback-center-header">
        <div>
          <span className="feedback-eyebrow">{t('feedbackDesktop.eyebrow')}</span>
          <h2>{t('feedback:myFeedback')}</h2>
          <p>{t('feedbackDesktop.description')}</p>
        </div>
        <button type="button" className="primary-button" onClick={openForm}>
          <LineIcon name="plus" size={16} />
          {t('feedback:submitFeedback')}
        </button>
      </header>
      <div className="feedback-center-layout">
        <div className="feedback-tickets">
          <form
            className="feedback-search"
            onSubmit={(event) => {
              event.preventDefault();
              setKeyword(searchDraft.trim());
            }}
          >
            <label>
              <LineIcon name="search" size={15} />
              <input
                type="search"
                value={searchDraft}
                placeholder={t('feedbackDesktop.search')}
                aria-label={t('feedbackDesktop.search')}
                onChange={(event) => setSearchDraft(event.target.value)}
              />
            </label>
            <button type="submit">{t('feedbackDesktop.searchAction')}</button>
          </form>
          <div className="feedback-filters">
            {filters.map((value) => (
              <button key={String(value)} type="button" aria-pressed={statusFilter === value} onClick={() => setStatusFilter(value)}>
                {value === 'all' ? t('feedbackDesktop.all') : statusLabel(value)}
              </button>
            ))}
          </div>
          <div className="feedback-list-heading">
            <strong>{t('feedbackDesktop.tickets')}</strong>
            <span className="feedback-count">
              {tickets.length}
              {listHasMore ? '+' : ''}
            </span>
            <button
              type="button"
              className="feedback-refresh"
              aria-label={t('feedbackDesktop.refresh')}
              title={t('feedbackDesktop.refresh')}
              disabled={listLoading}
              onClick={() => void loadList(false)}
            >
              <LineIcon name="refresh" size={15} />
            </button>
          </div>
          {listError ? (
            <p className="feedback-error" role="alert">
              {listError}
            </p>
          ) : null}
          {ticketList()}
          {listHasMore ? loadMoreButton(() => void loadList(true)) : null}
        </div>
        <div className="feedback-detail">
          {detailError ? (
            <p className="feedback-error" role="alert">
              {detailError}
            </p>
          ) : null}
          {detail()}
        </div>
      </div>
      {preview ? (
        <div
          className="feedback-preview"
          role="presentation"
          onClick={(event) => {
            if (event.target === event.currentTarget) setPreview('');
          }}
        >
          <button type="button" className="dialog-close-x" aria-label={t('account.close')} onClick={() => setPreview('')}>
            ×
          </button>
          <img src={preview} alt={t('feedback:screenshots')} />
        </div>
      ) : null}
    </section>
  );
}

export default FeedbackCenter;
