// @vitest-environment jsdom
import { answerConfirms } from '../../base/dialogs/testing';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter, type BaziPredictionNoteData, type BaziPredictionNotePage } from '../../base/commands';
import { callsNamed, deferred, installFakeHost, type CommandCall, type CommandHandler } from '../../base/commands/testing';
import { initI18n, type I18nStore } from '../../base/i18n';
import { TestSession } from '../../base/session/testing';
import { DEFAULT_BAZI_CHART_SETTINGS } from '../../base/chartSettings';
import { toBaziChartRecord } from '../../base/records/chartRecord';
import { BaziWorkspace } from '../BaziWorkspace';
import type { FortuneContext } from '../navigatorModel';
import { BaziPredictionNotes, type BaziPredictionNotesProps } from './BaziPredictionNotes';

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
let expired: number;
let signIns: number;

const note = (id: number, fields: Partial<BaziPredictionNoteData> = {}): BaziPredictionNoteData => ({
  baziId: 42,
  createdAt: '2026-01-02 10:00:00',
  dayun: null,
  endDate: '2025-12-31',
  feedbackContent: null,
  feedbackJudgment: null,
  id,
  liunian: null,
  liuri: null,
  liuyue: null,
  predictionContent: `Reading ${id}`,
  predictionJudgment: 0,
  startDate: '2025-01-01',
  updatedAt: null,
  ...fields,
});

const page = (items: BaziPredictionNoteData[], more = false): BaziPredictionNotePage => ({
  hasMore: more,
  items,
  lastId: items.length ? items[items.length - 1]!.id : null,
  limit: 20,
  total: items.length,
});

const period = (level: 'dayun' | 'liunian', ganZhi: string, startDate: string, endDate: string) => ({
  level,
  ganZhi,
  startDate,
  endDate,
  dateTime: `${startDate} 00:00:00`,
  label: ganZhi,
});
const CONTEXT: FortuneContext = {
  recordId: '7',
  periods: [period('dayun', '甲子', '2020-01-01', '2029-12-31'), period('liunian', '乙丑', '2025-01-01', '2025-12-31')],
};
const SAVED = { isDefault: false, serverId: 42 };

type Shown = Partial<BaziPredictionNotesProps> & { hasSession?: boolean };

/** Counts the session's steps into `signIns` and `expired`. */
function Session({ hasSession = true, children }: { hasSession?: boolean; children: ReactNode }) {
  return (
    <TestSession hasSession={hasSession} requireSignIn={() => (signIns += 1)} expireSession={() => (expired += 1)}>
      {children}
    </TestSession>
  );
}

function panel({ hasSession = true, ...props }: Shown = {}) {
  return (
    <I18nextProvider i18n={store as never}>
      <Session hasSession={hasSession}>
        <BaziPredictionNotes record={SAVED} recordSource="server" fortuneContext={null} {...props} />
      </Session>
    </I18nextProvider>
  );
}

async function show(props: Shown = {}) {
  const view = render(panel(props));
  await settle();
  return view;
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  });
}

const listCalls = () => callsNamed(calls, 'list_bazi_prediction_notes');
const click = async (el: HTMLElement) => {
  fireEvent.click(el);
  await settle();
};
const button = (name: string) => screen.getByRole('button', { name });
// The heading's add button; an empty list offers a second one.
const addButton = () => screen.getAllByRole('button', { name: 'Add note' })[0]!;
const cards = () => [...document.querySelectorAll<HTMLElement>('.prediction-note-card')];
const cardIds = () => cards().map((c) => Number(c.dataset.noteId));
const cardOf = (id: number) => document.querySelector<HTMLElement>(`.prediction-note-card[data-note-id="${id}"]`)!;
const typeIn = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'], now: new Date(2026, 1, 27, 12, 0) });
  calls = [];
  expired = 0;
  signIns = 0;
  handlers = {
    list_bazi_prediction_notes: () => page([]),
    create_bazi_prediction_note: (args) => note(100, { ...(args.input as object), feedbackContent: null, feedbackJudgment: null }),
    update_bazi_prediction_note: (args) => note(args.id as number, args.input as object),
    delete_bazi_prediction_note: () => null,
  };
  installFakeHost(() => handlers, () => calls);
  await act(async () => store.changeLanguage('en'));
});

