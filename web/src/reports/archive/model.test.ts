import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setCommandAdapter } from '../../base/commands';
import { installFakeHost, type CommandCall, type CommandHandler } from '../../base/commands/testing';
import {
  ArchiveCursors,
  archiveEntryKey,
  fetchArchivePage,
  filterArchiveEntries,
  isArchiveEntryCompleted,
  isArchiveEntryGenerating,
  lingjiEntry,
  mergeArchiveEntries,
  reportArchiveTypes,
  type ArchivePage,
  type ReportArchiveEntry,
} from './model';
import { idOf, lingjiRecord, listHandlers } from './testFixtures';

let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;

beforeEach(() => {
  calls = [];
  handlers = listHandlers();
  installFakeHost(() => handlers, () => calls);
});
afterEach(() => setCommandAdapter(null));

const label = (reportType: string) => `label of ${reportType}`;

async function allFirstPages(): Promise<ArchivePage[]> {
  const cursors = new ArchiveCursors();
  return Promise.all(reportArchiveTypes.map((row) => fetchArchivePage(row.reportType, 1, 'en', cursors)));
}

describe('first pages of every type', () => {
  it('asks each type the way its family lists, and merges all nineteen newest first', async () => {
    const pages = await allFirstPages();
    const asked = calls.map(([name, args]) => [name, JSON.stringify(args)]);
    // Per status, 30 at a time: dreams, names, numbers, romance; liuyao 20 at a time.
    for (const name of ['list_dream_records', 'list_qiming_records', 'list_haoma_records', 'list_taohua_records']) {
      const queries = calls.filter(([n]) => n === name).map(([, args]) => args.query as Record<string, unknown>);
      expect(queries.map((q) => [q.status, q.limit, q.lastId ?? null])).toEqual([
        [1, 30, null],
        [2, 30, null],
      ]);
    }
    expect(calls.filter(([n]) => n === 'list_liuyao_records').map(([, a]) => [a.status, a.limit])).toEqual([
      [1, 20],
      [2, 20],
    ]);
    for (const name of ['list_hehun_records', 'list_hehuo_records', 'list_kline_records']) {
      const query = calls.find(([n]) => n === name)![1].query as Record<string, unknown>;
      expect([query.status, query.limit]).toEqual(['1,2', 30]);
    }
    const modules = calls.filter(([n]) => n === 'list_biometric_records').map(([, a]) => a.query as Record<string, unknown>);
    expect(modules.map((q) => [q.module, q.status, q.limit])).toEqual([
      ['palmistry', '1,2,3', 30],
      ['physiognomy', '1,2,3', 30],
    ]);
    expect(calls.filter(([n]) => n === 'list_bazi_reports_by_type').map(([, a]) => [a.reportType, a.limit, a.page])).toHaveLength(5);
    expect(calls.filter(([n]) => n === 'list_ziwei_reports').every(([, a]) => a.limit === 20 && a.page === 1)).toBe(true);
    expect(asked).toHaveLength(5 + 4 + 2 * 5 + 3 + 2);

    const merged = mergeArchiveEntries([], pages.flatMap((p) => p.entries), true);
    expect(merged.map((e) => e.reportType)).toEqual(reportArchiveTypes.map((row) => row.reportType).reverse());
    expect(merged.every(isArchiveEntryCompleted)).toBe(true);
  });

  it('brings every family to the one entry shape', async () => {
    const pages = await allFirstPages();
    const byType = Object.fromEntries(pages.map((p) => [p.reportType, p.entries[0]!]));
    const pick = (t: string) => {
      const e = byType[t]!;
      return [e.family, e.baziId, e.baziName, e.reportIndex, e.title];
    };
    expect(pick('bazi_analysis')).toEqual(['bazi', 0, 'Ann', '0', null]);
    expect(pick('ziwei_dayun_analysis')).toEqual(['ziwei', 3, 'Ann', '0', null]);
    expect(pick('najia_liuyao')).toEqual(['divination', 0, null, 'Career', 'Should I change jobs?']);
    expect(byType.najia_liuyao!.createdAt).toBe('2026-03-01 08:09:00');
    expect(pick('jiemeng')).toEqual(['lingji', 0, null, '', 'A river of lanterns']);
    expect(pick('qiming')).toEqual(['lingji', 5, 'Baby Lin', 'Baby Lin · Lin', 'LinAnran · Lin Yue']);
    expect(pick('haoma')).toEqual(['lingji', 0, 'Mei', 'Mei', '13800000000 · 13900000000']);
    expect(pick('taohua')).toEqual(['lingji', 6, 'Rui', 'When will I meet them?', 'Rui']);
    expect(pick('hehun')).toEqual(['lingji', 8, 'Ann × Bo', '甲子 乙丑 · 丙寅 丁卯 · Good', 'Ann × Bo']);
    expect(pick('hehuo')).toEqual(['lingji', 9, 'Kai · Lu', 'Studio · 83/100', 'Kai · Lu']);
    expect(pick('kline')).toEqual(['lingji', 10, 'Zhen', '戊辰己巳', 'Zhen']);
    expect(pick('physiognomy')).toEqual(['lingji', 11, 'Hana', '庚午', 'Hana']);
    expect(lingjiEntry('taohua', { ...lingjiRecord('taohua', 2), userMessage: '  ' } as never).reportIndex).toBe('甲子乙丑');
  });

  it('sums both statuses for the per-status types and keeps the status cursors for the next page', async () => {
    handlers.list_dream_records = (args) => {
      const q = args.query as { status: number; lastId: number | null };
      if (q.status === 1) return { items: [lingjiRecord('jiemeng', 1)], lastId: 50, hasMore: false, limit: 30, total: 1 };
      return { items: [{ ...lingjiRecord('jiemeng', 2), id: 77 }], lastId: q.lastId === null ? 77 : 60, hasMore: q.lastId === null, limit: 30, total: 31 };
    };
    const cursors = new ArchiveCursors();
    const first = await fetchArchivePage('jiemeng', 1, 'en', cursors);
    expect([first.total, first.limit, first.page, first.totalPages, first.entries.length]).toEqual([32, 30, 1, 2, 2]);
    calls.length = 0;
    const second = await fetchArchivePage('jiemeng', 2, 'en', cursors);
    // Only the status that had more is asked, from its own cursor.
    expect(calls.map(([, a]) => a.query)).toEqual([expect.objectContaining({ status: 2, lastId: 77 })]);
    expect([second.total, second.page, second.totalPages]).toEqual([0, 2, 2]);
  });

  it('ends a type\'s paging when the server gives back the cursor it was sent', async () => {
    handlers.list_kline_records = () => ({ items: [lingjiRecord('kline', 2)], lastId: 40, hasMore: true, limit: 30, total: 90 });
    const cursors = new ArchiveCursors();
    expect((await fetchArchivePage('kline', 1, 'en', cursors)).totalPages).toBe(2);
    expect((await fetchArchivePage('kline', 2, 'en', cursors)).totalPages).toBe(2);
    expect(cursors.get('kline', null)).toEqual({ lastId: 40, hasMore: false });
  });

  it('fails a type outside the table, and a page without a desktop host', async () => {
    await expect(fetchArchivePage('meihua', 1, 'en', new ArchiveCursors())).rejects.toThrow('INVALID_REPORT_ARCHIVE_TYPE');
    setCommandAdapter(null);
    await expect(fetchArchivePage('kline', 1, 'en', new ArchiveCursors())).rejects.toMatchObject({ name: 'NoDesktopHostError' });
  });
});

