// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter } from '../base/commands/bridge';
import { callsNamed, deferred, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { MessageWorkspace } from './MessageWorkspace';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
const t = (key: string, options?: Record<string, unknown>) => store.t(key, options);

const item = (id: number, extra: Record<string, unknown> = {}) => ({
  uuid: `system:${id}`,
  id: String(id),
  category: 'system',
  title: `Notice ${id}`,
  content: `Body ${id}`,
  eventKey: '',
  isRead: false,
  readAt: null,
  createdAt: `2026-01-${String(30 - (id % 28)).padStart(2, '0')}T08:00:00.000Z`,
  actionKind: 'none',
  actionRefId: null,
  actionRefType: null,
  ...extra,
});
const page = (items: unknown[], cursor: string | null = null) => ({ items, cursor, hasMore: cursor !== null, limit: 24 });
const counts = (system: number, extra: Record<string, number> = {}) => {
  const byCategory = { system, feedback: 0, like: 0, comment: 0, ...extra };
  return { byCategory, total: Object.values(byCategory).reduce((a, b) => a + b, 0) };
};

let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
beforeEach(() => {
  calls = [];
  handlers = {
    list_notifications: () => page([item(1), item(2, { isRead: true })], 'c1'),
    get_notification_unread_counts: () => counts(1),
    mark_notification_read: () => null,
    mark_all_notifications_read: () => ({ updated: null }),
  };
  installFakeHost(() => handlers, () => calls);
});
afterEach(() => {
  cleanup();
  setCommandAdapter(null);
});

// The workspace's props, and the session it is drawn in.
const props = () => ({
  hasSession: true,
  requireSignIn: vi.fn(),
  expireSession: vi.fn(),
  onNotify: vi.fn(),
  onOpenReport: vi.fn(),
  onOpenFeedback: vi.fn(),
  onUnreadCountChange: vi.fn(),
});
const settle = () => act(async () => {});
async function show(p = props()) {
  const { hasSession, requireSignIn, expireSession, ...workspace } = p;
  const view = render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession={hasSession} requireSignIn={requireSignIn} expireSession={expireSession}>
        <MessageWorkspace {...workspace} />
      </TestSession>
    </I18nextProvider>,
  );
  await settle();
  return { ...view, p };
}
const rows = () => [...document.querySelectorAll('.message-list-item strong')].map((e) => e.textContent);
const badges = () =>
  [...document.querySelectorAll('.message-category')].map((b) => b.querySelector('.message-badge')?.textContent ?? null);

