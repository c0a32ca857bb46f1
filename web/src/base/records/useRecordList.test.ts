// @vitest-environment jsdom
import { act, render, renderHook } from '@testing-library/react';
import { createElement, useLayoutEffect, type ReactNode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter, type BaziRecordMutationInput } from '../commands';
import { initI18n, type I18nStore } from '../i18n';
import { sessionWrapper, TestSession } from '../session/testing';
import { toBaziChartRecord } from './chartRecord';
import { mergeRecordPage, useRecordList, useRecordSearch, type RecordList, type RecordListHost } from './useRecordList';

interface Pending {
  name: string;
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

let pending: Pending[] = [];

function take(name: string): Pending {
  const at = pending.findIndex((p) => p.name === name);
  if (at < 0) throw new Error(`no pending ${name}; have ${pending.map((p) => p.name).join(', ')}`);
  return pending.splice(at, 1)[0]!;
}

async function answer(name: string, value: unknown): Promise<Pending> {
  const call = take(name);
  await act(async () => {
    call.resolve(value);
  });
  return call;
}

async function fail(name: string, error: unknown): Promise<Pending> {
  const call = take(name);
  await act(async () => {
    call.reject(error);
  });
  return call;
}

function item(id: number, extra: Record<string, unknown> = {}) {
  return { id, name: `R${id}`, bazi: '甲子乙丑丙寅丁卯', updatedAt: '2026-01-01T00:00:00Z', ...extra };
}

function page(items: unknown[], total = items.length, pageNo = 1, totalPages = 1) {
  return { items, page: pageNo, total, totalPages };
}

// The list's host, with the session it is drawn in: its steps are recorded.
type TestHost = RecordListHost & { hasSession: boolean; expireSession: () => void; requireSignIn: () => void };

function makeHost(overrides: Partial<TestHost> = {}): TestHost {
  return {
    hasSession: true,
    expireSession: vi.fn(),
    requireSignIn: vi.fn(),
    locale: 'en',
    t: (key, values) => (values ? `${key}:${JSON.stringify(values)}` : key),
    notify: vi.fn(),
    openEditor: vi.fn(),
    openAccountOverview: vi.fn(),
    switchToWorkspace: vi.fn(),
    forgetInspection: vi.fn(),
    confirm: vi.fn(() => Promise.resolve(true)),
    ...overrides,
  };
}

// The failure rule tells kinds and session lines in the window's language,
// from the text store; the list's own lines come from the host's `t`.
let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  pending = [];
  setCommandAdapter(
    (name, args) =>
      new Promise((resolve, reject) => {
        pending.push({ name, args, resolve, reject });
      }),
  );
});

afterEach(() => {
  setCommandAdapter(null);
  vi.useRealTimers();
});

// The list with its search as the sidebar draws it.
function useListWithSearch(host: RecordListHost) {
  const list = useRecordList(host);
  return { ...list, ...useRecordSearch(list) };
}

async function startSignedIn(host = makeHost()) {
  const { hasSession, expireSession, requireSignIn } = host;
  const hook = renderHook((props: RecordListHost) => useListWithSearch(props), {
    initialProps: host,
    wrapper: sessionWrapper({ hasSession, expireSession, requireSignIn }),
  });
  await act(async () => {});
  return { hook, host };
}

