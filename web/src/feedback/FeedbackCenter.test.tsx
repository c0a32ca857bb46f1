// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter } from '../base/commands/bridge';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { answerConfirms } from '../base/dialogs/testing';
import { FeedbackCenter } from './FeedbackCenter';
import { isEmailShape, ticketDraftProblem } from './rules';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
const t = (key: string, options?: Record<string, unknown>) => store.t(key, options);

const ticket = (id: number, extra: Record<string, unknown> = {}) => ({
  id,
  feedbackType: 'bug',
  status: 0,
  title: `Ticket ${id}`,
  description: `What happened in ${id}`,
  contact: null,
  adminReply: null,
  screenshotCount: 0,
  createdAt: '2026-02-01T08:00:00.000Z',
  updatedAt: null,
  ...extra,
});
const message = (id: number, extra: Record<string, unknown> = {}) => ({
  id,
  senderType: 'admin',
  senderName: 'Support team',
  content: `Reply ${id}`,
  imageCount: 0,
  createdAt: '2026-02-01T09:00:00.000Z',
  ...extra,
});
const list = (items: unknown[], lastId: number | null, hasMore = false) => ({ items, total: items.length, lastId, hasMore });

let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
let handle = 0;
beforeEach(() => {
  calls = [];
  handle = 0;
  handlers = {
    list_feedback: () => list([ticket(1), ticket(2)], 2),
    get_feedback_detail: (a) => ticket(a.id as number),
    list_feedback_messages: () => list([], null),
    upload_feedback_image: () => {
      handle += 1;
      return { cancelled: false, handle, previewDataUrl: 'data:image/png;base64,AAAA' };
    },
    discard_feedback_upload: () => null,
    create_feedback: (a) => ticket(9, a.input as Record<string, unknown>),
    send_feedback_message: () => message(50, { senderType: 'user', senderName: null, content: 'More' }),
    load_feedback_image: () => ({ dataUrl: 'data:image/png;base64,BBBB', expired: false }),
  };
  installFakeHost(() => handlers, () => calls);
});
afterEach(() => {
  cleanup();
  setCommandAdapter(null);
});

const settle = () => act(async () => {});
async function show(initialFeedbackId: number | null = null) {
  const props = { initialFeedbackId, onNotify: vi.fn() };
  const expireSession = vi.fn();
  render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession expireSession={expireSession}>
        <FeedbackCenter {...props} />
      </TestSession>
    </I18nextProvider>,
  );
  await settle();
  return { ...props, expireSession };
}
const detail = () => document.querySelector('.feedback-detail') as HTMLElement;
const openForm = async () => {
  fireEvent.click(within(document.querySelector('.feedback-center-header') as HTMLElement).getByRole('button'));
  await settle();
};
const fill = (name: string, value: string) =>
  fireEvent.change(document.querySelector(`.feedback-create [name=${name}]`) as HTMLElement, { target: { value } });
const submit = async () => {
  fireEvent.submit(document.querySelector('.feedback-create') as HTMLFormElement);
  await settle();
};

