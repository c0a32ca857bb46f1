// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter, type AlmanacState, type CommandArgs } from '../base/commands';
import { initI18n, type I18nStore } from '../base/i18n';
import { AlmanacPlannerDialog, type AlmanacPlannerDialogProps } from './AlmanacPlannerDialog';
import { CalendarNoteDialog } from './CalendarNoteDialog';

let store: I18nStore;
let calls: { name: string; args: CommandArgs }[];
let handler: (name: string, args: CommandArgs) => Promise<unknown>;
const state = (over: Partial<AlmanacState> = {}): AlmanacState => ({ favorites: [], recentQueries: [], version: 1, ...over });

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterAll(() => setCommandAdapter(null));
beforeEach(async () => {
  await store.changeLanguage('en');
  calls = [];
  handler = async () => state();
  setCommandAdapter((name, args) => {
    calls.push({ name, args });
    return handler(name, args);
  });
});
afterEach(cleanup);

function showPlanner(props: Partial<AlmanacPlannerDialogProps> = {}) {
  const all: AlmanacPlannerDialogProps = {
    onClose: vi.fn(),
    onNotify: vi.fn(),
    onSelectDate: vi.fn(),
    onStateChange: vi.fn(),
    referenceDateKey: '2025-11-30',
    state: state(),
    ...props,
  };
  render(
    <I18nextProvider i18n={store}>
      <AlmanacPlannerDialog {...all} />
    </I18nextProvider>,
  );
  return all;
}

describe('AlmanacPlannerDialog', () => {
  it('starts from the reference date, three months on, with focus on the close button', () => {
    showPlanner();
    expect((screen.getByLabelText('Start Time') as HTMLInputElement).dataset.value).toBe('2025-11-30');
    expect((screen.getByLabelText('End Time') as HTMLInputElement).dataset.value).toBe('2026-03-02');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
  });

  it('lands on the first recent query of the type and hides unknown ones', () => {
    showPlanner({
      initialActivityKey: 'no such thing',
      state: state({
        recentQueries: [
          { activityKey: 'gone', timestamp: 2, type: 0 },
          { activityKey: '开市', timestamp: 1, type: 0 },
        ],
      }),
    });
    expect(screen.getByRole('heading', { name: /Opening/ })).toBeTruthy();
    const recent = screen.getByText('Recent Queries').parentElement!;
    expect(within(recent).getAllByRole('button').map((b) => b.textContent)).toEqual(['Opening']);
  });

  it('records a chosen activity and hands the new state on', async () => {
    const next = state({ recentQueries: [{ activityKey: '安葬', timestamp: 1, type: 1 }] });
    handler = async () => next;
    const props = showPlanner({ initialType: 1 });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Burial' })));
    expect(calls).toEqual([{ name: 'record_almanac_query', args: { activityKey: '安葬', type: 1 } }]);
    expect(props.onStateChange).toHaveBeenCalledWith(next);
  });

  it('filters weekends only and says when nothing matches', () => {
    showPlanner({ initialActivityKey: '祭祀', referenceDateKey: '2025-03-10' });
    fireEvent.change(screen.getByLabelText('End Time'), { target: { value: '2025-03-14' } });
    fireEvent.click(screen.getByLabelText('Weekends Only'));
    expect(screen.getByText('No dates match this range. Adjust the dates or turn off weekend-only.')).toBeTruthy();
  });

  it('ignores a second favourite toggle while one is in flight', async () => {
    let finish: (v: unknown) => void = () => {};
    handler = () => new Promise((resolve) => (finish = resolve));
    const props = showPlanner({ initialActivityKey: '嫁娶' });
    const hearts = document.querySelectorAll<HTMLButtonElement>('.heart-button');
    fireEvent.click(hearts[0]!);
    fireEvent.click(hearts[1]!);
    expect(calls.filter((c) => c.name === 'toggle_almanac_favorite')).toHaveLength(1);
    await act(async () => finish({ favorited: true, state: state() }));
    expect(props.onNotify).toHaveBeenCalledWith('Added to favorites');
  });

  it('says why a favourite could not be stored', async () => {
    handler = () => Promise.reject('ALMANAC_STATE_WRITE_FAILED');
    const props = showPlanner({ initialActivityKey: '嫁娶' });
    await act(async () => fireEvent.click(document.querySelector<HTMLButtonElement>('.heart-button')!));
    expect(props.onNotify).toHaveBeenCalledWith('Failed to add favorite (the file could not be written on this computer)');
  });

  it('arms the clear button first and clears on the second press', async () => {
    const props = showPlanner({
      initialTab: 'favorites',
      state: state({ favorites: [{ activityKey: '嫁娶', dateKey: '2025-12-01', type: 0, timestamp: 1 }] }),
    });
    expect(screen.getByText('Wedding')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Empty' }));
    expect(calls).toEqual([]);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Will empty all favorites, this action cannot be undone' })));
    expect(calls.map((c) => c.name)).toEqual(['clear_almanac_favorites']);
    expect(props.onNotify).toHaveBeenCalledWith('Favorites cleared.');
  });
});

describe('CalendarNoteDialog', () => {
  const note = { uuid: 'n1', title: 'T', content: 'C', eventDate: '2025-06-01T02:00:00.000Z', score: 0, fortune: '', tags: [], createdAt: null, updatedAt: null };

  function showNote(pending = false) {
    const props = { onClose: vi.fn(), onDelete: vi.fn(), onSave: vi.fn() };
    render(
      <I18nextProvider i18n={store}>
        <CalendarNoteDialog defaultEventDate="2025-06-01T00:00:00.000Z" note={note} pending={pending} {...props} />
      </I18nextProvider>,
    );
    return props;
  }

  it('opens a note scored 0 as terrible and deletes on the second press', () => {
    const props = showNote();
    expect(screen.getByText('0 Points · Terrible')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Delete/ }));
    expect(props.onDelete).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: /Are you sure/ }));
    expect(props.onDelete).toHaveBeenCalledWith(note);
  });

  it('stops at twelve tags and keeps a preset label from doubling', () => {
    showNote();
    const input = screen.getByPlaceholderText('Enter tag');
    fireEvent.change(input, { target: { value: 'Love' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(screen.getByRole('button', { name: 'Love' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Love' }));
    expect(screen.getByRole('button', { name: 'Love' }).getAttribute('aria-pressed')).toBe('false');
    for (const name of ['Love', 'Career', 'Money', 'Health', 'Study', 'Property', 'Parents', 'Children', 'Friends', 'Colleagues', 'Emotion']) {
      fireEvent.click(screen.getByRole('button', { name }));
    }
    fireEvent.change(input, { target: { value: 'twelfth' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(input).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('button', { name: '#Love ×' }));
    expect(input).toHaveProperty('disabled', false);
  });

  it('does not close from its buttons or backdrop while busy, and needs a date-time to save', () => {
    const props = showNote(true);
    for (const button of screen.getAllByRole('button', { name: 'Cancel' })) fireEvent.click(button);
    fireEvent.mouseDown(document.querySelector('.almanac-backdrop')!);
    expect(props.onClose).not.toHaveBeenCalled();
    cleanup();
    const idle = showNote(false);
    fireEvent.change(document.querySelector('input[data-kind="datetime"]')!, { target: { value: '' } });
    expect(screen.getByRole('button', { name: /Save Edit/ })).toHaveProperty('disabled', true);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(idle.onClose).toHaveBeenCalled();
  });
});