afterEach(() => {
  cleanup();
  setCommandAdapter(null);
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('gates', () => {
  it.each([
    ['a saved record', SAVED, 'server'],
    ['a demo record', { isDefault: true, serverId: null }, 'empty'],
  ])('signed out, %s shows the sign-in gate, which asks for sign-in', async (_, record, source) => {
    await show({ hasSession: false, record, recordSource: source });
    expect(screen.getByText('Sign in to view notes')).toBeTruthy();
    await click(button('Sign in / Register'));
    expect(signIns).toBe(1);
    expect(listCalls()).toEqual([]);
  });

  it.each([
    ['a record source other than the server', { isDefault: true, serverId: null }, 'empty'],
    ['a record without a server id', { isDefault: false, serverId: null }, 'server'],
  ])('signed in, %s shows the save-record gate', async (_, record, source) => {
    await show({ record, recordSource: source });
    expect(screen.getByText('Save this chart first')).toBeTruthy();
    expect(listCalls()).toEqual([]);
  });

  it.each([
    ['the default record', { isDefault: true, serverId: null }, 0],
    ['a saved record', SAVED, 42],
  ])('%s lists with its id', async (_, record, baziId) => {
    await show({ record });
    expect(listCalls()).toEqual([{ baziId, lastId: undefined, limit: 20, locale: 'en' }]);
    expect(screen.getByText('No prediction notes yet')).toBeTruthy();
  });
});

describe('loading', () => {
  it('shows the spinner until the first page answers', async () => {
    const answer = deferred<BaziPredictionNotePage>();
    handlers.list_bazi_prediction_notes = () => answer.promise;
    await show();
    expect(screen.getByRole('status').textContent).toContain('Loading prediction notes…');
    answer.resolve(page([note(1)]));
    await settle();
    expect(cardIds()).toEqual([1]);
  });

  it.each([
    ['a server failure', () => Promise.reject(new Error('断事笔记列表暂不可用（503）')), 'Could not load prediction notes (server error 503)'],
    ['no answer outside the desktop shell', () => undefined, 'Could not load prediction notes (available only in the desktop app)'],
  ])('%s shows the failure in the list’s place with its kind, whose retry loads again', async (_, failing, said) => {
    handlers.list_bazi_prediction_notes = failing;
    await show();
    expect(screen.getByRole('alert').querySelector('.list-failure-line')?.textContent).toBe(said);
    expect(document.querySelector('.prediction-notes-empty')).toBeNull();
    handlers.list_bazi_prediction_notes = () => page([note(1)]);
    await click(button('Retry'));
    expect(listCalls()).toHaveLength(2);
    expect(cardIds()).toEqual([1]);
  });

  it.each(['AUTH_EXPIRED', 'AUTH_REQUIRED', 'AUTH_EXPIRED: signed in elsewhere'])('%s reports the lost session and shows no panel text', async (code) => {
    handlers.list_bazi_prediction_notes = () => Promise.reject(new Error(code));
    await show();
    expect(expired).toBe(1);
    expect(screen.queryByText('Could not load prediction notes')).toBeNull();
    expect(screen.queryByText(code)).toBeNull();
  });

  it('drops the answer for a record that is no longer shown', async () => {
    const first = deferred<BaziPredictionNotePage>();
    handlers.list_bazi_prediction_notes = (args) => (args.baziId === 42 ? first.promise : page([note(2, { baziId: 43 })]));
    const view = await show();
    view.rerender(panel({ record: { isDefault: false, serverId: 43 } }));
    await settle();
    expect(cardIds()).toEqual([2]);
    first.resolve(page([note(1)]));
    await settle();
    expect(cardIds()).toEqual([2]);
  });

  it('loads again when the language changes', async () => {
    await show();
    await act(async () => store.changeLanguage('zh-Hans'));
    await settle();
    expect(listCalls().map((a) => a.locale)).toEqual(['en', 'zh-Hans']);
  });
});

describe('the list', () => {
  it('shows each card with its path, dates, verdict, text and feedback', async () => {
    handlers.list_bazi_prediction_notes = () =>
      page([
        note(1, { startDate: '2026-03-01', endDate: '2026-03-01', predictionJudgment: 1, predictionContent: '' }),
        note(2, { dayun: '甲子', liunian: '乙丑', predictionJudgment: -1, feedbackContent: 'It came true', feedbackJudgment: 1 }),
      ]);
    await show({ fortuneContext: CONTEXT });
    const [natal, year] = cards();
    expect(within(natal!).getByText('Natal chart')).toBeTruthy();
    expect(within(natal!).getByText('2026-03-01')).toBeTruthy();
    expect(within(natal!).getByText('Favorable')).toBeTruthy();
    expect(within(natal!).getByText('No reading content')).toBeTruthy();
    expect(natal!.querySelector('.prediction-note-feedback')).toBeNull();
    expect(within(year!).getByText('甲子 → 乙丑')).toBeTruthy();
    expect(within(year!).getByText('2025-01-01 — 2025-12-31')).toBeTruthy();
    expect(within(year!).getByText('Unfavorable')).toBeTruthy();
    expect(within(year!.querySelector('.prediction-note-feedback')!).getByText('It came true')).toBeTruthy();
  });

  it('shows the stem-branches in Korean readings in ko', async () => {
    handlers.list_bazi_prediction_notes = () => page([note(1, { dayun: '甲子' })]);
    await act(async () => store.changeLanguage('ko'));
    await show({ fortuneContext: CONTEXT });
    expect(cardOf(1).querySelector('.prediction-note-card-path')!.textContent).toBe('갑자');
  });

  it('under "current" hides a note of another cycle, which "all" shows', async () => {
    handlers.list_bazi_prediction_notes = () => page([note(1), note(2, { dayun: '丙寅' }), note(3, { dayun: '甲子' })]);
    await show({ fortuneContext: CONTEXT });
    expect(cardIds()).toEqual([1, 3]);
    await click(button('All notes'));
    expect(cardIds()).toEqual([1, 2, 3]);
  });

  it('names the empty state by the filter', async () => {
    handlers.list_bazi_prediction_notes = () => page([note(2, { dayun: '丙寅' })]);
    await show({ fortuneContext: CONTEXT });
    expect(screen.getByText('No notes match the natal chart or selected cycle.')).toBeTruthy();
    await click(button('All notes'));
    expect(cardIds()).toEqual([2]);
  });

  it('loads more under "all" only, updating a repeated note in place', async () => {
    handlers.list_bazi_prediction_notes = (args) =>
      args.lastId === undefined ? page([note(9), note(8)], true) : page([note(8, { predictionContent: 'Changed' }), note(7)]);
    await show();
    expect(screen.queryByRole('button', { name: 'Load more' })).toBeNull();
    await click(button('All notes'));
    await click(button('Load more'));
    expect(listCalls()[1]).toEqual({ baziId: 42, lastId: 8, limit: 20, locale: 'en' });
    expect(cardIds()).toEqual([9, 8, 7]);
    expect(within(cardOf(8)).getByText('Changed')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Load more' })).toBeNull();
  });

  it('asks once for more while a page is on its way, and says so on the button', async () => {
    const more = deferred<BaziPredictionNotePage>();
    handlers.list_bazi_prediction_notes = (args) => (args.lastId === undefined ? page([note(9)], true) : more.promise);
    await show();
    await click(button('All notes'));
    const load = button('Load more');
    fireEvent.click(load);
    fireEvent.click(load);
    await settle();
    expect(listCalls()).toHaveLength(2);
    expect((button('Loading…') as HTMLButtonElement).disabled).toBe(true);
    more.resolve(page([note(8)]));
    await settle();
    expect(cardIds()).toEqual([9, 8]);
  });

  it('shows a failed further page at the list’s foot, keeps the loaded notes, and retries that page', async () => {
    handlers.list_bazi_prediction_notes = (args) => (args.lastId === undefined ? page([note(9)], true) : Promise.reject(new Error('PREDICTION_NOTES_NETWORK_ERROR')));
    await show();
    await click(button('All notes'));
    await click(button('Load more'));
    const failed = screen.getByRole('alert');
    expect(failed.textContent).toBe(
      'Could not load more notes. Try again. (no connection to the server; check the network) The list still shows what was loaded before.Retry',
    );
    expect(document.querySelector('.prediction-notes-list')!.compareDocumentPosition(failed) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(cardIds()).toEqual([9]);
    handlers.list_bazi_prediction_notes = () => page([note(8)]);
    await click(within(failed).getByRole('button', { name: 'Retry' }));
    expect(listCalls().at(-1)).toMatchObject({ lastId: 9 });
    expect(cardIds()).toEqual([9, 8]);
  });
});

describe('the editor', () => {
  const textarea = () => screen.getByLabelText('Prediction record') as HTMLTextAreaElement;
  const date = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

  it('without a selection offers no scopes, reads the natal chart, dates today and creates without periods', async () => {
    await show();
    await click(addButton());
    expect(document.querySelector('.prediction-note-scopes')).toBeNull();
    expect(document.querySelector('.prediction-note-path strong')!.textContent).toBe('Natal chart');
    expect([date('Start date').dataset.value, date('End date').dataset.value]).toEqual(['2026-02-27', '2026-02-27']);
    expect(document.activeElement).toBe(textarea());
    typeIn('Prediction record', 'A promotion before summer');
    await click(button('Save note'));
    expect(callsNamed(calls, 'create_bazi_prediction_note')).toEqual([
      {
        input: { baziId: 42, endDate: '2026-02-27', predictionContent: 'A promotion before summer', predictionJudgment: 0, startDate: '2026-02-27' },
        locale: 'en',
      },
    ]);
    expect(cardIds()).toEqual([100]);
  });

  it('with a cycle and a year opens on the year and carries both; the natal button clears them and dates today', async () => {
    await show({ fortuneContext: CONTEXT });
    await click(addButton());
    expect(button('Year').getAttribute('aria-pressed')).toBe('true');
    expect(document.querySelector('.prediction-note-path strong')!.textContent).toBe('甲子 → 乙丑');
    expect([date('Start date').dataset.value, date('End date').dataset.value]).toEqual(['2025-01-01', '2025-12-31']);
    typeIn('Prediction record', 'Travel');
    fireEvent.click(within(screen.getByRole('group', { name: 'Prediction' })).getByRole('button', { name: 'Favorable' }));
    await click(button('Save note'));
    expect(callsNamed(calls, 'create_bazi_prediction_note')[0]!.input).toEqual({
      baziId: 42,
      dayun: '甲子',
      liunian: '乙丑',
      endDate: '2025-12-31',
      predictionContent: 'Travel',
      predictionJudgment: 1,
      startDate: '2025-01-01',
    });

    await click(addButton());
    await click(button('Natal chart'));
    expect(document.querySelector('.prediction-note-path strong')!.textContent).toBe('Natal chart');
    expect([date('Start date').dataset.value, date('End date').dataset.value]).toEqual(['2026-02-27', '2026-02-27']);
    typeIn('Prediction record', 'Natal');
    await click(button('Save note'));
    const input = callsNamed(calls, 'create_bazi_prediction_note')[1]!.input as Record<string, unknown>;
    expect(input).not.toHaveProperty('dayun');
    expect(input).not.toHaveProperty('liunian');
    expect(input.startDate).toBe('2026-02-27');
  });

  it.each([
    ['a prediction of only spaces', '   ', '2025-01-01', '2025-12-31', 'Enter the prediction record first.'],
    ['a start date after the end date', 'Text', '2025-05-02', '2025-05-01', 'The start date cannot be after the end date.'],
  ])('%s is refused without calling the shell', async (_, text, start, end, message) => {
    await show();
    await click(addButton());
    typeIn('Prediction record', text);
    typeIn('Start date', start);
    typeIn('End date', end);
    await click(button('Save note'));
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(callsNamed(calls, 'create_bazi_prediction_note')).toEqual([]);
  });

  it('counts the characters of each text', async () => {
    await show();
    await click(addButton());
    typeIn('Prediction record', 'Twelve chars');
    expect(textarea().maxLength).toBe(4000);
    expect(screen.getByText('12 / 4000')).toBeTruthy();
    expect(screen.getByText('0 / 4000')).toBeTruthy();
  });

  it('edits a note with its dates locked, sends no feedback for a text of spaces, and moves it to the head', async () => {
    handlers.list_bazi_prediction_notes = () => page([note(3), note(2, { dayun: '甲子', predictionJudgment: -1 }), note(1)]);
    await show();
    await click(button('All notes'));
    await click(within(cardOf(2)).getByRole('button', { name: 'Edit' }));
    expect(screen.getByText('Edit note')).toBeTruthy();
    expect(document.querySelector('.prediction-note-scopes')).toBeNull();
    expect(document.querySelector('.prediction-note-path strong')!.textContent).toBe('甲子');
    expect(date('Start date').disabled).toBe(true);
    expect(textarea().value).toBe('Reading 2');
    typeIn('Prediction record', '  Reading two, revised ');
    typeIn('Outcome record (optional)', '   ');
    fireEvent.click(within(screen.getByRole('group', { name: 'Outcome feedback' })).getByRole('button', { name: 'Unfavorable' }));
    await click(button('Save note'));
    expect(callsNamed(calls, 'update_bazi_prediction_note')).toEqual([
      { id: 2, input: { predictionContent: 'Reading two, revised', predictionJudgment: -1 }, locale: 'en' },
    ]);
    expect(cardIds()).toEqual([2, 3, 1]);
    expect(within(cardOf(2)).getByText('Reading two, revised')).toBeTruthy();
  });

  it('sends a feedback text with its verdict', async () => {
    handlers.list_bazi_prediction_notes = () => page([note(1)]);
    await show();
    await click(within(cardOf(1)).getByRole('button', { name: 'Edit' }));
    typeIn('Outcome record (optional)', ' It came true ');
    fireEvent.click(within(screen.getByRole('group', { name: 'Outcome feedback' })).getByRole('button', { name: 'Favorable' }));
    await click(button('Save note'));
    expect(callsNamed(calls, 'update_bazi_prediction_note')[0]!.input).toEqual({
      feedbackContent: 'It came true',
      feedbackJudgment: 1,
      predictionContent: 'Reading 1',
      predictionJudgment: 0,
    });
    expect(within(cardOf(1)).getByText('It came true')).toBeTruthy();
  });

  it('saves once however fast the clicks come, and locks the editor meanwhile', async () => {
    const answer = deferred<BaziPredictionNoteData>();
    handlers.create_bazi_prediction_note = () => answer.promise;
    await show();
    await click(addButton());
    typeIn('Prediction record', 'Once');
    fireEvent.click(button('Save note'));
    fireEvent.click(button('Saving…'));
    await settle();
    expect(callsNamed(calls, 'create_bazi_prediction_note')).toHaveLength(1);
    expect((button('Saving…') as HTMLButtonElement).disabled).toBe(true);
    expect((button('Cancel') as HTMLButtonElement).disabled).toBe(true);
    expect((button('Back') as HTMLButtonElement).disabled).toBe(true);
    answer.resolve(note(7, { predictionContent: 'Once' }));
    await settle();
    expect(cardIds()).toEqual([7]);
  });

  it.each([
    ['a server message', () => Promise.reject(new Error('Note refused by the server')), 'Note refused by the server'],
    [
      'a network failure',
      () => Promise.reject(new Error('PREDICTION_NOTE_CREATE_NETWORK_ERROR')),
      'Could not save the note. Try again. (no connection to the server; check the network)',
    ],
    ['no answer', () => undefined, 'Could not save the note. Try again. (available only in the desktop app)'],
  ])('%s shows the save failure and keeps the draft', async (_, failing, shown) => {
    handlers.create_bazi_prediction_note = failing;
    await show();
    await click(addButton());
    typeIn('Prediction record', 'Keep me');
    await click(button('Save note'));
    expect(screen.getByRole('alert').textContent).toBe(shown);
    expect(textarea().value).toBe('Keep me');
    expect((button('Save note') as HTMLButtonElement).disabled).toBe(false);
  });

  it('a lost session while saving goes to the host, with no panel text', async () => {
    handlers.create_bazi_prediction_note = () => Promise.reject(new Error('AUTH_REQUIRED'));
    await show();
    await click(addButton());
    typeIn('Prediction record', 'Text');
    await click(button('Save note'));
    expect(expired).toBe(1);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('cancel and back close the editor without saving', async () => {
    await show();
    for (const name of ['Cancel', 'Back']) {
      await click(addButton());
      typeIn('Prediction record', 'Dropped');
      await click(button(name));
      expect(document.querySelector('.prediction-note-editor')).toBeNull();
    }
    expect(callsNamed(calls, 'create_bazi_prediction_note')).toEqual([]);
  });
});

describe('deleting', () => {
  it('asks first and does nothing when declined', async () => {
    const confirm = answerConfirms(false);
    handlers.list_bazi_prediction_notes = () => page([note(1)]);
    await show();
    await click(within(cardOf(1)).getByRole('button', { name: 'Delete' }));
    expect(confirm).toHaveBeenCalledWith('Delete this prediction note? This cannot be undone.');
    expect(callsNamed(calls, 'delete_bazi_prediction_note')).toEqual([]);
    expect(cardIds()).toEqual([1]);
  });

  it('marks the note while it goes, runs one delete at a time, then removes it', async () => {
    answerConfirms(true);
    const answer = deferred<null>();
    handlers.delete_bazi_prediction_note = () => answer.promise;
    handlers.list_bazi_prediction_notes = () => page([note(2), note(1)]);
    await show();
    await click(within(cardOf(2)).getByRole('button', { name: 'Delete' }));
    expect((within(cardOf(2)).getByRole('button', { name: 'Deleting…' }) as HTMLButtonElement).disabled).toBe(true);
    expect((within(cardOf(2)).getByRole('button', { name: 'Edit' }) as HTMLButtonElement).disabled).toBe(true);
    await click(within(cardOf(1)).getByRole('button', { name: 'Delete' }));
    expect(callsNamed(calls, 'delete_bazi_prediction_note')).toEqual([{ id: 2, locale: 'en' }]);
    answer.resolve(null);
    await settle();
    expect(cardIds()).toEqual([1]);
    expect((within(cardOf(1)).getByRole('button', { name: 'Delete' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('keeps the note and says so when the delete fails', async () => {
    answerConfirms(true);
    handlers.delete_bazi_prediction_note = () => Promise.reject(new Error('PREDICTION_NOTE_DELETE_FAILED'));
    handlers.list_bazi_prediction_notes = () => page([note(1)]);
    await show();
    await click(within(cardOf(1)).getByRole('button', { name: 'Delete' }));
    // Said on the note's card, beside the button that failed.
    expect(within(cardOf(1)).getByRole('alert').textContent).toBe('Could not delete the note. Try again.');
    expect(cardIds()).toEqual([1]);
    expect(within(cardOf(1)).getByRole('button', { name: 'Delete' })).toBeTruthy();
  });

  it('a lost session while deleting goes to the host', async () => {
    answerConfirms(true);
    handlers.delete_bazi_prediction_note = () => Promise.reject(new Error('AUTH_EXPIRED'));
    handlers.list_bazi_prediction_notes = () => page([note(1)]);
    await show();
    await click(within(cardOf(1)).getByRole('button', { name: 'Delete' }));
    expect(expired).toBe(1);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('in the inspector', () => {
  it('the history tab loads the panel with the frame\'s sign-in state and the record\'s luck periods', async () => {
    handlers.list_bazi_prediction_notes = () => page([note(1), note(2, { dayun: '甲子' })]);
    const chartRecord = toBaziChartRecord({
      id: '7',
      name: 'Lin',
      gender: 'female',
      birthTime: '2001-05-15T04:30:00Z',
      birthTimezone: 'Asia/Shanghai',
      serverId: 42,
    });
    render(
      <I18nextProvider i18n={store as never}>
        <Session>
          <BaziWorkspace
            record={chartRecord}
            source="server"
            pending={false}
            settings={DEFAULT_BAZI_CHART_SETTINGS}
            onSettings={() => undefined}
            collapsed={false}
            onCollapsed={() => undefined}
            width={326}
            onWidth={() => undefined}
            initialInspectorTab="history"
            onToast={() => undefined}
            onEdit={() => undefined}
            onDelete={() => undefined}
          />
        </Session>
      </I18nextProvider>,
    );
    await screen.findByText('Prediction notes', {}, { timeout: 10000 });
    await settle();
    expect(listCalls()).toEqual([{ baziId: 42, lastId: undefined, limit: 20, locale: 'en' }]);
    // No luck period is chosen on the basic chart: only the natal note is current.
    expect(cardIds()).toEqual([1]);
  });
});
