// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState, type ReactElement } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { initI18n, type I18nStore } from '../../base/i18n';
import { TestSession } from '../../base/session/testing';
import { CloudActionBar, historyBusyId } from './cloud';
import { CastButton, CategorySelect, MatterField } from './controls';
import { HistoryEntryButton, HistoryList, type HistoryListProps } from './history';
import type { DivinationRecordBase } from './useRecordTool';

let store: I18nStore;
beforeAll(async () => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  await store.changeLanguage('en');
});
afterEach(cleanup);

const draw = (ui: ReactElement, hasSession = true) =>
  render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession={hasSession}>{ui}</TestSession>
    </I18nextProvider>,
  );

describe('MatterField', () => {
  function Field() {
    const [matter, setMatter] = useState('');
    return <MatterField matter={matter} onChange={setMatter} />;
  }
  it('counts the question as the text area holds it, up to 300', () => {
    draw(<Field />);
    expect(screen.getByText('Question')).toBeTruthy();
    const box = screen.getByRole('textbox') as HTMLTextAreaElement;
    expect(box.maxLength).toBe(300);
    fireEvent.change(box, { target: { value: '问事业' } });
    expect(screen.getByText('3 / 300')).toBeTruthy();
  });
});

describe('CategorySelect and CastButton', () => {
  it('offers the empty choice and the 14 categories of the namespace', () => {
    draw(<CategorySelect namespace="liuyao" value="" onChange={vi.fn()} />);
    const select = screen.getByRole('combobox', { name: 'Category' });
    const options = within(select).getAllByRole('option');
    expect(options).toHaveLength(15);
    expect(options[0]).toMatchObject({ value: '', textContent: 'Please select category' });
    expect(options[1]!.getAttribute('value')).toBe('findPerson');
  });

  it.each([
    [false, 'Cast', false],
    [true, 'Casting…', true],
  ])('busy %s reads %s', (busy, text, disabled) => {
    draw(<CastButton busy={busy} label="Cast" onClick={vi.fn()} />);
    expect((screen.getByRole('button', { name: text }) as HTMLButtonElement).disabled).toBe(disabled);
  });
});

describe('HistoryEntryButton', () => {
  it.each([
    [{ hasSession: false, loading: true, loaded: true }, 'Sign in to sync across devices'],
    [{ hasSession: true, loading: true, loaded: true }, 'Syncing cloud records…'],
    [{ hasSession: true, loading: false, loaded: true }, '4 loaded'],
    [{ hasSession: true, loading: false, loaded: false }, 'Open to load cloud records'],
  ])('%j shows %s', ({ hasSession, ...state }, line) => {
    draw(<HistoryEntryButton {...state} total={4} toolName="Meihua" onClick={vi.fn()} />, hasSession);
    const button = screen.getByRole('button');
    expect(button.querySelector('strong')?.textContent).toBe('Meihua archive');
    expect(button.querySelector('small')?.textContent).toBe(line);
  });
});

const rec = (id: number, status: number): DivinationRecordBase => ({ id, status, matter: `matter ${id}` });

function list(overrides: Partial<HistoryListProps<DivinationRecordBase>> = {}) {
  const props: HistoryListProps<DivinationRecordBase> = {
    busyId: null,
    error: '',
    loadFailure: null,
    deleteLine: null,
    onRetry: vi.fn(),
    getSubtitle: (r) => `subtitle ${r.id}`,
    getSymbol: () => '梅',
    getTitle: (r) => `title ${r.id}`,
    hasMore: false,
    loaded: true,
    loading: false,
    onBack: vi.fn(),
    onLoadMore: vi.fn(),
    onOpen: vi.fn(),
    onOpenReport: vi.fn(),
    onRemove: vi.fn(),
    records: [],
    toolName: 'Meihua',
    total: 0,
    ...overrides,
  };
  draw(<HistoryList {...props} />);
  return props;
}