describe('inbox paging and counts', () => {
  it('asks for 24 items with the counts, then the next page with the cursor and no counts', async () => {
    const { p } = await show();
    expect(callsNamed(calls, 'list_notifications')).toEqual([
      { locale: 'en', query: { category: undefined, cursor: undefined, limit: 24, unreadOnly: false } },
    ]);
    expect(callsNamed(calls, 'get_notification_unread_counts')).toHaveLength(1);
    expect(p.onUnreadCountChange).toHaveBeenLastCalledWith(1);

    // The next page repeats item 2 (now with a new title) and brings item 3.
    handlers.list_notifications = () => page([item(2, { isRead: true, title: 'Again' }), item(3)]);
    fireEvent.click(screen.getByRole('button', { name: t('desktop:messages.loadMore') }));
    await settle();
    expect(callsNamed(calls, 'list_notifications')[1]).toEqual({
      locale: 'en',
      query: { category: undefined, cursor: 'c1', limit: 24, unreadOnly: false },
    });
    expect(callsNamed(calls, 'get_notification_unread_counts')).toHaveLength(1);
    expect(rows()).toEqual(['Notice 1', 'Again', 'Notice 3']);
    expect(screen.queryByRole('button', { name: t('desktop:messages.loadMore') })).toBeNull();
  });

  it('shows the counts per category with 99+, and asks again per category', async () => {
    handlers.get_notification_unread_counts = () => counts(120, { like: 3 });
    await show();
    expect(badges()).toEqual(['99+', '99+', null, '3', null]);
    expect(document.querySelector('.message-total strong')?.textContent).toBe('123');
    fireEvent.click(document.querySelector('.message-category[data-category=like]') as HTMLElement);
    await settle();
    expect(callsNamed(calls, 'list_notifications').at(-1)).toMatchObject({ query: { category: 'like', cursor: undefined } });
  });

  it('searches among the loaded items and hides load more while searching', async () => {
    handlers.list_notifications = () => page([item(1, { eventKey: 'bazi.REPORT.ready' }), item(2)], 'c1');
    await show();
    fireEvent.change(screen.getByPlaceholderText(t('desktop:messages.search')), { target: { value: '  Report ' } });
    expect(rows()).toEqual(['Notice 1']);
    expect(screen.queryByRole('button', { name: t('desktop:messages.loadMore') })).toBeNull();
  });

  it('with hundreds listed has only the rows in view in the page, each telling its place in the inbox', async () => {
    handlers.list_notifications = () => page(Array.from({ length: 300 }, (_, i) => item(i + 1)), 'c1');
    await show();
    const places = () =>
      screen.getAllByRole('listitem').map((row) => [Number(row.getAttribute('aria-posinset')), Number(row.getAttribute('aria-setsize'))]);
    const drawn = places();
    expect(drawn.length).toBeGreaterThan(5);
    expect(drawn.length).toBeLessThan(30);
    expect(drawn).toEqual(drawn.map((_, i) => [i + 1, 300]));
    expect(rows()).toHaveLength(drawn.length);
    // A search lists what it finds from the top, the last one too.
    fireEvent.change(screen.getByPlaceholderText(t('desktop:messages.search')), { target: { value: 'Notice 300' } });
    expect(rows()).toEqual(['Notice 300']);
    expect(places()).toEqual([[1, 1]]);
  });

  it('a failing first load shows the failure and a retry where the inbox is, never an empty inbox', async () => {
    handlers.list_notifications = () => {
      throw '通知列表暂不可用（503）';
    };
    handlers.get_notification_unread_counts = () => counts(4);
    const { p } = await show();
    expect(screen.getByRole('alert').textContent).toBe(`${t('desktop:messages.loadFailed')} (server error 503)${t('desktop:messages.retry')}`);
    expect(rows()).toEqual([]);
    expect(document.querySelector('.message-empty')).toBeNull();
    expect(p.onUnreadCountChange).not.toHaveBeenCalled();
    handlers.list_notifications = () => page([item(3)]);
    fireEvent.click(screen.getByRole('button', { name: t('desktop:messages.retry') }));
    await settle();
    expect(rows()).toEqual(['Notice 3']);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(p.onUnreadCountChange).toHaveBeenLastCalledWith(4);
  });

  it('a failing refresh keeps the items and the counts as last known', async () => {
    const { p } = await show();
    handlers.list_notifications = () => {
      throw 'NOTIFICATIONS_NETWORK_ERROR';
    };
    handlers.get_notification_unread_counts = () => counts(9);
    fireEvent.click(screen.getByRole('button', { name: t('desktop:messages.refresh') }));
    await settle();
    expect(screen.getByRole('alert').textContent).toContain(
      `${t('desktop:messages.loadFailed')} (${t('desktop:failureRule.kind.network')}) ${t('desktop:failureRule.listKept')}`,
    );
    expect(rows()).toEqual(['Notice 1', 'Notice 2']);
    expect(document.querySelector('.message-total strong')?.textContent).toBe('1');
    expect(p.onUnreadCountChange).toHaveBeenLastCalledWith(1);
    expect(badges()).toEqual(['1', '1', null, null, null]);
  });

  it('a failing further page keeps the items and says so at the foot of the inbox, with its retry', async () => {
    await show();
    handlers.list_notifications = () => {
      throw '通知列表暂不可用（502）';
    };
    fireEvent.click(screen.getByRole('button', { name: t('desktop:messages.loadMore') }));
    await settle();
    const failed = screen.getByRole('alert');
    expect(failed.textContent).toContain('(server error 502)');
    expect(document.querySelector('.message-list')!.compareDocumentPosition(failed) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(rows()).toEqual(['Notice 1', 'Notice 2']);
    handlers.list_notifications = () => page([item(3)]);
    fireEvent.click(screen.getByRole('button', { name: t('desktop:messages.retry') }));
    await settle();
    expect(callsNamed(calls, 'list_notifications').at(-1)).toMatchObject({ query: { cursor: 'c1' } });
    expect(rows()).toEqual(['Notice 1', 'Notice 2', 'Notice 3']);
  });

  it('finds an untitled notice by the name of its category as the window shows it', async () => {
    handlers.list_notifications = () => page([item(1, { title: '', category: 'feedback' }), item(2)]);
    await show();
    fireEvent.change(screen.getByPlaceholderText(t('desktop:messages.search')), { target: { value: t('message:types.feedback') } });
    expect(rows()).toEqual([t('message:types.feedback')]);
  });

  it.each([
    ['The inbox is being maintained.', 'The inbox is being maintained.'],
    ['AUTH_EXPIRED', 'desktop:record.sessionExpired'],
  ])('a failure %s reads %s', async (failure, shown) => {
    handlers.list_notifications = () => {
      throw failure;
    };
    const { p } = await show();
    expect(screen.getByRole('alert').textContent).toContain(t(shown));
    expect(p.expireSession).toHaveBeenCalledTimes(failure === 'AUTH_EXPIRED' ? 1 : 0);
  });

  it('signed out shows the sign-in card and asks nothing', async () => {
    const p = { ...props(), hasSession: false };
    await show(p);
    expect(calls).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: t('desktop:auth.form.signIn') }));
    expect(p.requireSignIn).toHaveBeenCalled();
  });
});

