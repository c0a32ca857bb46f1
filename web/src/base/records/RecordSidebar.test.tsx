// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { initI18n, type I18nStore } from '../i18n';
import { TestSession } from '../session/testing';
import { toBaziChartRecord, type ChartRecord } from './chartRecord';
import { FIRST_CARDS_DRAWN, RECORD_CARD_RUN, SHORT_LIST } from './RecordCards';
import { EmptyRecordPanel, RecordSidebar } from './RecordSidebar';
import type { RecordList } from './useRecordList';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterEach(cleanup);

const t = (key: string, values?: Record<string, unknown>) => store.t(`desktop:${key}`, values);

function fakeList(overrides: Partial<RecordList> = {}): RecordList {
  return {
    records: [],
    visible: [],
    source: 'empty',
    count: 0,
    query: '',
    category: 'default',
    view: 'all',
    canLoadMore: false,
    loadingMore: false,
    selectedRecord: null,
    searchReplaced: 0,
    setQuery: vi.fn(),
    setView: vi.fn(),
    setCategory: vi.fn(),
    select: vi.fn(),
    loadMore: vi.fn(),
    addRecord: vi.fn(),
    ...overrides,
  } as unknown as RecordList;
}

function show(list: RecordList, hasSession: boolean) {
  render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession={hasSession}>
        <RecordSidebar list={list} chartSystem="bazi" onChartSystemChange={vi.fn()} />
      </TestSession>
    </I18nextProvider>,
  );
}

describe('RecordSidebar', () => {
  it.each([
    ['', false, 'record.sidebarSignedOut', 'record.sourceSignedOut'],
    ['', true, 'record.emptyLibrary', 'record.serverData'],
    ['zz', true, 'record.empty', 'record.serverData'],
  ])('with query %j and session %s says %s', (query, hasSession, empty, source) => {
    const list = fakeList({ query });
    show(list, hasSession);
    expect(screen.getByRole('list').textContent).toContain(t(empty));
    expect(document.querySelector('.sidebar-foot')!.textContent).toContain(t(source));
    const clear = screen.queryByText(t('record.clearSearch'));
    expect(clear !== null).toBe(query !== '');
    if (clear) {
      fireEvent.click(clear);
      expect(list.setQuery).toHaveBeenCalledWith('');
    }
  });

  it.each([
    ['Ann', 240, true],
    ['', 240, false],
    ['Ann', 0, false],
  ])('with query %j after a search replaced %i records says so: %s', (query, searchReplaced, said) => {
    show(fakeList({ query, searchReplaced }), true);
    const note = document.querySelector('.record-search-note');
    expect(note?.textContent ?? null).toBe(said ? t('record.searchReplacedList', { count: searchReplaced }) : null);
  });

  it('draws cards, the count and the load-more button', () => {
    const record = toBaziChartRecord({ id: 1, name: 'Ann', gender: 'female', bazi: '甲子乙丑丙寅丁卯', tags: ['a', 'b', 'c'], birthTime: '2000-01-01T00:00:00Z', isDefault: true });
    const list = fakeList({ records: [record], visible: [record], selectedRecord: record, source: 'server', count: 21, countKnown: true, canLoadMore: true, loadingMore: true });
    show(list, true);
    const card = document.querySelector('.record-card')!;
    expect(card.getAttribute('aria-pressed')).toBe('true');
    expect(card.querySelector('.record-card-meta')!.textContent).toBe(`${t('gender.female')} · 01/01/2000`);
    expect([...card.querySelectorAll('.record-tag')].map((e) => e.textContent)).toEqual([t('record.self'), 'a', 'b']);
    expect(card.querySelector('.record-state.state-ready')!.textContent).toBe(t('record.status.ready'));
    expect(document.querySelector('.sidebar-foot')!.textContent).toContain(t('record.count', { count: 21 }));
    const more = document.querySelector('.record-load-more') as HTMLButtonElement;
    expect(more.disabled).toBe(true);
    expect(more.textContent).toBe(t('record.loadingMore'));
  });
});

