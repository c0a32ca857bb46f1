import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { addMonthsToDateKey, daysBetween, parseDateKey } from './dates';
import { getLanguage, setLanguage } from './language';
import { findAuspiciousDates, type PlannerSearch } from './planner';

// The calendar holds only "chs", so with the real language store a search that
// forgot to restore the language could not be told from one that did. Here the
// store keeps whatever it is given, and the day's yi list notes the language it
// is read in and can fail on a chosen day.
vi.mock('./language', () => {
  let current = 'chs';
  return {
    getLanguage: () => current,
    setLanguage: (next: string) => {
      current = next;
    },
  };
});

const probe = vi.hoisted(() => ({ languagesSeen: [] as string[], calls: 0, failOnCall: 0 }));

vi.mock('./lunarAlmanac', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./lunarAlmanac')>();
  const language = await import('./language');
  return {
    ...actual,
    getDayYi: (lunar: Parameters<typeof actual.getDayYi>[0]) => {
      probe.calls += 1;
      probe.languagesSeen.push(language.getLanguage());
      if (probe.calls === probe.failOnCall) throw new Error('yi table fault');
      return actual.getDayYi(lunar);
    },
  };
});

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

  it('passes the date parser failures through', () => {
    expect(codeOf(() => findAuspiciousDates(search({ startDateKey: '' })))).toBe('Date must use YYYY-MM-DD.');
    expect(codeOf(() => findAuspiciousDates(search({ endDateKey: '2025-02-30' })))).toBe('Date is outside the calendar.');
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

describe('the calendar text language', () => {
  beforeEach(() => {
    probe.languagesSeen = [];
    probe.calls = 0;
    probe.failOnCall = 0;
    setLanguage('cht');
  });
  afterEach(() => {
    setLanguage('chs');
  });

  it('is chs while the days are read and the caller’s again afterwards', () => {
    expect(findAuspiciousDates(search({ activityKey: '祭祀', endDateKey: '2025-01-10' })).length).toBeGreaterThan(0);
    expect(probe.languagesSeen).toEqual(Array(10).fill('chs'));
    expect(getLanguage()).toBe('cht');
  });

  it('is the caller’s again when the search fails part-way', () => {
    probe.failOnCall = 4;
    expect(() => findAuspiciousDates(search({ activityKey: '祭祀', endDateKey: '2025-01-10' }))).toThrow('yi table fault');
    expect(probe.languagesSeen).toEqual(['chs', 'chs', 'chs', 'chs']);
    expect(getLanguage()).toBe('cht');
  });

  it('is left alone by a search refused before it starts', () => {
    expect(codeOf(() => findAuspiciousDates(search({ startDateKey: '' })))).toBe('Date must use YYYY-MM-DD.');
    expect(codeOf(() => findAuspiciousDates(search({ activityKey: ' ' })))).toBe('INVALID_ALMANAC_ACTIVITY');
    expect(probe.calls).toBe(0);
    expect(getLanguage()).toBe('cht');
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
