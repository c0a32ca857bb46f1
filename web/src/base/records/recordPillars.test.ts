import { describe, expect, it } from 'vitest';
import { LunarYear, applyChartSettings, eightCharAt, trueSolarWallClock, wallClockToInstant } from '../../engine/calendar';
import { buildRecordMutationInput, toBaziChartRecord, type RecordEditorForm } from './chartRecord';
import {
  hourPillarsOf,
  monthPillarsOf,
  pillarMatches,
  pillarsOfText,
  pillarsOfWallClock,
  SIXTY_PILLARS,
  type LookupContext,
  type PillarChoice,
} from './recordPillars';

/** A record in Shanghai on civil time, charted with the late Zi hour on the same day. */
const CIVIL: LookupContext = {
  form: { birthTimezone: 'Asia/Shanghai', birthLongitude: '121.47', birthLatitude: '31.23', isDST: false, isSolarTime: false },
  lateZiSect: false,
};

describe('pillar tables', () => {
  it('runs the sixty pillars from 甲子 to 癸亥', () => {
    expect(SIXTY_PILLARS).toHaveLength(60);
    expect([SIXTY_PILLARS[0], SIXTY_PILLARS[1], SIXTY_PILLARS[59]]).toEqual(['甲子', '乙丑', '癸亥']);
  });

  it.each([
    ['甲子', '丙寅', '丁丑'],
    ['乙丑', '戊寅', '己丑'],
    ['戊辰', '甲寅', '乙丑'],
    ['癸亥', '甲寅', '乙丑'],
  ])('a %s year has months from %s to %s', (year, first, last) => {
    const months = monthPillarsOf(year);
    expect([months[0], months[11]]).toEqual([first, last]);
  });

  it.each([
    ['甲子', '甲子', '乙亥', '丙子'],
    ['乙丑', '丙子', '丁亥', '戊子'],
    ['戊午', '壬子', '癸亥', '甲子'],
    ['癸亥', '壬子', '癸亥', '甲子'],
  ])('a %s day has hours from %s to %s, then the late Zi hour %s', (day, first, last, lateZi) => {
    const hours = hourPillarsOf(day);
    expect([hours[0], hours[11], hours[12]]).toEqual([first, last, lateZi]);
    expect(hours).toHaveLength(13);
  });

  it('knows no months or hours of a pillar outside the cycle', () => {
    expect(monthPillarsOf('甲丑')).toEqual([]);
    expect(hourPillarsOf('')).toEqual([]);
  });
});

describe('pillarsOfText', () => {
  it.each([
    ['己卯 丙子 戊午 戊午', { year: '己卯', month: '丙子', day: '戊午', hour: '戊午' }],
    ['己卯丙子戊午', null],
    ['己卯丁子戊午戊午', null],
    ['己卯丙子戊午甲午', null],
    ['己卯丙子戊午丙子', null],
    ['甲丑丙子戊午戊午', null],
  ])('%j', (text, choice) => {
    expect(pillarsOfText(text)).toEqual(choice);
  });
});

describe('pillarsOfWallClock', () => {
  it('reads the pillars of 1 January 2000 at noon, before the spring start', () => {
    expect(pillarsOfWallClock('2000-01-01T12:00')).toEqual({ year: '己卯', month: '丙子', day: '戊午', hour: '戊午' });
  });
  it('refuses a malformed wall clock', () => {
    expect(pillarsOfWallClock('2000-02-30T12:00')).toBeNull();
    expect(pillarsOfWallClock('2000-01-01 12:00')).toBeNull();
  });
});

