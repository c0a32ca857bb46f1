// The frame's toast: one line at a time, shown for TOAST_MS from its own
// start; a new line replaces the one on show.
import { useCallback, useEffect, useRef, useState } from 'react';

export const TOAST_MS = 2_600;

export function useToast(): { text: string; show: (text: string) => void } {
  const [text, setText] = useState('');
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const show = useCallback((next: string) => {
    clearTimeout(timer.current);
    setText(next);
    timer.current = setTimeout(() => setText(''), TOAST_MS);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  return { text, show };
}