describe('loading', () => {
  it('puts the own record first and counts it; a further page keeps the larger count', async () => {
    const { hook } = await startSignedIn();
    expect(hook.result.current.source).toBe('loading');
    await answer('get_account_profile', { birthday: '1990-05-01 08:30', nickname: 'Me' });
    const list = await answer('list_bazi_records', page([item(1), item(2)], 30, 1, 2));
    expect(list.args).toEqual({ category: 'default', limit: 20, locale: 'en', page: 1, searchQuery: '' });
    const state = hook.result.current;
    expect(state.source).toBe('server');
    expect(state.records.map((r) => r.id)).toEqual(['default', '1', '2']);
    expect(state.count).toBe(31);
    expect(state.selectedRecord?.id).toBe('default');
    expect(state.canLoadMore).toBe(true);

    act(() => hook.result.current.loadMore());
    expect(hook.result.current.loadingMore).toBe(true);
    await answer('list_bazi_records', page([item(2, { name: 'R2 new' }), item(3)], 30, 2, 2));
    expect(hook.result.current.records.map((r) => r.name)).toEqual(['Me', 'R1', 'R2 new', 'R3']);
    expect(hook.result.current.count).toBe(31);
    expect(hook.result.current.loadingMore).toBe(false);
    expect(hook.result.current.canLoadMore).toBe(false);
  });

  it('leaves out an own record that does not match the search', async () => {
    const { hook, host } = await startSignedIn();
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([]));
    act(() => hook.result.current.setQuery('R1'));
    hook.rerender({ ...host });
    await act(async () => vi.advanceTimersByTime(280));
    await answer('get_account_profile', { birthday: '1990-05-01 08:30', nickname: 'Me' });
    await answer('list_bazi_records', page([item(1)], 1));
    expect(hook.result.current.records.map((r) => r.id)).toEqual(['1']);
    expect(hook.result.current.count).toBe(1);
  });

  it('merges fast typing into one load after 280 ms; clearing the query loads at once', async () => {
    const { hook } = await startSignedIn();
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1)]));
    for (const text of ['a', 'ab', 'abc']) {
      act(() => hook.result.current.setQuery(text));
      await act(async () => vi.advanceTimersByTime(100));
    }
    expect(pending).toHaveLength(0);
    await act(async () => vi.advanceTimersByTime(180));
    expect(pending.map((p) => p.name).sort()).toEqual(['get_account_profile', 'list_bazi_records']);
    expect(pending.find((p) => p.name === 'list_bazi_records')!.args.searchQuery).toBe('abc');
    act(() => hook.result.current.setQuery(''));
    await act(async () => {});
    expect(pending.filter((p) => p.name === 'list_bazi_records')).toHaveLength(2);
  });

  it.each([
    ['paged beyond its first page', true, 4],
    ['on its first page', false, 0],
  ])('a search from the server in place of a list %s says how many records it held, until cleared', async (_, paged, said) => {
    const { hook } = await startSignedIn();
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1), item(2)], 4, 1, 2));
    if (paged) {
      act(() => hook.result.current.loadMore());
      await answer('list_bazi_records', page([item(3), item(4)], 4, 2, 2));
    }
    expect(hook.result.current.searchReplaced).toBe(0);
    const search = async (text: string, items: unknown[]) => {
      act(() => hook.result.current.setQuery(text));
      await act(async () => vi.advanceTimersByTime(280));
      await answer('get_account_profile', {});
      await answer('list_bazi_records', page(items, items.length));
    };
    await search('R', [item(1)]);
    expect(hook.result.current.records.map((r) => r.id)).toEqual(['1']);
    expect(hook.result.current.searchReplaced).toBe(said);
    // A narrower search keeps the figure: the list it replaces was a search's.
    await search('R1', []);
    expect(hook.result.current.searchReplaced).toBe(said);
    act(() => hook.result.current.setQuery(''));
    await act(async () => {});
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1), item(2)], 4, 1, 2));
    expect(hook.result.current.searchReplaced).toBe(0);
  });

  it('drops an answer that arrives after the category changed', async () => {
    const { hook } = await startSignedIn();
    await answer('get_account_profile', {});
    act(() => hook.result.current.setCategory('family'));
    await act(async () => {});
    const stale = pending.find((p) => p.name === 'list_bazi_records' && p.args.category === 'default')!;
    pending.splice(pending.indexOf(stale), 1);
    await act(async () => stale.resolve(page([item(9)])));
    expect(hook.result.current.records).toEqual([]);
    expect(hook.result.current.source).toBe('loading');
    await answer('list_bazi_records', page([item(4, { category: 'family' })]));
    expect(hook.result.current.records.map((r) => r.id)).toEqual(['4']);
    expect(hook.result.current.source).toBe('server');
  });

  it('changing the view never loads', async () => {
    const { hook } = await startSignedIn();
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1)]));
    act(() => hook.result.current.setView('pending'));
    await act(async () => vi.advanceTimersByTime(1000));
    expect(pending).toHaveLength(0);
  });
});

