// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter, type CommandArgs } from '../base/commands';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { CalendarWorkspace } from './CalendarWorkspace';

let store: I18nStore;
let calls: { name: string; args: CommandArgs }[];
let handler: (name: string, args: CommandArgs) => Promise<unknown>;
const emptyState = { favorites: [], recentQueries: [], version: 1 };

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  vi.useFakeTimers({ toFake: ['Date'], now: new Date(2000, 0, 1, 12, 30) });
});
afterAll(() => {
  vi.useRealTimers();
  setCommandAdapter(null);
});
beforeEach(async () => {
  await store.changeLanguage('en');
  calls = [];
  handler = async (name) => (name === 'get_desktop_almanac_state' ? emptyState : name === 'list_calendar_notes' ? [] : null);
  setCommandAdapter((name, args) => {
    calls.push({ name, args });
    return handler(name, args);
  });
});
afterEach(cleanup);

function show(hasSession = false) {
  const props = { onNotify: vi.fn() };
  const session = { hasSession, requireSignIn: vi.fn(), expireSession: vi.fn() };
  const view = render(
    <I18nextProvider i18n={store}>
      <TestSession {...session}>
        <CalendarWorkspace {...props} />
      </TestSession>
    </I18nextProvider>,
  );
  return { ...props, ...session, view };
}

const cell = (key: string) => document.querySelector<HTMLButtonElement>(`[data-date="${key}"]`)!;
const dateField = () => screen.getByLabelText('Choose date') as HTMLInputElement;