const entry = (over: Partial<ReportArchiveEntry>): ReportArchiveEntry => ({
  family: 'lingji',
  reportType: 'jiemeng',
  id: 1,
  baziId: 0,
  baziName: null,
  reportIndex: '',
  title: null,
  status: 2,
  createdAt: null,
  estimatedEndTime: null,
  ...over,
});

describe('merging and filtering', () => {
  it('keeps equal ids of different families apart, replaces equal keys and puts entries without a time last', () => {
    const old = [entry({ id: 5, createdAt: '2026-01-01 10:00:00' }), entry({ id: 6, createdAt: null })];
    const fresh = [
      entry({ family: 'bazi', reportType: 'bazi_analysis', id: 5, createdAt: '2026-02-01 10:00:00' }),
      entry({ id: 5, createdAt: '2026-01-01 10:00:00', title: 'updated' }),
      entry({ id: 7, createdAt: 'not a time' }),
    ];
    const merged = mergeArchiveEntries(old, fresh, false);
    expect(merged.map(archiveEntryKey)).toEqual(['bazi:bazi_analysis:5', 'lingji:jiemeng:5', 'lingji:jiemeng:7', 'lingji:jiemeng:6']);
    expect(merged[1]!.title).toBe('updated');
    expect(mergeArchiveEntries(old, fresh.slice(0, 1), true)).toHaveLength(1);
  });

  it.each([
    ['bazi status 0 generating', entry({ family: 'bazi', reportType: 'bazi_analysis', status: 0 }), false, true],
    ['dream status 0 failed', entry({ status: 0 }), false, false],
    ['face status 3 completed', entry({ reportType: 'physiognomy', status: 3 }), true, false],
    ['liuyao status 3 failed', entry({ family: 'divination', reportType: 'najia_liuyao', status: 3 }), false, false],
    ['ziwei status 1 generating', entry({ family: 'ziwei', reportType: 'ziwei_analysis', status: 1 }), false, true],
  ])('%s', (_name, e, completed, generating) => {
    expect([isArchiveEntryCompleted(e), isArchiveEntryGenerating(e)]).toEqual([completed, generating]);
  });

  it('filters by family, type, status and a text in the title, subject, index or label', () => {
    const list = [
      entry({ id: 1, title: 'River Dream' }),
      entry({ id: 2, family: 'bazi', reportType: 'liunian_analysis', baziName: 'Ann', reportIndex: '2026', status: 1 }),
      entry({ id: 3, family: 'ziwei', reportType: 'ziwei_analysis', status: 2 }),
    ];
    const ids = (...args: Parameters<typeof filterArchiveEntries> extends [unknown, ...infer R] ? R : never) =>
      filterArchiveEntries(list, ...args).map((e) => e.id);
    expect(ids('all', 'all', 'all', '', label)).toEqual([1, 2, 3]);
    expect(ids('bazi', 'all', 'all', '', label)).toEqual([2]);
    expect(ids('all', 'ziwei_analysis', 'all', '', label)).toEqual([3]);
    expect(ids('all', 'all', 'generating', '', label)).toEqual([2]);
    expect(ids('all', 'all', 'completed', '', label)).toEqual([1, 3]);
    expect(ids('all', 'all', 'all', '  river ', label)).toEqual([1]);
    expect(ids('all', 'all', 'all', 'ANN', label)).toEqual([2]);
    expect(ids('all', 'all', 'all', '2026', label)).toEqual([2]);
    expect(ids('all', 'all', 'all', 'of ziwei_an', label)).toEqual([3]);
    expect(ids('lingji', 'all', 'generating', '', label)).toEqual([]);
  });
});

describe('ids', () => {
  it('gives every fixture type its own record', () => {
    expect(new Set(reportArchiveTypes.map((row) => idOf(row.reportType))).size).toBe(19);
  });
});
