// A long list drawn in runs of about ITEM_RUN items. A run is drawn again only
// when one of its items, or what one of them shows besides itself (its
// selection, whether a filter lets it through), changes; and the window lays
// out and paints only the runs in view, a run out of view being one box of
// the height it last had. A further page, a click or a keystroke then costs
// about what the runs it touches cost, whether ten items are listed or
// thousands; with every item a box of its own the window would lay out and
// track each of them at every change of the page.
import { Fragment, memo, type ReactNode } from 'react';

/** How many items go into one run, on average. */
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

// FNV-1a of the key's text: which items start a run.
function keyHash(key: string | number): number {
  const text = String(key);
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
  return hash >>> 0;
}

/**
 * The items in runs. A run starts at an item whose key says so (one in
 * ITEM_RUN, by a hash of the key), not at every ITEM_RUN-th place: a page
 * merged into the middle of the list (lists merged from several sources)
 * then changes only the runs it falls into, where runs by place would all
 * shift from there on and move their items from run to run. A run that grows
 * to twice the size ends there all the same. A run is named by its first
 * item (the first run by its place), so it keeps its name as the list grows.
 */
function splitRuns<T>(items: readonly T[], keyOf: (item: T) => string | number): { name: string; items: T[] }[] {
  const runs: { name: string; items: T[] }[] = [];
  let run: T[] = [];
  for (const item of items) {
    const key = keyOf(item);
    if (run.length > 0 && (keyHash(key) % ITEM_RUN === 0 || run.length >= 2 * ITEM_RUN)) {
      run = [];
    }
    if (run.length === 0) runs.push({ name: runs.length === 0 ? '' : `run ${key}`, items: run });
    run.push(item);
  }
  return runs;
}

export function ItemRuns<T>({ items, keyOf, draw, markOf, shared, as = 'div', className, itemHeight, gap }: ItemRunsProps<T>) {
  return (
    <>
      {splitRuns(items, keyOf).map(({ name, items: run }) => (
        <Run
          key={name}
          items={run}
          marks={markOf ? run.map(markOf) : []}
          shared={shared}
          keyOf={keyOf}
          draw={draw}
          as={as}
          className={className}
          guess={run.length * itemHeight + (run.length - 1) * gap}
        />
      ))}
    </>
  );
}
