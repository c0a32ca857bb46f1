// A list of thousands of items that costs no more to page, select, scroll or
// filter than a list of twenty: only the items in the list's view (and a few
// either side) are in the page. Every item is as tall as the next, and the
// list's box keeps the height of all of them, so the scroll bar and the scroll
// position stand as if every item were there. The window would otherwise lay
// out, style and track each of a thousand items at every change of the page.
import { useCallback, useLayoutEffect, useRef, useState, type FocusEvent, type ReactNode } from 'react';
import { flushSync } from 'react-dom';

/** The list's height until it has been laid out (a window 900 px high shows about ten items). */
export const VIEW_HEIGHT_GUESS = 800;
/**
 * Items drawn beyond each edge of the view: a wheel's step or a key's scroll
 * shows drawn items, and tabbing from the last item in view finds the next.
 */
export const ITEMS_BEYOND_VIEW = 4;

export interface ItemRange {
  /** The first item in the page. */
  first: number;
  /** One past the last. */
  end: number;
}

/**
 * The items to have in the page for a list of `count` items each `pitch`
 * apart, scrolled to `scrollTop` (from the list's own top; less than 0 when
 * the list starts below the top of the view) of a view `viewHeight` high.
 */
export function itemsInView(count: number, pitch: number, scrollTop: number, viewHeight: number): ItemRange {
  const top = Math.max(0, scrollTop);
  const bottom = Math.max(0, scrollTop + viewHeight);
  const first = Math.max(0, Math.min(count, Math.floor(top / pitch)) - ITEMS_BEYOND_VIEW);
  const end = Math.min(count, Math.ceil(bottom / pitch) + ITEMS_BEYOND_VIEW);
  return { first, end: Math.max(first, end) };
}

/** Whether the items of `range` are the same in `after` as in `before` (a page added, an item edited or selected). */
export function sameItemsInRange<T>(
  before: readonly T[],
  after: readonly T[],
  range: ItemRange,
  keyOf: (item: T) => string,
): boolean {
  for (let i = range.first; i < range.end; i++) {
    const a = before[i];
    const b = after[i];
    if (a === undefined || b === undefined ? a !== b : keyOf(a) !== keyOf(b)) return false;
  }
  return true;
}

