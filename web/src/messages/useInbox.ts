// The inbox's state and commands: the notifications of the chosen category
// page by page with the unread counts, the selected one, read marks one by
// one or all at once, and the counts passed on to the frame. A failed load
// keeps what was listed and the counts as last known, and says so.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  getNotificationUnreadCounts,
  listNotifications,
  markAllNotificationsRead,
  markNotificationRead,
  type NotificationItemData,
  type NotificationUnreadCountsData,
} from '../base/commands';
import { useEndLostSession, useFailureText } from '../base/failures/sessionFailure';
import { useBusyAction } from '../base/hooks/useBusyAction';
import { usePagedList } from '../base/hooks/usePagedList';
import { useSession } from '../base/session/session';
import type { MessageWorkspaceProps } from '../base/workspaceProps';
import { afterAllRead, afterOneRead, countsOf, mergeNotifications, PAGE_SIZE, unreadOf, ZERO_COUNTS, type CategoryFilter, type UnreadCounts } from './model';

type Text = (key: string, options?: Record<string, unknown>) => string;

export function useInbox(props: MessageWorkspaceProps, t: Text, locale: string) {
  const { hasSession } = useSession();
  const [category, setCategory] = useState<CategoryFilter>('all');
  const [counts, setCounts] = useState<UnreadCounts>(ZERO_COUNTS);
  const [unreadOnly, setUnreadOnly] = useState(false);
  // The failure of a read mark; a failed load is the list's own (`inbox.failed`).
  const [actionError, setActionError] = useState('');
  const markingAll = useBusyAction();
  const marks = useRef(new Set<string>());
  const handlers = useRef(props);
  handlers.current = props;
  const failureText = useFailureText();
  const endLostSession = useEndLostSession();
  const errorText = useCallback((failure: unknown, fallbackKey: string) => failureText(failure, t(fallbackKey)), [failureText, t]);
  // Moves on with every load of the first page: a read mark answered after one is dropped.
  const era = useRef(0);

  // The counts as last set, ahead of the next render: two read marks that
  // answer in one turn each lower what the other left.
  const countsNow = useRef<UnreadCounts>(ZERO_COUNTS);
  const applyCounts = useCallback((next: UnreadCounts) => {
    countsNow.current = next;
    setCounts(next);
    handlers.current.onUnreadCountChange(next.total);
  }, []);

  const query = (cursor?: string) => ({
    category: category === 'all' ? undefined : category,
    cursor,
    limit: PAGE_SIZE,
    locale,
    unreadOnly,
  });
  const noHost = () => new Error(t('messages.desktopHostRequired'));
  const inbox = usePagedList<NotificationItemData, NotificationUnreadCountsData | undefined, string, string>({
    inputs: JSON.stringify([category, locale, unreadOnly]),
    first: hasSession
      ? async () => {
          const [page, answer] = await Promise.all([listNotifications(query()), getNotificationUnreadCounts(locale)]);
          if (!page) throw noHost();
          return { page: { items: page.items, hasMore: page.hasMore, cursor: page.cursor ?? null }, detail: answer };
        }
      : null,
    more: async (cursor) => {
      const page = await listNotifications(query(cursor));
      if (!page) throw noHost();
      return { items: page.items, hasMore: page.hasMore, cursor: page.cursor ?? null };
    },
    keyOf: (item) => item.uuid,
    merge: mergeNotifications,
    autoSelect: true,
    // The inbox shows its failure in its own place; a lost session signs out.
    onFailure: endLostSession,
  });
  const { detail: freshCounts, reload } = inbox;

  useEffect(() => {
    era.current += 1;
    setActionError('');
    if (!hasSession) applyCounts(ZERO_COUNTS);
  }, [hasSession, category, locale, unreadOnly, applyCounts]);
  // The counts that came with the first page.
  useEffect(() => {
    if (freshCounts) applyCounts(countsOf(freshCounts));
  }, [freshCounts, applyCounts]);

  const refresh = useCallback(async () => {
    era.current += 1;
    setActionError('');
    await reload();
  }, [reload]);

  const open = useCallback(
    async (item: NotificationItemData) => {
      inbox.select(item.uuid);
      if (item.isRead) return;
      const mine = era.current;
      const key = `${mine}:${item.uuid}`;
      if (marks.current.has(key)) return;
      marks.current.add(key);
      try {
        await markNotificationRead(locale, item.uuid);
        if (era.current !== mine) return;
        if (unreadOnly) inbox.edit((list) => list.filter((i) => i.uuid !== item.uuid));
        else {
          const readAt = new Date().toISOString();
          inbox.edit((list) => list.map((i) => (i.uuid === item.uuid ? { ...i, isRead: true, readAt } : i)));
        }
        applyCounts(afterOneRead(countsNow.current, item.category));
      } catch (failure) {
        if (era.current !== mine) return;
        setActionError(errorText(failure, 'messages.readFailed'));
        getNotificationUnreadCounts(locale).then(
          (answer) => {
            if (answer && era.current === mine) applyCounts(countsOf(answer));
          },
          () => undefined,
        );
      } finally {
        marks.current.delete(key);
      }
    },
    [applyCounts, errorText, inbox, locale, unreadOnly],
  );

  const markAll = async () => {
    if (unreadOf(countsNow.current, category) === 0) return;
    const mine = era.current;
    await markingAll.run(
      async () => {
        setActionError('');
        await markAllNotificationsRead(category === 'all' ? undefined : category, locale);
        if (era.current !== mine) return;
        const readAt = new Date().toISOString();
        inbox.edit((list) =>
          list.map((i) => (!i.isRead && (category === 'all' || i.category === category) ? { ...i, isRead: true, readAt } : i)),
        );
        applyCounts(afterAllRead(countsNow.current, category));
        handlers.current.onNotify(t('messages.markedAllSuccess'));
        if (unreadOnly) void refresh();
      },
      async (failure) => {
        if (era.current !== mine) return;
        await refresh();
        setActionError(errorText(failure, 'messages.markAllFailed'));
      },
    );
  };

  return {
    category,
    setCategory,
    counts,
    unreadOnly,
    setUnreadOnly,
    inbox,
    actionError,
    refresh,
    open,
    markAll,
    markingAll: markingAll.busy,
  };
}
