// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { deferred } from '../commands/testing';
import { appendNew, mergeNewestFirst, pagingGoesOn } from './pagedList';
import { usePagedList, type FirstPage, type ListPage, type PagedListOptions } from './usePagedList';

interface Item {
  id: number;
  v?: string;
}
const item = (id: number, v?: string): Item => ({ id, v });
const page = (ids: number[], cursor: number | null, hasMore = cursor !== null): ListPage<Item> => ({
  items: ids.map((id) => item(id)),
  cursor,
  hasMore,
});

type Options = PagedListOptions<Item, string>;

function setup(over: Partial<Options> = {}) {
  const options: Options = {
    inputs: 'a',
    first: vi.fn(async (): Promise<FirstPage<Item, string>> => ({ page: page([1, 2], 2), detail: 'd', total: 5 })),
    more: vi.fn(async () => page([3], null)),
    ...over,
  };
  const hook = renderHook((o: Options) => usePagedList<Item, string>(o), { initialProps: options });
  return { hook, options, list: () => hook.result.current };
}

describe('the rules of paging', () => {
  it.each([
    ['the server says there is more and names a new cursor', null, { hasMore: true, cursor: 4 }, true],
    ['the server says there is no more', 4, { hasMore: false, cursor: 8 }, false],
    ['no cursor comes back', 4, { hasMore: true, cursor: null }, false],
    ['the cursor sent comes back', 4, { hasMore: true, cursor: 4 }, false],
    ['a text cursor sent comes back', 'x', { hasMore: true, cursor: 'x' }, false],
  ] as const)('paging goes on when %s: %s', (_, sent, answer, expected) => {
    expect(pagingGoesOn<number | string>(sent, answer)).toBe(expected);
  });

  it('lists each item once: the listed one keeps its place, a page repeating itself adds it once', () => {
    expect(appendNew([item(1, 'old'), item(2)], [item(2, 'new'), item(3), item(3, 'again')])).toEqual([item(1, 'old'), item(2), item(3)]);
    expect(mergeNewestFirst([item(1), item(5, 'old')], [item(5, 'new'), item(3), item(9)])).toEqual([item(9), item(5, 'new'), item(3), item(1)]);
  });
});

describe('usePagedList', () => {
  it('loads the first page with its detail and total, then pages on with the cursor, each item once', async () => {
    const more = vi.fn(async () => ({ items: [item(2, 'again'), item(3)], cursor: 3, hasMore: false }));
    const { list } = setup({ more });
    expect(list().loading).toBe(true);
    await act(async () => {});
    expect(list()).toMatchObject({ items: [item(1), item(2)], detail: 'd', total: 5, hasMore: true, loaded: true, loading: false });
    await act(() => list().loadMore());
    expect(more).toHaveBeenCalledWith(2);
    expect(list().items).toEqual([item(1), item(2), item(3)]);
    expect(list().hasMore).toBe(false);
  });

  it('ends paging when the server gives back the cursor it was sent', async () => {
    const more = vi.fn(async () => page([3], 2));
    const { list } = setup({ more });
    await act(async () => {});
    await act(() => list().loadMore());
    expect(list().hasMore).toBe(false);
    await act(() => list().loadMore());
    expect(more).toHaveBeenCalledTimes(1);
  });

  it('drops the answer of inputs that changed meanwhile, and of a view that is gone', async () => {
    const old = deferred<FirstPage<Item, string>>();
    const { hook, options, list } = setup({ first: () => old.promise });
    hook.rerender({ ...options, inputs: 'b', first: async () => ({ page: page([7], null) }) });
    await act(async () => {});
    await act(async () => old.resolve({ page: page([1], null) }));
    expect(list().items).toEqual([item(7)]);

    const late = deferred<FirstPage<Item, string>>();
    const gone = setup({ first: () => late.promise });
    gone.hook.unmount();
    await act(async () => late.resolve({ page: page([1], null) }));
    expect(gone.list().items).toEqual([]);
  });

  it('drops a further page that answers after a reload started', async () => {
    const slow = deferred<ListPage<Item>>();
    const { list } = setup({ more: () => slow.promise });
    await act(async () => {});
    let paging!: Promise<void>;
    act(() => {
      paging = list().loadMore();
    });
    expect(list().loadingMore).toBe(true);
    await act(() => list().reload());
    await act(async () => {
      slow.resolve(page([99], null));
      await paging;
    });
    expect(list().items).toEqual([item(1), item(2)]);
    expect(list().loadingMore).toBe(false);
  });

  it('keeps what it listed when a load fails, says why, and retries the step that failed', async () => {
    const first = vi
      .fn()
      .mockResolvedValueOnce({ page: page([1, 2], 2) })
      .mockRejectedValueOnce('LIST_NETWORK_ERROR')
      .mockResolvedValueOnce({ page: page([1, 2], 2) });
    const more = vi.fn().mockResolvedValueOnce(undefined).mockResolvedValueOnce(page([3], null));
    const { list } = setup({ first, more });
    await act(async () => {});
    await act(() => list().reload());
    expect(list()).toMatchObject({ items: [item(1), item(2)], failed: true, failure: 'LIST_NETWORK_ERROR', loaded: true });
    await act(() => list().retry());
    expect(first).toHaveBeenCalledTimes(3);
    expect(list().failed).toBe(false);

    await act(() => list().loadMore());
    expect(list()).toMatchObject({ items: [item(1), item(2)], failed: true, failure: undefined, hasMore: true });
    await act(() => list().retry());
    expect(more.mock.calls).toEqual([[2], [2]]);
    expect(list().items.map((i) => i.id)).toEqual([1, 2, 3]);
    expect(first).toHaveBeenCalledTimes(3);
  });

  it('waits for a reload when on demand, and empties when there is nothing to load', async () => {
    const { hook, options, list } = setup({ onDemand: true });
    await act(async () => {});
    expect(options.first).not.toHaveBeenCalled();
    expect(list()).toMatchObject({ loading: false, loaded: false, total: null });
    await act(() => list().reload());
    expect(list().items).toHaveLength(2);
    hook.rerender({ ...options, first: null });
    expect(list()).toMatchObject({ items: [], loaded: false });
  });

  it('takes local changes, moving the total only once one is known and never below 0', async () => {
    const { list } = setup({ onDemand: true, first: async () => ({ page: page([1], null), total: 0 }) });
    act(() => list().edit((items) => [item(9), ...items], 1));
    expect(list()).toMatchObject({ items: [item(9)], total: null });
    await act(() => list().reload());
    expect(list().total).toBe(1);
    act(() => {
      list().edit((items) => items.filter((i) => i.id !== 1), -1);
      list().edit((items) => [...items], -1);
    });
    expect(list()).toMatchObject({ items: [], total: 0 });
  });

  it('selects the first item of a fresh list and keeps a selection a reload still lists', async () => {
    const answers = [page([1, 2], null), page([3, 2], null), page([4], null)];
    const { list } = setup({ autoSelect: true, first: async () => ({ page: answers.shift()! }) });
    await act(async () => {});
    expect(list().selectedId).toBe(1);
    act(() => list().select(2));
    await act(() => list().reload());
    expect(list().selectedId).toBe(2);
    await act(() => list().reload());
    expect(list().selectedId).toBe(4);
  });
});