describe('read marks and links', () => {
  it('sends one read mark for two quick clicks, none for a read item, and lowers the counts', async () => {
    const mark = deferred<null>();
    handlers.mark_notification_read = () => mark.promise;
    const { p } = await show();
    const [unread, read] = [...document.querySelectorAll<HTMLElement>('.message-list-item')];
    fireEvent.click(unread as HTMLElement);
    fireEvent.click(unread as HTMLElement);
    fireEvent.click(read as HTMLElement);
    await act(async () => mark.resolve(null));
    expect(callsNamed(calls, 'mark_notification_read')).toEqual([{ locale: 'en', uuid: 'system:1' }]);
    expect(unread?.dataset.read).toBe('true');
    expect(p.onUnreadCountChange).toHaveBeenLastCalledWith(0);
    expect(badges()).toEqual([null, null, null, null, null]);
  });

  it('with unread only on, an opened item leaves the list and mark all reloads', async () => {
    await show();
    fireEvent.click(screen.getByRole('button', { name: t('message:unreadMessages') }));
    await settle();
    expect(callsNamed(calls, 'list_notifications').at(-1)).toMatchObject({ query: { unreadOnly: true } });
    fireEvent.click(document.querySelector('.message-list-item[data-uuid="system:1"]') as HTMLElement);
    await settle();
    expect(rows()).toEqual(['Notice 2']);

    handlers.get_notification_unread_counts = () => counts(2);
    fireEvent.click(screen.getByRole('button', { name: t('desktop:messages.refresh') }));
    await settle();
    const lists = callsNamed(calls, 'list_notifications').length;
    fireEvent.click(screen.getByRole('button', { name: t('message:clearUnread') }));
    await settle();
    expect(callsNamed(calls, 'mark_all_notifications_read')).toEqual([{ category: undefined, locale: 'en' }]);
    expect(callsNamed(calls, 'list_notifications')).toHaveLength(lists + 1);
  });

  it('a failed read mark shows its text and fetches the counts again', async () => {
    handlers.mark_notification_read = () => {
      throw 'NOTIFICATION_READ_FAILED';
    };
    await show();
    handlers.get_notification_unread_counts = () => counts(6);
    fireEvent.click(document.querySelector('.message-list-item') as HTMLElement);
    await settle();
    expect(screen.getByRole('alert').textContent).toContain(t('desktop:messages.readFailed'));
    expect(document.querySelector('.message-total strong')?.textContent).toBe('6');
  });

  it('opens the report archive or the feedback ticket a notification points at', async () => {
    handlers.list_notifications = () =>
      page([
        item(1, { actionKind: 'report', actionRefType: ' Palm ', actionRefId: 31, isRead: true }),
        item(2, { actionKind: 'feedback', actionRefId: 57, category: 'feedback', uuid: 'feedback:2', isRead: true }),
        item(3, { actionKind: 'none', isRead: true }),
      ]);
    const { p } = await show();
    fireEvent.click(screen.getByRole('button', { name: t('message:actions.viewReport') }));
    expect(p.onOpenReport).toHaveBeenCalledWith({ id: 31, reportType: 'palmistry' });
    fireEvent.click(document.querySelector('.message-list-item[data-uuid="feedback:2"]') as HTMLElement);
    fireEvent.click(screen.getByRole('button', { name: t('message:actions.viewFeedback') }));
    expect(p.onOpenFeedback).toHaveBeenCalledWith(57);
    fireEvent.click(document.querySelector('.message-list-item[data-uuid="system:3"]') as HTMLElement);
    expect(document.querySelector('.message-primary-action')).toBeNull();
  });
});
