// The inbox's pure rules: which report a notification points at, how a
// further page joins the loaded items, the search among loaded items, the
// counts and the badge text.
import type { NotificationItemData, NotificationUnreadCountsData } from '../base/commands';
import { NOTIFICATION_CATEGORIES, type NotificationCategory } from '../base/commands/constantLists';
import type { ReportTarget } from '../base/workspaceProps';

export const PAGE_SIZE = 24;

export type CategoryFilter = 'all' | NotificationCategory;

export interface UnreadCounts {
  byCategory: Record<NotificationCategory, number>;
  total: number;
}

export const ZERO_COUNTS: UnreadCounts = Object.freeze({
  byCategory: Object.freeze({ system: 0, feedback: 0, like: 0, comment: 0 }),
  total: 0,
}) as UnreadCounts;

const count = (value: unknown): number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;

/** The shell's counts as the workspace keeps them: the four categories and the total, none below 0. */
export function countsOf(answer: NotificationUnreadCountsData): UnreadCounts {
  const by = answer.byCategory ?? {};
  return {
    byCategory: { system: count(by.system), feedback: count(by.feedback), like: count(by.like), comment: count(by.comment) },
    total: count(answer.total),
  };
}

/** The unread count of the selected category, or the total for all. */
export function unreadOf(counts: UnreadCounts, category: CategoryFilter): number {
  return category === 'all' ? counts.total : counts.byCategory[category];
}

/** Counts after one item of `category` was read. */
export function afterOneRead(counts: UnreadCounts, category: string): UnreadCounts {
  const byCategory = { ...counts.byCategory };
  if ((NOTIFICATION_CATEGORIES as readonly string[]).includes(category)) {
    const key = category as NotificationCategory;
    byCategory[key] = Math.max(0, byCategory[key] - 1);
  }
  return { byCategory, total: Math.max(0, counts.total - 1) };
}

/** Counts after every item of `category` (all for "all") was read. */
export function afterAllRead(counts: UnreadCounts, category: CategoryFilter): UnreadCounts {
  if (category === 'all') return ZERO_COUNTS;
  const former = counts.byCategory[category];
  return { byCategory: { ...counts.byCategory, [category]: 0 }, total: Math.max(0, counts.total - former) };
}

/** A badge's text: the count, "99+" above 99, nothing at 0. */
export function badgeText(value: number): string | null {
  if (value <= 0) return null;
  return value > 99 ? '99+' : String(value);
}

const REPORT_TYPE_BY_REF_TYPE: Readonly<Record<string, string>> = {
  bazi_analysis: 'bazi_analysis',
  bazi_dayun: 'dayun_analysis',
  dayun_analysis: 'dayun_analysis',
  bazi_liunian: 'liunian_analysis',
  liunian_analysis: 'liunian_analysis',
  bazi_liuyue: 'liuyue_analysis',
  liuyue_analysis: 'liuyue_analysis',
  bazi_liuri: 'liuri_analysis',
  liuri_analysis: 'liuri_analysis',
  ziwei_analysis: 'ziwei_analysis',
  ziwei_dayun_analysis: 'ziwei_dayun_analysis',
  ziwei_liunian_analysis: 'ziwei_liunian_analysis',
  ziwei_liuyue_analysis: 'ziwei_liuyue_analysis',
  liuyao: 'najia_liuyao',
  najia_liuyao: 'najia_liuyao',
  jiemeng: 'jiemeng',
  qiming: 'qiming',
  haoma: 'haoma',
  taohua: 'taohua',
  heyuan: 'hehun',
  hehun: 'hehun',
  hehuo: 'hehuo',
  kline: 'kline',
  palm: 'palmistry',
  palmistry: 'palmistry',
  facial: 'physiognomy',
  physiognomy: 'physiognomy',
};

/** The report archive's type for a notification's ref type, or null for one it does not know. */
export function reportTypeOf(refType: string | null | undefined): string | null {
  if (typeof refType !== 'string') return null;
  const key = refType.trim().toLowerCase();
  return Object.hasOwn(REPORT_TYPE_BY_REF_TYPE, key) ? (REPORT_TYPE_BY_REF_TYPE[key] as string) : null;
}

/** The report a notification opens, or null when it points at none the archive knows. */
export function reportLinkOf(item: NotificationItemData): ReportTarget | null {
  if (item.actionKind !== 'report' || item.actionRefId === null || item.actionRefId === undefined) return null;
  const reportType = reportTypeOf(item.actionRefType);
  return reportType ? { id: item.actionRefId, reportType } : null;
}

const collator = new Intl.Collator();

function newestFirst(a: NotificationItemData, b: NotificationItemData): number {
  const byTime = collator.compare(b.createdAt, a.createdAt);
  if (byTime !== 0) return byTime;
  const ia = Number(a.id);
  const ib = Number(b.id);
  return (Number.isNaN(ib) ? 0 : ib) - (Number.isNaN(ia) ? 0 : ia);
}

/** The loaded items joined with a further page by uuid (the page's copy wins), newest first. */
export function mergeNotifications(loaded: readonly NotificationItemData[], page: readonly NotificationItemData[]): NotificationItemData[] {
  const byUuid = new Map<string, NotificationItemData>();
  for (const item of loaded) byUuid.set(item.uuid, item);
  for (const item of page) byUuid.set(item.uuid, item);
  return [...byUuid.values()].sort(newestFirst);
}

/**
 * The items whose title, content, event key or shown category name (`label`,
 * in the window's language) holds the search text, ignoring case and the
 * blanks around it.
 */
export function filterNotifications(
  items: NotificationItemData[],
  search: string,
  label: (item: NotificationItemData) => string = () => '',
): NotificationItemData[] {
  const needle = search.trim().toLocaleLowerCase();
  if (needle === '') return items;
  return items.filter((item) =>
    [item.title, item.content, item.eventKey, label(item)].some((text) => (text ?? '').toLocaleLowerCase().includes(needle)),
  );
}
