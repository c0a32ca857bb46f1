// The frame's keyboard modifier. The shortcuts are written for Meta (⌘); on
// Linux the window manager keeps the Super key for itself, so Control works
// there as well and the labels name it.
export function isLinuxHost(): boolean {
  if (typeof navigator === 'undefined') return false;
  return /linux/i.test(navigator.platform || navigator.userAgent);
}

export function isShortcutModifier(event: Pick<KeyboardEvent, 'metaKey' | 'ctrlKey'>, linux = isLinuxHost()): boolean {
  return event.metaKey || (linux && event.ctrlKey);
}

/** "⌘1", or "Ctrl+1" on Linux; `gap` separates the sign from the key. */
export function shortcutLabel(key: string, gap = '', linux = isLinuxHost()): string {
  return linux ? `Ctrl+${key}` : `⌘${gap}${key}`;
}