describe('the new ticket form checks its fields before the shell is asked', () => {
  it.each([
    [{ title: ' ', description: 'long enough text', contact: '' }, 'feedbackDesktop.formInvalid'],
    [{ title: 'x'.repeat(256), description: 'long enough text', contact: '' }, 'feedbackDesktop.formInvalid'],
    [{ title: 'Title', description: '123456789   ', contact: '' }, 'feedbackDesktop.formInvalid'],
    [{ title: 'Title', description: 'x'.repeat(10_001), contact: '' }, 'feedbackDesktop.formInvalid'],
    [{ title: 'Title', description: '1234567890', contact: 'a@b.c' }, null],
    [{ title: 'Title', description: '1234567890', contact: '   ' }, null],
    [{ title: 'Title', description: '1234567890', contact: 'a@bc' }, 'feedback:emailInvalid'],
    [{ title: 'Title', description: '1234567890', contact: 'a b@c.d' }, 'feedback:emailInvalid'],
    [{ title: 'Title', description: '1234567890', contact: '@c.d' }, 'feedback:emailInvalid'],
    [{ title: 'Title', description: '1234567890', contact: `${'a'.repeat(96)}@b.cd` }, 'feedback:emailInvalid'],
  ])('%o gives %s', (draft, problem) => {
    expect(ticketDraftProblem(draft)).toBe(problem);
  });

  it('knows the e-mail shape', () => {
    expect([isEmailShape('a@b.c'), isEmailShape('a@b.'), isEmailShape('a@@b.c')]).toEqual([true, false, false]);
  });

  it('refuses a short description on screen, sends a valid ticket with its screenshots and a blank contact left out', async () => {
    const props = await show();
    await openForm();
    expect((document.querySelector('.feedback-create [name=title]') as HTMLInputElement).maxLength).toBe(255);
    fill('title', '  Crash on start  ');
    fill('description', '123456789    ');
    await submit();
    expect(within(detail()).getByRole('alert').textContent).toBe(t('desktop:feedbackDesktop.formInvalid'));
    expect(callsNamed(calls, 'create_feedback')).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: t('feedback:types.suggestion') + t('feedback:typeDescriptions.suggestion') }));
    fill('description', '  The window closes at once.  ');
    fill('contact', '  ');
    fireEvent.click(screen.getByRole('button', { name: t('feedback:uploadImages') }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: t('feedback:uploadImages') }));
    await settle();
    await submit();
    expect(callsNamed(calls, 'create_feedback')).toEqual([
      {
        input: {
          feedbackType: 'suggestion',
          title: 'Crash on start',
          description: 'The window closes at once.',
          contact: undefined,
          uploadHandles: [1, 2],
        },
        locale: 'en',
      },
    ]);
    expect(props.onNotify).toHaveBeenCalledWith(t('feedback:submitSuccess'));
    expect(callsNamed(calls, 'get_feedback_detail').at(-1)).toEqual({ id: 9, locale: 'en' });
    expect(document.querySelector('.feedback-create')).toBeNull();
  });

  it('refuses a sixth screenshot before asking the shell; a cancelled dialog adds nothing; cancel discards every one', async () => {
    await show();
    await openForm();
    handlers.upload_feedback_image = () => ({ cancelled: true, handle: null, previewDataUrl: null });
    fireEvent.click(screen.getByRole('button', { name: t('feedback:uploadImages') }));
    await settle();
    expect(document.querySelectorAll('.feedback-staged')).toHaveLength(0);
    expect(within(detail()).queryByRole('alert')).toBeNull();

    handlers.upload_feedback_image = () => {
      handle += 1;
      return { cancelled: false, handle, previewDataUrl: 'data:image/png;base64,AAAA' };
    };
    for (let i = 0; i < 5; i += 1) {
      fireEvent.click(screen.getByRole('button', { name: t('feedback:uploadImages') }));
      await settle();
    }
    expect(document.querySelectorAll('.feedback-staged')).toHaveLength(5);
    const add = screen.getByRole('button', { name: t('feedback:uploadImages') }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);

    fireEvent.click(screen.getAllByRole('button', { name: t('desktop:feedbackDesktop.removeImage') })[1] as HTMLElement);
    expect(callsNamed(calls, 'discard_feedback_upload')).toEqual([{ handle: 2 }]);
    fireEvent.click(screen.getByRole('button', { name: t('desktop:feedbackDesktop.cancel') }));
    await settle();
    expect(callsNamed(calls, 'discard_feedback_upload').map((a) => a.handle)).toEqual([2, 1, 3, 4, 5]);
    expect(callsNamed(calls, 'upload_feedback_image')).toHaveLength(6);
  });

  it.each([
    ['FEEDBACK_IMAGE_INVALID_TYPE', 'desktop:feedbackDesktop.imageInvalidType'],
    ['FEEDBACK_IMAGE_INVALID_SIZE', 'desktop:feedbackDesktop.imageTooLarge'],
    ['FEEDBACK_IMAGE_READ_FAILED', 'desktop:feedbackDesktop.imageUnreadable'],
    ['FEEDBACK_IMAGE_NETWORK_ERROR', 'desktop:feedbackDesktop.uploadFailed'],
  ])('says what is wrong with a screenshot refused with %s', async (code, key) => {
    await show();
    await openForm();
    handlers.upload_feedback_image = () => {
      throw code;
    };
    fireEvent.click(screen.getByRole('button', { name: t('feedback:uploadImages') }));
    await settle();
    const alert = within(detail()).getByRole('alert');
    // Said above the form's buttons, where the picture was added, not at the top of the form.
    expect(alert.nextElementSibling).toBe(detail().querySelector('.feedback-create-footer'));
    const said = alert.textContent ?? '';
    expect(said).toContain(t(key));
    expect(said).not.toContain(code);
    if (code !== 'FEEDBACK_IMAGE_NETWORK_ERROR') expect(said).not.toContain(t('desktop:feedbackDesktop.uploadFailed'));
  });
});

