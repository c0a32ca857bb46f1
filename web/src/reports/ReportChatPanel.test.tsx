// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { setCommandAdapter } from '../base/commands';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { ReportChatPanel, type ReportChatPanelProps } from './ReportChatPanel';

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
let expired: number;

const SESSION = { id: 31, refId: 7, refType: 'bazi_analysis', title: 'Ann · Personal structure' };
const message = (id: number, role: string, content: string) => ({ id, role, content, createdAt: '2026-03-01 10:00:00' });
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(async () => {
  calls = [];
  expired = 0;
  handlers = {
    create_report_chat_session: () => ({ reused: false, session: SESSION }),
    list_report_chat_messages: () => ({ session: SESSION, items: [] }),
    send_report_chat_message: (args) => {
      const input = args.input as { content: string };
      return { userMessage: message(100, 'user', input.content), assistantMessage: message(101, 'assistant', `**Answer** to ${input.content}`) };
    },
  };
  installFakeHost(() => handlers, () => calls);
  await act(async () => store.changeLanguage('en'));
});

afterEach(() => {
  cleanup();
  setCommandAdapter(null);
});

const baseProps: ReportChatPanelProps = {
  refId: 7,
  refType: 'bazi_analysis',
  title: 'Ann · Personal structure',
};
const expire = () => {
  expired += 1;
};

function show(props: Partial<ReportChatPanelProps> = {}) {
  const view = render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession expireSession={expire}>
        <ReportChatPanel {...baseProps} {...props} />
      </TestSession>
    </I18nextProvider>,
  );
  const rerender = (next: Partial<ReportChatPanelProps>) =>
    view.rerender(
      <I18nextProvider i18n={store}>
        <TestSession hasSession expireSession={expire}>
          <ReportChatPanel {...baseProps} {...next} />
        </TestSession>
      </I18nextProvider>,
    );
  return { ...view, rerender };
}

async function openChat() {
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Start follow-up' })));
}

const field = () => screen.getByRole<HTMLTextAreaElement>('textbox', { name: 'Ask about this report…' });
const sendButton = () => screen.getByRole<HTMLButtonElement>('button', { name: 'Send' });
const errorText = (container: HTMLElement) => container.querySelector('.ziwei-inline-error')?.textContent ?? null;

describe('opening the chat', () => {
  it('starts closed and shows the messages the report already has', async () => {
    handlers.list_report_chat_messages = () => ({
      session: SESSION,
      items: [message(1, 'user', 'What first?'), message(2, 'assistant', 'Start with **rest**.')],
    });
    const { container } = show();
    expect(container.querySelector('.ziwei-chat-messages')).toBeNull();
    await openChat();

    expect(callsNamed(calls, 'create_report_chat_session')).toEqual([
      { input: { refId: 7, refType: 'bazi_analysis', title: 'Ann · Personal structure' }, locale: 'en' },
    ]);
    expect(callsNamed(calls, 'list_report_chat_messages')).toEqual([{ sessionId: 31, locale: 'en' }]);
    const articles = [...container.querySelectorAll('.ziwei-chat-messages article')];
    expect(articles.map((a) => a.className)).toEqual(['user', 'assistant']);
    expect(articles.map((a) => a.querySelector('small')?.textContent)).toEqual(['You', 'Kestrane AI']);
    expect(articles[1]!.querySelector('strong')?.textContent).toBe('rest');
    expect(container.querySelector('.ziwei-chat-messages')?.getAttribute('aria-live')).toBe('polite');
    expect(container.querySelector('.ziwei-chat-open')).toBeNull();
  });

  it('a chat without messages offers three suggestions that fill the field without sending', async () => {
    const { container } = show();
    await openChat();
    const suggestions = [...container.querySelectorAll<HTMLButtonElement>('.ziwei-chat-suggestions button')];
    expect(suggestions.map((b) => b.textContent)).toEqual([
      'What should I prioritize from this report?',
      'Give me three practical suggestions for this period.',
      'How do career and wealth interact in this report?',
    ]);
    fireEvent.click(suggestions[1]!);
    expect(field().value).toBe('Give me three practical suggestions for this period.');
    expect(callsNamed(calls, 'send_report_chat_message')).toEqual([]);
  });

  it('outside the desktop host it says so and stays closed', async () => {
    setCommandAdapter(null);
    const { container } = show();
    await openChat();
    expect(errorText(container)).toBe('Use the desktop app for connected report features.');
    expect(screen.getByRole('button', { name: 'Start follow-up' })).toBeTruthy();
  });

  it('the open button reads "Loading…" and is disabled while the session is being opened', async () => {
    let release: (value: unknown) => void = () => undefined;
    handlers.create_report_chat_session = () => new Promise((resolve) => (release = resolve));
    const { container } = show();
    await openChat();
    const button = container.querySelector<HTMLButtonElement>('.ziwei-chat-open')!;
    expect(button.textContent).toBe('Loading…');
    expect(button.disabled).toBe(true);
    fireEvent.click(button);
    expect(callsNamed(calls, 'create_report_chat_session')).toHaveLength(1);
    await act(async () => release({ reused: true, session: SESSION }));
    expect(container.querySelector('.ziwei-chat-suggestions')).not.toBeNull();
  });

  it('a listing that fails after the session opened keeps the chat open and says so in the messages’ place, with a retry', async () => {
    handlers.list_report_chat_messages = () => {
      throw '报告问卜记录暂不可用（503）';
    };
    const { container } = show();
    await openChat();
    // Never the suggestions of a chat without messages.
    expect(container.querySelector('.ziwei-chat-suggestions')).toBeNull();
    const failed = container.querySelector('.ziwei-chat-messages [role=alert]')!;
    expect(failed.textContent).toBe('Could not open the follow-up chat. Try again. (server error 503)Retry');
    handlers.list_report_chat_messages = () => ({ session: SESSION, items: [message(5, 'assistant', 'Hello')] });
    await act(async () => fireEvent.click(within(failed as HTMLElement).getByRole('button', { name: 'Retry' })));
    expect(container.querySelectorAll('.ziwei-chat-messages article')).toHaveLength(1);
    expect(container.querySelector('[role=alert]')).toBeNull();
  });

  it('a listing that fails with a changed session is repeated once before anything shows', async () => {
    let attempts = 0;
    handlers.list_report_chat_messages = () => {
      attempts += 1;
      if (attempts === 1) throw 'AUTH_SESSION_CHANGED';
      return { session: SESSION, items: [message(5, 'assistant', 'Hello')] };
    };
    const { container } = show();
    await openChat();
    expect(attempts).toBe(2);
    expect(errorText(container)).toBeNull();
    expect(container.querySelectorAll('.ziwei-chat-messages article')).toHaveLength(1);
  });
});

