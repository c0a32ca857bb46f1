import { describe, expect, it } from 'vitest';
import type { NotificationItemData } from '../base/commands';
import {
  afterAllRead,
  afterOneRead,
  badgeText,
  countsOf,
  filterNotifications,
  mergeNotifications,
  reportLinkOf,
  ZERO_COUNTS,
} from './model';

const item = (id: number, extra: Partial<NotificationItemData> = {}): NotificationItemData => ({
  uuid: `system:${id}`,
  id: String(id),
  category: 'system',
  title: `Title ${id}`,
  content: `Content ${id}`,
  eventKey: '',
  isRead: false,
  readAt: null,
  createdAt: '2026-01-01T00:00:00.000Z',
  actionKind: 'none',
  actionRefId: null,
  actionRefType: null,
  ...extra,
});

describe('mergeNotifications', () => {
  it('replaces a repeated uuid in place and orders equal times by the numeric id', () => {
    const loaded = [item(10), item(9, { createdAt: '2026-01-02T00:00:00.000Z' })];
    const merged = mergeNotifications(loaded, [item(9, { createdAt: '2026-01-02T00:00:00.000Z', title: 'new' }), item(2)]);
    expect(merged.map((i) => [i.id, i.title])).toEqual([
      ['9', 'new'],
      ['10', 'Title 10'],
      ['2', 'Title 2'],
    ]);
  });
});

describe('filterNotifications', () => {
  it('matches title, content or event key ignoring case and surrounding blanks', () => {
    const items = [item(1, { eventKey: 'bazi.REPORT.done' }), item(2), item(3, { title: 'A report is ready' })];
    expect(filterNotifications(items, '  Report ').map((i) => i.id)).toEqual(['1', '3']);
    expect(filterNotifications(items, '   ')).toBe(items);
  });
});

describe('reportLinkOf', () => {
  it.each([
    [{ actionKind: 'report', actionRefType: ' Palm ', actionRefId: 31 }, { id: 31, reportType: 'palmistry' }],
    [{ actionKind: 'report', actionRefType: 'bazi_dayun', actionRefId: 4 }, { id: 4, reportType: 'dayun_analysis' }],
    [{ actionKind: 'report', actionRefType: 'heyuan', actionRefId: 5 }, { id: 5, reportType: 'hehun' }],
    [{ actionKind: 'report', actionRefType: 'tarot', actionRefId: 5 }, null],
    [{ actionKind: 'report', actionRefType: 'palm', actionRefId: null }, null],
    [{ actionKind: 'feedback', actionRefType: 'palm', actionRefId: 5 }, null],
  ])('%o opens %o', (fields, target) => {
    expect(reportLinkOf(item(1, fields))).toEqual(target);
  });
});

describe('counts', () => {
  it('reads the answer, never below 0, and lowers after read marks', () => {
    const counts = countsOf({ byCategory: { system: 2, like: 0, feedback: -1 }, total: 2 });
    expect(counts).toEqual({ byCategory: { system: 2, feedback: 0, like: 0, comment: 0 }, total: 2 });
    expect(afterOneRead(counts, 'like')).toEqual({ byCategory: counts.byCategory, total: 1 });
    expect(afterOneRead(afterOneRead(afterOneRead(counts, 'system'), 'system'), 'system').total).toBe(0);
    expect(afterAllRead(counts, 'system')).toEqual({ byCategory: { ...counts.byCategory, system: 0 }, total: 0 });
    expect(afterAllRead(counts, 'all')).toBe(ZERO_COUNTS);
  });

  it.each([
    [0, null],
    [1, '1'],
    [99, '99'],
    [120, '99+'],
  ])('a badge of %i reads %s', (value, text) => {
    expect(badgeText(value)).toBe(text);
  });
});
