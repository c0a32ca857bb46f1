// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, type Deferred } from '../base/commands/testing';
import { REPORT_POLL_INTERVAL_MS, useReportPolling, type ReportPollingOptions } from './useReportPolling';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

type Options = ReportPollingOptions<number, string>;

function follow(over: Partial<Options> = {}) {
  const pending: Deferred<string>[] = [];
  const options: Options = {
    key: '1|2',
    targets: () => [1, 2],
    ask: vi.fn(() => {
      const answer = deferred<string>();
      pending.push(answer);
      return answer.promise;
    }),
    onPass: vi.fn(),
    ...over,
  };
  const hook = renderHook((o: Options) => useReportPolling(o), { initialProps: options });
  return { hook, options, pending };
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe('useReportPolling', () => {
  it('asks about every report in one pass at once and every interval, each answer on its own', async () => {
    const { options, pending } = follow();
    expect(options.ask).toHaveBeenCalledTimes(2);
    await act(async () => {
      pending[0]!.resolve('half');
      pending[1]!.reject('NETWORK_ERROR');
    });
    expect(options.onPass).toHaveBeenCalledWith([
      { target: 1, result: { status: 'fulfilled', value: 'half' } },
      { target: 2, result: { status: 'rejected', reason: 'NETWORK_ERROR' } },
    ]);
    await advance(REPORT_POLL_INTERVAL_MS);
    expect(options.ask).toHaveBeenCalledTimes(4);
  });

  it('runs a paced follower one pass after another, with the waits its answers choose', async () => {
    const nextMs = vi.fn(() => 3000);
    const { options, pending } = follow({ cadence: { firstMs: 1000, nextMs } });
    await advance(999);
    expect(options.ask).not.toHaveBeenCalled();
    await advance(1);
    expect(options.ask).toHaveBeenCalledTimes(2);
    // No second pass while the first is still waiting for its answers.
    await advance(10_000);
    expect(options.ask).toHaveBeenCalledTimes(2);
    await act(async () => pending.forEach((answer) => answer.resolve('x')));
    await advance(2999);
    expect(options.ask).toHaveBeenCalledTimes(2);
    await advance(1);
    expect(options.ask).toHaveBeenCalledTimes(4);
    nextMs.mockReturnValue(null as never);
    await act(async () => pending.slice(2).forEach((answer) => answer.resolve('done')));
    await advance(30_000);
    expect(options.ask).toHaveBeenCalledTimes(4);
  });

  it.each([
    ['at a fixed interval', {}],
    ['at its own cadence', { cadence: { firstMs: 0, nextMs: () => 1000 } }],
  ])('drops the answers of a pass that come after it stopped (%s), and starts no other', async (_, over) => {
    const { hook, options, pending } = follow(over);
    expect(options.ask).toHaveBeenCalledTimes(2);
    hook.unmount();
    await act(async () => pending.forEach((answer) => answer.resolve('late')));
    await advance(30_000);
    expect(options.onPass).not.toHaveBeenCalled();
    expect(options.ask).toHaveBeenCalledTimes(2);
  });

  it('starts afresh with a new key, drops the old pass, and stops without one', async () => {
    const { hook, options, pending } = follow();
    hook.rerender({ ...options, key: '3', targets: () => [3] });
    await act(async () => pending[0]!.resolve('old'));
    await act(async () => pending[1]!.resolve('old'));
    expect(options.onPass).not.toHaveBeenCalled();
    expect(vi.mocked(options.ask).mock.calls.map(([target]) => target)).toEqual([1, 2, 3]);
    hook.rerender({ ...options, key: null });
    await advance(30_000);
    expect(options.ask).toHaveBeenCalledTimes(3);
  });
});