describe('the ticket list and the conversation', () => {
  it('selects the first ticket, counts 20+ and never shows a repeated ticket twice', async () => {
    handlers.list_feedback = (a) =>
      (a.input as { lastId?: number }).lastId === 20
        ? list([ticket(20), ticket(21)], 21)
        : list(Array.from({ length: 20 }, (_, i) => ticket(i + 1)), 20, true);
    await show();
    expect(callsNamed(calls, 'list_feedback')[0]).toEqual({
      input: { keyword: undefined, lastId: undefined, limit: 20, status: undefined },
      locale: 'en',
    });
    expect(document.querySelector('.feedback-count')?.textContent).toBe('20+');
    expect(callsNamed(calls, 'get_feedback_detail')).toEqual([{ id: 1, locale: 'en' }]);
    fireEvent.click(screen.getByRole('button', { name: t('desktop:record.loadMore') }));
    await settle();
    expect(document.querySelectorAll('.feedback-ticket')).toHaveLength(21);
    expect(document.querySelector('.feedback-count')?.textContent).toBe('21');
  });

  it('opens the ticket it was given at once', async () => {
    handlers.get_feedback_detail = () => ticket(57, { title: 'From a notification' });
    await show(57);
    expect(callsNamed(calls, 'get_feedback_detail')).toEqual([{ id: 57, locale: 'en' }]);
    expect(detail().querySelector('h3')?.textContent).toBe('From a notification');
  });

  it('shows the admin reply only while no message exists, and expired screenshots as such', async () => {
    handlers.get_feedback_detail = () => ticket(1, { adminReply: 'We fixed it', status: 2, screenshotCount: 2 });
    handlers.load_feedback_image = (a) =>
      a.index === 0
        ? { dataUrl: null, expired: true }
        : (() => {
            throw 'FEEDBACK_IMAGE_FAILED';
          })();
    await show(1);
    expect(detail().querySelector('.feedback-bubble-admin:not([data-message-id])')?.textContent).toContain('We fixed it');
    expect([...detail().querySelectorAll('.feedback-image-placeholder')].map((e) => e.textContent)).toEqual([
      t('desktop:feedbackDesktop.imageExpired'),
      t('desktop:feedbackDesktop.imageExpired'),
    ]);
    expect(within(detail()).queryByRole('alert')).toBeNull();

    cleanup();
    handlers.list_feedback_messages = () => list([message(5)], 5);
    await show(1);
    expect(detail().querySelector('.feedback-bubble-admin:not([data-message-id])')).toBeNull();
    expect(detail().querySelector('.feedback-bubble[data-message-id="5"]')?.textContent).toContain('Reply 5');
  });

  it('a reply to a resolved ticket turns it to processing in the detail and the list', async () => {
    handlers.list_feedback = () => list([ticket(1, { status: 2 })], 1);
    handlers.get_feedback_detail = () => ticket(1, { status: 2 });
    const props = await show();
    expect(detail().textContent).toContain(t('feedback:thread.reopenHint'));
    const send = screen.getByRole('button', { name: t('desktop:feedbackDesktop.send') }) as HTMLButtonElement;
    expect(send.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText(t('feedback:thread.inputPlaceholder')), { target: { value: ' More ' } });
    fireEvent.click(send);
    await settle();
    expect(callsNamed(calls, 'send_feedback_message')).toEqual([
      { id: 1, input: { content: 'More', uploadHandles: [] }, locale: 'en' },
    ]);
    expect([...document.querySelectorAll('[data-status]')].map((e) => e.getAttribute('data-status'))).toEqual(['1', '1']);
    expect(props.onNotify).toHaveBeenCalledWith(t('desktop:feedbackDesktop.sent'));
  });

  it('a closed ticket takes no reply', async () => {
    handlers.get_feedback_detail = () => ticket(1, { status: 3 });
    await show();
    const area = screen.getByPlaceholderText(t('feedback:thread.closedPlaceholder')) as HTMLTextAreaElement;
    expect(area.disabled).toBe(true);
    expect((screen.getByRole('button', { name: t('feedback:uploadImages') }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: t('desktop:feedbackDesktop.send') }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('refreshing, or opening the open ticket again, reads it anew: its status, the reply and what it offers', async () => {
    await show();
    const shownStatus = () => detail().querySelector('.feedback-thread-meta [data-status]')?.getAttribute('data-status');
    expect(shownStatus()).toBe('0');
    expect(detail().querySelector('.feedback-delete')).not.toBeNull();
    // Support answers the ticket meanwhile.
    handlers.list_feedback = () => list([ticket(1, { status: 1 }), ticket(2)], 2);
    handlers.get_feedback_detail = (a) => ticket(a.id as number, { status: 1 });
    handlers.list_feedback_messages = () => list([message(5)], 5);
    fireEvent.click(screen.getByRole('button', { name: t('desktop:feedbackDesktop.refresh') }));
    await settle();
    expect(document.querySelector('.feedback-ticket[data-ticket-id="1"] [data-status]')?.getAttribute('data-status')).toBe('1');
    expect(shownStatus()).toBe('1');
    expect(detail().querySelector('.feedback-bubble[data-message-id="5"]')?.textContent).toContain('Reply 5');
    expect(detail().querySelector('.feedback-delete')).toBeNull();

    handlers.get_feedback_detail = (a) => ticket(a.id as number, { status: 2 });
    fireEvent.click(document.querySelector('.feedback-ticket[data-ticket-id="1"]') as HTMLElement);
    await settle();
    expect(shownStatus()).toBe('2');
    expect(detail().textContent).toContain(t('feedback:thread.reopenHint'));
  });

  it('a ticket the server will not delete any more is read again', async () => {
    await show();
    answerConfirms(true);
    handlers.delete_feedback = () => {
      throw 'FEEDBACK_DELETE_NOT_ALLOWED';
    };
    handlers.get_feedback_detail = (a) => ticket(a.id as number, { status: 1 });
    fireEvent.click(within(detail()).getByRole('button', { name: t('desktop:feedbackDesktop.delete') }));
    await settle();
    await settle();
    const said = within(detail()).getByRole('alert');
    expect(said.textContent).toBe(t('feedback:deleteFailed'));
    // At the foot of the ticket, where its buttons are.
    expect(said.parentElement).toBe(detail().querySelector('.feedback-thread-footer'));
    expect(detail().querySelector('.feedback-delete')).toBeNull();
  });

  it('a failed ticket list shows in the list with its kind and a retry, never as no tickets', async () => {
    handlers.list_feedback = () => {
      throw '反馈列表暂不可用（503）';
    };
    await show();
    const tickets = document.querySelector('.feedback-tickets') as HTMLElement;
    const said = within(tickets).getByRole('alert');
    expect(said.textContent).toBe(`${t('desktop:feedbackDesktop.listFailed')} (server error 503)${t('desktop:failureRule.retry')}`);
    expect(tickets.textContent).not.toContain(t('feedback:noFeedback'));
    handlers.list_feedback = () => list([ticket(1)], 1);
    fireEvent.click(within(said).getByRole('button'));
    await settle();
    expect(document.querySelectorAll('.feedback-ticket')).toHaveLength(1);
    expect(within(tickets).queryByRole('alert')).toBeNull();
  });

  it('a failed conversation shows in its place with its kind and a retry', async () => {
    handlers.list_feedback_messages = () => {
      throw 'FEEDBACK_MESSAGES_NETWORK_ERROR';
    };
    await show();
    const said = within(detail()).getByRole('alert');
    expect(said.textContent).toBe(`${t('desktop:feedbackDesktop.detailFailed')} (${t('desktop:failureRule.kind.network')})${t('desktop:failureRule.retry')}`);
    handlers.list_feedback_messages = () => list([message(5)], 5);
    fireEvent.click(within(said).getByRole('button'));
    await settle();
    expect(detail().querySelector('.feedback-bubble[data-message-id="5"]')).not.toBeNull();
    expect(within(detail()).queryByRole('alert')).toBeNull();
  });

  it('an expired session signs out; a list failure keeps the loaded tickets', async () => {
    const props = await show();
    handlers.list_feedback = () => {
      throw 'AUTH_EXPIRED';
    };
    fireEvent.click(screen.getByRole('button', { name: t('desktop:feedbackDesktop.refresh') }));
    await settle();
    expect(screen.getAllByRole('alert')[0]?.querySelector('.list-failure-line')?.textContent).toBe(t('desktop:record.sessionExpired'));
    expect(screen.getAllByRole('alert')[0]?.textContent).not.toContain(t('desktop:failureRule.listKept'));
    expect(props.expireSession).toHaveBeenCalledTimes(1);
    expect(document.querySelectorAll('.feedback-ticket')).toHaveLength(2);
  });
});