describe('HistoryList', () => {
  it('says when the archive is empty', () => {
    list();
    expect(screen.getByText('No Meihua cloud records yet')).toBeTruthy();
    expect(screen.getByText('0 Meihua cloud records, ordered by casting time.')).toBeTruthy();
  });

  it('reads loading while the first page is on its way', () => {
    list({ loaded: false, loading: true });
    expect(screen.getByText('Loading…')).toBeTruthy();
    expect(screen.queryByText('No Meihua cloud records yet')).toBeNull();
  });

  it('draws a row per record with its status, report and delete buttons', () => {
    const props = list({ records: [rec(3, 2), rec(2, 1), rec(1, 0)], total: 3, hasMore: true });
    const rows = document.querySelectorAll('.workshop-history-row');
    expect([...rows].map((row) => row.getAttribute('data-status'))).toEqual(['completed', 'generating', 'saved']);
    expect(screen.getAllByRole('button', { name: 'Read report' })).toHaveLength(1);
    const deletes = screen.getAllByRole('button', { name: 'Delete record' }) as HTMLButtonElement[];
    expect(deletes.map((b) => b.disabled)).toEqual([false, true, false]);
    fireEvent.click(screen.getByRole('button', { name: 'Read report' }));
    expect(props.onOpenReport).toHaveBeenCalledWith(rec(3, 2));
    fireEvent.click(screen.getByRole('button', { name: 'Load more' }));
    expect(props.onLoadMore).toHaveBeenCalled();
  });

  it('disables the busy row and every delete while one is busy', () => {
    list({ records: [rec(3, 0), rec(2, 0)], total: 2, busyId: 3 });
    const opens = [...document.querySelectorAll<HTMLButtonElement>('.workshop-history-open')];
    expect(opens.map((b) => b.disabled)).toEqual([true, false]);
    const deletes = screen.getAllByRole('button', { name: 'Delete record' }) as HTMLButtonElement[];
    expect(deletes.every((b) => b.disabled)).toBe(true);
  });

  const failure = (step: 'first' | 'more') => ({ failure: '梅花记录列表暂不可用（503）', step, sentence: 'Could not load the Meihua archive.' });

  it('shows a failed first load in the list’s place with its kind and a retry, never as an empty archive', () => {
    const props = list({ loaded: false, loadFailure: failure('first') });
    expect(screen.queryByText('No Meihua cloud records yet')).toBeNull();
    const shown = screen.getByRole('alert');
    expect(shown.textContent).toBe('Could not load the Meihua archive. (server error 503)Retry');
    fireEvent.click(within(shown).getByRole('button', { name: 'Retry' }));
    expect(props.onRetry).toHaveBeenCalledTimes(1);
  });

  it('keeps the rows of a failed further page and says so at the foot, in place of Load more', () => {
    list({ records: [rec(3, 0), rec(2, 0)], total: 5, hasMore: true, loadFailure: failure('more') });
    expect(document.querySelectorAll('.workshop-history-row')).toHaveLength(2);
    expect(screen.queryByRole('button', { name: 'Load more' })).toBeNull();
    const shown = screen.getByRole('alert');
    expect(shown.textContent).toContain('(server error 503) The list still shows what was loaded before.');
    expect(document.querySelector('.workshop-history')!.lastElementChild).toBe(shown);
  });

  it('says a failed delete under the row it was for', () => {
    list({ records: [rec(3, 0), rec(2, 0)], total: 2, deleteLine: { ids: [2], text: 'Could not delete the Meihua record.' } });
    const rows = document.querySelectorAll('.workshop-history-row');
    expect(within(rows[1] as HTMLElement).getByRole('alert').textContent).toBe('Could not delete the Meihua record.');
    expect(within(rows[0] as HTMLElement).queryByRole('alert')).toBeNull();
  });

  it('offers no report button without onOpenReport', () => {
    list({ records: [rec(3, 2)], total: 1, onOpenReport: undefined });
    expect(screen.queryByRole('button', { name: 'Read report' })).toBeNull();
  });
});

describe('result card parts', () => {
  it.each([
    [null, '', '', null],
    [null, 'open-12', 'report-4', 12],
    [null, 'save', 'report-4', 4],
    [9, 'open-12', '', 9],
    [null, 'save', 'generate', null],
  ] as const)('history busy id of %s, %s, %s is %s', (listBusy, toolBusy, reportBusy, expected) => {
    expect(historyBusyId(listBusy, toolBusy, reportBusy)).toBe(expected);
  });

  const bar = (record: DivinationRecordBase | null, hasSession = true) =>
    draw(
      <CloudActionBar
        record={record}
        toolName="Qimen"
        toolBusy={false}
        saving={false}
        reportBusy=""
        onHistory={vi.fn()}
        onSave={vi.fn()}
        onGenerate={vi.fn()}
        onReadReport={vi.fn()}
      />,
      hasSession,
    );

  it.each([
    ['signed out', null, false, ['Qimen archive', 'Sign in & save']],
    ['an unsaved cast', null, true, ['Qimen archive', 'Save chart', 'AI deep reading']],
    ['a saved record', rec(1, 0), true, ['Qimen archive', 'AI deep reading']],
    ['a failed report', rec(1, -1), true, ['Qimen archive', 'AI deep reading']],
    ['a generating report', rec(1, 1), true, ['Qimen archive']],
    ['a finished report', rec(1, 2), true, ['Qimen archive', 'Read report']],
  ] as const)('offers for %s the right actions', (_, record, hasSession, names) => {
    bar(record, hasSession);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(names);
  });
});
