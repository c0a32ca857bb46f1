// Modal focus for every dialog of the program: the dialog takes focus when it
// opens, Tab and Shift+Tab cycle inside it, Escape closes it, and on closing
// focus goes back to the control that opened it. Only the topmost open dialog
// answers the keys, so Escape closes one dialog at a time.
import { useEffect, useRef, useState, type RefObject } from 'react';

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

export function focusableElements(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) => !element.hasAttribute('hidden') && element.getAttribute('aria-hidden') !== 'true',
  );
}

/**
 * Whether a key press is the Tab key, with or without Shift. WebKitGTK hands
 * the page Shift+Tab as the key "Unidentified" (GTK calls that key
 * ISO_Left_Tab), so the physical key and the legacy key code are read too.
 */
export function isTabKey(event: Pick<KeyboardEvent, 'key' | 'code' | 'keyCode'>): boolean {
  return event.key === 'Tab' || event.code === 'Tab' || (event.key === 'Unidentified' && event.keyCode === 9);
}

/**
 * Focuses a control with the keyboard's ring showing: the control a dialog
 * opens on, also when the dialog was opened with the mouse (the ring says
 * where the keys go from the start), and the control Tab wraps round to (the
 * web view shows no ring of its own where a script moved the focus). The mark
 * goes when the control loses focus.
 */
export function focusWithRing(element: HTMLElement): void {
  element.focus();
  if (document.activeElement !== element) return;
  element.setAttribute('data-focus-ring', '');
  element.addEventListener('blur', () => element.removeAttribute('data-focus-ring'), { once: true });
}

// The open dialogs, the most recently opened last.
const openDialogs: object[] = [];

function focusedElement(): HTMLElement | null {
  if (typeof document === 'undefined') return null;
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

/**
 * `initialFocus` is the control to focus on opening; without it the dialog box
 * itself takes focus when it can (tabIndex -1), else its first control.
 */
export function useDialogFocus(
  dialogRef: RefObject<HTMLElement | null>,
  onClose: () => void,
  initialFocus?: RefObject<HTMLElement | null>,
): void {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  // Read while rendering, before the dialog's own controls can take focus.
  const [opener] = useState(focusedElement);
  const initialRef = useRef(initialFocus);

  useEffect(() => {
    const token = {};
    openDialogs.push(token);
    const dialog = dialogRef.current;
    if (dialog) {
      const initial = initialRef.current?.current;
      const first = initial ?? (dialog.hasAttribute('tabindex') ? null : focusableElements(dialog)[0]);
      if (first) focusWithRing(first);
      else dialog.focus();
    }

    const onKeyDown = (event: KeyboardEvent) => {
      const root = dialogRef.current;
      if (!root || openDialogs[openDialogs.length - 1] !== token) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        closeRef.current();
        return;
      }
      if (!isTabKey(event)) return;
      const items = focusableElements(root);
      const active = document.activeElement;
      if (items.length === 0) {
        event.preventDefault();
        root.focus();
        return;
      }
      const first = items[0] as HTMLElement;
      const last = items[items.length - 1] as HTMLElement;
      // Focus on the dialog box itself counts as outside its controls, so
      // Shift+Tab from there cannot leave the dialog either.
      const outside = !(active instanceof Node) || !root.contains(active) || active === root;
      if (event.shiftKey) {
        if (outside || active === first) {
          event.preventDefault();
          focusWithRing(last);
        }
      } else if (outside || active === last) {
        event.preventDefault();
        focusWithRing(first);
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      const index = openDialogs.indexOf(token);
      if (index >= 0) openDialogs.splice(index, 1);
      // Back to the opener, unless focus has meanwhile gone somewhere else on
      // purpose (another dialog, a field the closing action focused).
      const now = focusedElement();
      const lostWithDialog = now === null || (dialog !== null && dialog.contains(now));
      if (opener && opener.isConnected && lostWithDialog) opener.focus();
    };
  }, [dialogRef, opener]);
}
