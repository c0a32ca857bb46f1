// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { initI18n, type I18nStore } from '../../base/i18n';
import { sessionWrapper } from '../../base/session/testing';
import { useRecordTool, type RecordToolCommands, type RecordToolOptions } from './useRecordTool';
import type { LingjiRecord } from './model';

interface Rec extends LingjiRecord {
  name: string;
}

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function page(items: Rec[], hasMore = false, lastId: number | null = null) {
  return { items, hasMore, lastId, limit: 30, total: items.length };
}

function setup(over: Partial<RecordToolOptions<Rec, { name: string }>> = {}, commands: Partial<RecordToolCommands<Rec, { name: string }>> = {}) {
  const input = { name: 'A' };
  const cmds: RecordToolCommands<Rec, { name: string }> = {
    list: vi.fn(async () => page([])),
    save: vi.fn(async (i: { name: string }) => ({ id: 7, status: 0, createdAt: '', name: i.name })),
    get: vi.fn(async (id: number) => ({ id, status: 1, createdAt: '2026-01-01T00:00:00Z', name: 'A' })),
    generate: vi.fn(async (id: number) => ({ recordId: id, status: 0, estimatedEndTime: null })),
    remove: vi.fn(async () => undefined),
    ...commands,
  };
  const options = {
    tool: 'hehun' as const,
    onNotify: vi.fn(),
    commands: cmds,
    build: () => ({ input }),
    dedupeKey: (i: { name: string }) => JSON.stringify(i),
    placeholder: (id: number, i: { name: string }, createdAt: string) => ({ id, status: 0, createdAt, name: i.name }),
    searchText: (r: Rec) => r.name,
    confirm: vi.fn(async () => true),
    ...over,
  };
  const expireSession = vi.fn();
  const wrapper = sessionWrapper({ i18n: store, hasSession: true, expireSession });
  const hook = renderHook(() => useRecordTool<Rec, { name: string }>(options), { wrapper });
  return { hook, cmds, options, expireSession, input };
}

/** Lets the pending promises settle without moving the clock. */
async function settle() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

describe('saving', () => {
  it('saves an unchanged input once and opens the same record the second time', async () => {
    const { hook, cmds, options } = setup();
    await settle();
    await act(async () => hook.result.current.save());
    await settle();
    await act(async () => hook.result.current.save());
    await settle();
    expect(cmds.save).toHaveBeenCalledTimes(1);
    expect(hook.result.current.openRecord?.id).toBe(7);
    expect(hook.result.current.openRecord?.createdAt).not.toBe('');
    expect(options.onNotify).toHaveBeenCalledTimes(2);
  });

  it('sets the form error and sends nothing when the input breaks a rule', async () => {
    const { hook, cmds } = setup({ build: () => ({ error: 'sameProfile' }) });
    await settle();
    await act(async () => hook.result.current.generate());
    await settle();
    expect(hook.result.current.formError).toBe('sameProfile');
    expect(cmds.save).not.toHaveBeenCalled();
    expect(cmds.generate).not.toHaveBeenCalled();
  });

  it('shows the fallback with the kind for a bare code, a server sentence as it is, and keeps the save memory after a failure', async () => {
    const save = vi
      .fn()
      .mockRejectedValueOnce(new Error('INVALID_HEHUN_PROFILE'))
      .mockRejectedValueOnce(new Error('The server is busy.'))
      .mockResolvedValueOnce({ id: 3, status: 0, createdAt: 'x', name: 'A' });
    const { hook } = setup({}, { save });
    await settle();
    await act(async () => hook.result.current.save());
    await settle();
    expect(hook.result.current.error).toBe(`${store.t('hehun:saveFailed')} (the input was refused)`);
    await act(async () => hook.result.current.save());
    await settle();
    expect(hook.result.current.error).toBe('The server is busy.');
    await act(async () => hook.result.current.save());
    await settle();
    expect(save).toHaveBeenCalledTimes(3);
    expect(hook.result.current.error).toBe('');
  });
});

