// A long list drawn in runs of ITEM_RUN items. A run is drawn again only
// when one of its items, or what one of them shows besides itself (its
// selection, whether a filter lets it through), changes; and the window lays
// out and paints only the runs in view, a run out of view being one box of
// the height it last had. A further page, a click or a keystroke then costs
// about what the runs it touches cost, whether ten items are listed or
// thousands; with every item a box of its own the window would lay out and
// track each of them at every change of the page.
import { Fragment, memo, type ReactNode } from 'react';

/** How many items go into one run. */
export const ITEM_RUN = 50;

/** What an item shows besides the item itself; compared with ===. */
export type ItemMark = string | number | boolean | null | undefined;

export interface ItemRunsProps<T> {
  items: readonly T[];
  /** The item's key, unique in the list. */
  keyOf: (item: T) => string | number;
  /**
   * Draws an item. It may read only the item, its mark and `shared`: a run
   * is drawn again only when one of those changes.
   */
  draw: (item: T) => ReactNode;
  /** What an item shows besides itself (selected, hidden by a filter): a change draws its run again. */
  markOf?: (item: T) => ItemMark;
  /** What every item shows (the language's texts): a change draws every run again. */
  shared?: unknown;
  /** The element of a run ('ul' for items that are list items) and its class. */
  as?: 'div' | 'ul';
  className: string;
  /** The guessed height of an item and the gap between two, in px, for a run not drawn yet. */
  itemHeight: number;
  gap: number;
}

interface RunProps<T> {
  items: readonly T[];
  marks: readonly ItemMark[];
  shared: unknown;
  keyOf: (item: T) => string | number;
  draw: (item: T) => ReactNode;
  as: 'div' | 'ul';
  className: string;
  guess: number;
}

function sameList<V>(a: readonly V[], b: readonly V[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

const Run = memo(
  function Run<T>({ items, keyOf, draw, as: Element, className, guess }: RunProps<T>) {
    return (
      <Element className={className} role={Element === 'div' ? 'presentation' : undefined} style={{ containIntrinsicSize: `auto ${guess}px` }}>
        {items.map((item) => (
          <Fragment key={keyOf(item)}>{draw(item)}</Fragment>
        ))}
      </Element>
    );
  },
  (before, after) =>
    before.shared === after.shared &&
    before.as === after.as &&
    before.className === after.className &&
    sameList(before.items, after.items) &&
    sameList(before.marks, after.marks),
) as <T>(props: RunProps<T>) => ReactNode;

export function ItemRuns<T>({ items, keyOf, draw, markOf, shared, as = 'div', className, itemHeight, gap }: ItemRunsProps<T>) {
  const runs: ReactNode[] = [];
  for (let at = 0; at < items.length; at += ITEM_RUN) {
    const run = items.slice(at, at + ITEM_RUN);
    runs.push(
      <Run
        key={at}
        items={run}
        marks={markOf ? run.map(markOf) : []}
        shared={shared}
        keyOf={keyOf}
        draw={draw}
        as={as}
        className={className}
        guess={run.length * itemHeight + (run.length - 1) * gap}
      />,
    );
  }
  return <>{runs}</>;
}
