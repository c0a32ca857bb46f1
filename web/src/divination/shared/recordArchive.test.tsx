// @vitest-environment jsdom
import { answerConfirms } from '../../base/dialogs/testing';
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { failureMessage } from '../../base/failures/failureMessage';
import { initI18n, type I18nStore } from '../../base/i18n';
import { sessionWrapper } from '../../base/session/testing';
import type { DivinationDeleteResult, DivinationListPage } from './commands';
import { deferred } from '../../base/commands/testing';
import { useRecordTool, type DivinationRecordBase, type RecordToolCommands } from './useRecordTool';

type Rec = DivinationRecordBase & { note?: string };

let store: I18nStore;
beforeAll(async () => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  await store.changeLanguage('en');
});
afterEach(() => vi.restoreAllMocks());

const rec = (id: number, status = 0, note?: string): Rec => ({ id, status, matter: `matter ${id}`, note });
const page = (items: Rec[], more: Partial<DivinationListPage<Rec>> = {}): DivinationListPage<Rec> => ({
  items,
  total: items.length,
  hasMore: false,
  lastId: items.at(-1)?.id ?? null,
  limit: 20,
  ...more,
});
const deleted = (ids: Partial<DivinationDeleteResult>): DivinationDeleteResult => ({
  archived: [],
  deleted: [],
  notFound: [],
  skipped: [],
  ...ids,
});

interface Setup {
  listRecords?: RecordToolCommands<Rec>['listRecords'];
  deleteRecord?: RecordToolCommands<Rec>['deleteRecord'];
  hasSession?: boolean;
}

// The archive of a tool, as its record tool keeps it.
function setup({ listRecords, deleteRecord, hasSession = true }: Setup = {}) {
  const commands = {
    listRecords: vi.fn(listRecords ?? (async () => page([]))),
    deleteRecord: vi.fn(deleteRecord ?? (async (id: number) => deleted({ deleted: [id] }))),
    getRecord: vi.fn(),
    getReport: vi.fn(),
    generateReport: vi.fn(),
  };
  const props = {
    commands,
    locale: 'en',
    onNotify: vi.fn(),
    toolName: 'Meihua',
    readyToSave: () => true,
    saveCurrent: () => null,
    showRecord: () => undefined,
  };
  const session = { i18n: store, hasSession, requireSignIn: vi.fn() };
  const hook = renderHook((p: typeof props) => useRecordTool<Rec>(p), { initialProps: props, wrapper: sessionWrapper(session) });
  return { props, session, commands, hook, list: () => hook.result.current.list, tool: () => hook.result.current };
}

