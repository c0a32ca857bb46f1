// @vitest-environment jsdom
import { answerConfirms } from '../base/dialogs/testing';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_DESKTOP_PREFERENCES, setCommandAdapter } from '../base/commands';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { AccountWorkspace } from './AccountWorkspace';
import { PROFILE } from './fixtures';
import { localDateKey, type AccountProfileData } from './profile';

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
let notices: string[];
let callbacks: { expired: number; changed: number; signIn: number; signOut: number };

const RUNTIME = { apiOrigin: 'https://api.example.test', distributionChannel: 'direct', name: 'Kestrane', platform: 'linux', version: '1.0.1' };

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(async () => {
  // The clock stands still: a test that reads today's date in its handlers
  // and again in the workspace must not see two different days.
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'],
    now: new Date(2026, 1, 27, 12, 0),
  });
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
  vi.stubGlobal('cancelAnimationFrame', (id: ReturnType<typeof setTimeout>) => clearTimeout(id));
  calls = [];
  notices = [];
  callbacks = { expired: 0, changed: 0, signIn: 0, signOut: 0 };
  handlers = {
    get_account_profile: () => PROFILE,
    load_account_avatar: () => ({ dataUrl: 'data:image/png;base64,AAAA' }),
    update_account_profile: (args) => ({ ...PROFILE, nickname: (args.input as { nickname: string }).nickname }),
    get_desktop_preferences: () => ({ ...DEFAULT_DESKTOP_PREFERENCES, coinCode: 'QING' }),
    record_desktop_profile_birthday_mutation: (args) => ({
      ...DEFAULT_DESKTOP_PREFERENCES,
      profileBirthdayMutationCount: 1,
      profileBirthdayMutationDate: args.dateKey,
    }),
    update_account_avatar: () => ({ cancelled: false, dataUrl: 'data:image/png;base64,BBBB' }),
    send_account_binding_code: () => ({ cooldownSeconds: 60 }),
    update_account_binding: (args) => ({ ...PROFILE, phone: (args.input as { destination: string }).destination }),
    close_account: () => ({ ...PROFILE, status: 1, willCloseAt: '2026-03-08T10:00:00.000Z' }),
    cancel_account_closure: () => ({ ...PROFILE, status: 0, willCloseAt: null }),
    open_legal_document: () => null,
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
const lastArgs = (name: string) => callsNamed(calls, name).at(-1);

async function advance(ms = 0) {
  await act(async () => vi.advanceTimersByTimeAsync(ms));
}

function workspace(hasSession: boolean, initialView: 'overview' | 'feedback' = 'overview') {
  return (
    <I18nextProvider i18n={store}>
      <TestSession
        hasSession={hasSession}
        requireSignIn={() => (callbacks.signIn += 1)}
        expireSession={() => (callbacks.expired += 1)}
      >
        <AccountWorkspace
          initialView={initialView}
          initialFeedbackId={null}
          runtime={RUNTIME}
          onAccountChanged={() => (callbacks.changed += 1)}
          onNotify={(text) => notices.push(text)}
          onSignOut={() => (callbacks.signOut += 1)}
        />
      </TestSession>
    </I18nextProvider>
  );
}

async function mount(hasSession = true) {
  const view = render(workspace(hasSession));
  await advance();
  return view;
}

const banner = () => screen.queryByRole('alert')?.textContent ?? '';
const input = (label: string | RegExp) => screen.getByLabelText(label) as HTMLInputElement;
const button = (name: string | RegExp) => screen.getByRole('button', { name }) as HTMLButtonElement;
const type = (label: string | RegExp, value: string) => fireEvent.change(input(label), { target: { value } });
const openView = (name: string) => fireEvent.click(within(screen.getByRole('navigation')).getByRole('button', { name }));

describe('session and loading', () => {
  it('shows the guest card when signed out and asks for sign-in', async () => {
    await mount(false);
    expect(screen.getByRole('heading', { name: 'Sign in to manage your account' })).toBeTruthy();
    fireEvent.click(button('Sign in / Register'));
    expect(callbacks.signIn).toBe(1);
    expect(count('get_account_profile')).toBe(0);
  });

  it('loads the profile and the avatar, and clears them when the session ends', async () => {
    handlers.get_account_profile = () => ({ ...PROFILE, avatarAvailable: true });
    const view = await mount();
    expect(lastArgs('get_account_profile')).toEqual({ locale: 'en' });
    expect(screen.getAllByText('Ann').length).toBeGreaterThan(0);
    expect(screen.getAllByText('ann@example.com').length).toBeGreaterThan(0);
    expect(input('Nickname').value).toBe('Ann');
    expect(document.querySelector('.account-avatar.small img')?.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    expect(button('Reset').disabled).toBe(true);
    expect(button('Save profile').disabled).toBe(true);
    view.rerender(workspace(false));
    await advance();
    expect(screen.getByRole('heading', { name: 'Sign in to manage your account' })).toBeTruthy();
  });

  it.each([
    ['AUTH_EXPIRED', 'Your session expired. Sign in again; no user data is shown until then.', 1],
    ['AUTH_SESSION_CHANGED', 'Your sign-in session changed. Please retry the action.', 0],
    ['', 'Could not load your account. Try again shortly.', 0],
    // The shell's Chinese sentence is not shown to an English window.
    ['账户服务暂不可用（500）', 'Could not load your account. Try again shortly. (server error 500)', 0],
    ['The account service is paused for maintenance.', 'The account service is paused for maintenance.', 0],
  ])('shows a load failure %j in the banner', async (failure, text, expiries) => {
    handlers.get_account_profile = () => {
      throw failure;
    };
    await mount();
    expect(banner()).toContain(text);
    expect(callbacks.expired).toBe(expiries);
    fireEvent.click(button('Close'));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('after a failed load no longer says it is loading, and retries from the banner', async () => {
    handlers.get_account_profile = () => {
      throw 'ACCOUNT_NETWORK_ERROR';
    };
    await mount();
    expect(screen.queryByText('Loading your account…')).toBeNull();
    handlers.get_account_profile = () => PROFILE;
    fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: 'Retry' }));
    await advance();
    expect(count('get_account_profile')).toBe(2);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(input('Nickname').value).toBe('Ann');
  });

  it('answers the desktop-only text when no host answers', async () => {
    handlers.get_account_profile = () => undefined;
    await mount();
    expect(banner()).toContain('Use account features in the Kestrane desktop app.');
  });
});

describe('profile form', () => {
  it('saves an edited nickname and reports it', async () => {
    await mount();
    type('Nickname', 'Ann Lee');
    expect(button('Save profile').disabled).toBe(false);
    fireEvent.click(button('Save profile'));
    await advance();
    expect(lastArgs('update_account_profile')).toEqual({
      input: expect.objectContaining({ nickname: 'Ann Lee', birthday: '1990-05-01T08:00:00.000Z', birthTimezone: 'Asia/Shanghai' }),
      locale: 'en',
    });
    // The birthday did not change, so the daily limit is not consulted.
    expect(count('get_desktop_preferences')).toBe(0);
    expect(notices).toEqual(['Profile synced with mobile and web.']);
    expect(callbacks.changed).toBe(1);
    expect(button('Save profile').disabled).toBe(true);
  });

  it.each([
    ['Nickname', '   ', 'Enter a nickname.'],
    ['Time Zone', 'Mars/Olympus', 'Enter a valid IANA timezone.'],
    ['Birth longitude', '200', 'Coordinates are outside the valid range.'],
  ])('refuses %s %j with %s before any command', async (label, value, text) => {
    await mount();
    type(label, value);
    fireEvent.click(button('Save profile'));
    await advance();
    expect(banner()).toContain(text);
    expect(count('update_account_profile')).toBe(0);
  });

  it('refuses a birth time that falls in a daylight-saving gap', async () => {
    await mount();
    type('Time Zone', 'America/New_York');
    type('Birthday', '2021-03-14T02:30');
    fireEvent.click(button('Save profile'));
    await advance();
    expect(banner()).toContain('The birth time is invalid or does not exist in that timezone.');
    expect(count('update_account_profile')).toBe(0);
  });

  it('stops a birthday change after three today', async () => {
    handlers.get_desktop_preferences = () => ({
      ...DEFAULT_DESKTOP_PREFERENCES,
      profileBirthdayMutationCount: 3,
      profileBirthdayMutationDate: localDateKey(),
    });
    await mount();
    type('Birthday', '1991-05-01T17:00');
    fireEvent.click(button('Save profile'));
    await advance();
    expect(banner()).toContain('daily limit for birthday modifications');
    expect(count('update_account_profile')).toBe(0);
    expect(input('Birthday').value).toBe('1991-05-01T17:00');
  });

  it('counts a saved birthday change for today; a failed count only warns', async () => {
    handlers.record_desktop_profile_birthday_mutation = () => {
      throw 'PREFERENCES_WRITE_FAILED';
    };
    await mount();
    type('Birthday', '1996-05-01T17:00');
    fireEvent.click(button('Save profile'));
    await advance();
    expect(lastArgs('update_account_profile')?.input).toMatchObject({ birthday: '1996-05-01T09:00:00.000Z' });
    expect(lastArgs('record_desktop_profile_birthday_mutation')).toEqual({ dateKey: localDateKey() });
    expect(notices).toEqual(['Could not save the desktop preference. (the file could not be written on this computer)', 'Profile synced with mobile and web.']);
  });

  it('keeps the draft when the save fails', async () => {
    handlers.update_account_profile = () => {
      throw 'AUTH_EXPIRED';
    };
    await mount();
    type('Nickname', 'Bo');
    fireEvent.click(button('Save profile'));
    await advance();
    expect(callbacks.expired).toBe(1);
    expect(banner()).toContain('Your session expired.');
    expect(input('Nickname').value).toBe('Bo');
  });

  it('brings a failed save’s banner into sight from the button at the foot of the form', async () => {
    handlers.update_account_profile = () => {
      throw '账户资料保存暂不可用（503）';
    };
    await mount();
    // The page has no layout here: the test records what is asked to come into sight.
    const seen = vi.fn();
    Object.defineProperty(Element.prototype, 'scrollIntoView', { value: seen, configurable: true, writable: true });
    try {
      type('Nickname', 'Bo');
      fireEvent.click(button('Save profile'));
      await advance();
      expect(banner()).toContain('(server error 503)');
      expect(seen.mock.contexts).toContain(document.querySelector('.account-banner'));
    } finally {
      delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView;
    }
  });

  it('clears daylight saving when true solar time is ticked, and resets the draft', async () => {
    handlers.get_account_profile = () => ({ ...PROFILE, isDST: true });
    await mount();
    const dst = input(/Birth time includes DST/);
    expect(dst.checked).toBe(true);
    fireEvent.click(input(/Use True Solar Time/));
    expect(dst.checked).toBe(false);
    expect(dst.disabled).toBe(true);
    fireEvent.click(button('Reset'));
    expect(input(/Birth time includes DST/).checked).toBe(true);
  });

  it('changes the avatar and ignores a cancelled choice', async () => {
    handlers.get_account_profile = () => ({ ...PROFILE, avatarAvailable: false });
    await mount();
    expect(count('load_account_avatar')).toBe(0);
    handlers.update_account_avatar = () => ({ cancelled: true, dataUrl: null });
    fireEvent.click(screen.getAllByRole('button', { name: 'Change avatar' })[1] as HTMLElement);
    await advance();
    expect(notices).toEqual([]);
    handlers.update_account_avatar = () => ({ cancelled: false, dataUrl: 'data:image/png;base64,BBBB' });
    fireEvent.click(screen.getAllByRole('button', { name: 'Change avatar' })[0] as HTMLElement);
    await advance();
    expect(document.querySelector('.account-avatar.large img')?.getAttribute('src')).toBe('data:image/png;base64,BBBB');
    expect(notices).toEqual(['Avatar updated and synced.']);
  });
});

describe('security view', () => {
  async function openPhoneForm(profile: Partial<AccountProfileData> = {}) {
    handlers.get_account_profile = () => ({ ...PROFILE, ...profile });
    await mount();
    openView('Security');
    fireEvent.click(button('Change Phone Number'));
  }

  it('binds a new phone: checks, sends a code with a cooldown and confirms', async () => {
    await openPhoneForm({ phone: '13800138000' });
    const phone = input('Phone');
    expect(phone.value).toBe('13800138000');
    fireEvent.click(button('Send code'));
    expect(screen.getByRole('alert').textContent).toBe('The new value must differ from the current one.');
    fireEvent.change(phone, { target: { value: '128-0013-8000' } });
    expect(phone.value).toBe('12800138000');
    fireEvent.click(button('Send code'));
    expect(screen.getByRole('alert').textContent).toBe('Please enter a valid Chinese mainland phone number');
    fireEvent.change(phone, { target: { value: '13900139000' } });
    fireEvent.click(button('Send code'));
    await advance();
    expect(lastArgs('send_account_binding_code')).toEqual({ destination: '13900139000', locale: 'en', method: 'phone' });
    expect(notices).toEqual(['Code sent. It is valid for five minutes.']);
    expect(button('60s').disabled).toBe(true);
    await advance(1000);
    expect(button('59s')).toBeTruthy();
    type('Enter verification code', '12 34 56');
    fireEvent.click(button('Confirm change'));
    await advance();
    expect(lastArgs('update_account_binding')).toEqual({
      input: { code: '123456', destination: '13900139000', method: 'phone' },
      locale: 'en',
    });
    expect(notices.at(-1)).toBe('Sign-in method updated.');
    expect(screen.queryByRole('button', { name: 'Confirm change' })).toBeNull();
    expect(screen.getByText('13900139000')).toBeTruthy();
  });

  it('shows a binding failure in the form', async () => {
    handlers.update_account_binding = () => {
      throw '';
    };
    await openPhoneForm();
    type('Phone', '13900139000');
    type('Enter verification code', '123456');
    fireEvent.click(button('Confirm change'));
    await advance();
    expect(screen.getByRole('alert').textContent).toBe('Could not update the binding. Check the code.');
  });

  it('closes the account only after CONFIRM is typed, then offers to cancel', async () => {
    await mount();
    openView('Security');
    fireEvent.click(button('Delete Account'));
    const dialog = screen.getByRole('dialog', { name: 'Delete your account?' });
    const confirm = within(dialog).getByRole('button', { name: 'Delete account' }) as HTMLButtonElement;
    expect(confirm.disabled).toBe(true);
    fireEvent.change(within(dialog).getByLabelText('Type CONFIRM to continue'), { target: { value: 'confirm' } });
    expect(confirm.disabled).toBe(true);
    fireEvent.change(within(dialog).getByLabelText('Type CONFIRM to continue'), { target: { value: 'CONFIRM' } });
    fireEvent.click(confirm);
    await advance();
    expect(lastArgs('close_account')).toEqual({ confirmation: 'CONFIRM', locale: 'en' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(notices).toEqual(['Account deletion scheduled. You can cancel within seven days.']);
    expect(screen.getByText(/Scheduled for deletion on .*2026/)).toBeTruthy();
    fireEvent.click(button('Cancel deletion'));
    await advance();
    expect(count('cancel_account_closure')).toBe(1);
    expect(button('Delete Account')).toBeTruthy();
  });

  it('keeps the closing dialog open on failure and shows why', async () => {
    handlers.close_account = () => {
      throw 'ACCOUNT_CLOSE_FAILED';
    };
    await mount();
    openView('Security');
    fireEvent.click(button('Delete Account'));
    fireEvent.change(screen.getByLabelText('Type CONFIRM to continue'), { target: { value: 'CONFIRM' } });
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete account' }));
    await advance();
    expect(within(screen.getByRole('dialog')).getByRole('alert').textContent).toBe('Could not schedule account deletion.');
  });

  it('signs out only after the confirmation box agrees', async () => {
    const asked = answerConfirms(false);
    await mount();
    openView('Security');
    fireEvent.click(button('Sign Out'));
    await advance();
    expect(callbacks.signOut).toBe(0);
    asked.mockReturnValue(true);
    fireEvent.click(button('Sign Out'));
    await advance();
    expect(callbacks.signOut).toBe(1);
    expect(asked).toHaveBeenCalledWith('Sign out on this computer?');
  });

  it('opens the legal pages', async () => {
    await mount();
    openView('Security');
    fireEvent.click(button('Privacy'));
    await advance();
    expect(lastArgs('open_legal_document')).toEqual({ document: 'privacy', locale: 'en' });
  });
});

describe('preferences view', () => {
  it('reads the preferences on entering and shows the application details', async () => {
    await mount();
    openView('Preferences');
    await advance();
    expect(count('get_desktop_preferences')).toBe(1);
    expect(screen.getByLabelText('Interface language')).toBeTruthy();
    expect(screen.getByText('https://api.example.test')).toBeTruthy();
    expect(screen.getByText('direct')).toBeTruthy();
    expect(within(screen.getByRole('navigation')).getByRole('button', { name: 'Preferences' }).getAttribute('aria-current')).toBe('page');
  });
});
