// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter } from '../base/commands';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { DesktopApp, SESSION_POLL_MS, UNREAD_POLL_MS } from './DesktopApp';
import { isShortcutModifier, shortcutLabel } from '../base/shortcuts';
import { sendStartupCommands } from './startupCommands';
// Loaded ahead so the lazy dialogs resolve within the fake-timer steps.
import '../auth/AuthDialog';
import '../messages/MessageWorkspace';

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
  calls = [];
  handlers = {
    ensure_session: () => ({ signedIn: true, refreshDeferred: false, refreshed: false, expiresAtUnixSeconds: null }),
    get_notification_unread_counts: () => ({ total: 3 }),
    runtime_info: () => ({ apiOrigin: 'x', distributionChannel: 'direct', name: 'Kestrane', platform: 'linux', version: '1.0.1' }),
    list_bazi_records: () => ({ items: [], page: 1, total: 0, totalPages: 1 }),
    get_account_profile: () => ({}),
  };
  installFakeHost(() => handlers, () => calls);
  await act(async () => store.changeLanguage('en'));
});

afterEach(() => {
  cleanup();
  setCommandAdapter(null);
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const count = (name: string) => callsNamed(calls, name).length;

async function mount() {
  render(
    <I18nextProvider i18n={store}>
      <DesktopApp />
    </I18nextProvider>,
  );
  await act(async () => vi.advanceTimersByTimeAsync(0));
}

async function advance(ms: number) {
  await act(async () => vi.advanceTimersByTimeAsync(ms));
}

function messagesButton(): HTMLElement {
  return document.querySelector('.rail-button[data-target=messages]') as HTMLElement;
}

function setVisibility(state: 'visible' | 'hidden') {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

describe('polls while signed in', () => {
  it('fetches the unread count at once and every five minutes, the session every six hours', async () => {
    await mount();
    expect(count('ensure_session')).toBe(1);
    expect(count('get_notification_unread_counts')).toBe(1);
    expect(messagesButton().querySelector('.rail-unread')?.textContent).toBe('3');
    expect(messagesButton().title).toBe(`Messages · 3 ${store.t('desktop:messages.unread')}`);
    await advance(UNREAD_POLL_MS);
    expect(count('get_notification_unread_counts')).toBe(2);
    await advance(SESSION_POLL_MS - UNREAD_POLL_MS);
    expect(count('ensure_session')).toBe(2);
  });

  it.each([
    [99, '99'],
    [100, '99+'],
    [0, null],
  ])('an unread count of %i shows %s', async (total, badge) => {
    handlers.get_notification_unread_counts = () => ({ total });
    await mount();
    expect(messagesButton().querySelector('.rail-unread')?.textContent ?? null).toBe(badge);
    expect(messagesButton().title.includes(' · ')).toBe(total > 0);
  });

  it('the rail follows every poll, and the message workspace reports its own counts and read marks', async () => {
    await mount();
    expect(messagesButton().querySelector('.rail-unread')?.textContent).toBe('3');
    handlers.get_notification_unread_counts = () => ({ total: 5, byCategory: { system: 5 } });
    await advance(UNREAD_POLL_MS - 1);
    expect(messagesButton().querySelector('.rail-unread')?.textContent).toBe('3');
    await advance(1);
    expect(messagesButton().querySelector('.rail-unread')?.textContent).toBe('5');

    handlers.list_notifications = () => ({
      cursor: null,
      hasMore: false,
      limit: 24,
      items: [
        {
          uuid: 'system:1', id: '1', category: 'system', title: 'Welcome', content: 'Hello', eventKey: '', isRead: false,
          readAt: null, createdAt: '2026-01-02T03:04:05.000Z', actionKind: 'none', actionRefId: null, actionRefType: null,
        },
      ],
    });
    handlers.get_notification_unread_counts = () => ({ total: 7, byCategory: { system: 7 } });
    handlers.mark_notification_read = () => null;
    act(() => messagesButton().click());
    await advance(0);
    expect(messagesButton().querySelector('.rail-unread')?.textContent).toBe('7');
    act(() => (document.querySelector('.message-list-item') as HTMLElement).click());
    await advance(0);
    expect(callsNamed(calls, 'mark_notification_read')).toEqual([{ locale: 'en', uuid: 'system:1' }]);
    expect(messagesButton().querySelector('.rail-unread')?.textContent).toBe('6');
  });

  it('checks both when the page becomes visible, and neither while signed out', async () => {
    await mount();
    act(() => setVisibility('visible'));
    await advance(0);
    expect([count('ensure_session'), count('get_notification_unread_counts')]).toEqual([2, 2]);

    cleanup();
    calls = [];
    handlers.ensure_session = () => ({ signedIn: false, refreshDeferred: false, refreshed: false, expiresAtUnixSeconds: null });
    await mount();
    act(() => setVisibility('visible'));
    await advance(UNREAD_POLL_MS);
    expect([count('ensure_session'), count('get_notification_unread_counts')]).toEqual([1, 0]);
  });

  it('signs out on a poll that finds no session, without the sign-in dialog', async () => {
    await mount();
    handlers.ensure_session = () => ({ signedIn: false, refreshDeferred: false, refreshed: false, expiresAtUnixSeconds: null });
    await advance(SESSION_POLL_MS);
    expect(screen.getByRole('status').textContent).toBe(store.t('desktop:record.sessionExpired'));
    expect(document.querySelector('.status-login')).not.toBeNull();
    expect(messagesButton().querySelector('.rail-unread')).toBeNull();
    await advance(10);
    expect(document.querySelector('[role=dialog]')).toBeNull();
  });

  it('an expired session in the unread poll signs out and opens the sign-in dialog', async () => {
    handlers.get_notification_unread_counts = () => {
      throw 'AUTH_EXPIRED';
    };
    await mount();
    for (let i = 0; i < 5; i += 1) await advance(10);
    expect(document.querySelector('.status-login')).not.toBeNull();
    expect(document.querySelector('[role=dialog]')).not.toBeNull();
  });

  it('starts afresh on a language change', async () => {
    await mount();
    await advance(SESSION_POLL_MS - 1000);
    const before = [count('runtime_info'), count('ensure_session'), count('get_notification_unread_counts')];
    await act(async () => store.changeLanguage('ja'));
    await advance(0);
    expect(count('runtime_info')).toBe(before[0]! + 1);
    expect(count('ensure_session')).toBe(before[1]! + 1);
    expect(count('get_notification_unread_counts')).toBe(before[2]! + 1);
    // The six-hour timer counts from the change, not from the start.
    await advance(1000);
    expect(count('ensure_session')).toBe(before[1]! + 1);
    expect(document.documentElement.lang).toBe('ja');
  });
});

describe('the session every view reads', () => {
  // The record list ends a lost session through the frame like every other view:
  // signed out, the list emptied, the sign-in dialog open and the toast saying why.
  it('an expired session in the record list signs out everywhere and asks to sign in', async () => {
    handlers.list_bazi_records = () => {
      throw 'AUTH_EXPIRED';
    };
    await mount();
    for (let i = 0; i < 5; i += 1) await advance(10);
    expect(document.querySelector('.status-login')).not.toBeNull();
    expect(document.querySelector('[role=dialog]')).not.toBeNull();
    expect(screen.getByRole('status').textContent).toBe(store.t('desktop:record.sessionExpired'));
    expect(messagesButton().querySelector('.rail-unread')).toBeNull();
  });
});

describe('start-up commands', () => {
  it('takes the answers sent while the entry script ran, and asks again on a later start', async () => {
    handlers.get_desktop_preferences = () => undefined;
    handlers.runtime_info = () => ({ apiOrigin: 'x', distributionChannel: 'early', name: 'Kestrane', platform: 'linux', version: '1.0.9' });
    sendStartupCommands();
    expect([count('get_desktop_preferences'), count('runtime_info')]).toEqual([1, 1]);
    await mount();
    expect([count('get_desktop_preferences'), count('runtime_info')]).toEqual([1, 1]);
    expect(document.querySelector('.status-version')?.textContent).toContain('1.0.9');
    expect(document.querySelector('.status-channel')?.textContent).toBe('early');

    cleanup();
    await mount();
    expect([count('get_desktop_preferences'), count('runtime_info')]).toEqual([2, 2]);
  });
});

describe('toast', () => {
  it('a second toast replaces the first and stays 2.6 s from its own start', async () => {
    handlers.ensure_session = () => ({ signedIn: false, refreshDeferred: false, refreshed: false, expiresAtUnixSeconds: null });
    await mount();
    const toast = screen.getByRole('status');
    const addButton = document.querySelector('.record-sidebar .icon-button.elevated') as HTMLElement;
    act(() => addButton.click());
    expect(toast.classList.contains('visible')).toBe(true);
    await advance(2000);
    act(() => (document.querySelector('.status-api') as HTMLElement).click());
    await advance(0);
    expect(toast.textContent).toBe(store.t('desktop:app.apiCheckFailed'));
    await advance(2000);
    expect(toast.classList.contains('visible')).toBe(true);
    await advance(600);
    expect(toast.classList.contains('visible')).toBe(false);
  });

  it('outside the desktop host the API check asks for the desktop window', async () => {
    handlers.check_api_health = () => undefined;
    await mount();
    act(() => (document.querySelector('.status-api') as HTMLElement).click());
    await advance(0);
    expect(screen.getByRole('status').textContent).toBe(store.t('desktop:app.apiDesktopOnly'));
  });
});

describe('keyboard', () => {
  function press(init: KeyboardEventInit) {
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
    });
  }
  const current = () => (document.querySelector('.rail-button[aria-current=page]') as HTMLElement).dataset.target;

  it('Meta with a digit switches, Meta+K focuses the search from another target', async () => {
    await mount();
    press({ key: '3', metaKey: true });
    expect(current()).toBe('calendar');
    press({ key: 'k', metaKey: true });
    await advance(20);
    expect(current()).toBe('workspace');
    expect(document.activeElement?.id).toBe('record-search-input');
  });

  describe('on Linux', () => {
    beforeEach(() => {
      vi.spyOn(navigator, 'platform', 'get').mockReturnValue('Linux x86_64');
    });
    afterEach(() => {
      vi.restoreAllMocks();
      for (const holder of document.querySelectorAll('.test-holder')) holder.remove();
    });

    it('the labels name Control, the key that works there', async () => {
      await mount();
      expect((document.querySelector('.rail-button[data-target=workspace]') as HTMLElement).title).toBe('Destiny · Ctrl+1');
      expect((document.querySelector('.rail-button[data-target=reports]') as HTMLElement).title).toBe('Reports · Ctrl+5');
      expect(screen.getByRole('button', { name: store.t('desktop:record.new') }).title).toBe('New record · Ctrl+N');
      expect(document.querySelector('.search-field .kbd')?.textContent).toBe('Ctrl+K');
      expect(document.body.textContent).not.toContain('⌘');
    });

    it('Control with a digit switches and Control+N opens the record editor', async () => {
      await mount();
      press({ key: '2', ctrlKey: true });
      expect(current()).toBe('divination');
      press({ key: 'n', ctrlKey: true });
      await advance(20);
      expect(current()).toBe('workspace');
      // The editor is a chunk of its own: wait for it to load.
      await vi.waitFor(() => expect(document.querySelector('[role=dialog]')).not.toBeNull(), { timeout: 15_000 });
    });

    function typingTargets(): [string, () => HTMLElement][] {
      const make = (html: string) => () => {
        const holder = document.createElement('div');
        holder.className = 'test-holder';
        holder.innerHTML = html;
        document.body.append(holder);
        return holder.firstElementChild as HTMLElement;
      };
      return [
        ['the record search field', () => document.getElementById('record-search-input') as HTMLElement],
        ['a text input', make('<input type="text">')],
        ['a number input', make('<input type="number">')],
        ['a text area', make('<textarea></textarea>')],
        ['a select', make('<select><option>a</option></select>')],
        ['an editable element', make('<div contenteditable="true"></div>')],
        ['an element inside an editable one', make('<div contenteditable><b>bold</b></div>')],
      ];
    }

    it.each(typingTargets().map(([name]) => [name]))('no shortcut fires while typing in %s', async (name) => {
      await mount();
      const target = typingTargets().find(([n]) => n === name)![1]();
      const inner = target.querySelector('b') ?? target;
      const send = (init: KeyboardEventInit) => {
        const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
        act(() => {
          inner.dispatchEvent(event);
        });
        return event;
      };
      for (const key of ['3', 'k', 'n']) {
        expect(send({ key, ctrlKey: true }).defaultPrevented).toBe(false);
        expect(send({ key, metaKey: true }).defaultPrevented).toBe(false);
      }
      await advance(20);
      expect(current()).toBe('workspace');
      expect(document.querySelector('[role=dialog]')).toBeNull();
    });

    it.each([
      ['a checkbox', '<input type="checkbox">'],
      ['a button', '<button type="button">b</button>'],
      ['a read-only element', '<div contenteditable="false">x</div>'],
    ])('shortcuts still fire from %s', async (_name, html) => {
      await mount();
      const holder = document.createElement('div');
      holder.className = 'test-holder';
      holder.innerHTML = html;
      document.body.append(holder);
      act(() => {
        holder.firstElementChild!.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, key: '3', ctrlKey: true }));
      });
      expect(current()).toBe('calendar');
    });
  });

  it('Control counts as the shortcut key on Linux only', () => {
    expect(isShortcutModifier({ ctrlKey: true, metaKey: false }, false)).toBe(false);
    expect(isShortcutModifier({ ctrlKey: true, metaKey: false }, true)).toBe(true);
    expect(isShortcutModifier({ ctrlKey: false, metaKey: true }, false)).toBe(true);
    expect(shortcutLabel('1', '', false)).toBe('⌘1');
    expect(shortcutLabel('1', '', true)).toBe('Ctrl+1');
  });
});