describe('a long list', () => {
  const many = (n: number, name = (i: number) => `R${i + 1}`) =>
    Array.from({ length: n }, (_, i) => toBaziChartRecord({ id: i + 1, name: name(i) }));
  function view(records: ChartRecord[], visible: ChartRecord[], selected: ChartRecord | null = records[0] ?? null) {
    return (
      <I18nextProvider i18n={store}>
        <TestSession hasSession>
          <RecordSidebar
            list={fakeList({ records, visible, selectedRecord: selected, source: 'server' })}
            chartSystem="bazi"
            onChartSystemChange={vi.fn()}
          />
        </TestSession>
      </I18nextProvider>
    );
  }
  // The names on the cards the list shows (not those of runs hidden until redrawn).
  const shownNames = () =>
    [...document.querySelectorAll('.record-card-runs:not(.leftover) .record-card strong')].map((e) => e.textContent);
  const drawnInFull = () => document.querySelectorAll('.record-card-runs.leftover').length === 0;

  it('draws what fills the list at once and the rest frame by frame, every card in order', async () => {
    const records = many(4 * RECORD_CARD_RUN + 7);
    render(view(records, records));
    expect(shownNames()).toEqual(records.slice(0, FIRST_CARDS_DRAWN).map((r) => r.name));
    await waitFor(() => expect(shownNames()).toEqual(records.map((r) => r.name)));
  });

  it('draws a further page in the frame it arrives, and moves the selection between runs', async () => {
    const records = many(2 * RECORD_CARD_RUN + 7);
    const first = records.slice(0, 2 * RECORD_CARD_RUN - 13);
    const { rerender } = render(view(first, first, first[RECORD_CARD_RUN + 3]!));
    await waitFor(() => expect(shownNames()).toHaveLength(first.length));
    rerender(view(records, records, records[RECORD_CARD_RUN + 3]!));
    expect(shownNames()).toEqual(records.map((r) => r.name));
    const pressed = () => [...document.querySelectorAll('.record-card[aria-pressed=true] strong')].map((e) => e.textContent);
    expect(pressed()).toEqual([`R${RECORD_CARD_RUN + 4}`]);
    rerender(view(records, records, records[2 * RECORD_CARD_RUN + 6]!));
    expect(pressed()).toEqual([`R${2 * RECORD_CARD_RUN + 7}`]);
    rerender(view(records, records, records[0]!));
    expect(pressed()).toEqual(['R1']);
  });

  const matches = (i: number) => i % 7 === 0;
  const every = () => true;
  it.each([
    ['narrows', every, matches],
    ['widens', matches, every],
  ])('a search that %s the list shows only its matches at once and ends drawn in full', async (_, before, after) => {
    const records = many(5 * RECORD_CARD_RUN, (i) => `${matches(i) ? 'Match' : 'Other'} ${i + 1}`);
    const from = records.filter((_, i) => before(i));
    const to = records.filter((_, i) => after(i));
    const { rerender } = render(view(records, from));
    await waitFor(() => expect(drawnInFull() && shownNames().length === from.length).toBe(true));
    rerender(view(records, to));
    // In the frame of the change: the first matches in order, nothing of the
    // earlier list besides them; its cards are hidden, not yet taken out.
    const now = shownNames();
    expect(now.length).toBeGreaterThanOrEqual(Math.min(to.length, FIRST_CARDS_DRAWN));
    expect(now).toEqual(to.slice(0, now.length).map((r) => r.name));
    // A long list's cards are hidden, not yet taken out; a short one's are gone.
    const hidden = document.querySelector('.record-card-runs.leftover');
    if (from.length > SHORT_LIST) {
      expect(hidden?.getAttribute('aria-hidden')).toBe('true');
      expect(hidden?.querySelectorAll('.record-card-item')).toHaveLength(from.length);
    } else {
      expect(hidden).toBeNull();
    }
    await waitFor(() => expect(drawnInFull() && shownNames().length === to.length).toBe(true));
    expect(shownNames()).toEqual(to.map((r) => r.name));
    expect(document.querySelectorAll('.record-card-item')).toHaveLength(to.length);
  });
});

describe('a failed load', () => {
  it.each([
    ['keeps the records it showed', [toBaziChartRecord({ id: 'a', name: 'Ann' })], true],
    ['has no records to keep', [], false],
  ])('%s: says the load failed, never that the list is synced or empty, and retries', (_, records, kept) => {
    const retry = vi.fn();
    const list = fakeList({
      records,
      visible: records,
      count: records.length,
      countKnown: kept,
      source: kept ? 'server' : 'empty',
      loadFailed: true,
      loadFailure: '档案读取暂不可用（503）',
      retry,
    });
    show(list, true);
    const alert = screen.getByRole('alert');
    // The kind of failure is named: a server error is no matter of the connection.
    expect(alert.querySelector('.list-failure-line')!.textContent).toBe(`${t('record.loadFailedTitle')} (server error 503)`);
    expect(alert.textContent!.includes(t('failureRule.listKept'))).toBe(kept);
    const foot = document.querySelector('.sidebar-foot')!.textContent;
    expect(foot).not.toContain(t('record.serverData'));
    // The count is the last one the server told, or none: never "0 records" for a list not read.
    expect(foot!.includes(t('record.count', { count: 0 }))).toBe(false);
    if (kept) expect(foot).toContain(t('record.count', { count: 1 }));
    expect(screen.getByRole('list').textContent).not.toContain(t('record.emptyLibrary'));
    if (kept) expect(screen.getByText('Ann')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: t('record.retry') }));
    expect(retry).toHaveBeenCalledTimes(1);
  });

  it('shows the failure and a retry in place of "no records yet"', () => {
    const retry = vi.fn();
    render(
      <I18nextProvider i18n={store}>
        <TestSession hasSession>
          <EmptyRecordPanel source="empty" onCreate={vi.fn()} loadFailed loadFailure="档案读取暂不可用（503）" onRetry={retry} />
        </TestSession>
      </I18nextProvider>,
    );
    const alert = screen.getByRole('alert');
    expect(alert.textContent).toBe(`${t('record.loadFailedTitle')} (server error 503)${t('record.retry')}`);
    expect(screen.queryByText(t('record.createFirst'))).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: t('record.retry') }));
    expect(retry).toHaveBeenCalledTimes(1);
  });
});

describe('EmptyRecordPanel', () => {
  it.each([
    ['loading', true, 'record.loadingTitle', 0],
    ['server', true, 'record.emptyLibrary', 1],
    ['empty', false, 'record.signedOutEmpty', 1],
  ] as const)('source %s, session %s shows %s', (source, hasSession, heading, buttons) => {
    render(
      <I18nextProvider i18n={store}>
        <TestSession hasSession={hasSession}>
          <EmptyRecordPanel source={source} onCreate={vi.fn()} />
        </TestSession>
      </I18nextProvider>,
    );
    expect(screen.getByRole('heading').textContent).toBe(t(heading));
    expect(document.querySelectorAll('.record-empty-workspace button')).toHaveLength(buttons);
  });
});