describe('failures of opening', () => {
  it.each([
    ['AUTH_EXPIRED', 'Your session expired. Sign in again; no user data is shown until then.', 1],
    ['AUTH_EXPIRED: token refused', 'Your session expired. Sign in again; no user data is shown until then.', 1],
    ['AUTH_SESSION_CHANGED', 'Your sign-in session changed. Please retry the action.', 0],
    ['AUTH_REQUIRED', 'Your session expired. Sign in again; no user data is shown until then.', 1],
    ['INVALID_REPORT_CHAT_TITLE', 'Could not open the follow-up chat. Try again. (the input was refused)', 0],
    ['报告问卜回复暂不可用（500）', 'Could not open the follow-up chat. Try again. (server error 500)', 0],
    [new Error('The chat service is busy.'), 'The chat service is busy.', 0],
    ['x'.repeat(240), 'x'.repeat(240), 0],
    ['x'.repeat(241), 'Could not open the follow-up chat. Try again.', 0],
    [{}, 'Could not open the follow-up chat. Try again.', 0],
    ['', 'Could not open the follow-up chat. Try again.', 0],
  ])('%j shows %j', async (failure, shown, expiries) => {
    handlers.create_report_chat_session = () => {
      throw failure;
    };
    const { container } = show();
    await openChat();
    expect(errorText(container)).toBe(shown);
    expect(expired).toBe(expiries);
    expect(container.querySelector('.ziwei-chat-open')).not.toBeNull();
  });
});

