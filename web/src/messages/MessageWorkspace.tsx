// The message workspace: the signed-in user's notifications of the four
// categories in one inbox, 24 a page, with unread badges per category, read
// marks, and a detail pane whose button opens the report or the feedback
// ticket a notification is about. Its counts go to the frame, which shows
// the total on the rail.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  getNotificationUnreadCounts,
  listNotifications,
  markAllNotificationsRead,
  markNotificationRead,
  matchesErrorCode,
  type NotificationItemData,
} from '../base/commands';
import { NOTIFICATION_CATEGORIES, type NotificationCategory } from '../base/commands/constantLists';
import { failureMessage } from '../base/failures/failureMessage';
import { normalizeUiLocale } from '../base/i18n';
import { LineIcon } from '../base/icons/LineIcon';
import type { MessageWorkspaceProps } from '../base/workspaceProps';
import {
  afterAllRead,
  afterOneRead,
  badgeText,
  countsOf,
  filterNotifications,
  mergeNotifications,
  PAGE_SIZE,
  reportLinkOf,
  unreadOf,
  ZERO_COUNTS,
  type CategoryFilter,
  type UnreadCounts,
} from './model';
import './messages.css';

const CATEGORY_ICON: Record<NotificationCategory, string> = {
  system: 'settings',
  feedback: 'messages',
  like: 'heart',
  comment: 'messages',
};

// A bare error code is for the console, never for the inbox.
const BARE_CODE = /^[A-Z][A-Z0-9_]*$/;

export function formatMoment(text: string, locale: string): string {
  const moment = new Date(text);
  if (Number.isNaN(moment.getTime())) return text;
  try {
    return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(moment);
  } catch {
    return text;
  }
}

