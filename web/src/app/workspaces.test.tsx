// @vitest-environment jsdom
import { act, render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { describe, expect, it } from 'vitest';
import { chunk } from './workspaces';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const Pane = ({ label }: { label: string }) => <p>{label}</p>;

describe('a workspace chunk', () => {
  it('shows the loading pane on a first visit when nothing was fetched ahead', async () => {
    const load = deferred<{ default: typeof Pane }>();
    const Chunk = chunk(() => load.promise);
    render(
      <Suspense fallback={<p>loading</p>}>
        <Chunk label="pane" />
      </Suspense>,
    );
    expect(screen.getByText('loading')).toBeTruthy();
    await act(async () => load.resolve({ default: Pane }));
    expect(screen.getByText('pane')).toBeTruthy();
  });

  it('fetched ahead, is drawn in the first frame of its visit, with one fetch', async () => {
    let fetches = 0;
    const Chunk = chunk(() => {
      fetches += 1;
      return Promise.resolve({ default: Pane });
    });
    await Chunk.prefetch();
    render(
      <Suspense fallback={<p>loading</p>}>
        <Chunk label="at once" />
      </Suspense>,
    );
    expect(screen.getByText('at once')).toBeTruthy();
    expect(screen.queryByText('loading')).toBeNull();
    expect(fetches).toBe(1);
  });

  it('keeps a pane drawn through the loading pane when the module arrives, state and all', async () => {
    const load = deferred<{ default: typeof Pane }>();
    const Chunk = chunk(() => load.promise);
    const { rerender } = render(
      <Suspense fallback={<p>loading</p>}>
        <Chunk label="one" />
      </Suspense>,
    );
    await act(async () => load.resolve({ default: Pane }));
    const first = screen.getByText('one');
    rerender(
      <Suspense fallback={<p>loading</p>}>
        <Chunk label="two" />
      </Suspense>,
    );
    // The same element, updated: not drawn anew once the module is at hand.
    expect(screen.getByText('two')).toBe(first);
  });

  it('leaves a failed fetch ahead to the visit, which fetches again', async () => {
    let fetches = 0;
    const Chunk = chunk(() => {
      fetches += 1;
      return fetches === 1 ? Promise.reject<{ default: typeof Pane }>(new Error('offline')) : Promise.resolve({ default: Pane });
    });
    await Chunk.prefetch();
    render(
      <Suspense fallback={<p>loading</p>}>
        <Chunk label="second try" />
      </Suspense>,
    );
    expect(await screen.findByText('second try')).toBeTruthy();
    expect(fetches).toBe(2);
  });

  it('says whether its module is at hand, and loads it once for all who ask', async () => {
    let fetches = 0;
    const load = deferred<{ default: typeof Pane }>();
    const Chunk = chunk(() => {
      fetches += 1;
      return load.promise;
    });
    expect(Chunk.isLoaded()).toBe(false);
    const first = Chunk.load();
    const second = Chunk.prefetch();
    load.resolve({ default: Pane });
    await Promise.all([first, second]);
    expect(Chunk.isLoaded()).toBe(true);
    expect(fetches).toBe(1);
    // At hand, it draws at once, without a loading pane.
    render(
      <Suspense fallback={<p>loading</p>}>
        <Chunk label="drawn" />
      </Suspense>,
    );
    expect(screen.getByText('drawn')).toBeTruthy();
  });

  it('hands over the warm-up steps its module names once, and none for a module without them', async () => {
    const steps = [() => {}, () => {}];
    let warmUps = 0;
    const Warm = chunk(() =>
      Promise.resolve({
        default: Pane,
        warmUp: () => {
          warmUps += 1;
          return steps;
        },
      }),
    );
    expect(await Warm.prefetch()).toEqual(steps);
    expect(await Warm.prefetch()).toEqual([]);
    expect(warmUps).toBe(1);
    const Cold = chunk(() => Promise.resolve({ default: Pane }));
    expect(await Cold.prefetch()).toEqual([]);
  });
});
