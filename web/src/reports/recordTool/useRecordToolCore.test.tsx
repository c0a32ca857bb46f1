// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { deferred } from '../../base/commands/testing';
import { initI18n, type I18nStore } from '../../base/i18n';
import { sessionWrapper } from '../../base/session/testing';
import type { RecordLine } from './model';
import { useRecordToolCore, type RecordToolCoreOptions } from './useRecordToolCore';

interface Rec {
  id: number;
  status: number;
}

let store: I18nStore;
beforeAll(async () => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  await store.changeLanguage('en');
});
afterEach(() => vi.useRealTimers());

const LINES: Record<RecordLine, string | null> = {
  listFailed: 'list failed',
  openFailed: 'open failed',
  prepareFailed: 'prepare failed',
  generateFailed: 'generate failed',
  refreshFailed: 'refresh failed',
  reportQueued: 'queued',
  orderReady: 'ready',
  followReady: 'followed to the end',
  deleted: 'deleted',
  deleteFailed: 'delete failed',
  deleteKept: 'kept while written',
};

function setup(over: Partial<RecordToolCoreOptions<Rec>> = {}, commands: Partial<RecordToolCoreOptions<Rec>['commands']> = {}) {
  const options: RecordToolCoreOptions<Rec> = {
    locale: 'en',
    commands: {
      list: vi.fn(async () => ({ items: [{ id: 3, status: 0 }, { id: 2, status: 1 }], hasMore: false, lastId: 2, total: 2 })),
      read: vi.fn(async (id: number) => ({ id, status: 2 })),
      generate: vi.fn(async (id: number) => ({ recordId: id, status: 1, estimatedEndTime: null })),
      remove: vi.fn(async () => []),
      ...commands,
    },
    onNotify: vi.fn(),
    say: (line) => LINES[line],
    follow: { firstMs: 1000, intervalMs: 1000, retryMs: 3000 },
    isDone: (status) => status === 2,
    confirm: vi.fn(async () => true),
    ...over,
  };
  const expireSession = vi.fn();
  const wrapper = sessionWrapper({ i18n: store, hasSession: true, expireSession });
  const hook = renderHook((o: RecordToolCoreOptions<Rec>) => useRecordToolCore<Rec, 'delete' | 'prepare' | 'generate'>(o), {
    initialProps: options,
    wrapper,
  });
  return { hook, options, expireSession, core: () => hook.result.current };
}

describe('the record core', () => {
  it('deletes what the server let go, keeps what it kept with a line, and closes a deleted open record', async () => {
    const { core, options } = setup({}, { remove: vi.fn(async () => [2]) });
    await act(async () => {});
    act(() => core().setOpen({ id: 3, status: 0 }));
    let gone: readonly number[] = [];
    await act(async () => {
      gone = await core().remove([3, 2], 'Delete two?', 'delete');
    });
    expect(gone).toEqual([3]);
    expect(core().list.items.map((r) => r.id)).toEqual([2]);
    expect(core().list.total).toBe(1);
    expect(core().open).toBeNull();
    expect(core().deleteLine).toEqual({ ids: [2], text: 'kept while written' });
    expect(core().error).toBe('');
    expect(options.onNotify).toHaveBeenCalledWith('deleted');
  });

  it('tells a failed delete at the delete, not on the error line, and a failed list in the list', async () => {
    const { core } = setup({}, { list: vi.fn().mockRejectedValueOnce('LIST_NETWORK_ERROR'), remove: vi.fn().mockRejectedValue('X_DELETE_NETWORK_ERROR') });
    await act(async () => {});
    expect(core().list.failed).toBe(true);
    expect(core().listSentence).toBe('list failed');
    expect(core().error).toBe('');
    await act(async () => {
      await core().remove([3], 'Delete?', 'delete');
    });
    expect(core().deleteLine).toEqual({ ids: [3], text: 'delete failed (no connection to the server; check the network)' });
    expect(core().error).toBe('');
  });

  it('signs out when the list finds the session gone', async () => {
    const { core, expireSession } = setup({}, { list: vi.fn().mockRejectedValueOnce('AUTH_EXPIRED') });
    await act(async () => {});
    expect(core().list.failed).toBe(true);
    expect(expireSession).toHaveBeenCalledTimes(1);
  });

  it('drops an order answered after the language changed', async () => {
    const answer = deferred<{ recordId: number; status: number; estimatedEndTime: null }>();
    const { core, hook, options } = setup({}, { generate: () => answer.promise });
    await act(async () => {});
    let ordering!: Promise<void>;
    act(() => {
      ordering = core().order('prepare', { target: async () => ({ id: 3, status: 0 }), ordered: (r, a) => ({ ...r, status: a.status }) });
    });
    hook.rerender({ ...options, locale: 'ja' });
    await act(async () => {
      answer.resolve({ recordId: 3, status: 1, estimatedEndTime: null });
      await ordering;
    });
    expect(core().open).toBeNull();
    expect(options.onNotify).not.toHaveBeenCalled();
  });

  it('follows the open record while it is written, tells a failed read, and stops quietly for a lost session', async () => {
    vi.useFakeTimers();
    const read = vi.fn().mockRejectedValueOnce('REPORT_NETWORK_ERROR').mockRejectedValueOnce('AUTH_EXPIRED');
    const { core, expireSession } = setup({}, { read });
    await act(() => vi.advanceTimersByTimeAsync(0));
    act(() => core().show({ id: 5, status: 1 }));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(read).toHaveBeenCalledTimes(1);
    expect(core().error).toBe('refresh failed (no connection to the server; check the network)');
    await act(() => vi.advanceTimersByTimeAsync(2999));
    expect(read).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(read).toHaveBeenCalledTimes(2);
    expect(expireSession).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(read).toHaveBeenCalledTimes(2);
  });
});