describe('sending', () => {
  it('sends the trimmed question with its line breaks, appends both messages and clears the field', async () => {
    const { container } = show();
    await openChat();
    fireEvent.change(field(), { target: { value: '  line one\nline two  ' } });
    fireEvent.keyDown(field(), { key: 'Enter', shiftKey: true });
    expect(callsNamed(calls, 'send_report_chat_message')).toEqual([]);
    await act(async () => fireEvent.keyDown(field(), { key: 'Enter' }));

    const sent = callsNamed(calls, 'send_report_chat_message');
    expect(sent).toHaveLength(1);
    const input = sent[0]!.input as { clientMsgId: string; content: string; sessionId: number };
    expect(input.content).toBe('line one\nline two');
    expect(input.sessionId).toBe(31);
    expect(input.clientMsgId).toMatch(UUID_V4);
    expect(sent[0]!.locale).toBe('en');
    expect(field().value).toBe('');
    const articles = [...container.querySelectorAll('.ziwei-chat-messages article')];
    expect(articles.map((a) => a.className)).toEqual(['user', 'assistant']);
    expect(articles[1]!.querySelector('strong')?.textContent).toBe('Answer');
    expect(callsNamed(calls, 'list_report_chat_messages')).toHaveLength(1);
  });

  it('a question of blanks cannot be sent', async () => {
    show();
    await openChat();
    fireEvent.change(field(), { target: { value: '   \n ' } });
    expect(sendButton().disabled).toBe(true);
    await act(async () => fireEvent.keyDown(field(), { key: 'Enter' }));
    expect(callsNamed(calls, 'send_report_chat_message')).toEqual([]);
  });

  it('the field takes at most 1,000 code units', async () => {
    show();
    await openChat();
    expect(field().maxLength).toBe(1000);
  });

  it('a failed send keeps the question and the messages; the next attempt carries a new message id', async () => {
    handlers.send_report_chat_message = () => {
      throw 'REPORT_CHAT_SEND_NETWORK_ERROR';
    };
    const { container } = show();
    await openChat();
    fireEvent.change(field(), { target: { value: 'Why?' } });
    await act(async () => fireEvent.click(sendButton()));
    expect(errorText(container)).toBe('Message failed. Keep your question and try again. (no connection to the server; check the network)');
    expect(field().value).toBe('Why?');
    expect(container.querySelector('.ziwei-chat-suggestions')).not.toBeNull();

    await act(async () => fireEvent.click(sendButton()));
    const ids = callsNamed(calls, 'send_report_chat_message').map((a) => (a.input as { clientMsgId: string }).clientMsgId);
    expect(ids).toHaveLength(2);
    expect(ids[0]).not.toBe(ids[1]);
  });

  it('a long server message gives the send fallback; an expired session signs out once', async () => {
    let failure: unknown = 'y'.repeat(300);
    handlers.send_report_chat_message = () => {
      throw failure;
    };
    const { container } = show();
    await openChat();
    fireEvent.change(field(), { target: { value: 'Why?' } });
    await act(async () => fireEvent.click(sendButton()));
    expect(errorText(container)).toBe('Message failed. Keep your question and try again.');
    failure = 'AUTH_EXPIRED';
    await act(async () => fireEvent.click(sendButton()));
    expect(errorText(container)).toBe('Your session expired. Sign in again; no user data is shown until then.');
    expect(expired).toBe(1);
  });

  it('the send button shows "…" and is disabled while the answer is awaited', async () => {
    let release: (value: unknown) => void = () => undefined;
    handlers.send_report_chat_message = () => new Promise((resolve) => (release = resolve));
    const { container } = show();
    await openChat();
    fireEvent.change(field(), { target: { value: 'Why?' } });
    await act(async () => fireEvent.click(sendButton()));
    const button = container.querySelector<HTMLButtonElement>('.ziwei-chat-composer button')!;
    expect(button.textContent).toBe('…');
    expect(button.disabled).toBe(true);
    await act(async () => fireEvent.keyDown(field(), { key: 'Enter' }));
    expect(callsNamed(calls, 'send_report_chat_message')).toHaveLength(1);
    await act(async () => release({ userMessage: message(1, 'user', 'Why?'), assistantMessage: message(2, 'assistant', 'Because.') }));
    expect(button.textContent).toBe('Send');
  });
});

describe('another report', () => {
  it('closes the chat and empties the field; a change of title alone keeps it', async () => {
    const { container, rerender } = show();
    await openChat();
    fireEvent.change(field(), { target: { value: 'Draft' } });
    rerender({ title: 'Renamed · Personal structure' });
    expect(field().value).toBe('Draft');

    rerender({ refId: 8, refType: 'dayun_analysis' });
    expect(container.querySelector('.ziwei-chat-open')).not.toBeNull();
    expect(container.querySelector('textarea')).toBeNull();
    rerender({});
    expect(container.querySelector('.ziwei-chat-open')).not.toBeNull();
  });

  it('a late answer for the previous report stays away from the new one', async () => {
    let release: (value: unknown) => void = () => undefined;
    handlers.create_report_chat_session = () => new Promise((resolve) => (release = resolve));
    const { container, rerender } = show();
    await openChat();
    rerender({ refId: 9 });
    await act(async () => release({ reused: false, session: SESSION }));
    expect(container.querySelector('.ziwei-chat-messages')).toBeNull();
    expect(callsNamed(calls, 'list_report_chat_messages')).toEqual([]);
    expect(container.querySelector<HTMLButtonElement>('.ziwei-chat-open')!.disabled).toBe(false);
  });

  it('switching back before a late answer arrives keeps the chat of that report closed', async () => {
    let release: (value: unknown) => void = () => undefined;
    handlers.create_report_chat_session = () => new Promise((resolve) => (release = resolve));
    const { container, rerender } = show();
    await openChat();
    rerender({ refId: 9 });
    rerender({});
    await act(async () => release({ reused: false, session: SESSION }));
    expect(container.querySelector('.ziwei-chat-messages')).toBeNull();
    expect(container.querySelector('.ziwei-chat-open')).not.toBeNull();
    expect(callsNamed(calls, 'list_report_chat_messages')).toEqual([]);
  });
});
