// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { isTabKey, useDialogFocus } from './useDialogFocus';

function Dialog({ name, onClose, withInitial = false, boxFocus = false, children }: {
  name: string;
  onClose: () => void;
  withInitial?: boolean;
  boxFocus?: boolean;
  children?: React.ReactNode;
}) {
  const ref = useRef<HTMLElement>(null);
  const initial = useRef<HTMLInputElement>(null);
  useDialogFocus(ref, onClose, withInitial ? initial : undefined);
  return (
    <section ref={ref} role="dialog" aria-label={name} tabIndex={boxFocus ? -1 : undefined}>
      <button type="button">{`${name} first`}</button>
      <input ref={initial} aria-label={`${name} field`} />
      <button type="button" onClick={onClose}>{`${name} close`}</button>
      {children}
    </section>
  );
}

function Page({ withInitial = false, boxFocus = false }: { withInitial?: boolean; boxFocus?: boolean }) {
  const [outer, setOuter] = useState(false);
  const [inner, setInner] = useState(false);
  return (
    <main>
      <button type="button" onClick={() => setOuter(true)}>
        open
      </button>
      <button type="button">elsewhere</button>
      {outer && (
        <Dialog name="outer" onClose={() => setOuter(false)} withInitial={withInitial} boxFocus={boxFocus}>
          <button type="button" onClick={() => setInner(true)}>
            open inner
          </button>
        </Dialog>
      )}
      {inner && <Dialog name="inner" onClose={() => setInner(false)} />}
    </main>
  );
}

const button = (name: string) => screen.getByRole('button', { name });
const escape = () => fireEvent.keyDown(document, { key: 'Escape' });

function openFromButton() {
  button('open').focus();
  fireEvent.click(button('open'));
}

afterEach(cleanup);

describe('useDialogFocus', () => {
  it.each([
    { how: 'Escape', close: escape },
    { how: 'its close button', close: () => fireEvent.click(button('outer close')) },
  ])('gives focus back to the opener when closed with $how', ({ close }) => {
    render(<Page />);
    openFromButton();
    expect(document.activeElement).toBe(button('outer first'));
    close();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(button('open'));
  });

  it('focuses the asked control, or the dialog box when it can take focus', () => {
    const first = render(<Page withInitial />);
    openFromButton();
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'outer field' }));
    first.unmount();
    render(<Page boxFocus />);
    openFromButton();
    expect(document.activeElement).toBe(screen.getByRole('dialog', { name: 'outer' }));
  });

  // WebKitGTK hands the page Shift+Tab as the key "Unidentified" on the Tab
  // key (GTK's ISO_Left_Tab).
  const SHIFT_TAB_WEBKITGTK = { key: 'Unidentified', code: 'Tab', keyCode: 9, shiftKey: true };
  it.each([
    { how: 'as the standard names it', shiftTab: { key: 'Tab', code: 'Tab', keyCode: 9, shiftKey: true } },
    { how: 'as WebKitGTK sends it', shiftTab: SHIFT_TAB_WEBKITGTK },
  ])('keeps Tab and Shift+Tab $how inside the dialog', ({ shiftTab }) => {
    render(<Page />);
    openFromButton();
    button('open inner').focus();
    fireEvent.keyDown(document, { key: 'Tab', code: 'Tab', keyCode: 9 });
    expect(document.activeElement).toBe(button('outer first'));
    fireEvent.keyDown(document, shiftTab);
    expect(document.activeElement).toBe(button('open inner'));
    button('elsewhere').focus();
    fireEvent.keyDown(document, shiftTab);
    expect(document.activeElement).toBe(button('open inner'));
  });

  it.each([
    [{ key: 'Tab', code: 'Tab', keyCode: 9 }, true],
    [{ key: 'Tab', code: '', keyCode: 0 }, true],
    [SHIFT_TAB_WEBKITGTK, true],
    [{ key: 'Unidentified', code: '', keyCode: 9 }, true],
    [{ key: 'Unidentified', code: 'KeyA', keyCode: 65 }, false],
    [{ key: 'Enter', code: 'Enter', keyCode: 13 }, false],
    [{ key: 'i', code: 'KeyI', keyCode: 73 }, false],
  ])('reads %o as Tab: %s', (event, tab) => {
    expect(isTabKey(event)).toBe(tab);
  });

  it('shows the ring on the control it opens on, also when opened with the mouse, until focus moves on', () => {
    render(<Page withInitial />);
    openFromButton();
    const field = screen.getByRole('textbox', { name: 'outer field' });
    expect(document.activeElement).toBe(field);
    expect(field.hasAttribute('data-focus-ring')).toBe(true);
    button('outer close').focus();
    expect(field.hasAttribute('data-focus-ring')).toBe(false);
  });

  it('closes one dialog per Escape, the topmost, and returns focus along the way', () => {
    render(<Page />);
    openFromButton();
    button('open inner').focus();
    fireEvent.click(button('open inner'));
    expect(screen.getAllByRole('dialog')).toHaveLength(2);
    escape();
    expect(screen.getAllByRole('dialog').map((d) => d.getAttribute('aria-label'))).toEqual(['outer']);
    expect(document.activeElement).toBe(button('open inner'));
    escape();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(button('open'));
  });

  it('leaves focus where the closing action put it', () => {
    function MovesFocus() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            open
          </button>
          <button type="button" id="target">
            target
          </button>
          {open && (
            <Dialog
              name="d"
              onClose={() => {
                document.getElementById('target')?.focus();
                setOpen(false);
              }}
            />
          )}
        </>
      );
    }
    render(<MovesFocus />);
    openFromButton();
    escape();
    expect(document.activeElement).toBe(button('target'));
  });
});
