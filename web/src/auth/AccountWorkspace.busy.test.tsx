// @vitest-environment jsdom
// One request per action however fast the clicks come: two clicks that land
// before the page draws again must not send the command twice.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_DESKTOP_PREFERENCES, setCommandAdapter } from '../base/commands';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { AccountWorkspace } from './AccountWorkspace';
import { PROFILE } from './fixtures';
import type { AccountProfileData } from './profile';

// The coin grid is hosted, not owned, by the workspace; a plain stand-in with
// one button per coin lets the test press it.
vi.mock('./slots', async (importOriginal) => {
  const real = await importOriginal<typeof import('./slots')>();
  function CoinPicker({ selected, busy, onSelect }: import('./slots').CoinPickerSlotProps) {
    return (
      <div>
        {['CLASSIC', 'QING'].map((code) => (
          <button key={code} type="button" aria-pressed={code === selected} disabled={busy} onClick={() => onSelect(code)}>
            {`Coin ${code}`}
          </button>
        ))}
      </div>
    );
  }
  return { ...real, CoinPickerSlot: CoinPicker };
});

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
let notices: string[];
let accountChanges: number;

const RUNTIME = { apiOrigin: 'https://api.example.test', distributionChannel: 'direct', name: 'Kestrane', platform: 'linux', version: '1.0.1' };
const CLOSING = { status: 1, willCloseAt: '2026-03-08T10:00:00.000Z' };

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(async () => {
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'],
    now: new Date(2026, 1, 27, 12, 0),
  });
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
  vi.stubGlobal('cancelAnimationFrame', (id: ReturnType<typeof setTimeout>) => clearTimeout(id));
  calls = [];
  notices = [];
  accountChanges = 0;
  handlers = {
    get_account_profile: () => PROFILE,
    update_account_profile: (args) => ({ ...PROFILE, nickname: (args.input as { nickname: string }).nickname }),
    get_desktop_preferences: () => ({ ...DEFAULT_DESKTOP_PREFERENCES, coinCode: 'CLASSIC' }),
    set_desktop_coin_code: (args) => ({ ...DEFAULT_DESKTOP_PREFERENCES, coinCode: args.coinCode }),
    update_account_avatar: () => ({ cancelled: false, dataUrl: 'data:image/png;base64,BBBB' }),
    send_account_binding_code: () => ({ cooldownSeconds: 60 }),
    update_account_binding: (args) => ({ ...PROFILE, phone: (args.input as { destination: string }).destination }),
    close_account: () => ({ ...PROFILE, ...CLOSING }),
    cancel_account_closure: () => ({ ...PROFILE, status: 0, willCloseAt: null }),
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

async function advance(ms = 0) {
  await act(async () => vi.advanceTimersByTimeAsync(ms));
}

/** Keeps `name` unanswered until the returned function is called. */
function hold(name: string): () => void {
  const answer = handlers[name] as CommandHandler;
  const waiting: Array<() => void> = [];
  handlers[name] = (args) => new Promise((resolve) => waiting.push(() => resolve(answer(args))));
  return () => waiting.splice(0).forEach((release) => release());
}

function workspace(hasSession = true) {
  return (
    <I18nextProvider i18n={store}>
      <TestSession hasSession={hasSession}>
        <AccountWorkspace
          initialView="overview"
          initialFeedbackId={null}
          runtime={RUNTIME}
          onAccountChanged={() => (accountChanges += 1)}
          onNotify={(text) => notices.push(text)}
          onSignOut={() => undefined}
        />
      </TestSession>
    </I18nextProvider>
  );
}

async function mount(profile: Partial<AccountProfileData> = {}) {
  handlers.get_account_profile = () => ({ ...PROFILE, ...profile });
  const view = render(workspace());
  await advance();
  return view;
}

const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(input(label), { target: { value } });
const openView = (name: string) => fireEvent.click(within(screen.getByRole('navigation')).getByRole('button', { name }));

async function openPhoneForm() {
  await mount();
  openView('Security');
  fireEvent.click(button('Change Phone Number'));
  type('Phone', '13900139000');
}

interface Case {
  /** Brings the page to the point where the button can be pressed. */
  prepare: () => Promise<void>;
  target: () => HTMLButtonElement;
  command: string;
  notice: string;
}

const CASES: Array<[string, Case]> = [
  [
    'save profile',
    {
      prepare: async () => {
        await mount();
        type('Nickname', 'Ann Lee');
      },
      target: () => button('Save profile'),
      command: 'update_account_profile',
      notice: 'Profile synced with mobile and web.',
    },
  ],
  [
    'change avatar',
    {
      prepare: async () => {
        await mount();
      },
      target: () => screen.getAllByRole('button', { name: 'Change avatar' })[1] as HTMLButtonElement,
      command: 'update_account_avatar',
      notice: 'Avatar updated and synced.',
    },
  ],
  [
    'send binding code',
    {
      prepare: openPhoneForm,
      target: () => button('Send code'),
      command: 'send_account_binding_code',
      notice: 'Code sent. It is valid for five minutes.',
    },
  ],
  [
    'confirm binding',
    {
      prepare: async () => {
        await openPhoneForm();
        type('Enter verification code', '123456');
      },
      target: () => button('Confirm change'),
      command: 'update_account_binding',
      notice: 'Sign-in method updated.',
    },
  ],
  [
    'delete account',
    {
      prepare: async () => {
        await mount();
        openView('Security');
        fireEvent.click(button('Delete Account'));
        type('Type CONFIRM to continue', 'CONFIRM');
      },
      target: () => within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete account' }) as HTMLButtonElement,
      command: 'close_account',
      notice: 'Account deletion scheduled. You can cancel within seven days.',
    },
  ],
  [
    'cancel deletion',
    {
      prepare: async () => {
        await mount(CLOSING);
        openView('Security');
      },
      target: () => button('Cancel deletion'),
      command: 'cancel_account_closure',
      notice: 'Account deletion cancelled.',
    },
  ],
  [
    'coin appearance',
    {
      prepare: async () => {
        await mount();
        openView('Preferences');
        await advance();
      },
      target: () => button('Coin QING'),
      command: 'set_desktop_coin_code',
      notice: 'Desktop preference saved.',
    },
  ],
];

describe('a double click', () => {
  it.each(CASES)('on %s sends one command', async (_, { prepare, target, command, notice }) => {
    await prepare();
    const release = hold(command);
    const pressed = target();
    // Both clicks land before the page draws again, as a quick double click
    // can in the window: the button is still enabled for the second one.
    act(() => {
      fireEvent.click(pressed);
      fireEvent.click(pressed);
    });
    await advance();
    expect(count(command)).toBe(1);
    expect(pressed.disabled).toBe(true);
    release();
    await advance();
    expect(count(command)).toBe(1);
    expect(notices).toEqual([notice]);
  });

  it('on send code and confirm together sends only the first', async () => {
    await openPhoneForm();
    type('Enter verification code', '123456');
    const release = hold('send_account_binding_code');
    act(() => {
      fireEvent.click(button('Send code'));
      fireEvent.click(button('Confirm change'));
    });
    await advance();
    release();
    await advance();
    expect(count('send_account_binding_code')).toBe(1);
    expect(count('update_account_binding')).toBe(0);
  });

  it('is refused again only while the first is in flight', async () => {
    handlers.update_account_avatar = () => ({ cancelled: true, dataUrl: null });
    await mount();
    const release = hold('update_account_avatar');
    const pressed = screen.getAllByRole('button', { name: 'Change avatar' })[1] as HTMLButtonElement;
    act(() => {
      fireEvent.click(pressed);
      fireEvent.click(pressed);
    });
    release();
    await advance();
    expect(pressed.disabled).toBe(false);
    fireEvent.click(pressed);
    await advance();
    expect(count('update_account_avatar')).toBe(2);
  });
});

describe('an answer that comes late', () => {
  it('after the page was left still tells the shell what changed on the server', async () => {
    const view = await mount();
    type('Nickname', 'Ann Lee');
    const release = hold('update_account_profile');
    fireEvent.click(button('Save profile'));
    await advance();
    view.unmount();
    release();
    await advance();
    expect(accountChanges).toBe(1);
    expect(notices).toEqual(['Profile synced with mobile and web.']);
  });

  it('after the session ended does not bring the old profile back', async () => {
    const view = await mount();
    type('Nickname', 'Ann Lee');
    const releaseSave = hold('update_account_profile');
    fireEvent.click(button('Save profile'));
    await advance();
    view.rerender(workspace(false));
    await advance();
    releaseSave();
    await advance();
    handlers.get_account_profile = () => ({ ...PROFILE, nickname: 'Bo', email: 'bo@example.com' });
    const releaseLoad = hold('get_account_profile');
    view.rerender(workspace(true));
    await advance();
    expect(screen.queryByText('Ann Lee')).toBeNull();
    expect(screen.queryByDisplayValue('Ann Lee')).toBeNull();
    releaseLoad();
    await advance();
    expect(input('Nickname').value).toBe('Bo');
  });
});