describe('the search', () => {
  // The list's holder (the frame) and what draws the search (the sidebar), each counting its drawings.
  function mount() {
    const draws = { holder: 0, search: 0 };
    const seen: { list?: RecordList; search?: ReturnType<typeof useRecordSearch> } = {};
    function Search({ list }: { list: RecordList }) {
      const search = useRecordSearch(list);
      useLayoutEffect(() => {
        draws.search += 1;
        seen.search = search;
      });
      return null;
    }
    const host = makeHost();
    function Holder({ field }: { field: boolean }) {
      const list = useRecordList(host);
      useLayoutEffect(() => {
        draws.holder += 1;
        seen.list = list;
      });
      return field ? createElement(Search, { list }) : null;
    }
    const view = render(createElement(Holder, { field: true }), { wrapper: sessionWrapper({ hasSession: true }) });
    return { draws, seen, showField: (field: boolean) => view.rerender(createElement(Holder, { field })) };
  }

  it('a keystroke draws what shows the search alone; the load follows, drops an earlier answer, and the query outlives the field', async () => {
    const { draws, seen, showField } = mount();
    await act(async () => {});
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1), item(2), item(12)]));
    // A reload under way when the user types: its answer no longer counts.
    await act(async () => {
      void seen.list!.loadRecords({ quiet: true });
    });
    const before = { ...draws };
    act(() => seen.search!.setQuery('R1'));
    expect(draws.holder).toBe(before.holder);
    expect(draws.search).toBe(before.search + 1);
    expect(seen.search!.visible.map((r) => r.id)).toEqual(['1', '12']);
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(3)]));
    expect(seen.list!.records.map((r) => r.id)).toEqual(['1', '2', '12']);
    expect(pending).toHaveLength(0);
    await act(async () => vi.advanceTimersByTime(280));
    expect(take('list_bazi_records').args.searchQuery).toBe('R1');
    // Another workspace takes the field away; back, it shows the query still.
    showField(false);
    showField(true);
    expect(seen.search!.query).toBe('R1');
    expect(seen.search!.visible.map((r) => r.id)).toEqual(['1', '12']);
  });
});