describe('the archive loading', () => {
  it('asks without a session for a sign-in and sends nothing', async () => {
    const { session, commands, list } = setup({ hasSession: false });
    await act(() => list().load());
    expect(session.requireSignIn).toHaveBeenCalledTimes(1);
    expect(commands.listRecords).not.toHaveBeenCalled();
  });

  it('reads a first page of 20, sorted by id, and counts at least its items', async () => {
    const { commands, list } = setup({ listRecords: async () => page([rec(3), rec(9), rec(5)], { total: 1, hasMore: true, lastId: 3 }) });
    await act(() => list().load());
    expect(commands.listRecords).toHaveBeenCalledWith({ lastId: undefined, limit: 20, locale: 'en' });
    expect(list().records.map((r) => r.id)).toEqual([9, 5, 3]);
    expect(list()).toMatchObject({ total: 3, hasMore: true, loaded: true, loading: false, error: '' });
  });

  it('appends the next page by cursor, one row per id with the later content', async () => {
    const answers = [page([rec(9), rec(7)], { total: 4, hasMore: true, lastId: 7 }), page([rec(7, 2, 'new'), rec(2)], { total: 99 })];
    const { commands, list } = setup({ listRecords: async () => answers.shift() });
    await act(() => list().load());
    await act(() => list().load(true));
    expect(commands.listRecords).toHaveBeenLastCalledWith({ lastId: 7, limit: 20, locale: 'en' });
    expect(list().records.map((r) => [r.id, r.note])).toEqual([
      [9, undefined],
      [7, 'new'],
      [2, undefined],
    ]);
    expect(list()).toMatchObject({ total: 4, hasMore: false });
  });

  it('does nothing when asked to append without a cursor', async () => {
    const { commands, list } = setup();
    await act(() => list().load(true));
    expect(commands.listRecords).not.toHaveBeenCalled();
  });

  it('is loading while the page is on its way', async () => {
    const answer = deferred<DivinationListPage<Rec>>();
    const { list } = setup({ listRecords: () => answer.promise });
    let loading!: Promise<void>;
    act(() => {
      loading = list().load();
    });
    expect(list().loading).toBe(true);
    await act(async () => {
      answer.resolve(page([rec(1)]));
      await loading;
    });
    expect(list().loading).toBe(false);
  });

  it.each([
    ['a failure', async () => Promise.reject('MEIHUA_RECORDS_NETWORK_ERROR'), 'Could not load the Meihua archive. (no connection to the server; check the network)'],
    ['a failure without text', async () => Promise.reject(new Error('')), 'Could not load the Meihua archive.'],
    ['no answer', async () => undefined, 'Could not load the Meihua archive. (available only in the desktop app)'],
  ])('keeps %s for the list to show, off the error line of the actions', async (_, listRecords, expected) => {
    const { list } = setup({ listRecords });
    await act(() => list().load());
    expect(list().failed).toBe(true);
    expect(failureMessage(list().failure, list().failedSentence, { quiet: true })).toBe(expected);
    expect(list().error).toBe('');
    expect(list().loading).toBe(false);
  });

  it.each([['the session ends', { hasSession: false }], ['the language changes', { locale: 'ja' }]] as const)(
    'starts over and drops a late answer when %s',
    async (_, change) => {
      const answer = deferred<DivinationListPage<Rec>>();
      const calls: number[] = [];
      const { props, session, hook, list } = setup({
        listRecords: () => {
          calls.push(1);
          return calls.length === 2 ? answer.promise : Promise.resolve(page([rec(1)]));
        },
      });
      await act(() => list().load());
      let late!: Promise<void>;
      act(() => {
        late = list().load();
      });
      if ('hasSession' in change) session.hasSession = change.hasSession;
      hook.rerender('locale' in change ? { ...props, locale: change.locale } : props);
      expect(list()).toMatchObject({ records: [], total: 0, loaded: false, loading: false, hasMore: false });
      await act(async () => {
        answer.resolve(page([rec(50), rec(40)]));
        await late;
      });
      expect(list().records).toEqual([]);
      expect(list().loaded).toBe(false);
    },
  );

  it('keeps only the newest of two overlapping loads', async () => {
    const first = deferred<DivinationListPage<Rec>>();
    const answers = [first.promise, Promise.resolve(page([rec(2)]))];
    const { list } = setup({ listRecords: () => answers.shift()! });
    let older!: Promise<void>;
    act(() => {
      older = list().load();
    });
    await act(() => list().load());
    await act(async () => {
      first.resolve(page([rec(1)]));
      await older;
    });
    expect(list().records.map((r) => r.id)).toEqual([2]);
  });
});

