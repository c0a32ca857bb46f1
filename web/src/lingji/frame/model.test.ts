import { sessionFailureText } from '../../base/failures/sessionFailure';
import { mergeNewestFirst } from '../../base/hooks/pagedList';
import { describe, expect, it } from 'vitest';
import {
  EMPTY_FILTERS,
  fetchesOnOpen,
  filterRecords,
  generatedStatus,
  isFinalStatus,
  recordStage,
  statusFilters,
  statusLabel,
  timeText,
  toolStatusLabel,
  type LingjiRecord,
} from './model';

const rec = (id: number, status = 0, createdAt = '2026-03-10T10:00:00Z', extra: Partial<LingjiRecord> = {}): LingjiRecord => ({
  id,
  status,
  createdAt,
  ...extra,
});

/** An ISO instant of a local wall clock of this computer. */
const local = (y: number, m: number, d: number, h: number, min: number, s = 0, ms = 0) =>
  new Date(y, m - 1, d, h, min, s, ms).toISOString();

describe('the list of records', () => {
  it('puts a merged record in place of its id and keeps the highest id first', () => {
    const list = [rec(9), rec(5), rec(3)];
    expect(mergeNewestFirst(list, [rec(5, 2)]).map((r) => [r.id, r.status])).toEqual([[9, 0], [5, 2], [3, 0]]);
    expect(mergeNewestFirst(list, [rec(12)]).map((r) => r.id)).toEqual([12, 9, 5, 3]);
  });

  it('keeps one entry for an id that is on two pages, the later page winning', () => {
    const merged = mergeNewestFirst([rec(30), rec(20, 0)], [rec(20, 2), rec(10)]);
    expect(merged.map((r) => [r.id, r.status])).toEqual([[30, 0], [20, 2], [10, 0]]);
  });
});

describe('the local filters', () => {
  const text = (r: LingjiRecord) => `record ${r.id}`;
  it('bound the dates at the first and the last millisecond of the chosen local days', () => {
    const list = [
      rec(1, 0, local(2026, 3, 9, 23, 59, 59, 999)),
      rec(2, 0, local(2026, 3, 10, 0, 0)),
      rec(3, 0, local(2026, 3, 12, 23, 59, 59, 999)),
      rec(4, 0, local(2026, 3, 13, 0, 0)),
      rec(5, 0, ''),
      rec(6, 0, 'not a time'),
    ];
    const shown = filterRecords(list, { ...EMPTY_FILTERS, startDate: '2026-03-10', endDate: '2026-03-12' }, text);
    expect(shown.map((r) => r.id)).toEqual([2, 3, 5, 6]);
  });

  it('match the status exactly and the search case-blind after trimming', () => {
    const list = [rec(1, 0), rec(2, 1), rec(3, -1), rec(4, 2)];
    expect(filterRecords(list, { ...EMPTY_FILTERS, status: -1 }, text).map((r) => r.id)).toEqual([3]);
    expect(filterRecords(list, { ...EMPTY_FILTERS, search: '  RECORD 4 ' }, text).map((r) => r.id)).toEqual([4]);
    expect(filterRecords(list, EMPTY_FILTERS, text)).toHaveLength(4);
  });
});

describe('statuses', () => {
  it('label the four states, any other value as saved', () => {
    expect([2, 1, -1, 0, 7].map(statusLabel)).toEqual(['completed', 'generating', 'failed', 'saved', 'saved']);
  });

  it('take a generation answer as generating unless it is finished (the naming tool keeps a failure)', () => {
    expect([2, -1, 0, 1].map((s) => generatedStatus('qiming', s))).toEqual([2, -1, 1, 1]);
    expect([2, -1, 0, 1].map((s) => generatedStatus('hehun', s))).toEqual([2, 1, 1, 1]);
  });

  it('fetch on open by each tool family’s rule', () => {
    for (const tool of ['taohua', 'jiemeng', 'haoma', 'kline'] as const) {
      expect([0, 1, 2, -1].map((s) => fetchesOnOpen(tool, rec(1, s)))).toEqual([false, true, true, false]);
    }
    expect(fetchesOnOpen('hehuo', rec(1, 2))).toBe(true);
    expect(fetchesOnOpen('hehuo', rec(1, 2, '', { analysisResult: { a: 1 } }))).toBe(false);
    expect(fetchesOnOpen('hehun', rec(1, 1))).toBe(false);
  });

  it('give the photo tools six statuses: two more stages, a failed reading read on open, a finished one kept from the answer', () => {
    const all = [3, 2, 1, 0, -1, -2, 7];
    for (const tool of ['palmistry', 'physiognomy'] as const) {
      expect(all.map((s) => toolStatusLabel(tool, s))).toEqual(['archived', 'completed', 'processing', 'pending', 'failed', 'cancelled', 'pending']);
      expect(all.map((s) => recordStage(tool, s))).toEqual(['finished', 'finished', 'generating', 'saved', 'failed', 'cancelled', 'saved']);
      expect(all.map((s) => isFinalStatus(tool, s))).toEqual([true, true, false, false, true, true, false]);
      expect(all.map((s) => fetchesOnOpen(tool, rec(1, s)))).toEqual([true, true, true, false, true, false, false]);
      expect([3, 2, 0, -1, 4].map((s) => generatedStatus(tool, s))).toEqual([3, 2, 1, 1, 1]);
      expect(statusFilters(tool)).toEqual(['all', 0, 1, 2, 3, -1, -2]);
    }
    // The other tools keep their four.
    expect(all.map((s) => recordStage('jiemeng', s))).toEqual(['saved', 'finished', 'generating', 'saved', 'failed', 'saved', 'saved']);
    expect(toolStatusLabel('jiemeng', 3)).toBe('saved');
  });
});

describe('the failure rule', () => {
  it.each([
    ['AUTH_EXPIRED', { kind: 'expired' }],
    ['AUTH_REQUIRED: no session', { kind: 'expired' }],
    ['AUTH_SESSION_CHANGED', { kind: 'sessionChanged' }],
    ['INVALID_HEHUN_RECORD_ID', { kind: 'text', text: 'Fallback' }],
    ['', { kind: 'text', text: 'Fallback' }],
    ['服务器繁忙，请稍后再试', { kind: 'text', text: '服务器繁忙，请稍后再试' }],
    ['Invalid profile', { kind: 'text', text: 'Invalid profile' }],
    ['梦境保存暂不可用（503）', { kind: 'text', text: 'Fallback' }],
    ['合伙求财报告生成暂不可用（502）', { kind: 'text', text: 'Fallback' }],
    ['起名历史返回了无法识别的结果', { kind: 'text', text: 'Fallback' }],
    ['invalid args `recordId`', { kind: 'text', text: 'Fallback' }],
  ])('%j shows %j', (failure, shown) => {
    let expiries = 0;
    const text = sessionFailureText(new Error(failure), 'Fallback', (key) => `<${key}>`, () => (expiries += 1));
    const expected =
      shown.kind === 'expired' ? '<record.sessionExpired>' : shown.kind === 'sessionChanged' ? '<record.sessionChanged>' : (shown as { text: string }).text;
    expect([text, expiries]).toEqual([expected, shown.kind === 'expired' ? 1 : 0]);
  });
});

describe('time display', () => {
  it('writes a readable time in the language and cuts an unreadable one to 16 characters', () => {
    expect(timeText('2026-03-10T08:05:00Z', 'en')).toMatch(/2026/);
    expect(timeText('2026-13-45T08:05:00.000Z', 'en')).toBe('2026-13-45 08:05');
    expect(timeText(null, 'en')).toBe('');
  });
});
