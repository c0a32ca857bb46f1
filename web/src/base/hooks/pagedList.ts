// The rules every list paged by a cursor keeps, for `usePagedList` and for a
// list that pages several sources at once (the report archive): an item is
// listed once however often the pages repeat it, and paging ends when the
// server says so, gives no cursor, or gives back the cursor it was sent (a
// server that does would otherwise be asked for the same page forever).

/** One page of a list paged by a cursor: its items, and the cursor of the next page. */
export interface ListPage<T, C = number> {
  items: readonly T[];
  hasMore: boolean;
  /** The cursor the next page is asked for with; null when there is none. */
  cursor: C | null;
}

/** What names an item in its list; two items with the same key are the same item. */
export type ItemKey = string | number;

/** The key of an item that has an `id`. */
export function idOf(item: unknown): ItemKey {
  return (item as { id: ItemKey }).id;
}

/**
 * A further page joined to the items listed: an item already listed keeps its
 * place and its content, and an item the page gives twice is taken once.
 */
export function appendNew<T>(listed: readonly T[], page: readonly T[], keyOf: (item: T) => ItemKey = idOf): T[] {
  const known = new Set(listed.map(keyOf));
  const added: T[] = [];
  for (const item of page) {
    const key = keyOf(item);
    if (known.has(key)) continue;
    known.add(key);
    added.push(item);
  }
  return added.length === 0 ? [...listed] : [...listed, ...added];
}

/**
 * A page joined to the items listed where the page is newer: an item of the
 * page replaces the listed one of its key, the page's own repeats collapse to
 * the later one, and the whole list runs from the highest number down.
 */
export function mergeNewestFirst<T extends { id: number }>(listed: readonly T[], page: readonly T[]): T[] {
  const byId = new Map<number, T>();
  for (const item of listed) byId.set(item.id, item);
  for (const item of page) byId.set(item.id, item);
  return [...byId.values()].sort((a, b) => b.id - a.id);
}

/**
 * Whether there is a page after `page`, which answered a request sent with
 * `sent` (null for the first page): the server says there is, names its
 * cursor, and that cursor is not the one it was just sent.
 */
export function pagingGoesOn<C>(sent: C | null, page: Pick<ListPage<unknown, C>, 'hasMore' | 'cursor'>): boolean {
  return page.hasMore && page.cursor !== null && page.cursor !== undefined && page.cursor !== sent;
}