describe('the archive deleting and putting records', () => {
  async function loaded(items: Rec[], deleteRecord?: Setup['deleteRecord']) {
    const s = setup({ listRecords: async () => page(items), deleteRecord });
    await act(() => s.list().load());
    return s;
  }

  it('asks first and deletes on yes', async () => {
    const confirm = answerConfirms(true);
    const { props, commands, list, tool } = await loaded([rec(2), rec(1)]);
    act(() => tool().setRecord(rec(2)));
    await act(() => list().remove(list().records[0]!));
    expect(confirm).toHaveBeenCalledWith('Delete this Meihua record, “matter 2”?');
    expect(commands.deleteRecord).toHaveBeenCalledWith(2, 'en');
    expect(list().records.map((r) => r.id)).toEqual([1]);
    expect(list().total).toBe(1);
    // The record on screen was the one deleted: it is no longer linked.
    expect(tool().record).toBeNull();
    expect(props.onNotify).toHaveBeenCalledWith('Meihua record deleted.');
  });

  it('sends nothing when the user says no', async () => {
    answerConfirms(false);
    const { commands, list } = await loaded([rec(2)]);
    await act(() => list().remove(list().records[0]!));
    expect(commands.deleteRecord).not.toHaveBeenCalled();
    expect(list().records).toHaveLength(1);
  });

  it('keeps a row the server skipped because its report is being written', async () => {
    answerConfirms(true);
    const { list, tool } = await loaded([rec(2)], async () => deleted({ skipped: [2] }));
    act(() => tool().setRecord(rec(2)));
    await act(() => list().remove(list().records[0]!));
    expect(list().records).toHaveLength(1);
    expect(list().deleteLine).toEqual({ ids: [2], text: 'A generating report cannot be deleted.' });
    expect(list().error).toBe('');
    expect(tool().record).toEqual(rec(2));
    expect(list().busyId).toBeNull();
  });

  it('never deletes a record whose report is generating', async () => {
    const confirm = answerConfirms(true);
    const { commands, list } = await loaded([rec(2, 1)]);
    await act(() => list().remove(list().records[0]!));
    expect(confirm).not.toHaveBeenCalled();
    expect(commands.deleteRecord).not.toHaveBeenCalled();
  });

  it('marks the row busy and starts no second delete while one runs', async () => {
    answerConfirms(true);
    const answer = deferred<DivinationDeleteResult>();
    const { commands, list } = await loaded([rec(2), rec(1)], () => answer.promise);
    let running!: Promise<void>;
    await act(async () => {
      running = list().remove(list().records[0]!);
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(list().busyId).toBe(2);
    await act(() => list().remove(list().records[1]!));
    expect(commands.deleteRecord).toHaveBeenCalledTimes(1);
    await act(async () => {
      answer.resolve(deleted({ deleted: [2] }));
      await running;
    });
    expect(list().busyId).toBeNull();
  });

  it.each([
    ['a failure', async () => Promise.reject('MEIHUA_DELETE_FAILED'), 'Could not delete the Meihua record.'],
    ['a failure without text', async () => Promise.reject({}), 'Could not delete the Meihua record.'],
    ['no answer', async () => undefined, 'Could not delete the Meihua record. (available only in the desktop app)'],
  ])('keeps the row and shows %s', async (_, deleteRecord, expected) => {
    answerConfirms(true);
    const { list } = await loaded([rec(2)], deleteRecord);
    await act(() => list().remove(list().records[0]!));
    expect(list().records).toHaveLength(1);
    expect(list().deleteLine).toEqual({ ids: [2], text: expected });
    expect(list().error).toBe('');
    expect(list().busyId).toBeNull();
  });

  it('never lowers the total below 0', async () => {
    answerConfirms(true);
    const s = setup({ listRecords: async () => page([rec(2)], { total: 0 }) });
    await act(() => s.list().load());
    expect(s.list().total).toBe(1);
    await act(() => s.list().remove(s.list().records[0]!));
    await act(() => s.list().remove(rec(8)));
    expect(s.list().total).toBe(0);
  });

  it('puts an upserted record first and counts it once', async () => {
    const { list } = await loaded([rec(5), rec(3)]);
    act(() => list().upsert(rec(1, 1)));
    expect(list().records.map((r) => r.id)).toEqual([1, 5, 3]);
    expect(list().total).toBe(3);
    act(() => list().upsert(rec(3, 2)));
    expect(list().records.map((r) => [r.id, r.status])).toEqual([
      [3, 2],
      [1, 1],
      [5, 0],
    ]);
    expect(list().total).toBe(3);
  });

  it('does not count an upsert before the first page is read', () => {
    const { list } = setup();
    act(() => list().upsert(rec(1)));
    expect(list().records).toHaveLength(1);
    expect(list().total).toBe(0);
  });
});
