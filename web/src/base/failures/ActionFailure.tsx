// The failure of an action (a delete, an upload, a save, a report order),
// drawn beside the control that started it. It is announced as an alert and
// brought into sight when it appears, so a line under a long form or a
// scrolled list is never missed. The text is already through the failure
// rule; an empty text draws nothing.
import { useEffect, useRef } from 'react';

export interface ActionFailureProps {
  text: string;
  /** The view's own class for the line (its look and place). */
  className?: string;
}

/**
 * A ref for the element that shows `text`: it is brought into sight (within
 * its scrolling areas) whenever a new text appears.
 */
export function useShownText<E extends HTMLElement>(text: string) {
  const shown = useRef<E>(null);
  useEffect(() => {
    if (text !== '') shown.current?.scrollIntoView?.({ block: 'nearest' });
  }, [text]);
  return shown;
}

export function ActionFailure({ text, className }: ActionFailureProps) {
  const line = useShownText<HTMLParagraphElement>(text);
  if (text === '') return null;
  return (
    <p ref={line} className={className ? `action-failure ${className}` : 'action-failure'} role="alert">
      {text}
    </p>
  );
}