describe('pillarMatches', () => {
  const now = new Date('2026-06-01T00:00:00Z');

  it('looks up the chart of a late Zi birth, whose hour takes the next day’s stem', () => {
    const choice = pillarsOfWallClock('2000-01-01T23:30')!;
    expect(choice).toEqual({ year: '己卯', month: '丙子', day: '戊午', hour: '甲子' });
    expect(pillarsOfText('己卯丙子戊午甲子')).toEqual(choice);
    expect(pillarMatches(choice, CIVIL, now).map((m) => m.wallClock)).toContain('2000-01-01T23:00');
  });

  it('finds 1 January 2000 among the matches of its pillars, with its labels', () => {
    const found = pillarMatches({ year: '己卯', month: '丙子', day: '戊午', hour: '戊午' }, CIVIL, now);
    const match = found.find((m) => m.wallClock === '2000-01-01T12:00');
    expect(match).toEqual({
      pillars: '己卯丙子戊午戊午',
      solarLabel: '2000-01-01 12:00',
      lunarLabel: expect.stringMatching(/ 戊午时$/),
      wallClock: '2000-01-01T12:00',
    });
    // Every match lies in a different sixty-year cycle, none after the current year.
    const years = found.map((m) => Number(m.wallClock.slice(0, 4)));
    expect(years.every((y) => y >= 1801 && y <= 2026)).toBe(true);
    expect(new Set(years.map((y) => Math.floor((y - 1801) / 60))).size).toBe(years.length);
  });

  it('gives nothing for an impossible combination, an incomplete one, or a date after this year', () => {
    expect(pillarMatches({ year: '己卯', month: '丁子', day: '戊午', hour: '戊午' }, CIVIL, now)).toEqual([]);
    expect(pillarMatches({ year: '己卯', month: '丙子', day: '戊午', hour: '' }, CIVIL, now)).toEqual([]);
    // The pillars of a day in 2026 are found in 2026 only once 2026 has begun.
    const choice = pillarsOfWallClock('2026-06-20T12:00')!;
    expect(pillarMatches(choice, CIVIL, new Date('2025-06-01T00:00:00Z')).map((m) => m.wallClock)).not.toContain('2026-06-20T12:00');
    expect(pillarMatches(choice, CIVIL, new Date('2026-12-01T00:00:00Z')).map((m) => m.wallClock)).toContain('2026-06-20T12:00');
  });
});

describe('pillarMatches on the clock the chart reads', () => {
  const now = new Date('2026-06-01T00:00:00Z');
  const context = (zone: string, longitude: string, options: Partial<LookupContext['form']>): LookupContext => ({
    form: { birthTimezone: zone, birthLongitude: longitude, birthLatitude: '40', isDST: false, isSolarTime: false, ...options },
    lateZiSect: false,
  });
  const on = (date: string, choice: PillarChoice, c: LookupContext) =>
    pillarMatches(choice, c, now).filter((m) => m.wallClock.startsWith(date));

  it('offers in Urumqi the civil time whose true solar time carries the pillars, two hours and more later', () => {
    const urumqi = context('Asia/Shanghai', '87.6', { isSolarTime: true });
    const [match] = on('2000-01-01', pillarsOfWallClock('2000-01-01T12:00')!, urumqi);
    expect(match).toEqual({
      pillars: '己卯丙子戊午戊午',
      solarLabel: '2000-01-01 14:14',
      // The lunar date the chart shows: that of the true solar time.
      lunarLabel: '一九九九年冬月廿五 戊午时',
      wallClock: '2000-01-01T14:14',
    });
    expect(trueSolarWallClock(wallClockToInstant(match!.wallClock, 'Asia/Shanghai')!, 87.6)).toBe('2000-01-01T12:00');
  });

  it('offers under daylight saving the civil time an hour after the one charted', () => {
    const dst = context('Asia/Shanghai', '121.47', { isDST: true });
    expect(on('2000-01-01', pillarsOfWallClock('2000-01-01T12:00')!, dst).map((m) => m.wallClock)).toEqual(['2000-01-01T13:00']);
  });

  it.each([
    // The clock jumps from 02:00 to 03:00: the 丑 hour keeps only 01:00-01:59.
    ['a civil hour half skipped in spring', '2024-03-10T01:30', context('America/New_York', '-74.01', {}), '2024-03-10T01:59'],
    // 01:00-01:59 is read as daylight time, so true solar 01:20-02:19 has no
    // civil time; the nearest is 02:00 (standard time), true solar 02:20.
    ['a true solar hour whose middle the autumn change leaves out', '2024-11-03T02:00', context('America/New_York', '-74.01', { isSolarTime: true }), '2024-11-03T02:00'],
    // Daylight saving taken off a civil 02:00-02:59 that the zone skips.
    ['an hour under daylight saving whose civil time is skipped', '2024-03-10T01:30', context('America/New_York', '-74.01', { isDST: true }), '2024-03-10T03:00'],
  ])('finds %s at the nearest minute that exists', (_why, at, c, expected) => {
    const e = eightCharAt(at, false)!;
    const choice = { year: e.getYear(), month: e.getMonth(), day: e.getDay(), hour: e.getTime() };
    expect(on(at.slice(0, 10), choice, c).map((m) => m.wallClock)).toEqual([expected]);
  });
});

