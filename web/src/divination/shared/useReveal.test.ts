// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useReveal } from './useReveal';

function motion(reduced: boolean) {
  vi.stubGlobal(
    'matchMedia',
    vi.fn((query: string) => ({ matches: reduced && query.includes('reduce'), media: query })),
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  motion(false);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('useReveal', () => {
  it('holds a result back for its delay, then shows it and calls back', () => {
    const { result } = renderHook(() => useReveal<string>());
    const done = vi.fn();
    act(() => result.current.reveal('tai', 1_900, done));
    expect(result.current).toMatchObject({ result: null, revealing: true });
    act(() => vi.advanceTimersByTime(1_899));
    expect(result.current.result).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toMatchObject({ result: 'tai', revealing: false });
    expect(done).toHaveBeenCalledTimes(1);
  });

  it('shows only the second of two reveals, after the second delay', () => {
    const { result } = renderHook(() => useReveal<string>());
    const first = vi.fn();
    const second = vi.fn();
    act(() => result.current.reveal('first', 650, first));
    act(() => vi.advanceTimersByTime(600));
    act(() => result.current.reveal('second', 700, second));
    act(() => vi.advanceTimersByTime(650));
    expect(result.current.result).toBeNull();
    act(() => vi.advanceTimersByTime(50));
    expect(result.current.result).toBe('second');
    expect(second).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(5_000));
    expect(first).not.toHaveBeenCalled();
  });

  it('waits 80 ms when the system asks for reduced motion', () => {
    motion(true);
    const { result } = renderHook(() => useReveal<string>());
    act(() => result.current.reveal('tai', 1_900));
    act(() => vi.advanceTimersByTime(80));
    expect(result.current.result).toBe('tai');
  });

  it('finishes at once on request, and finishing with nothing held changes nothing', () => {
    const { result } = renderHook(() => useReveal<string>());
    const done = vi.fn();
    act(() => result.current.reveal('tai', 1_900, done));
    act(() => result.current.finish());
    expect(result.current).toMatchObject({ result: 'tai', revealing: false });
    act(() => result.current.finish());
    act(() => vi.advanceTimersByTime(5_000));
    expect(result.current.result).toBe('tai');
    expect(done).toHaveBeenCalledTimes(1);
  });

  it('setResult drops what is held and shows its own result', () => {
    const { result } = renderHook(() => useReveal<string>());
    const done = vi.fn();
    act(() => result.current.reveal('held', 650, done));
    act(() => result.current.setResult('opened'));
    expect(result.current).toMatchObject({ result: 'opened', revealing: false });
    act(() => vi.advanceTimersByTime(5_000));
    expect(result.current.result).toBe('opened');
    expect(done).not.toHaveBeenCalled();
  });

  it('drops what is held when the tool is left', () => {
    const { result, unmount } = renderHook(() => useReveal<string>());
    const done = vi.fn();
    act(() => result.current.reveal('held', 650, done));
    unmount();
    vi.advanceTimersByTime(5_000);
    expect(done).not.toHaveBeenCalled();
  });
});