describe('failures', () => {
  it('a failed first page keeps what was shown, says so and retries; a quiet reload tells no toast', async () => {
    const { hook, host } = await startSignedIn();
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1)]));
    const reload = act(async () => {
      void hook.result.current.loadRecords({ quiet: true });
    });
    await reload;
    await answer('get_account_profile', {});
    await fail('list_bazi_records', 'RECORDS_LOAD_FAILED');
    expect(hook.result.current.records.map((r) => r.id)).toEqual(['1']);
    expect(hook.result.current.count).toBe(1);
    expect(hook.result.current.source).toBe('server');
    expect(hook.result.current.loadFailed).toBe(true);
    expect(host.notify).not.toHaveBeenCalled();

    await act(async () => hook.result.current.retry());
    await answer('get_account_profile', {});
    await fail('list_bazi_records', 'RECORDS_NETWORK_ERROR');
    expect(host.notify).toHaveBeenCalledWith('record.cloudLoadFailed (no connection to the server; check the network)');
    expect(hook.result.current.loadFailed).toBe(true);

    await act(async () => hook.result.current.retry());
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1), item(2)]));
    expect(hook.result.current.records.map((r) => r.id)).toEqual(['1', '2']);
    expect(hook.result.current.loadFailed).toBe(false);
  });

  it('a first load that fails leaves an empty list that is not called synced, with no count and the failure', async () => {
    const { hook } = await startSignedIn();
    await answer('get_account_profile', {});
    await fail('list_bazi_records', 'RECORDS_NETWORK_ERROR');
    expect(hook.result.current.records).toEqual([]);
    expect(hook.result.current.source).toBe('empty');
    expect(hook.result.current.loadFailed).toBe(true);
    expect(hook.result.current.loadFailure).toBe('RECORDS_NETWORK_ERROR');
    expect(hook.result.current.countKnown).toBe(false);
  });

  it('a session change keeps the records and does not stay in "loading"', async () => {
    const { hook, host } = await startSignedIn();
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1)]));
    await act(async () => {
      void hook.result.current.loadRecords();
    });
    expect(hook.result.current.source).toBe('loading');
    await answer('get_account_profile', {});
    // The wrapper repeats a read once on a session change.
    await fail('list_bazi_records', 'AUTH_SESSION_CHANGED');
    await act(async () => {});
    await fail('list_bazi_records', 'AUTH_SESSION_CHANGED');
    expect(hook.result.current.records.map((r) => r.id)).toEqual(['1']);
    expect(hook.result.current.source).toBe('server');
    expect(host.notify).toHaveBeenCalledWith(store.t('desktop:record.sessionChanged'));
    expect(host.expireSession).not.toHaveBeenCalled();
  });

  it('lets its records go when the session ends, and loads nothing while signed out', async () => {
    let signedIn = true;
    const hook = renderHook(() => useRecordList(makeHost()), {
      wrapper: ({ children }: { children: ReactNode }) => createElement(TestSession, { hasSession: signedIn }, children),
    });
    await act(async () => {});
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1), item(2)]));
    expect(hook.result.current.records).toHaveLength(2);
    signedIn = false;
    hook.rerender();
    expect(hook.result.current.records).toEqual([]);
    expect(hook.result.current.source).toBe('empty');
    expect(pending).toHaveLength(0);
  });

  // The frame ends the session and says so; the list lets its records go at once.
  it('a signed-out profile failure fails the load and ends the session through the frame', async () => {
    const { hook, host } = await startSignedIn();
    await fail('get_account_profile', 'AUTH_EXPIRED');
    await answer('list_bazi_records', page([item(1)]));
    expect(host.expireSession).toHaveBeenCalledTimes(1);
    expect(hook.result.current.source).toBe('empty');
    expect(hook.result.current.records).toEqual([]);
    expect(host.notify).not.toHaveBeenCalled();
  });
});

