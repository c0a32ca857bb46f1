// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter } from '../base/commands';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { AuthDialog } from './AuthDialog';

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
let signedIn: Array<string | null>;
let closed: number;

const NOW = Date.parse('2026-03-01T10:00:00.000Z');

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(NOW);
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
  vi.stubGlobal('cancelAnimationFrame', (id: ReturnType<typeof setTimeout>) => clearTimeout(id));
  calls = [];
  signedIn = [];
  closed = 0;
  handlers = {
    desktop_auth_capabilities: () => ({ desktopQrLogin: true }),
    begin_qr_login: () => ({
      sessionId: 's1',
      qrPayload: 'kestrane://qr-login?s=s1',
      pollIntervalMs: 1000,
      expiresAt: new Date(NOW + 95_000).toISOString(),
    }),
    poll_qr_login: () => ({ status: 'pending', signedIn: false, displayName: null }),
    cancel_qr_login: () => null,
    send_login_code: () => ({ cooldownSeconds: 60 }),
    login_with_code: () => ({ signedIn: true, displayName: 'Ann' }),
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

async function advance(ms: number) {
  await act(async () => vi.advanceTimersByTimeAsync(ms));
}

// The frame's way of hosting the dialog: a button opens it, onClose removes it.
function Host() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        open sign-in
      </button>
      {open ? (
        <AuthDialog
          onClose={() => {
            closed += 1;
            setOpen(false);
          }}
          onSignedIn={(name) => signedIn.push(name)}
        />
      ) : null}
    </>
  );
}

async function openDialog() {
  render(
    <I18nextProvider i18n={store}>
      <Host />
    </I18nextProvider>,
  );
  const opener = screen.getByRole('button', { name: 'open sign-in' });
  opener.focus();
  fireEvent.click(opener);
  await advance(0);
  return opener;
}

function tab(name: string) {
  fireEvent.click(screen.getByRole('button', { name }));
}

const phoneField = () => screen.getByLabelText('Phone') as HTMLInputElement;
const emailField = () => screen.getByLabelText('Email') as HTMLInputElement;
const codeField = () => screen.getByLabelText('Verification code') as HTMLInputElement;
const sendButton = () => screen.getByRole('button', { name: /Send code|Resend in|Sending/ }) as HTMLButtonElement;
const submitButton = () => screen.getByRole('button', { name: 'Sign in / Register' }) as HTMLButtonElement;
const type = (field: HTMLInputElement, value: string) => fireEvent.change(field, { target: { value } });

describe('opening and closing', () => {
  it('opens on the phone tab, focused, without starting the QR flow', async () => {
    await openDialog();
    const dialog = screen.getByRole('dialog', { name: 'Phone sign-in / registration' });
    expect(document.activeElement).toBe(dialog);
    expect(screen.getByRole('button', { name: 'Phone sign-in / registration' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByText('KESTRANE ACCOUNT')).toBeTruthy();
    expect(count('desktop_auth_capabilities')).toBe(0);
  });

  it.each(['Phone sign-in / registration', 'Email sign-in / registration', 'Scan with App'])(
    'Escape closes it from the %s tab and focus returns to the opener',
    async (name) => {
      const opener = await openDialog();
      tab(name);
      await advance(0);
      fireEvent.keyDown(document.body, { key: 'Escape' });
      expect(closed).toBe(1);
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(document.activeElement).toBe(opener);
    },
  );

  it('closes on a press that starts on the backdrop, not inside the dialog', async () => {
    await openDialog();
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(closed).toBe(0);
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement as HTMLElement);
    expect(closed).toBe(1);
  });

  it('keeps Tab and Shift+Tab inside the dialog', async () => {
    await openDialog();
    const close = screen.getByRole('button', { name: 'Close sign-in or registration window' });
    const submit = submitButton();
    // The submit button is disabled, so the last focusable control is the privacy link.
    const last = screen.getByRole('button', { name: 'Privacy Policy' });
    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);
    expect(submit.disabled).toBe(true);
    // From the dialog box itself Shift+Tab stays inside too.
    screen.getByRole('dialog').focus();
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);
  });
});

