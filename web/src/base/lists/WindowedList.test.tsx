// @vitest-environment jsdom
// The windowed list scrolled by a box around it (the list below a toolbar in
// one scrolling box): the list scrolled by its own box is tested with the
// record cards.
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ITEMS_BEYOND_VIEW, itemsInView, VIEW_HEIGHT_GUESS, WindowedList } from './WindowedList';

const HEIGHT = 50;
const ABOVE = 300; // what stands above the list in the scrolling box

const items = (n: number, name = (i: number) => `item ${i}`) => Array.from({ length: n }, (_, i) => name(i));

function view(list: readonly string[], restartKey: string) {
  return (
    <div className="scroller" style={{ overflowY: 'auto' }}>
      <div style={{ height: ABOVE }} />
      <WindowedList
        items={list}
        keyOf={(item) => item}
        draw={(item) => <button type="button">{item}</button>}
        className="list"
        windowClassName="window"
        itemClassName="item"
        itemHeightGuess={HEIGHT}
        gap={0}
        ownScroll={false}
        restartKey={restartKey}
      />
    </div>
  );
}

// jsdom lays nothing out: the scroller's position is set by hand, and the list's top moves up as it is scrolled.
function scrollTo(top: number) {
  const scroller = document.querySelector('.scroller') as HTMLElement;
  Object.defineProperty(scroller, 'scrollTop', { value: top, configurable: true, writable: true });
  fireEvent.scroll(scroller);
}
function layOut() {
  const scroller = document.querySelector('.scroller') as HTMLElement;
  const list = document.querySelector('.list') as HTMLElement;
  Object.defineProperty(scroller, 'scrollTop', { value: 0, configurable: true, writable: true });
  list.getBoundingClientRect = () => ({ top: ABOVE - scroller.scrollTop }) as DOMRect;
}
const places = () => [...document.querySelectorAll('.item')].map((item) => Number(item.getAttribute('aria-posinset')));
const inView = (count: number, scrollTop: number) => {
  const r = itemsInView(count, HEIGHT, scrollTop, VIEW_HEIGHT_GUESS);
  return Array.from({ length: r.end - r.first }, (_, i) => r.first + i + 1);
};

afterEach(cleanup);

describe('a windowed list scrolled by the box around it', () => {
  it('draws the items in the scroller’s view, counting from where the list starts in it', () => {
    const list = items(1000);
    const { rerender } = render(view(list, ''));
    layOut();
    // The list starts ABOVE px down: fewer of its items are in view at first.
    scrollTo(0);
    expect(places()).toEqual(inView(1000, -ABOVE));
    expect(places().at(-1)).toBe(Math.ceil((VIEW_HEIGHT_GUESS - ABOVE) / HEIGHT) + ITEMS_BEYOND_VIEW);
    scrollTo(ABOVE + 500 * HEIGHT);
    expect(places()).toEqual(inView(1000, 500 * HEIGHT));
    expect((document.querySelector('.window') as HTMLElement).style.height).toBe(`${1000 * HEIGHT}px`);
    // A further page keeps the place, whatever it changed in view (a page merged in among the rows).
    const merged = [...list.slice(0, 510), 'new', ...list.slice(510)];
    rerender(view(merged, ''));
    expect(places()).toEqual(inView(1001, 500 * HEIGHT));
    expect(document.querySelector('[aria-posinset="511"]')!.textContent).toBe('new');
    // A search goes back to where the list starts, leaving what is above it in view as it was scrolled.
    rerender(view(merged.slice(0, 900), 'search'));
    expect((document.querySelector('.scroller') as HTMLElement).scrollTop).toBe(ABOVE);
    expect(places()).toEqual(inView(900, 0));
  });

  it('keeps a focused item in the page when it is scrolled out of view, and lets it go once focus leaves', () => {
    render(view(items(1000), ''));
    layOut();
    scrollTo(ABOVE + 100 * HEIGHT);
    const focused = document.querySelector('[aria-posinset="101"] button') as HTMLButtonElement;
    focused.focus();
    scrollTo(ABOVE + 700 * HEIGHT);
    expect(places()).toEqual([101, ...inView(1000, 700 * HEIGHT)]);
    expect(document.activeElement).toBe(focused);
    act(() => focused.blur());
    expect(places()).toEqual(inView(1000, 700 * HEIGHT));
  });
});