describe('mutations', () => {
  async function loaded(host = makeHost()) {
    const started = await startSignedIn(host);
    await answer('get_account_profile', { birthday: '1990-05-01 08:30' });
    await answer('list_bazi_records', page([item(1), item(2)], 2));
    return started;
  }

  it('refuses to delete the own record and sends nothing', async () => {
    const { hook, host } = await loaded();
    expect(hook.result.current.selectedRecord?.isDefault).toBe(true);
    await act(async () => hook.result.current.deleteRecord());
    expect(host.notify).toHaveBeenCalledWith('record.defaultCannotDelete');
    expect(pending).toHaveLength(0);
  });

  it('deletes after confirmation and reloads', async () => {
    const { hook, host } = await loaded();
    act(() => hook.result.current.select('2'));
    await act(async () => {
      void hook.result.current.deleteRecord();
    });
    expect(host.confirm).toHaveBeenCalledWith('record.deleteConfirm:{"name":"R2"}', expect.anything());
    expect((await answer('delete_bazi_record', null)).args).toEqual({ id: '2', locale: 'en' });
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1)], 1));
    expect(host.notify).toHaveBeenCalledWith('record.deleted');
    expect(hook.result.current.selectedRecord?.id).toBe('1');
    expect(hook.result.current.mutationPending).toBe(false);
  });

  it('tells a failed delete beside the delete button, not in a passing notice, until another record is chosen', async () => {
    const { hook, host } = await loaded();
    act(() => hook.result.current.select('2'));
    await act(async () => {
      void hook.result.current.deleteRecord();
    });
    await fail('delete_bazi_record', '档案删除暂不可用（503）');
    expect(hook.result.current.deleteError).toBe('record.deleteFailed (server error 503)');
    expect(host.notify).not.toHaveBeenCalledWith(expect.stringContaining('record.deleteFailed'));
    expect(hook.result.current.records.map((r) => r.id)).toContain('2');
    act(() => hook.result.current.select('1'));
    expect(hook.result.current.deleteError).toBe('');
  });

  it('a delete that finds the session gone ends it through the frame and lets the records go, with no line at the button', async () => {
    const { hook, host } = await loaded();
    act(() => hook.result.current.select('2'));
    await act(async () => {
      void hook.result.current.deleteRecord();
    });
    await fail('delete_bazi_record', 'AUTH_EXPIRED');
    expect(host.expireSession).toHaveBeenCalledTimes(1);
    expect(hook.result.current.records).toEqual([]);
    expect(hook.result.current.deleteError).toBe('');
    expect(hook.result.current.mutationPending).toBe(false);
  });

  it('finds a record by what its card shows in the window’s language, not by the codes it stores', async () => {
    const host = makeHost({ t: (key) => ({ 'gender.female': 'Female', 'gender.male': 'Male', 'editor.category.family': 'Family' })[key] ?? key });
    const { hook } = await startSignedIn(host);
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1, { gender: 'female', category: 'family' }), item(2, { gender: 'male' })]));
    act(() => hook.result.current.setQuery('female'));
    expect(hook.result.current.visible.map((r) => r.id)).toEqual(['1']);
    act(() => hook.result.current.setQuery('family'));
    expect(hook.result.current.visible.map((r) => r.id)).toEqual(['1']);
    // The stored gender is not what an English window shows.
    act(() => hook.result.current.setQuery('女'));
    expect(hook.result.current.visible).toEqual([]);
    // The texts searched are kept between keystrokes, but never past a change of language.
    act(() => hook.result.current.setQuery('female'));
    hook.rerender({ ...host, locale: 'es', t: (key) => ({ 'gender.female': 'Mujer', 'gender.male': 'Hombre' })[key] ?? key });
    expect(hook.result.current.visible).toEqual([]);
    act(() => hook.result.current.setQuery('mujer'));
    expect(hook.result.current.visible.map((r) => r.id)).toEqual(['1']);
  });

  const NEW_RECORD: BaziRecordMutationInput = {
    bazi: '庚午戊子甲子丙寅',
    birthLatitude: 39.9,
    birthLocation: 'Beijing',
    birthLongitude: 116.4,
    birthTime: '1990-12-31T20:00:00.000Z',
    birthTimezone: 'Asia/Shanghai',
    category: 'default',
    gender: 'male',
    id: 'new-record',
    isDST: false,
    isSolarTime: false,
    isSouth: false,
    isUnknownTime: false,
    location: 'Beijing',
    name: 'New',
    note: '',
    solarTime: '1990-12-31T20:00:00.000Z',
  };

  it('runs one change at a time: a delete asked for while a save runs sends nothing', async () => {
    const { hook } = await loaded();
    act(() => hook.result.current.select('2'));
    let saved: Promise<true | string> | undefined;
    await act(async () => {
      saved = hook.result.current.saveRecord(NEW_RECORD);
    });
    expect(hook.result.current.mutationPending).toBe(true);
    await act(async () => hook.result.current.deleteRecord());
    expect(pending.map((call) => call.name)).toEqual(['save_bazi_record']);
    await answer('save_bazi_record', { id: 5 });
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1), item(2), item(5)], 3));
    expect(await saved).toBe(true);
    expect(hook.result.current.mutationPending).toBe(false);
  });

  it('saves, reloads and selects the saved record', async () => {
    const { hook, host } = await loaded();
    let saved: Promise<true | string> | undefined;
    await act(async () => {
      saved = hook.result.current.saveRecord(NEW_RECORD);
    });
    await answer('save_bazi_record', { id: 5 });
    await answer('get_account_profile', {});
    await answer('list_bazi_records', page([item(1), item(5)], 2));
    expect(await saved).toBe(true);
    expect(hook.result.current.selection).toBe('5');
    expect(host.notify).toHaveBeenCalledWith('record.saved');
  });

  describe('a failed save', () => {
  it.each([
    ['a network failure', 'BAZI_RECORD_SAVE_NETWORK_ERROR', 'record.saveFailed (no connection to the server; check the network)'],
    ['a server error', '八字档案保存暂不可用（502）', 'record.saveFailed (server error 502)'],
    ['an unreadable answer', 'BAZI_RECORD_SAVE_INVALID_RESPONSE', "record.saveFailed (the server's answer could not be read)"],
    ['a refused record', 'INVALID_BAZI_RECORD_NAME', 'record.saveFailed (the input was refused)'],
    ["the server's own words", 'The name is already used by another record.', 'The name is already used by another record.'],
  ])('a failed save answers %s with its kind, for the editor to show', async (_label, failure, said) => {
    const { hook, host } = await loaded();
    let saved: Promise<true | string> | undefined;
    await act(async () => {
      saved = hook.result.current.saveRecord(NEW_RECORD);
    });
    await fail('save_bazi_record', failure);
    expect(await saved).toBe(said);
    // The editor's line says it; no notice repeats it.
    expect(host.notify).not.toHaveBeenCalled();
    expect(pending.map((call) => call.name)).not.toContain('list_bazi_records');
  });
  });

  it('asks a signed-out user to sign in before creating', async () => {
    const host = makeHost({ hasSession: false });
    const { hook } = await startSignedIn(host);
    act(() => hook.result.current.addRecord());
    expect(host.switchToWorkspace).toHaveBeenCalled();
    expect(host.requireSignIn).toHaveBeenCalled();
    expect(host.notify).toHaveBeenCalledWith('record.signInToCreate');
    expect(host.openEditor).not.toHaveBeenCalled();
    expect(pending).toHaveLength(0);
  });
});