describe('code form', () => {
  it('keeps only digits in the phone field and enables sending from 9 to 15 digits', async () => {
    await openDialog();
    type(phoneField(), '138-0013 80');
    expect(phoneField().value).toBe('1380013' + '80');
    expect(phoneField().maxLength).toBe(15);
    type(phoneField(), '12345678');
    expect(sendButton().disabled).toBe(true);
    type(phoneField(), '123456789');
    expect(sendButton().disabled).toBe(false);
    type(phoneField(), '123456789012345');
    expect(sendButton().disabled).toBe(false);
    type(phoneField(), '1234567890123456');
    expect(phoneField().value).toBe('123456789012345');
  });

  it('keeps only digits in the code field and enables signing in from 6 to 9 digits', async () => {
    await openDialog();
    type(phoneField(), '13800138000');
    type(codeField(), '1 2 3 4 5');
    expect(codeField().value).toBe('12345');
    expect(submitButton().disabled).toBe(true);
    type(codeField(), '123456');
    expect(submitButton().disabled).toBe(false);
    type(codeField(), '1234567890');
    expect(codeField().value).toBe('123456789');
  });

  it('sends the e-mail trimmed and lower-cased, counts the cooldown down and resets it on a method change', async () => {
    await openDialog();
    tab('Email sign-in / registration');
    type(emailField(), '  Ann@Example.COM ');
    fireEvent.click(sendButton());
    await advance(0);
    expect(lastArgs('send_login_code')).toEqual({ destination: 'ann@example.com', locale: 'en', method: 'email' });
    expect(sendButton().textContent).toBe('Resend in 60s');
    expect(sendButton().disabled).toBe(true);
    expect(screen.getByText('Verification code sent')).toBeTruthy();
    await advance(1000);
    expect(sendButton().textContent).toBe('Resend in 59s');
    tab('Phone sign-in / registration');
    expect(sendButton().textContent).toBe('Send code');
    expect(phoneField().value).toBe('');
    expect(screen.queryByText('Verification code sent')).toBeNull();
  });

  it.each([
    ['some one@example.com'],
    ['someone@example'],
  ])('does not offer to send to %j', async (address) => {
    await openDialog();
    tab('Email sign-in / registration');
    type(emailField(), address);
    expect(sendButton().disabled).toBe(true);
  });

  it('asks for consent before signing in and sends nothing without it', async () => {
    await openDialog();
    type(phoneField(), '13800138000');
    type(codeField(), '123456');
    fireEvent.click(submitButton());
    await advance(0);
    expect(screen.getByRole('alert').textContent).toBe('Please read and accept the User Agreement and Privacy Policy.');
    expect(count('login_with_code')).toBe(0);
    fireEvent.click(screen.getByLabelText('I have read and agree to'));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('signs in, reports the display name and closes', async () => {
    await openDialog();
    type(phoneField(), '138 0013 8000');
    type(codeField(), '123456');
    fireEvent.click(screen.getByLabelText('I have read and agree to'));
    fireEvent.click(submitButton());
    await advance(0);
    expect(lastArgs('login_with_code')).toEqual({ code: '123456', destination: '13800138000', locale: 'en', method: 'phone' });
    expect(signedIn).toEqual(['Ann']);
    expect(closed).toBe(1);
  });

  it('sends one code and one sign-in for double clicks', async () => {
    await openDialog();
    type(phoneField(), '138 0013 8000');
    // Both clicks land before React draws the disabled button.
    const twice = (button: HTMLElement) =>
      act(() => {
        fireEvent.click(button);
        fireEvent.click(button);
      });
    twice(sendButton());
    await advance(0);
    expect(count('send_login_code')).toBe(1);
    type(codeField(), '123456');
    fireEvent.click(screen.getByLabelText('I have read and agree to'));
    twice(submitButton());
    await advance(0);
    expect(count('login_with_code')).toBe(1);
    expect(signedIn).toEqual(['Ann']);
  });

  it.each([
    ['LOGIN_IN_PROGRESS', 'Sign-in is already in progress.'],
    ['LOGIN_IN_PROGRESS: held by another window', 'Sign-in failed. Try again.'],
    ['', 'Sign-in failed. Try again.'],
  ])('shows a sign-in failure %j as %j and keeps the form', async (failure, text) => {
    handlers.login_with_code = () => {
      throw failure;
    };
    await openDialog();
    type(phoneField(), '13800138000');
    type(codeField(), '123456');
    fireEvent.click(screen.getByLabelText('I have read and agree to'));
    fireEvent.click(submitButton());
    await advance(0);
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(phoneField().value).toBe('13800138000');
    expect(submitButton().disabled).toBe(false);
    expect(closed).toBe(0);
  });

  it('treats a sign-in answer without signedIn as outside the desktop host', async () => {
    handlers.login_with_code = () => ({ signedIn: false });
    await openDialog();
    type(phoneField(), '13800138000');
    type(codeField(), '123456');
    fireEvent.click(screen.getByLabelText('I have read and agree to'));
    fireEvent.click(submitButton());
    await advance(0);
    expect(screen.getByRole('alert').textContent).toBe('Complete sign-in in the Kestrane desktop app.');
    expect(signedIn).toEqual([]);
  });

  it('shows the legal-page failure text', async () => {
    handlers.open_legal_document = () => {
      throw 'LEGAL_OPEN_FAILED';
    };
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'User Agreement' }));
    await advance(0);
    expect(lastArgs('open_legal_document')).toEqual({ document: 'agreement', locale: 'en' });
    expect(screen.getByRole('alert').textContent).toContain('Could not open the legal page');
  });
});

