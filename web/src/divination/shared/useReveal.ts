// A cast result held back for a short reveal animation.
import { useCallback, useEffect, useRef, useState } from 'react';

export const REDUCED_MOTION_REVEAL_MS = 80;

function prefersReducedMotion(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
    ? window.matchMedia('(prefers-reduced-motion: reduce)').matches
    : false;
}

export interface Reveal<T> {
  result: T | null;
  revealing: boolean;
  reveal: (result: T, delayMs: number, done?: () => void) => void;
  finish: () => void;
  setResult: (result: T | null) => void;
}

export function useReveal<T>(): Reveal<T> {
  const [result, setVisible] = useState<T | null>(null);
  const [revealing, setRevealing] = useState(false);
  const pending = useRef<{ result: T; done?: () => void } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const stop = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const finish = useCallback(() => {
    stop();
    const held = pending.current;
    if (!held) return;
    pending.current = null;
    setVisible(held.result);
    setRevealing(false);
    held.done?.();
  }, [stop]);

  const reveal = useCallback(
    (next: T, delayMs: number, done?: () => void) => {
      stop();
      pending.current = { result: next, done };
      setVisible(null);
      setRevealing(true);
      timer.current = setTimeout(finish, prefersReducedMotion() ? REDUCED_MOTION_REVEAL_MS : delayMs);
    },
    [finish, stop],
  );

  const setResult = useCallback(
    (next: T | null) => {
      stop();
      pending.current = null;
      setRevealing(false);
      setVisible(next);
    },
    [stop],
  );

  // Leaving the tool drops whatever is still held back.
  useEffect(
    () => () => {
      stop();
      pending.current = null;
    },
    [stop],
  );

  return { result, revealing, reveal, finish, setResult };
}
