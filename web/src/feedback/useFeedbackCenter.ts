// The feedback center's state and commands: the user's tickets (searchable,
// filtered by status, paged), the open ticket with its conversation, the new
// ticket's form, the reply with its screenshots, and deleting a ticket that is
// still pending. Opening or refreshing reads the open ticket again, so what it
// offers follows its status as the server has it now.
import { useCallback, useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  createFeedback,
  deleteFeedback,
  discardFeedbackUpload,
  failureText as failureCodeText,
  getFeedbackDetail,
  listFeedback,
  listFeedbackMessages,
  sendFeedbackMessage,
  uploadFeedbackImage,
  type FeedbackMessageData,
  type FeedbackTicketData,
} from '../base/commands';
import { confirmAction, deleteLabel } from '../base/dialogs/confirm';
import { useEndLostSession, useFailureText } from '../base/failures/sessionFailure';
import { appendNew } from '../base/hooks/pagedList';
import { useBusyAction } from '../base/hooks/useBusyAction';
import { usePagedList } from '../base/hooks/usePagedList';
import { normalizeUiLocale } from '../base/i18n';
import type { FeedbackCenterProps } from '../base/workspaceProps';
import {
  CLOSED,
  LIST_PAGE,
  MAX_IMAGES,
  PENDING,
  PROCESSING,
  RESOLVED,
  SCREENSHOT_FAILURE_TEXTS,
  ticketDraftProblem,
  type FeedbackType,
} from './rules';

export type StatusFilter = 'all' | 0 | 1 | 2 | 3;
export interface StagedImage {
  handle: number;
  previewDataUrl: string;
}
export type Text = (key: string, options?: Record<string, unknown>) => string;

export function useFeedbackTexts() {
  const { t: translate, i18n } = useTranslation(['desktop', 'feedback']);
  const t: Text = useCallback((key, options) => String(translate(key, options ?? {})), [translate]);
  return { t, locale: normalizeUiLocale(i18n.resolvedLanguage ?? i18n.language) };
}

const toId = (value: number | string | null): number | null => {
  if (value === null || value === '') return null;
  const n = Number(value);
  return Number.isSafeInteger(n) ? n : null;
};

const discard = (handle: number) => {
  discardFeedbackUpload(handle).then(
    () => undefined,
    () => undefined,
  );
};