describe('every match of the reverse lookup, saved through the editor, reads back its pillars', () => {
  const now = new Date('2026-06-01T00:00:00Z');
  const two = (n: number) => String(n).padStart(2, '0');
  const joined = (c: PillarChoice) => c.year + c.month + c.day + c.hour;

  // The pillars at a wall clock to the second, the late Zi hour on its own day.
  const pillarsAt = (text: string): PillarChoice => {
    const e = eightCharAt(text, false)!;
    return { year: e.getYear(), month: e.getMonth(), day: e.getDay(), hour: e.getTime() };
  };

  // A fixed walk through the years the lookup searches, so that every run
  // checks the same wall clocks.
  let seed = 20240204;
  const next = (n: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const someDay = () => {
    const year = 1802 + next(2026 - 1802);
    const month = 1 + next(12);
    return `${year}-${two(month)}-${two(1 + next(28))}`;
  };

  const sets = new Map<string, { why: string; choice: PillarChoice; at: string }>();
  const add = (why: string, text: string) => {
    const choice = pillarsAt(text);
    if (!sets.has(joined(choice))) sets.set(joined(choice), { why: `${why} ${text}`, choice, at: text });
  };
  add('立春 1984 at 23:18:39 on the late Zi hour:', '1984-02-04T23:18:39');
  // Births at any hour of the day.
  for (let i = 0; i < 40; i++) add('a birth at', `${someDay()}T${two(next(24))}:${two(next(60))}`);
  // Births on the late Zi hour, whose hour takes the next day's stem.
  for (let i = 0; i < 20; i++) add('a late Zi birth at', `${someDay()}T23:${two(next(60))}`);
  // Births at the second a jie begins, where the month (and at 立春 the year) turns.
  for (let year = 1802; year <= 2025; year += 7) {
    const jie = LunarYear.fromYear(year).termEntries().filter((e) => e.jie && e.ymd.startsWith(String(year)));
    const entry = jie[next(jie.length)]!;
    add(`${entry.name} at`, entry.ymdHms.replace(' ', 'T'));
  }
  // And jie that fall on the late Zi hour.
  for (let year = 1802, found = 0; year <= 2025 && found < 8; year++) {
    for (const entry of LunarYear.fromYear(year).termEntries()) {
      if (entry.jie && entry.ymd.startsWith(String(year)) && entry.ymdHms.slice(11, 13) === '23' && found < 8) {
        add(`${entry.name} on the late Zi hour at`, entry.ymdHms.replace(' ', 'T'));
        found++;
      }
    }
  }

  const place = (zone: string, longitude: string, latitude: string) => ({
    birthTimezone: zone,
    birthLongitude: longitude,
    birthLatitude: latitude,
    isDST: false,
    isSolarTime: false,
  });
  // Every set is looked up on the clock the chart reads, so each one that
  // exists in the setup's sect must be found, however far true solar time or
  // daylight saving moves the civil clock from it.
  const CONTEXTS: Array<[string, LookupContext]> = [
    ['civil time in Shanghai', CIVIL],
    ['the late Zi hour counted in the next day', { ...CIVIL, lateZiSect: true }],
    ['daylight saving', { form: { ...CIVIL.form, isDST: true }, lateZiSect: false }],
    ['true solar time in Shanghai', { form: { ...CIVIL.form, isSolarTime: true }, lateZiSect: false }],
    ['true solar time in Chongqing', { form: { ...place('Asia/Shanghai', '106.55', '29.56'), isSolarTime: true }, lateZiSect: true }],
    // Two hours and more behind the zone's clock: every hour found lies in
    // another branch of the civil clock.
    ['true solar time in Urumqi', { form: { ...place('Asia/Shanghai', '87.6', '43.8'), isSolarTime: true }, lateZiSect: false }],
    ['civil time in New York', { form: place('America/New_York', '-74.01', '40.71'), lateZiSect: false }],
    ['true solar time in Buenos Aires', { form: { ...place('America/Argentina/Buenos_Aires', '-58.38', '-34.6'), isSolarTime: true }, lateZiSect: false }],
  ];

  // The record the editor saves from a chosen match (pillars left to the
  // server, as for any changed birth time) and the pillars it is charted with:
  // the chart view's, and for a record saved without pillars the stand-in's
  // (tools/standin/pillars), which are the same by construction.
  const readBack = (wallClock: string, context: LookupContext): string => {
    const form: RecordEditorForm = {
      ...context.form,
      bazi: '',
      birthLocal: wallClock,
      birthLocation: '',
      category: 'case',
      gender: 'female',
      isUnknownTime: false,
      name: 'lookup',
      note: '',
    };
    const built = buildRecordMutationInput('lookup', form);
    if (!built.ok) return `refused: ${built.error}`;
    const record = toBaziChartRecord({ ...built.value, isDefault: false, serverId: 1, tags: [] });
    return applyChartSettings(record, { lateZiSect: context.lateZiSect, forceSouthHemisphere: false }).bazi;
  };

  it.each(CONTEXTS)('with %s', (_name, context) => {
    const wrong: string[] = [];
    const lost: string[] = [];
    let exist = 0;
    for (const { why, choice, at } of sets.values()) {
      const matches = pillarMatches(choice, context, now);
      // A set made in the same-day sect exists in the next-day sect unless its
      // hour is the late Zi hour, whose stem that sect gives the next day.
      const e = eightCharAt(at, context.lateZiSect)!;
      if (e.getYear() + e.getMonth() + e.getDay() + e.getTime() === joined(choice)) {
        exist++;
        if (matches.length === 0) lost.push(`${why}: ${joined(choice)}`);
      }
      for (const match of matches) {
        const read = readBack(match.wallClock, context);
        if (read !== joined(choice)) wrong.push(`${why}: ${joined(choice)} offered at ${match.wallClock} reads ${read}`);
      }
    }
    expect(wrong).toEqual([]);
    expect(lost).toEqual([]);
    // In the same-day sect every set exists, being made there.
    expect(exist).toBeGreaterThanOrEqual(context.lateZiSect ? sets.size / 2 : sets.size);
  });

  it('offers a match on a jie instant at the first whole minute after it', () => {
    const found = pillarMatches({ year: '甲子', month: '丙寅', day: '戊辰', hour: '甲子' }, CIVIL, now).map((m) => m.wallClock);
    expect(found).toContain('1984-02-04T23:19');
    expect(found).not.toContain('1984-02-04T23:18');
    expect(readBack('1984-02-04T23:18', CIVIL)).toBe('癸亥乙丑戊辰甲子');
  });

  it('finds every birth of civil time again', () => {
    const lost = [...sets.values()].filter(({ choice }) => pillarMatches(choice, CIVIL, now).length === 0).map((s) => s.why);
    expect(lost).toEqual([]);
  });

  it('offers in the next-day sect only what that sect reads: no late Zi hour of the same day', () => {
    const lateZi = pillarsAt('2000-01-01T23:30');
    expect(pillarMatches(lateZi, CIVIL, now).map((m) => m.wallClock)).toContain('2000-01-01T23:00');
    expect(pillarMatches(lateZi, { ...CIVIL, lateZiSect: true }, now)).toEqual([]);
  });
});