// The box that scrolls the list: the list itself, or the nearest box around it that scrolls.
function scrollerOf(list: HTMLElement, own: boolean): HTMLElement {
  if (own) return list;
  for (let box = list.parentElement; box; box = box.parentElement) {
    const overflow = getComputedStyle(box).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return box;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

export interface WindowedListProps<T> {
  items: readonly T[];
  /** The item's key, unique in the list. */
  keyOf: (item: T) => string;
  /** Draws an item inside its list item (a memo component keeps an item's redraw to the items that changed). */
  draw: (item: T) => ReactNode;
  /** The list's class (the element with role=list), the class of the box as tall as every item, and an item's. */
  className: string;
  windowClassName: string;
  itemClassName: string;
  /** An item's height until one has been drawn and measured, and the space between two, in px. */
  itemHeightGuess: number;
  gap: number;
  /**
   * Whether the list is its own scrolling box (true) or is scrolled, with
   * what is around it, by the nearest scrolling box it is in (false).
   */
  ownScroll: boolean;
  /**
   * When given, the list starts again at its top exactly when this changes (a
   * search, a filter). Without it, a change of the list that changes the items
   * in view starts again at its top, one that keeps them keeps the place.
   */
  restartKey?: string;
  /** What follows the items in the list (the empty list's note). */
  children?: ReactNode;
}

/**
 * The list with only the items in its view in the page. A change of the list
 * keeps the scroll position or starts again at the top (see `restartKey`). An
 * item that has the keyboard's focus stays in the page wherever the list is
 * scrolled, so focus is never lost to a scroll. Every item tells its place in
 * the whole list (aria-posinset of aria-setsize).
 */
export function WindowedList<T>({
  items,
  keyOf,
  draw,
  className,
  windowClassName,
  itemClassName,
  itemHeightGuess,
  gap,
  ownScroll,
  restartKey,
  children,
}: WindowedListProps<T>) {
  const listBox = useRef<HTMLDivElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const [itemHeight, setItemHeight] = useState(itemHeightGuess);
  const pitch = itemHeight + gap;
  // scrollTop is the scroll position from the list's own top.
  const [view, setView] = useState({ items, restartKey, scrollTop: 0, height: VIEW_HEIGHT_GUESS, restarts: 0 });
  const [focusedKey, setFocusedKey] = useState<string | null>(null);

  let now = view;
  if (view.items !== items || view.restartKey !== restartKey) {
    const keep =
      restartKey !== undefined
        ? view.restartKey === restartKey
        : sameItemsInRange(view.items, items, itemsInView(view.items.length, pitch, view.scrollTop, view.height), keyOf);
    now = keep
      ? { ...view, items, restartKey }
      : { ...view, items, restartKey, scrollTop: Math.min(view.scrollTop, 0), restarts: view.restarts + 1 };
    setView(now);
  }
  const range = itemsInView(items.length, pitch, now.scrollTop, now.height);

  // The view follows the scroll position and the view's height; a scroll that
  // brings other items into view draws them before the frame is painted.
  const pitchRef = useRef(pitch);
  const countRef = useRef(items.length);
  const rangeRef = useRef(range);
  const readRef = useRef<(sync: boolean) => void>(() => undefined);
  useLayoutEffect(() => {
    pitchRef.current = pitch;
    countRef.current = items.length;
    rangeRef.current = range;
  });
  useLayoutEffect(() => {
    const list = listBox.current;
    if (!list) return undefined;
    const scroller = scrollerOf(list, ownScroll);
    // Where the list starts in what the scroller scrolls.
    const offset = () =>
      ownScroll ? 0 : list.getBoundingClientRect().top - scroller.getBoundingClientRect().top - scroller.clientTop + scroller.scrollTop;
    const read = (sync: boolean) => {
      const height = scroller.clientHeight || VIEW_HEIGHT_GUESS;
      const scrollTop = scroller.scrollTop - offset();
      const r = itemsInView(countRef.current, pitchRef.current, scrollTop, height);
      if (r.first === rangeRef.current.first && r.end === rangeRef.current.end) return;
      rangeRef.current = r;
      const update = () => setView((v) => ({ ...v, scrollTop, height }));
      if (sync) flushSync(update);
      else update();
    };
    readRef.current = read;
    read(false);
    const onScroll = () => read(true);
    const target: HTMLElement | Window = scroller === document.scrollingElement ? window : scroller;
    target.addEventListener('scroll', onScroll, { passive: true });
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => read(false));
    resize?.observe(scroller);
    return () => {
      target.removeEventListener('scroll', onScroll);
      resize?.disconnect();
    };
  }, [ownScroll]);

  // A list of other items shows from its top: the list's own, or the scroller's back to where the list starts.
  useLayoutEffect(() => {
    const list = listBox.current;
    if (now.restarts === 0 || !list) return;
    if (ownScroll) {
      list.scrollTop = 0;
      return;
    }
    const scroller = scrollerOf(list, false);
    const offset = list.getBoundingClientRect().top - scroller.getBoundingClientRect().top - scroller.clientTop + scroller.scrollTop;
    if (scroller.scrollTop > offset) scroller.scrollTop = Math.max(0, offset);
    readRef.current(false);
  }, [now.restarts, ownScroll]);

  // Every item is as tall as the next (the caller's style keeps each of its
  // lines to one): the height is read from an item drawn, after each change,
  // so that a change of language or of the fonts places the items anew.
  useLayoutEffect(() => {
    const height = box.current?.querySelector<HTMLElement>(`.${itemClassName}`)?.offsetHeight ?? 0;
    if (height > 0 && height !== itemHeight) setItemHeight(height);
    // `draw` is new whenever what the items show may have changed (their texts' language among it).
  }, [items, range.first, range.end, itemHeight, itemClassName, draw]);

  const onFocus = useCallback((event: FocusEvent<HTMLDivElement>) => {
    const item = (event.target as HTMLElement).closest<HTMLElement>('[data-item-key]');
    setFocusedKey(item?.dataset.itemKey ?? null);
  }, []);
  const onBlur = useCallback((event: FocusEvent<HTMLDivElement>) => {
    if (!box.current?.contains(event.relatedTarget as Node | null)) setFocusedKey(null);
  }, []);

  const indices: number[] = [];
  for (let i = range.first; i < range.end; i++) indices.push(i);
  if (focusedKey !== null) {
    const focused = items.findIndex((item) => keyOf(item) === focusedKey);
    if (focused >= 0 && (focused < range.first || focused >= range.end)) {
      indices.push(focused);
      indices.sort((a, b) => a - b);
    }
  }
  const total = items.length;
  return (
    <div className={className} role="list" ref={listBox}>
      {total > 0 ? (
        <div
          ref={box}
          className={windowClassName}
          role="presentation"
          style={{ height: total * pitch - gap }}
          onFocus={onFocus}
          onBlur={onBlur}
        >
          {indices.map((index) => {
            const item = items[index]!;
            const key = keyOf(item);
            return (
              <div
                key={key}
                role="listitem"
                className={itemClassName}
                data-item-key={key}
                aria-setsize={total}
                aria-posinset={index + 1}
                style={{ top: index * pitch }}
              >
                {draw(item)}
              </div>
            );
          })}
        </div>
      ) : null}
      {children}
    </div>
  );
}
