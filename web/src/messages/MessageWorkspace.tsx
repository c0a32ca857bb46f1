// The message workspace: the signed-in user's notifications of the four
// categories in one inbox, 24 a page, with unread badges per category, read
// marks, and a detail pane whose button opens the report or the feedback
// ticket a notification is about. Its counts go to the frame, which shows
// the total on the rail.
import { memo, useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { NotificationItemData } from '../base/commands';
import { NOTIFICATION_CATEGORIES, type NotificationCategory } from '../base/commands/constantLists';
import { formatMoment } from '../base/dates/localDates';
import { normalizeUiLocale } from '../base/i18n';
import { ActionFailure } from '../base/failures/ActionFailure';
import { ListFailure } from '../base/failures/ListFailure';
import { LineIcon } from '../base/icons/LineIcon';
import { WindowedList } from '../base/lists/WindowedList';
import { useSession } from '../base/session/session';
import type { MessageWorkspaceProps } from '../base/workspaceProps';
import { badgeText, filterNotifications, reportLinkOf, unreadOf, type CategoryFilter } from './model';
import { useInbox } from './useInbox';
import './messages.css';

const CATEGORY_ICON: Record<NotificationCategory, string> = {
  system: 'settings',
  feedback: 'messages',
  like: 'heart',
  comment: 'messages',
};

type Text = (key: string, options?: Record<string, unknown>) => string;

const iconOf = (c: string) => CATEGORY_ICON[c as NotificationCategory] ?? 'messages';
const headingOf = (item: NotificationItemData, categoryLabel: (c: string) => string) => item.title || categoryLabel(item.category);
const bodyOf = (item: NotificationItemData, t: Text) => item.content || t('messages.noBody');
const notificationKey = (item: NotificationItemData) => item.uuid;

/** A row's height (the 2px above and below its button included) until one has been drawn and measured, and the space between two. */
const ROW_HEIGHT_GUESS = 95;
const ROW_GAP = 0;

interface MessageRowProps {
  item: NotificationItemData;
  current: boolean;
  t: Text;
  locale: string;
  categoryLabel: (category: string) => string;
  onOpen: (item: NotificationItemData) => void;
}

// A row is drawn again only when its notification, its selection or the
// language changes: with a thousand listed, a further page or a read mark
// draws the rows it touches, not the whole inbox.
const MessageRow = memo(function MessageRow({ item, current, t, locale, categoryLabel, onOpen }: MessageRowProps) {
  return (
    <button
      type="button"
      className="message-list-item"
      aria-current={current ? 'true' : undefined}
      data-read={item.isRead ? 'true' : 'false'}
      data-uuid={item.uuid}
      onClick={() => onOpen(item)}
    >
      <span className="message-list-icon" data-category={item.category}>
        <LineIcon name={iconOf(item.category)} size={17} />
        {item.isRead ? null : <span className="message-unread-dot" />}
      </span>
      <span className="message-list-copy">
        <strong>{headingOf(item, categoryLabel)}</strong>
        <span className="message-list-body">{bodyOf(item, t)}</span>
        <time dateTime={item.createdAt}>{formatMoment(item.createdAt, locale)}</time>
      </span>
      <LineIcon name="arrow" size={16} />
    </button>
  );
});

export function MessageWorkspace(props: MessageWorkspaceProps) {
  const { onOpenReport, onOpenFeedback } = props;
  const { hasSession, requireSignIn } = useSession();
  const { t: translate, i18n } = useTranslation(['desktop', 'message']);
  const t = useCallback((key: string, options?: Record<string, unknown>) => String(translate(key, options ?? {})), [translate]);
  const locale = normalizeUiLocale(i18n.resolvedLanguage ?? i18n.language);
  const { category, setCategory, counts, unreadOnly, setUnreadOnly, inbox, actionError, refresh, open, markAll, markingAll } =
    useInbox(props, t, locale);
  const [search, setSearch] = useState('');

  const categoryLabel = useCallback(
    (c: string) => ((NOTIFICATION_CATEGORIES as readonly string[]).includes(c) ? t(`message:types.${c}`) : c),
    [t],
  );
  const items = inbox.items;
  const { hasMore, loading, loadingMore } = inbox;
  // The search finds what the inbox shows, the category's name in the window's language too.
  const filtered = useMemo(() => filterNotifications(items, search, (item) => categoryLabel(item.category)), [items, search, categoryLabel]);
  const current = filtered.find((item) => item.uuid === inbox.selectedId) ?? filtered[0] ?? null;
  const searching = search.trim() !== '';

  // Rows are drawn again only when what they show changes, so their click goes through here to the latest `open`.
  const openRef = useRef(open);
  openRef.current = open;
  const openItem = useCallback((item: NotificationItemData) => void openRef.current(item), []);

  if (!hasSession) {
    return (
      <section className="message-workspace message-guest">
        <div className="message-guest-card">
          <LineIcon name="messages" size={31} />
          <span className="message-eyebrow">{t('message:navigation.tabLabel')}</span>
          <h1>{t('messages.signInTitle')}</h1>
          <p>{t('messages.signInDescription')}</p>
          <button type="button" className="primary-button" onClick={requireSignIn}>
            {t('auth.form.signIn')}
          </button>
        </div>
      </section>
    );
  }

  const heading = (item: NotificationItemData) => headingOf(item, categoryLabel);
  const body = (item: NotificationItemData) => bodyOf(item, t);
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

  // A failed load is shown where the inbox is, with its retry: in the list's
  // place, above what it still lists, or at its foot for a further page.
  const listFailure = inbox.failed ? (
    <ListFailure
      className="message-list-failure"
      failure={inbox.failure}
      sentence={t('messages.loadFailed')}
      kept={items.length > 0}
      retrying={loading || loadingMore}
      retryLabel={t('messages.retry')}
      onRetry={() => void inbox.retry()}
    />
  ) : null;
  const failedMore = inbox.failedStep === 'more' && items.length > 0;

  function inboxBody() {
    if (loading && items.length === 0) return <div className="message-loading">{t('messages.loading')}</div>;
    // A list that failed to load never reads as an empty inbox.
    if (inbox.failed && items.length === 0) return null;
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
    // Only the rows in the inbox's view are in the page (each row as tall as the next), so a further page, a read
    // mark or a keystroke with a thousand listed costs the window what twenty rows cost.
    return (
      <WindowedList
        items={filtered}
        keyOf={notificationKey}
        draw={(item) => (
          <MessageRow item={item} current={current?.uuid === item.uuid} t={t} locale={locale} categoryLabel={categoryLabel} onOpen={openItem} />
        )}
        className="message-list"
        windowClassName="message-list-window"
        itemClassName="message-list-entry"
        itemHeightGuess={ROW_HEIGHT_GUESS}
        gap={ROW_GAP}
        ownScroll={false}
      />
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
          <button type="button" className="secondary-button" disabled={loading} onClick={() => void refresh()}>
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
        {/* Each column scrolls in a square box inside a rounded frame: a rounded box that scrolls makes every change
            of the inbox dearer to draw. */}
        <div className="scroll-frame">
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
        </div>
        <div className="scroll-frame">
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
            <ActionFailure className="message-action-error" text={actionError} />
            {failedMore ? null : listFailure}
            {inboxBody()}
            {failedMore ? listFailure : null}
            {hasMore && !searching && !inbox.failed ? (
              <footer className="message-pagination">
                <button type="button" className="secondary-button" disabled={loadingMore} onClick={() => void inbox.loadMore()}>
                  {loadingMore ? t('messages.loadingMore') : t('messages.loadMore')}
                </button>
              </footer>
            ) : null}
          </div>
        </div>
        <div className="scroll-frame">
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
      </div>
    </section>
  );
}

export default MessageWorkspace;