describe('mergeRecordPage', () => {
  const rec = (id: string, name = id) => toBaziChartRecord({ id, name });
  const names = (list: readonly { id: string; name: string }[]) => list.map((r) => `${r.id}:${r.name}`);

  it('appends new records in the page order and replaces listed ones in their place', () => {
    const listed = [rec('a'), rec('b'), rec('c')];
    const merged = mergeRecordPage(listed, [rec('d'), rec('b', 'B2'), rec('e')]);
    expect(names(merged)).toEqual(['a:a', 'b:B2', 'c:c', 'd:d', 'e:e']);
    expect(names(listed)).toEqual(['a:a', 'b:b', 'c:c']);
  });

  it('keeps one record per id when a page repeats an id', () => {
    expect(names(mergeRecordPage([rec('a')], [rec('b'), rec('b', 'b2'), rec('a', 'a2')]))).toEqual(['a:a2', 'b:b2']);
  });

  it('handles an empty list and an empty page', () => {
    expect(names(mergeRecordPage([], [rec('a')]))).toEqual(['a:a']);
    expect(names(mergeRecordPage([rec('a')], []))).toEqual(['a:a']);
  });

  it('merges a page into ten thousand listed records by id', () => {
    const listed = Array.from({ length: 10_000 }, (_, i) => rec(`r${i}`));
    const merged = mergeRecordPage(listed, [rec('r9999', 'last'), rec('r10000')]);
    expect(merged).toHaveLength(10_001);
    expect(merged[9999]!.name).toBe('last');
    expect(merged[10_000]!.id).toBe('r10000');
  });
});