describe('generating and polling', () => {
  it('saves, generates, then fetches after 1.2 s and every 4 s until the record leaves generating', async () => {
    const get = vi
      .fn()
      .mockResolvedValueOnce({ id: 7, status: 1, createdAt: 'x', name: 'A' })
      .mockResolvedValueOnce({ id: 7, status: 2, createdAt: 'x', name: 'A', answerContent: 'done' });
    const { hook, cmds } = setup({}, { get });
    await settle();
    await act(async () => hook.result.current.generate());
    await settle();
    expect(cmds.generate).toHaveBeenCalledWith(7, 'en');
    expect(hook.result.current.openRecord?.status).toBe(1);
    expect(hook.result.current.records.map((r) => r.id)).toEqual([7]);

    await act(async () => vi.advanceTimersByTimeAsync(1199));
    expect(get).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(get).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(3999));
    expect(get).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(get).toHaveBeenCalledTimes(2);
    expect(hook.result.current.openRecord?.status).toBe(2);
    await act(async () => vi.advanceTimersByTimeAsync(20000));
    expect(get).toHaveBeenCalledTimes(2);
  });

  it('reads the report at once when the server answers the order as already written', async () => {
    const get = vi.fn(async (id: number) => ({ id, status: 2, createdAt: 'x', name: 'A', answerContent: 'done' }));
    const generate = vi.fn(async (id: number) => ({ recordId: id, status: 2, estimatedEndTime: null }));
    const { hook } = setup({}, { get, generate });
    await settle();
    await act(async () => hook.result.current.generate());
    await settle();
    expect(get).toHaveBeenCalledTimes(1);
    expect(hook.result.current.openRecord).toMatchObject({ id: 7, status: 2, answerContent: 'done' });
    expect(hook.result.current.records[0]).toMatchObject({ answerContent: 'done' });
    await act(async () => vi.advanceTimersByTimeAsync(20000));
    expect(get).toHaveBeenCalledTimes(1);
  });

  it('retries a failed fetch after 7 s without a word, and stops for an expired session', async () => {
    const get = vi
      .fn()
      .mockRejectedValueOnce(new Error('HEHUN_REPORT_NETWORK_ERROR'))
      .mockRejectedValueOnce(new Error('AUTH_EXPIRED'));
    const { hook, expireSession } = setup({}, { get });
    await settle();
    await act(async () => hook.result.current.open({ id: 4, status: 1, createdAt: 'x', name: 'B' }));
    await act(async () => vi.advanceTimersByTimeAsync(1200));
    expect(get).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(6999));
    expect(get).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(get).toHaveBeenCalledTimes(2);
    expect(expireSession).toHaveBeenCalledTimes(1);
    expect(hook.result.current.error).toBe('');
    await act(async () => vi.advanceTimersByTimeAsync(30000));
    expect(get).toHaveBeenCalledTimes(2);
  });

  it('fails with the tool’s not-found code when the record is neither listed nor open', async () => {
    const { hook } = setup();
    await settle();
    const record = { id: 11, status: 0, createdAt: 'x', name: 'C' };
    await act(async () => {
      hook.result.current.generate(record);
      hook.result.current.close();
    });
    await settle();
    expect(hook.result.current.error).toBe(store.t('hehun:generateFailed'));
  });
});

describe('history and deletion', () => {
  it('merges a next page by id and keeps the cursor for a retry after a failure', async () => {
    const list = vi
      .fn()
      .mockResolvedValueOnce(page([{ id: 9, status: 0, createdAt: 'x', name: 'A' }, { id: 8, status: 0, createdAt: 'x', name: 'B' }], true, 8))
      .mockRejectedValueOnce(new Error('HEHUN_LIST_NETWORK_ERROR'))
      .mockResolvedValueOnce(page([{ id: 8, status: 2, createdAt: 'x', name: 'B' }, { id: 5, status: 0, createdAt: 'x', name: 'C' }]));
    const { hook } = setup({}, { list });
    await settle();
    await act(async () => hook.result.current.loadMore());
    await settle();
    expect(hook.result.current.listFailed).toBe(true);
    expect(hook.result.current.listFailedStep).toBe('more');
    expect(hook.result.current.error).toBe('');
    await act(async () => hook.result.current.loadMore());
    await settle();
    expect(list.mock.calls.map((c) => c[0].lastId)).toEqual([null, 8, 8]);
    expect(hook.result.current.records.map((r) => [r.id, r.status])).toEqual([[9, 0], [8, 2], [5, 0]]);
    expect(hook.result.current.hasMore).toBe(false);
  });

  it('finds records by the status their rows show in the window’s language', async () => {
    const items = [{ id: 9, status: 2, createdAt: 'x', name: 'A' }, { id: 8, status: 0, createdAt: 'x', name: 'B' }];
    const { hook } = setup({}, { list: vi.fn(async () => page(items)) });
    await settle();
    act(() => hook.result.current.setFilters({ search: store.t(hook.result.current.keys.status('completed')).toUpperCase() }));
    expect(hook.result.current.visible.map((r) => r.id)).toEqual([9]);
    act(() => hook.result.current.setFilters({ search: 'b' }));
    expect(hook.result.current.visible.map((r) => r.id)).toEqual([8]);
  });

  it('deletes the confirmed selection, closing the open record among it; a generating row cannot be chosen', async () => {
    const items = [{ id: 9, status: 0, createdAt: 'x', name: 'A' }, { id: 8, status: 1, createdAt: 'x', name: 'B' }];
    const { hook, cmds, options } = setup({}, { list: vi.fn(async () => page(items)) });
    await settle();
    act(() => {
      hook.result.current.toggleSelected(items[0]!);
      hook.result.current.toggleSelected(items[1]!);
      hook.result.current.open(items[0]!);
    });
    expect([...hook.result.current.selection]).toEqual([9]);
    await act(async () => hook.result.current.deleteSelected());
    await settle();
    expect(options.confirm).toHaveBeenCalledWith(store.t('lingji.compatibility.deleteConfirm', { count: 1 }), expect.anything());
    expect(cmds.remove).toHaveBeenCalledWith([9], 'en');
    expect(hook.result.current.records.map((r) => r.id)).toEqual([8]);
    expect(hook.result.current.openRecord).toBeNull();
    expect(hook.result.current.selection.size).toBe(0);
  });
});