describe('QR sign-in', () => {
  async function openQr() {
    await openDialog();
    tab('Scan with App');
    await advance(0);
  }

  it('shows the code with its countdown and the placeholder and retry once it expires', async () => {
    handlers.poll_qr_login = () => ({ status: 'pending', signedIn: false });
    await openQr();
    expect(lastArgs('begin_qr_login')).toEqual({ locale: 'en' });
    expect(screen.getByText('Waiting to be scanned')).toBeTruthy();
    expect(screen.getByText('Code expires in 1:35')).toBeTruthy();
    const svg = document.querySelector('.auth-qr-code svg') as SVGElement;
    expect(svg.getAttribute('width')).toBe('184');
    await advance(1000);
    expect(screen.getByText('Code expires in 1:34')).toBeTruthy();
    await advance(94_000);
    expect(screen.getByText('QR code expired')).toBeTruthy();
    expect(document.querySelector('.auth-qr-code')).toBeNull();
    expect(screen.getByRole('button', { name: 'Check again and refresh' })).toBeTruthy();
    const polls = count('poll_qr_login');
    await advance(5000);
    expect(count('poll_qr_login')).toBe(polls);
  });

  it.each([
    [1000, 2000],
    [5000, 5000],
  ])('retries a failing poll with interval %i after %i ms', async (interval, retry) => {
    const begin = handlers.begin_qr_login!;
    handlers.begin_qr_login = (args) => ({ ...(begin(args) as object), pollIntervalMs: interval });
    handlers.poll_qr_login = () => {
      throw '扫码状态读取失败，请检查网络';
    };
    await openQr();
    await advance(interval);
    expect(count('poll_qr_login')).toBe(1);
    await advance(retry - 1);
    expect(count('poll_qr_login')).toBe(1);
    await advance(1);
    expect(count('poll_qr_login')).toBe(2);
    expect(screen.getByText('Waiting to be scanned')).toBeTruthy();
  });

  it('marks a scanned code and keeps polling', async () => {
    handlers.poll_qr_login = () => ({ status: 'scanned', signedIn: false });
    await openQr();
    await advance(1000);
    expect(screen.getByText('Scanned — approve on your phone')).toBeTruthy();
    expect(document.querySelector('.auth-qr-scanned')).not.toBeNull();
    await advance(1000);
    expect(count('poll_qr_login')).toBe(2);
  });

  it.each([
    [{ status: 'cancelled', signedIn: false }, 'QR code expired'],
    [{ status: 'whatever', signedIn: false }, 'QR code expired'],
    // Consumed elsewhere: this computer has no session, so it is not a success.
    [{ status: 'consumed', signedIn: false }, 'QR code expired'],
    [{ status: 'rejected', signedIn: false }, 'Sign-in was not approved'],
  ])('shows poll answer %j as %s', async (answer, title) => {
    handlers.poll_qr_login = () => answer;
    await openQr();
    await advance(1000);
    expect(screen.getByText(title)).toBeTruthy();
    expect(signedIn).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Check again and refresh' }));
    await advance(0);
    expect(count('begin_qr_login')).toBe(2);
  });

  it('signs in, stays on the success view and sends no cancel when closed', async () => {
    handlers.poll_qr_login = () => ({ status: 'consumed', signedIn: true, displayName: 'Ann' });
    await openQr();
    await advance(1000);
    expect(signedIn).toEqual(['Ann']);
    expect(screen.getByText('Signed in')).toBeTruthy();
    await advance(5000);
    expect(count('poll_qr_login')).toBe(1);
    fireEvent.click(screen.getByRole('button', { name: 'Enter workspace' }));
    expect(closed).toBe(1);
    expect(count('cancel_qr_login')).toBe(0);
  });

  it('cancels the pending login when the user switches to e-mail', async () => {
    await openQr();
    expect(count('cancel_qr_login')).toBe(0);
    tab('Email sign-in / registration');
    await advance(0);
    expect(count('cancel_qr_login')).toBe(1);
    const polls = count('poll_qr_login');
    await advance(3000);
    expect(count('poll_qr_login')).toBe(polls);
  });

  it.each([
    ['capabilities without QR', () => ({ desktopQrLogin: false }), undefined, null],
    ['a failing capability check', () => { throw 'boom'; }, undefined, null],
    ['a failing start', undefined, () => { throw 'LOGIN_IN_PROGRESS'; }, 'Could not start QR sign-in.'],
    ['a start without a connection', undefined, () => { throw 'AUTH_QR_BEGIN_NETWORK_ERROR'; }, 'Could not start QR sign-in. (no connection to the server; check the network)'],
    ['a start the server failed', undefined, () => { throw '扫码登录暂不可用（503）'; }, 'Could not start QR sign-in. (server error 503)'],
  ] as const)('shows unavailable after %s, with the kind of a failed start and never the error text', async (_label, capabilities, begin, kind) => {
    if (capabilities) handlers.desktop_auth_capabilities = capabilities;
    if (begin) handlers.begin_qr_login = begin;
    await openQr();
    expect(screen.getByText('QR sign-in is temporarily unavailable')).toBeTruthy();
    expect(document.querySelector('.auth-qr-failure')?.textContent ?? null).toBe(kind);
    expect(screen.queryByText(/LOGIN_IN_PROGRESS|NETWORK_ERROR|暂不可用|boom/)).toBeNull();
    expect(screen.getByRole('button', { name: 'Check again and refresh' })).toBeTruthy();
  });

  it('shows the preview outside the desktop host and offers no retry', async () => {
    setCommandAdapter(null);
    await openQr();
    expect(screen.getByText('QR sign-in preview')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Check again and refresh' })).toBeNull();
  });

  it('starts again in the new language when the language changes', async () => {
    await openQr();
    await act(async () => store.changeLanguage('ja'));
    await advance(0);
    expect(count('cancel_qr_login')).toBe(1);
    expect(lastArgs('begin_qr_login')).toEqual({ locale: 'ja' });
  });
});
