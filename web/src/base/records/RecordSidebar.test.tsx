// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen} from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { initI18n, type I18nStore } from '../i18n';
import { TestSession } from '../session/testing';
import { toBaziChartRecord, type ChartRecord } from './chartRecord';
import { ITEMS_BEYOND_VIEW as CARDS_BEYOND_VIEW, VIEW_HEIGHT_GUESS } from '../lists/WindowedList';
import { CARD_GAP, CARD_HEIGHT_GUESS } from './RecordCards';
import { EmptyRecordPanel, RecordSidebar } from './RecordSidebar';
import { createRecordQuery, type RecordList } from './useRecordList';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterEach(cleanup);

const t = (key: string, values?: Record<string, unknown>) => store.t(`desktop:${key}`, values);

// The search looks in the names alone here.
const byName = (record: ChartRecord) => record.name;

// A list whose search holds `query`: the sidebar shows the records that match it.
function fakeList({ query = '', ...overrides }: Partial<RecordList> & { query?: string } = {}): RecordList {
  const search = createRecordQuery();
  search.set(query);
  return {
    records: [],
    source: 'empty',
    count: 0,
    search,
    shownText: byName,
    category: 'default',
    view: 'all',
    canLoadMore: false,
    loadingMore: false,
    selectedRecord: null,
    searchReplaced: 0,
    setQuery: search.set,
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
      expect(list.search.get()).toBe('');
      expect(screen.getByRole('list').textContent).toContain(t('record.emptyLibrary'));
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
    const list = fakeList({ records: [record], selectedRecord: record, source: 'server', count: 21, countKnown: true, canLoadMore: true, loadingMore: true });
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
  function view(records: ChartRecord[], selected: ChartRecord | null = records[0] ?? null, query = '') {
    return (
      <I18nextProvider i18n={store}>
        <TestSession hasSession>
          <RecordSidebar
            list={fakeList({ records, query, selectedRecord: selected, source: 'server' })}
            chartSystem="bazi"
            onChartSystemChange={vi.fn()}
          />
        </TestSession>
      </I18nextProvider>
    );
  }
  // The cards in the page, in the order of the page, with their places in the list.
  const inPage = () =>
    [...document.querySelectorAll('.record-card-item')].map((item) => ({
      name: item.querySelector('.record-card strong')!.textContent,
      at: Number(item.getAttribute('aria-posinset')),
      of: Number(item.getAttribute('aria-setsize')),
    }));
  const names = () => inPage().map((card) => card.name);
  // jsdom lays nothing out: the list's height is the guess, every card is as tall as the guess.
  const PITCH = CARD_HEIGHT_GUESS + CARD_GAP;
  const IN_VIEW = Math.ceil(VIEW_HEIGHT_GUESS / PITCH) + CARDS_BEYOND_VIEW;
  const scrollTo = (top: number) => {
    const list = screen.getByRole('list');
    Object.defineProperty(list, 'scrollTop', { value: top, configurable: true, writable: true });
    fireEvent.scroll(list);
  };

  it('has only the cards in view in the page, each telling its place in the whole list', () => {
    const records = many(10_000);
    render(view(records));
    expect(inPage()).toEqual(records.slice(0, IN_VIEW).map((r, i) => ({ name: r.name, at: i + 1, of: 10_000 })));
    // The list's box is as tall as every card, so the scroll bar stands for the whole list.
    expect((document.querySelector('.record-card-window') as HTMLElement).style.height).toBe(`${10_000 * PITCH - CARD_GAP}px`);
    expect(screen.getAllByRole('listitem')).toHaveLength(IN_VIEW);
  });

  it('draws the cards scrolled to, and keeps the focused card in the page wherever the list is scrolled', () => {
    const records = many(10_000);
    render(view(records));
    const first = document.querySelector('.record-card') as HTMLButtonElement;
    first.focus();
    scrollTo(5000 * PITCH);
    const at = inPage().map((card) => card.at);
    expect(at[0]).toBe(1);
    expect(at.slice(1)).toEqual(Array.from({ length: at.length - 1 }, (_, i) => 5001 - CARDS_BEYOND_VIEW + i));
    expect(at).toContain(5001 + Math.floor(VIEW_HEIGHT_GUESS / PITCH));
    expect(document.activeElement).toBe(first);
    first.blur();
    scrollTo(9990 * PITCH);
    expect(inPage().at(-1)).toEqual({ name: 'R10000', at: 10_000, of: 10_000 });
    expect(inPage()[0]!.at).toBeGreaterThan(1);
  });

  it('keeps its place for a further page and a selection, and starts at the top for a list of other records', () => {
    const records = many(200, (i) => `${i % 7 === 0 ? 'Match' : 'Other'} ${i + 1}`);
    const first = records.slice(0, 180);
    const { rerender } = render(view(first, first[100]!));
    scrollTo(95 * PITCH);
    const place = inPage().map((card) => card.at);
    rerender(view(records, records[100]!));
    expect(inPage().map((card) => card.at)).toEqual(place);
    expect(inPage()[0]!.of).toBe(200);
    const pressed = () => [...document.querySelectorAll('.record-card[aria-pressed=true] strong')].map((e) => e.textContent);
    expect(pressed()).toEqual(['Other 101']);
    rerender(view(records, records[97]!));
    expect(pressed()).toEqual(['Other 98']);
    expect(inPage().map((card) => card.at)).toEqual(place);
    const matches = records.filter((_, i) => i % 7 === 0);
    rerender(view(records, records[97]!, 'match'));
    expect(screen.getByRole('list').scrollTop).toBe(0);
    expect(names()).toEqual(matches.slice(0, IN_VIEW).map((r) => r.name));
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