describe('CalendarWorkspace', () => {
  it('reports a failed local load once, in the language shown when it fails', async () => {
    let failLoad: (error: string) => void = () => {};
    handler = async (name) =>
      name === 'get_desktop_almanac_state'
        ? new Promise((_, reject) => {
            failLoad = reject;
          })
        : name === 'list_calendar_notes'
          ? []
          : null;
    const { onNotify } = show();
    await waitFor(() => expect(calls.map((c) => c.name)).toContain('get_desktop_almanac_state'));
    await act(() => store.changeLanguage('es'));
    await act(async () => failLoad('ALMANAC_STATE_READ_FAILED'));
    await waitFor(() => expect(onNotify).toHaveBeenCalled());
    expect(onNotify.mock.calls).toEqual([
      ['No se pudieron cargar los datos locales del buscador de fechas. (no se pudo leer el archivo de este equipo)'],
    ]);
    expect(calls.filter((c) => c.name === 'get_desktop_almanac_state')).toHaveLength(1);
  });

  it('opens on today with the day almanac and moves the selection', async () => {
    const { requireSignIn } = show();
    await waitFor(() => expect(calls.map((c) => c.name)).toContain('get_desktop_almanac_state'));
    expect(calls.filter((c) => c.name === 'list_calendar_notes')).toEqual([]);
    expect(screen.getByRole('button', { name: 'Today' })).toHaveProperty('disabled', true);
    expect(cell('2000-01-01').className).toContain('today');
    expect(cell('2000-01-01').textContent).toContain('元旦节');
    expect(screen.getByText('戊午', { selector: 'b' })).toBeTruthy();
    expect(screen.getByText(/Week 1/).textContent).toContain('Lunar 11/25');

    fireEvent.click(cell('2000-01-02'));
    expect(screen.getByRole('button', { name: 'Today' })).toHaveProperty('disabled', false);
    expect(screen.getByRole('button', { name: /^Horse\d/ }).getAttribute('aria-pressed')).toBe('true');

    fireEvent.click(screen.getByRole('button', { name: 'Next month' }));
    expect(dateField().dataset.value).toBe('2000-02-02');
    fireEvent.click(screen.getByRole('button', { name: 'Sign in / Register' }));
    expect(requireSignIn).toHaveBeenCalled();
  });

  it('is one Tab stop; arrows, Home, End and Page keys move the selected day and focus with it', () => {
    show();
    const grid = screen.getByRole('grid');
    const stops = () => [...grid.querySelectorAll<HTMLElement>('[role=gridcell]')].filter((c) => c.tabIndex === 0);
    expect(stops().map((c) => c.dataset.date)).toEqual(['2000-01-01']);
    expect(grid.querySelectorAll('[role=row]')).toHaveLength(6);
    cell('2000-01-01').focus();
    const press = (key: string, shiftKey = false) => fireEvent.keyDown(document.activeElement!, { key, shiftKey });
    // 1 January 2000 is a Saturday.
    const steps: [string, boolean, string][] = [
      ['ArrowRight', false, '2000-01-02'],
      ['ArrowDown', false, '2000-01-09'],
      ['ArrowLeft', false, '2000-01-08'],
      ['ArrowUp', false, '2000-01-01'],
      ['ArrowLeft', false, '1999-12-31'],
      ['Home', false, '1999-12-26'],
      ['End', false, '2000-01-01'],
      ['PageDown', false, '2000-02-01'],
      ['PageUp', true, '1999-02-01'],
      ['PageDown', true, '2000-02-01'],
      ['PageUp', false, '2000-01-01'],
    ];
    for (const [key, shift, expected] of steps) {
      press(key, shift);
      expect(dateField().dataset.value, `${key} to ${expected}`).toBe(expected);
      expect((document.activeElement as HTMLElement).dataset.date).toBe(expected);
      expect(stops().map((c) => c.dataset.date)).toEqual([expected]);
    }
    // Past the month's edge the grid turns to the month of the new day.
    press('ArrowLeft');
    expect(screen.getByRole('grid').querySelector('.day-cell:not(.outside-month)')!.getAttribute('data-date')).toBe('1999-12-01');
    // Keys with Ctrl or Alt belong to someone else.
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowRight', ctrlKey: true });
    expect(dateField().dataset.value).toBe('1999-12-31');
    // Each key draws a month of almanac days again: on a busy machine the dozen
    // redraws need more than the usual limit, which is a safety net, not a speed check.
  }, 60_000);

  it('shows a leap month by number in English and with 闰 in Chinese', async () => {
    show();
    fireEvent.change(dateField(), { target: { value: '2025-07-25' } });
    expect(screen.getByText(/Week 30/).textContent).toContain('Lunar 6/1');
    await act(() => store.changeLanguage('zh-Hans'));
    expect(screen.getByText(/第 30 周/).textContent).toContain('闰六月初一');
  });

  it('ignores a date field value the calendar cannot take', () => {
    show();
    fireEvent.change(dateField(), { target: { value: '2025-02-30' } });
    fireEvent.change(dateField(), { target: { value: '1700-01-01' } });
    expect(dateField().dataset.value).toBe('2000-01-01');
  });

  it('shows the none text for an hour whose ji is the none marker', () => {
    show();
    fireEvent.click(cell('2000-01-07')); // 甲子
    fireEvent.click(screen.getByRole('button', { name: /^Ox\d/ }));
    expect(screen.getByText('No special unsuitable activities')).toBeTruthy();
  });

  it('opens the date finder on an activity and picks a result', async () => {
    show();
    fireEvent.click(screen.getByRole('button', { name: 'Select Auspicious' }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading', { name: /Wedding/ })).toBeTruthy();
    const count = within(dialog).getByText(/matching dates/).textContent!;
    const results = dialog.querySelectorAll('.result-main');
    expect(count).toBe(`${results.length} matching dates`);
    expect(results.length).toBeGreaterThan(0);
    fireEvent.click(results[0]!);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(dateField().dataset.value).not.toBe('2000-01-01');
  });

  it('closes the date finder on Escape, back to the button that opened it, and shows range errors', () => {
    show();
    const opener = screen.getByRole('button', { name: 'Select Auspicious' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('End Time'), { target: { value: '1999-12-01' } });
    expect(within(dialog).getByRole('alert').textContent).toBe('The end date cannot be earlier than the start date.');
    expect(within(dialog).getByText('0 matching dates')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('gives focus back to the favourites button when the favourites close', () => {
    show();
    const opener = screen.getByRole('button', { name: /My Favorite/ });
    opener.focus();
    fireEvent.click(opener);
    expect(screen.getByRole('dialog').contains(document.activeElement)).toBe(true);
    fireEvent.click(within(screen.getByRole('dialog')).getAllByRole('button', { name: 'Cancel' })[0]!);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });
});

describe('notes', () => {
  it('applies only the latest load', async () => {
    const pending: ((v: unknown) => void)[] = [];
    handler = async (name) => {
      if (name === 'get_desktop_almanac_state') return emptyState;
      if (name === 'list_calendar_notes') return new Promise((resolve) => pending.push(resolve));
      return null;
    };
    show(true);
    await waitFor(() => expect(pending).toHaveLength(1));
    fireEvent.click(cell('2000-01-03'));
    fireEvent.click(cell('2000-01-04'));
    await waitFor(() => expect(pending).toHaveLength(3));
    const note = (title: string) => ({ uuid: title, title, content: 'c', eventDate: '2000-01-04T08:00:00.000Z', score: 80, fortune: 'Good', tags: ['a'], createdAt: null, updatedAt: null });
    await act(async () => pending[2]!([note('fourth')]));
    await act(async () => pending[1]!([note('third')]));
    expect(screen.getByText('fourth')).toBeTruthy();
    expect(screen.queryByText('third')).toBeNull();
    expect(screen.queryByText('Syncing notes for this date…')).toBeNull();
  });

  it('writes a new note and reloads the day', async () => {
    const { onNotify } = show(true);
    await waitFor(() => expect(calls.some((c) => c.name === 'list_calendar_notes')).toBe(true));
    fireEvent.click(await screen.findByRole('button', { name: /No notes yet/ }));
    const dialog = screen.getByRole('dialog', { name: 'Add Note' });
    const save = within(dialog).getByRole('button', { name: /Add Note/ });
    expect(save).toHaveProperty('disabled', true);
    expect(within(dialog).getByText('50 Points · Average')).toBeTruthy();
    const [title, content] = [dialog.querySelector('input[type="text"]:not([data-kind])')!, dialog.querySelector('textarea')!];
    fireEvent.change(title, { target: { value: ' Trip ' } });
    fireEvent.change(content, { target: { value: 'Left early' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Love' }));
    expect(save).toHaveProperty('disabled', false);
    await act(async () => fireEvent.click(save));
    const saved = calls.find((c) => c.name === 'save_calendar_note')!;
    expect(saved.args).toMatchObject({
      input: { title: 'Trip', content: 'Left early', score: 50, fortune: 'Average', tags: ['Love'] },
      locale: 'en',
    });
    expect((saved.args.input as { eventDate: string }).eventDate).toHaveLength(24);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(onNotify).toHaveBeenCalledWith('Add Success');
    expect(calls.filter((c) => c.name === 'list_calendar_notes')).toHaveLength(2);
  });

  it('gives focus back to the note that was opened when its dialog closes', async () => {
    handler = async (name) =>
      name === 'get_desktop_almanac_state'
        ? emptyState
        : name === 'list_calendar_notes'
          ? [{ uuid: 'n1', title: 'Trip', content: 'c', eventDate: '2000-01-01T08:00:00.000Z', score: 80, fortune: 'Good', tags: [] }]
          : null;
    show(true);
    const item = (await screen.findByText('Trip')).closest('button')!;
    item.focus();
    fireEvent.click(item);
    const dialog = screen.getByRole('dialog');
    expect(dialog.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(item);
  });

  it.each([
    ['en', 'CALENDAR_NOTES_NETWORK_ERROR'],
    ['en', '日历笔记暂不可用（502）'],
    ['es', 'CALENDAR_NOTES_LOAD_FAILED'],
  ])('tells a failed list in %s by its own text, not %s, and offers to load again', async (language, failure) => {
    await store.changeLanguage(language);
    const failedText = store.t('desktop:almanac.notes.loadFailed');
    const retryText = store.t('desktop:almanac.notes.retry');
    expect(failedText).not.toBe('almanac.notes.loadFailed');
    let fail = true;
    handler = async (name) => {
      if (name === 'get_desktop_almanac_state') return emptyState;
      if (name === 'list_calendar_notes') {
        if (fail) throw new Error(failure);
        return [{ uuid: 'n1', title: 'Trip', content: 'c', eventDate: '2000-01-01T08:00:00.000Z', score: 80, fortune: 'Good', tags: [] }];
      }
      return null;
    };
    const { onNotify } = show(true);
    const alert = await screen.findByRole('alert');
    // The feature's text, followed by the failure's kind where there is one.
    expect(alert.textContent).toContain(failedText);
    expect(alert.textContent).not.toContain(failure);
    expect(String(onNotify.mock.calls.at(-1)?.[0])).toContain(failedText);
    expect(String(onNotify.mock.calls.at(-1)?.[0])).not.toContain(failure);
    expect(screen.queryByText(store.t('common:notes.empty'))).toBeNull();
    fail = false;
    fireEvent.click(within(alert).getByRole('button', { name: retryText }));
    expect(await screen.findByText('Trip')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(calls.filter((c) => c.name === 'list_calendar_notes')).toHaveLength(2);
  });

  it('keeps the notes of the day when reading them again after a save fails, and says so', async () => {
    const trip = { uuid: 'n1', title: 'Trip', content: 'c', eventDate: '2000-01-01T08:00:00.000Z', score: 80, fortune: 'Good', tags: [] };
    let lists = 0;
    handler = async (name) => {
      if (name === 'get_desktop_almanac_state') return emptyState;
      if (name === 'list_calendar_notes') {
        lists += 1;
        if (lists > 1) throw new Error('日历笔记暂不可用（503）');
        return [trip];
      }
      if (name === 'save_calendar_note') return null;
      return null;
    };
    show(true);
    fireEvent.click((await screen.findByText('Trip')).closest('button')!);
    const dialog = screen.getByRole('dialog');
    await act(async () => fireEvent.submit(dialog.querySelector('form')!));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('Trip')).toBeTruthy();
    const alert = screen.getByRole('alert');
    expect(alert.textContent).toContain(`${store.t('desktop:almanac.notes.loadFailed')} (server error 503) ${store.t('desktop:failureRule.listKept')}`);
  });

  it("shows the server's own message for a refused save, and the save text for the shell's codes", async () => {
    const failures = ['The note does not exist.', 'CALENDAR_NOTE_SAVE_NETWORK_ERROR'];
    handler = async (name) => {
      if (name === 'get_desktop_almanac_state') return emptyState;
      if (name === 'list_calendar_notes') return [];
      if (name === 'save_calendar_note') throw new Error(failures.shift());
      return null;
    };
    const { onNotify } = show(true);
    fireEvent.click(await screen.findByRole('button', { name: /No notes yet/ }));
    const dialog = screen.getByRole('dialog', { name: 'Add Note' });
    fireEvent.change(dialog.querySelector('input[type="text"]:not([data-kind])')!, { target: { value: 'Trip' } });
    fireEvent.change(dialog.querySelector('textarea')!, { target: { value: 'Left early' } });
    const save = within(dialog).getByRole('button', { name: /Add Note/ });
    await act(async () => fireEvent.click(save));
    // Said in the dialog above its buttons, not in a passing notice.
    const said = () => within(dialog).getByRole('alert');
    expect(said().textContent).toBe('The note does not exist.');
    expect(said().nextElementSibling).toBe(dialog.querySelector('.note-footer'));
    await act(async () => fireEvent.click(save));
    expect(said().textContent).toBe('Edit Failed (no connection to the server; check the network)');
    expect(onNotify).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog', { name: 'Add Note' })).toBeTruthy();
  });

  it('asks for sign-in instead of opening the editor when signed out', () => {
    show(false);
    expect(screen.queryByRole('button', { name: /Add Note/ })).toBeNull();
    expect(screen.getByText('Sign in for cloud notes')).toBeTruthy();
  });
});
