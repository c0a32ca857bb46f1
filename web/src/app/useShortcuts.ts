// The frame's keyboard shortcuts: the modifier with a digit opens a rail
// target, with K the record search, with N a new record. None fires while
// the user types.
import { useEffect, useRef } from 'react';
import { RECORD_SEARCH_INPUT_ID } from '../base/records/RecordSidebar';
import { isShortcutModifier, isTypingTarget } from '../base/shortcuts';
import type { NavigationTarget } from '../base/workspaceProps';
import { SHORTCUT_TARGETS } from './navigation';

export function useShortcuts(goTo: (target: NavigationTarget) => void, addRecord: () => void): void {
  const handlers = useRef({ goTo, addRecord });
  handlers.current = { goTo, addRecord };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isShortcutModifier(event) || isTypingTarget(event.target)) return;
      const key = event.key.toLowerCase();
      const shortcutTarget = SHORTCUT_TARGETS[event.key];
      if (shortcutTarget) {
        event.preventDefault();
        handlers.current.goTo(shortcutTarget);
      } else if (key === 'k') {
        event.preventDefault();
        handlers.current.goTo('workspace');
        requestAnimationFrame(() => document.getElementById(RECORD_SEARCH_INPUT_ID)?.focus());
      } else if (key === 'n') {
        event.preventDefault();
        handlers.current.addRecord();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
