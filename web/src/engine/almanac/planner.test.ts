import { afterEach, describe, expect, it } from 'vitest';
import { addMonthsToDateKey, daysBetween, parseDateKey } from './dates';
import { getLanguage } from './language';
import { findAuspiciousDates, type PlannerSearch } from './planner';

const search = (over: Partial<PlannerSearch>): PlannerSearch => ({
  activityKey: '嫁娶',
  startDateKey: '2025-01-01',
  endDateKey: '2025-01-31',
  type: 0,
  weekendOnly: false,
  today: parseDateKey('2025-01-01'),
  ...over,
});

const codeOf = (run: () => unknown): string => {
  try {
    run();
  } catch (e) {
    return (e as { code?: string }).code ?? (e as Error).message;
  }
  return 'none';
};

describe('findAuspiciousDates', () => {
  it('searches a range of 366 days and refuses 367', () => {
    expect(() => findAuspiciousDates(search({ endDateKey: '2026-01-02' }))).not.toThrow();
    expect(codeOf(() => findAuspiciousDates(search({ endDateKey: '2026-01-03' })))).toBe('ALMANAC_DATE_RANGE_TOO_LARGE');
  });

  it('tests the range before the activity', () => {
    expect(codeOf(() => findAuspiciousDates(search({ endDateKey: '2024-12-31', activityKey: ' ' })))).toBe(
      'INVALID_ALMANAC_DATE_RANGE',
    );
  });

  it.each([' ', '', 'x'.repeat(33)])('refuses the activity %j', (activityKey) => {
    expect(codeOf(() => findAuspiciousDates(search({ activityKey })))).toBe('INVALID_ALMANAC_ACTIVITY');
  });

  it('passes the date parser failures through and keeps the language', () => {
    expect(codeOf(() => findAuspiciousDates(search({ startDateKey: '' })))).toBe('Date must use YYYY-MM-DD.');
    expect(getLanguage()).toBe('chs');
  });

  it('examines one day when start equals end, and counts days from today', () => {
    const all = findAuspiciousDates(search({ activityKey: '诸事不宜', type: 1, endDateKey: '2025-12-31' }));
    expect(all.length).toBeGreaterThan(20);
    const first = all[0]!;
    const one = findAuspiciousDates(
      search({ activityKey: '诸事不宜', type: 1, startDateKey: first.dateKey, endDateKey: first.dateKey, today: first.date }),
    );
    expect(one).toHaveLength(1);
    expect(one[0]!.daysFromToday).toBe(0);
    const dayAfter = parseDateKey(first.dateKey);
    dayAfter.setDate(dayAfter.getDate() + 1);
    expect(findAuspiciousDates(search({ activityKey: '诸事不宜', type: 1, startDateKey: first.dateKey, endDateKey: first.dateKey, today: dayAfter }))[0]!.daysFromToday).toBe(-1);
  });

  it('finds the rare yi days of 诸事不宜 and never 开井', () => {
    const yi = findAuspiciousDates(search({ activityKey: '诸事不宜', endDateKey: '2025-12-31' }));
    const ji = findAuspiciousDates(search({ activityKey: '诸事不宜', type: 1, endDateKey: '2025-12-31' }));
    expect(yi.length).toBeGreaterThan(0);
    expect(yi.length).toBeLessThan(ji.length);
    expect(findAuspiciousDates(search({ activityKey: '开井', endDateKey: '2025-12-31' }))).toEqual([]);
    expect(findAuspiciousDates(search({ activityKey: '开井', type: 1, endDateKey: '2025-12-31' }))).toEqual([]);
  });
});

describe('across a daylight-saving change', () => {
  const saved = process.env.TZ;
  afterEach(() => {
    process.env.TZ = saved;
  });

  it('keeps whole-day counts and the weekend filter right', () => {
    process.env.TZ = 'America/New_York';
    expect(daysBetween(parseDateKey('2025-03-10'), parseDateKey('2025-03-08'))).toBe(2);
    expect(daysBetween(parseDateKey('2025-11-03'), parseDateKey('2025-11-01'))).toBe(2);
    const base = { activityKey: '祭祀', startDateKey: '2025-03-01', endDateKey: '2025-11-30' } as const;
    const all = findAuspiciousDates(search(base));
    const weekend = findAuspiciousDates(search({ ...base, weekendOnly: true }));
    expect(weekend.length).toBeGreaterThan(0);
    expect(weekend.every((r) => r.week === 0 || r.week === 6)).toBe(true);
    expect(weekend.every((r) => r.date.getDay() === r.week && r.date.getHours() === 12)).toBe(true);
    expect(weekend.map((r) => r.dateKey)).toEqual(all.filter((r) => r.week === 0 || r.week === 6).map((r) => r.dateKey));
    // Monday 2025-03-10 to Friday 2025-03-14, weekdays only.
    expect(findAuspiciousDates(search({ ...base, startDateKey: '2025-03-10', endDateKey: '2025-03-14', weekendOnly: true }))).toEqual([]);
  });
});

describe('addMonthsToDateKey', () => {
  it.each([
    ['2025-11-30', 3, '2026-03-02'],
    ['2024-11-30', 3, '2025-03-02'],
    ['2025-01-31', 1, '2025-03-03'],
    ['2025-05-15', -5, '2024-12-15'],
  ])('%s plus %i months is %s', (key, months, expected) => {
    expect(addMonthsToDateKey(key, months)).toBe(expected);
  });
});