export function MessageWorkspace({
  hasSession,
  onNotify,
  onOpenReport,
  onOpenFeedback,
  onRequireAuth,
  onSessionExpired,
  onUnreadCountChange,
}: MessageWorkspaceProps) {
  const { t: translate, i18n } = useTranslation(['desktop', 'message']);
  const t = useCallback((key: string, options?: Record<string, unknown>) => String(translate(key, options ?? {})), [translate]);
  const locale = normalizeUiLocale(i18n.resolvedLanguage ?? i18n.language);

  const [category, setCategory] = useState<CategoryFilter>('all');
  const [counts, setCounts] = useState<UnreadCounts>(ZERO_COUNTS);
  const [items, setItems] = useState<NotificationItemData[]>([]);
  const [cursor, setCursor] = useState<string | null>(null);
  const [hasMore, setHasMore] = useState(false);
  const [selected, setSelected] = useState('');
  const [search, setSearch] = useState('');
  const [unreadOnly, setUnreadOnly] = useState(false);
  const [error, setError] = useState('');
  const [loading, setLoading] = useState(false);
  const [loadingMore, setLoadingMore] = useState(false);
  const [markingAll, setMarkingAll] = useState(false);
  const generation = useRef(0);
  const marks = useRef(new Set<string>());

  // The latest values and callbacks, for answers that arrive later.
  const live = useRef({ items, cursor, selected, category, unreadOnly, locale, hasSession });
  live.current = { items, cursor, selected, category, unreadOnly, locale, hasSession };
  const handlers = useRef({ onNotify, onSessionExpired, onUnreadCountChange, t });
  handlers.current = { onNotify, onSessionExpired, onUnreadCountChange, t };

  // The counts as last set, ahead of the next render: two read marks that
  // answer in one turn each lower what the other left.
  const countsNow = useRef<UnreadCounts>(ZERO_COUNTS);
  const applyCounts = useCallback((next: UnreadCounts) => {
    countsNow.current = next;
    setCounts(next);
    handlers.current.onUnreadCountChange(next.total);
  }, []);

  const errorText = useCallback((failure: unknown, fallbackKey: string): string => {
    const h = handlers.current;
    if (matchesErrorCode(failure, 'AUTH_EXPIRED')) {
      h.onSessionExpired();
      return h.t('record.sessionExpired');
    }
    if (matchesErrorCode(failure, 'AUTH_SESSION_CHANGED')) return h.t('record.sessionChanged');
    const raw = failure instanceof Error ? failure.message : String(failure ?? '');
    if (BARE_CODE.test(raw.trim())) return h.t(fallbackKey);
    return failureMessage(failure, h.t(fallbackKey), { t: h.t });
  }, []);

  const load = useCallback(
    async (more: boolean) => {
      const now = live.current;
      if (!now.hasSession) return;
      generation.current += 1;
      const mine = generation.current;
      if (more) setLoadingMore(true);
      else setLoading(true);
      setError('');
      try {
        const [page, answer] = await Promise.all([
          listNotifications({
            category: now.category === 'all' ? undefined : now.category,
            cursor: more ? now.cursor ?? undefined : undefined,
            limit: PAGE_SIZE,
            locale: now.locale,
            unreadOnly: now.unreadOnly,
          }),
          more ? Promise.resolve(undefined) : getNotificationUnreadCounts(now.locale),
        ]);
        if (generation.current !== mine) return;
        if (!page) throw new Error(handlers.current.t('messages.desktopHostRequired'));
        const next = more ? mergeNotifications(live.current.items, page.items) : page.items;
        setItems(next);
        setCursor(page.cursor ?? null);
        setHasMore(page.hasMore);
        const keep = more && next.some((item) => item.uuid === live.current.selected);
        if (!keep) setSelected(next[0]?.uuid ?? '');
        if (answer) applyCounts(countsOf(answer));
      } catch (failure) {
        if (generation.current !== mine) return;
        setItems([]);
        setSelected('');
        setCursor(null);
        setHasMore(false);
        applyCounts(ZERO_COUNTS);
        setError(errorText(failure, 'messages.loadFailed'));
      } finally {
        if (generation.current === mine) {
          setLoading(false);
          setLoadingMore(false);
        }
      }
    },
    [applyCounts, errorText],
  );

  useEffect(() => {
    if (hasSession) {
      void load(false);
      return;
    }
    generation.current += 1;
    setItems([]);
    setSelected('');
    setCursor(null);
    setHasMore(false);
    setError('');
    setLoading(false);
    setLoadingMore(false);
    applyCounts(ZERO_COUNTS);
  }, [hasSession, category, locale, unreadOnly, load, applyCounts]);

  const open = useCallback(
    async (item: NotificationItemData) => {
      setSelected(item.uuid);
      if (item.isRead) return;
      const mine = generation.current;
      const key = `${mine}:${item.uuid}`;
      if (marks.current.has(key)) return;
      marks.current.add(key);
      try {
        await markNotificationRead(live.current.locale, item.uuid);
        if (generation.current !== mine) return;
        if (live.current.unreadOnly) {
          setItems((list) => list.filter((i) => i.uuid !== item.uuid));
        } else {
          const readAt = new Date().toISOString();
          setItems((list) => list.map((i) => (i.uuid === item.uuid ? { ...i, isRead: true, readAt } : i)));
        }
        applyCounts(afterOneRead(countsNow.current, item.category));
      } catch (failure) {
        if (generation.current !== mine) return;
        setError(errorText(failure, 'messages.readFailed'));
        getNotificationUnreadCounts(live.current.locale).then(
          (answer) => {
            if (answer && generation.current === mine) applyCounts(countsOf(answer));
          },
          () => undefined,
        );
      } finally {
        marks.current.delete(key);
      }
    },
    [applyCounts, errorText],
  );

  const markAll = useCallback(async () => {
    const now = live.current;
    if (markingAll || unreadOf(countsNow.current, now.category) === 0) return;
    setMarkingAll(true);
    const mine = generation.current;
    setError('');
    try {
      await markAllNotificationsRead(now.category === 'all' ? undefined : now.category, now.locale);
      if (generation.current !== mine) return;
      const readAt = new Date().toISOString();
      setItems((list) =>
        list.map((i) => (!i.isRead && (now.category === 'all' || i.category === now.category) ? { ...i, isRead: true, readAt } : i)),
      );
      applyCounts(afterAllRead(countsNow.current, now.category));
      handlers.current.onNotify(handlers.current.t('messages.markedAllSuccess'));
      if (live.current.unreadOnly) void load(false);
    } catch (failure) {
      if (generation.current !== mine) return;
      await load(false);
      if (generation.current === mine + 1) setError(errorText(failure, 'messages.markAllFailed'));
    } finally {
      setMarkingAll(false);
    }
  }, [applyCounts, errorText, load, markingAll]);

  const filtered = useMemo(() => filterNotifications(items, search), [items, search]);
  const current = filtered.find((item) => item.uuid === selected) ?? filtered[0] ?? null;
  const searching = search.trim() !== '';

  if (!hasSession) {
    return (
      <section className="message-workspace message-guest">
        <div className="message-guest-card">
          <LineIcon name="messages" size={31} />
          <span className="message-eyebrow">{t('message:navigation.tabLabel')}</span>
          <h1>{t('messages.signInTitle')}</h1>
          <p>{t('messages.signInDescription')}</p>
          <button type="button" className="primary-button" onClick={onRequireAuth}>
            {t('auth.form.signIn')}
          </button>
        </div>
      </section>
    );
  }

  const categoryLabel = (c: string) =>
    (NOTIFICATION_CATEGORIES as readonly string[]).includes(c) ? t(`message:types.${c}`) : c;
  const iconOf = (c: string) => CATEGORY_ICON[c as NotificationCategory] ?? 'messages';
  const heading = (item: NotificationItemData) => item.title || categoryLabel(item.category);
  const body = (item: NotificationItemData) => item.content || t('messages.noBody');
  const badge = (value: number) => {
    const text = badgeText(value);
    return text ? <span className="message-badge">{text}</span> : null;
  };
  const categoryButton = (value: CategoryFilter, icon: string, label: string, unread: number) => (
    <button
      key={value}
      type="button"
      className="message-category"
      data-category={value}
      aria-current={category === value ? 'page' : undefined}
      onClick={() => setCategory(value)}
    >
      <LineIcon name={icon} size={17} />
      <span className="message-category-label">{label}</span>
      {badge(unread)}
    </button>
  );

  function inboxBody() {
    if (error) {
      return (
        <div className="message-error" role="alert">
          <span className="message-error-mark" aria-hidden="true">
            !
          </span>
          <p>{error}</p>
          <button type="button" className="secondary-button" onClick={() => void load(false)}>
            {t('messages.retry')}
          </button>
        </div>
      );
    }
    if (loading && items.length === 0) return <div className="message-loading">{t('messages.loading')}</div>;
    if (filtered.length === 0) {
      const title = searching || hasMore ? t('messages.noResults') : t('message:noMessages');
      const text = searching
        ? t('messages.noResultsDescription')
        : hasMore
          ? t('messages.emptyPage')
          : t('messages.emptyDescription');
      return (
        <div className="message-empty">
          <LineIcon name={searching ? 'search' : 'mail'} size={24} />
          <h3>{title}</h3>
          <p>{text}</p>
        </div>
      );
    }
    return (
      <div className="message-list">
        {filtered.map((item) => (
          <button
            key={item.uuid}
            type="button"
            className="message-list-item"
            aria-current={current?.uuid === item.uuid ? 'true' : undefined}
            data-read={item.isRead ? 'true' : 'false'}
            data-uuid={item.uuid}
            onClick={() => void open(item)}
          >
            <span className="message-list-icon" data-category={item.category}>
              <LineIcon name={iconOf(item.category)} size={17} />
              {item.isRead ? null : <span className="message-unread-dot" />}
            </span>
            <span className="message-list-copy">
              <strong>{heading(item)}</strong>
              <span className="message-list-body">{body(item)}</span>
              <time dateTime={item.createdAt}>{formatMoment(item.createdAt, locale)}</time>
            </span>
            <LineIcon name="arrow" size={16} />
          </button>
        ))}
      </div>
    );
  }

  function action(item: NotificationItemData) {
    const report = reportLinkOf(item);
    if (report) {
      return (
        <button type="button" className="message-primary-action primary-button" onClick={() => onOpenReport(report)}>
          <LineIcon name="reports" size={17} />
          {t('message:actions.viewReport')}
        </button>
      );
    }
    if (item.actionKind === 'feedback' && item.actionRefId !== null && item.actionRefId !== undefined) {
      const ticket = item.actionRefId;
      return (
        <button type="button" className="message-primary-action primary-button" onClick={() => onOpenFeedback(ticket)}>
          <LineIcon name="messages" size={17} />
          {t('message:actions.viewFeedback')}
        </button>
      );
    }
    return null;
  }

  const selectedUnread = unreadOf(counts, category);
  return (
    <section className="message-workspace">
      <header className="message-header">
        <div className="message-heading">
          <LineIcon name="messages" size={25} />
          <div>
            <span className="message-eyebrow">{t('messages.eyebrow')}</span>
            <h1>{t('message:title')}</h1>
            <p>{t('messages.description')}</p>
          </div>
        </div>
        <div className="message-header-actions">
          <div className="message-total">
            <small>{t('messages.unread')}</small>
            <strong>{counts.total}</strong>
          </div>
          <button type="button" className="secondary-button" disabled={loading} onClick={() => void load(false)}>
            <LineIcon name="refresh" size={16} />
            {loading ? t('messages.refreshing') : t('messages.refresh')}
          </button>
          <button
            type="button"
            className="secondary-button message-mark-all"
            disabled={markingAll || selectedUnread === 0}
            onClick={() => void markAll()}
          >
            <LineIcon name="check" size={16} />
            {markingAll ? t('messages.markingAll') : t('message:clearUnread')}
          </button>
        </div>
      </header>
      <div className="message-layout">
        <aside className="message-categories">
          <h2>{t('messages.categories')}</h2>
          <nav aria-label={t('messages.categoryAria')}>
            {categoryButton('all', 'messages', t('messages.category.all'), counts.total)}
            {NOTIFICATION_CATEGORIES.map((c) => categoryButton(c, CATEGORY_ICON[c], categoryLabel(c), counts.byCategory[c]))}
          </nav>
          <div className="message-private-note">
            <LineIcon name="lock" size={16} />
            <strong>{t('message:types.privateMessage')}</strong>
            <p>{t('messages.privateUnavailable')}</p>
          </div>
        </aside>
        <div className="message-inbox">
          <div className="message-toolbar">
            <label className="message-search">
              <LineIcon name="search" size={16} />
              <input
                type="search"
                value={search}
                placeholder={t('messages.search')}
                aria-label={t('messages.search')}
                onChange={(event) => setSearch(event.target.value)}
              />
            </label>
            <button
              type="button"
              className="message-unread-toggle"
              aria-pressed={unreadOnly}
              onClick={() => setUnreadOnly((on) => !on)}
            >
              {t('message:unreadMessages')}
            </button>
          </div>
          <p className="message-page-note">
            <LineIcon name="cloud" size={15} />
            <span>{t('messages.synced')}</span>
          </p>
          {inboxBody()}
          {hasMore && !searching && !error ? (
            <footer className="message-pagination">
              <button type="button" className="secondary-button" disabled={loadingMore} onClick={() => void load(true)}>
                {loadingMore ? t('messages.loadingMore') : t('messages.loadMore')}
              </button>
            </footer>
          ) : null}
        </div>
        <div className="message-detail">
          {current ? (
            <article>
              <header className="message-detail-header">
                <span className="message-detail-icon" data-category={current.category}>
                  <LineIcon name={iconOf(current.category)} size={20} />
                </span>
                <span className="message-eyebrow">{categoryLabel(current.category)}</span>
                <time dateTime={current.createdAt}>{formatMoment(current.createdAt, locale)}</time>
                <span className="message-read-state" data-read={current.isRead ? 'true' : 'false'}>
                  {current.isRead ? t('messages.read') : t('messages.unread')}
                </span>
              </header>
              <h2>{heading(current)}</h2>
              <div className="message-detail-body">{body(current)}</div>
              {current.eventKey ? <code className="message-event-key">{current.eventKey}</code> : null}
              {action(current)}
              <footer className="message-detail-footer">
                <LineIcon name="lock" size={15} />
                <span>{t('messages.serverContentNote')}</span>
              </footer>
            </article>
          ) : (
            <div className="message-detail-empty">
              <LineIcon name="mail" size={28} />
              <h2>{t('messages.selectTitle')}</h2>
              <p>{t('messages.selectDescription')}</p>
            </div>
          )}
        </div>
      </div>
    </section>
  );
}

export default MessageWorkspace;