export function useFeedbackCenter({ initialFeedbackId, onNotify }: FeedbackCenterProps) {
  const { t, locale } = useFeedbackTexts();
  const initialId = toId(initialFeedbackId);
  const failureText = useFailureText();
  const errorText = (failure: unknown, fallbackKey: string) => failureText(failure, t(fallbackKey));
  const hostRequired = () => new Error(t('feedbackDesktop.hostRequired'));
  // A list shows its own failed load with a retry; a lost session still signs out.
  const signOutOnLostSession = useEndLostSession();

  const [statusFilter, setStatusFilter] = useState<StatusFilter>('all');
  const [searchDraft, setSearchDraft] = useState('');
  const [keyword, setKeyword] = useState('');
  const [selectedId, setSelectedId] = useState<number | null>(initialId);
  const [mode, setMode] = useState<'list' | 'create'>('list');
  // The failure of an action on the open ticket or the form (shown at their
  // buttons); a failed load is the list's or the conversation's own.
  const [detailError, setDetailError] = useState('');
  const [preview, setPreview] = useState('');
  // One run at a time: sending (a ticket or a reply), deleting, and staging a screenshot.
  const sending = useBusyAction();
  const deleting = useBusyAction();
  const uploading = useBusyAction();

  const query = (lastId?: number) => ({
    keyword: keyword === '' ? undefined : keyword,
    lastId,
    limit: LIST_PAGE,
    status: statusFilter === 'all' ? undefined : statusFilter,
  });
  const tickets = usePagedList<FeedbackTicketData>({
    inputs: JSON.stringify([keyword, statusFilter, locale]),
    first: async () => {
      const answer = await listFeedback(query(), locale);
      if (!answer) throw hostRequired();
      return { page: { items: answer.items, hasMore: answer.hasMore, cursor: answer.lastId ?? null } };
    },
    more: async (cursor) => {
      const answer = await listFeedback(query(cursor), locale);
      if (!answer) throw hostRequired();
      return { items: answer.items, hasMore: answer.hasMore, cursor: answer.lastId ?? null };
    },
    onFailure: signOutOnLostSession,
  });

  // Without a ticket to open, the first one listed opens.
  useEffect(() => {
    const first = tickets.items[0];
    if (initialId === null && selectedId === null && first) setSelectedId(first.id);
  }, [initialId, selectedId, tickets.items]);

  const openId = mode === 'list' ? selectedId : null;
  const detail = usePagedList<FeedbackMessageData, FeedbackTicketData>({
    inputs: JSON.stringify([openId, locale]),
    first:
      openId === null
        ? null
        : async () => {
            const [ticket, page] = await Promise.all([getFeedbackDetail(openId, locale), listFeedbackMessages(openId, undefined, locale)]);
            if (!ticket || !page) throw hostRequired();
            return { page: { items: page.items, hasMore: page.hasMore, cursor: page.lastId ?? null }, detail: ticket };
          },
    more: async (cursor) => {
      const page = await listFeedbackMessages(openId ?? 0, cursor, locale);
      if (!page) throw hostRequired();
      return { items: page.items, hasMore: page.hasMore, cursor: page.lastId ?? null };
    },
    onFailure: signOutOnLostSession,
  });
  const ticket = detail.detail ?? null;

  const reloadTicket = () => {
    setDetailError('');
    void detail.reload();
  };
  /** The list again, and the open ticket with it: its status, replies and actions as they are now. */
  const refresh = () => {
    void tickets.reload();
    if (openId !== null) reloadTicket();
  };
  const choose = (id: number) => {
    setMode('list');
    if (id === openId) reloadTicket();
    else {
      setDetailError('');
      setSelectedId(id);
    }
  };
  const applySearch = (event: FormEvent) => {
    event.preventDefault();
    setKeyword(searchDraft.trim());
  };

  // The new ticket ---------------------------------------------------------------
  const [newType, setNewType] = useState<FeedbackType>('bug');
  const [newTitle, setNewTitle] = useState('');
  const [newDescription, setNewDescription] = useState('');
  const [newContact, setNewContact] = useState('');
  const [newImages, setNewImages] = useState<StagedImage[]>([]);
  const [replyImages, setReplyImages] = useState<StagedImage[]>([]);
  const [replyText, setReplyText] = useState('');

  const addImage = async (target: 'form' | 'reply') => {
    const staged = target === 'form' ? newImages : replyImages;
    if (staged.length >= MAX_IMAGES) {
      setDetailError(t('feedback:maxImagesReached', { max: MAX_IMAGES }));
      return;
    }
    await uploading.run(
      async () => {
        const answer = await uploadFeedbackImage(locale);
        if (answer && answer.handle !== null && answer.previewDataUrl) {
          const image = { handle: answer.handle, previewDataUrl: answer.previewDataUrl };
          (target === 'form' ? setNewImages : setReplyImages)((list) => [...list, image]);
        }
      },
      (failure) => {
        // A picture the shell refuses says what is wrong with it.
        const refusal = SCREENSHOT_FAILURE_TEXTS[failureCodeText(failure).trim()];
        setDetailError(refusal ? t(refusal) : errorText(failure, 'feedbackDesktop.uploadFailed'));
      },
    );
  };
  const removeImage = (target: 'form' | 'reply', handle: number) => {
    (target === 'form' ? setNewImages : setReplyImages)((list) => list.filter((image) => image.handle !== handle));
    discard(handle);
  };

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
    if (sending.running()) return;
    const problem = ticketDraftProblem({ title: newTitle, description: newDescription, contact: newContact });
    if (problem) {
      setDetailError(t(problem));
      return;
    }
    await sending.run(
      async () => {
        setDetailError('');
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
        void tickets.reload();
      },
      (failure) => setDetailError(errorText(failure, 'feedback:submitFailed')),
    );
  };

  // Replies and deleting -------------------------------------------------------
  const closed = ticket?.status === CLOSED;
  const canSend = !!ticket && !closed && !sending.busy && (replyText.trim() !== '' || replyImages.length > 0);
  const sendReply = async (event: FormEvent) => {
    event.preventDefault();
    if (!ticket || !canSend) return;
    const ticketId = ticket.id;
    const reopens = ticket.status === RESOLVED;
    await sending.run(
      async () => {
        setDetailError('');
        const content = replyText.trim();
        const message = await sendFeedbackMessage(
          ticketId,
          { content: content === '' ? undefined : content, uploadHandles: replyImages.map((image) => image.handle) },
          locale,
        );
        if (!message) throw hostRequired();
        setReplyText('');
        setReplyImages([]);
        detail.edit((list) => appendNew(list, [message]));
        if (reopens) {
          detail.editDetail((current) => (current && current.id === ticketId ? { ...current, status: PROCESSING } : current));
          tickets.edit((list) => list.map((item) => (item.id === ticketId ? { ...item, status: PROCESSING } : item)));
        }
        onNotify(t('feedbackDesktop.sent'));
      },
      (failure) => setDetailError(errorText(failure, 'feedback:thread.sendFailed')),
    );
  };

  const removeTicket = async () => {
    if (!ticket || ticket.status !== PENDING || deleting.running()) return;
    const confirmed = await confirmAction(t('feedback:confirmDeleteMessage'), { confirmLabel: deleteLabel(), danger: true });
    if (!confirmed) return;
    const ticketId = ticket.id;
    await deleting.run(
      async () => {
        setDetailError('');
        await deleteFeedback(ticketId, locale);
        tickets.edit((list) => list.filter((item) => item.id !== ticketId));
        setSelectedId(null);
        onNotify(t('feedback:deleteSuccess'));
        void tickets.reload();
      },
      (failure) => {
        setDetailError(errorText(failure, 'feedback:deleteFailed'));
        // A ticket the server would not delete has moved on: show it as it is now.
        void detail.reload();
      },
    );
  };

  return {
    t,
    locale,
    tickets,
    statusFilter,
    setStatusFilter,
    searchDraft,
    setSearchDraft,
    applySearch,
    refresh,
    choose,
    mode,
    selectedId,
    detail,
    ticket,
    detailError,
    reloadTicket,
    preview,
    setPreview,
    form: {
      type: newType,
      setType: setNewType,
      title: newTitle,
      setTitle: setNewTitle,
      description: newDescription,
      setDescription: setNewDescription,
      contact: newContact,
      setContact: setNewContact,
      images: newImages,
    },
    reply: { text: replyText, setText: setReplyText, images: replyImages },
    openForm,
    cancelForm,
    submitTicket,
    addImage,
    removeImage,
    closed,
    canSend,
    sendReply,
    removeTicket,
    sending: sending.busy,
    deleting: deleting.busy,
    uploading: uploading.busy,
  };
}

export type FeedbackCenterState = ReturnType<typeof useFeedbackCenter>;
