import { afterEach, describe, expect, it, vi } from 'vitest';
import type { BaziChartRecord } from '../engine/calendar';
import { chartRecord } from '../reports/testFixtures';
import type { FortuneContext, FortuneContextPeriod } from './navigatorModel';
import { buildReportSnapshot, readLeadingDate } from './reportSnapshot';

// Lets one case take the year's months away, as when the almanac has none for it.
const noMonths = vi.hoisted(() => ({ on: false }));
vi.mock('../engine/calendar', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../engine/calendar')>();
  return {
    ...actual,
    fortuneMonths: (dayStem: string, year: number) => (noMonths.on ? [] : actual.fortuneMonths(dayStem, year)),
  };
});

afterEach(() => {
  noMonths.on = false;
});

// The worked chart: a man born 1990-06-15 10:30 Beijing time (no daylight
// saving applied). Worked by hand from the almanac:
// - year 庚午: 1990 after 立春 (4 Feb);
// - month 壬午: after 芒种 (6 Jun) and before 小暑 (7 Jul), the 午 month; a 庚
//   year's 寅 month is 戊寅, so 午 is 壬午;
// - day 辛亥: 1 Jan 2000 is 戊午 (cycle number 54); 15 Jun 1990 lies 3487 days
//   earlier, and (54 − 3487) mod 60 = 47, 辛亥;
// - hour 癸巳: 10:30 is the 巳 hour; a 辛 day's 子 hour is 戊子, so 巳 is 癸巳.
// Luck: a yang year stem for a man runs forward from the month pillar (癸未,
// 甲申, …). From the birth to 小暑 (7 Jul, about 13:00) are some 22 days, at
// three days a year about 7 years 4 months: the luck starts in the autumn of
// 1997, the eighth year of life counted from 1 at birth. So the decades run
// 1997–2006 from age 8, 2007–2016 from 18, and so on, eleven of them.
// For a woman the luck runs backward from 壬午 (辛巳, 庚辰, …): from 芒种 (6 Jun)
// to the birth are some 9 days, about 3 years, so it starts in 1993 at age 4.
const FORWARD = ['癸未', '甲申', '乙酉', '丙戌', '丁亥', '戊子', '己丑', '庚寅', '辛卯', '壬辰', '癸巳'];
const BACKWARD = ['辛巳', '庚辰', '己卯', '戊寅', '丁丑', '丙子', '乙亥', '甲戌', '癸酉', '壬申', '辛未'];

function decades(pillars: string[], firstYear: number, firstAge: number) {
  return pillars.map((ganZhi, i) => ({
    endYear: firstYear + 10 * i + 9,
    ganZhi,
    startAge: firstAge + 10 * i,
    startYear: firstYear + 10 * i,
  }));
}

const record = (over: Partial<BaziChartRecord> = {}): BaziChartRecord => chartRecord({ name: '林 小明', ...over });

// 10 March 2025, noon, local clock: after 惊蛰 (5 Mar 2025), so the month is
// 卯; a 乙 year's 寅 month is 戊寅, so 卯 is 己卯. The day lies 9200 days after
// 1 Jan 2000 (戊午, 54): (54 + 9200) mod 60 = 14, 戊寅.
const NOW = new Date(2025, 2, 10, 12, 0, 0);

function period(level: FortuneContextPeriod['level'], over: Partial<FortuneContextPeriod>): FortuneContextPeriod {
  return { dateTime: '', startDate: '', endDate: '', ganZhi: '', label: '', level, ...over };
}

function context(...periods: FortuneContextPeriod[]): FortuneContext {
  return { recordId: 'r-1', periods };
}

const CHOSEN = context(
  period('dayun', { ganZhi: '乙酉', startDate: '2018-01-01', endDate: '2027-12-31', label: '2018' }),
  period('liunian', { ganZhi: '丙午', startDate: '2026-01-01', endDate: '2026-12-31', label: '2026' }),
  period('liuyue', { ganZhi: '壬辰', dateTime: '2026-04-05 03:40:00', startDate: '2026-04-05', label: '清明' }),
  period('liuri', { ganZhi: '丙申', dateTime: '', startDate: '2026-4-7', label: '4/7' }),
);

describe('buildReportSnapshot', () => {
  it('builds the worked chart with the periods holding the present moment', () => {
    const snap = buildReportSnapshot(record(), null, NOW);
    expect(snap).not.toBeNull();
    const { currentLiuYue, ...rest } = snap!;
    expect(rest).toEqual({
      bazi: '庚午壬午辛亥癸巳',
      birthTime: '1990-06-15 10:30',
      currentDayun: { endYear: 2026, ganZhi: '乙酉', startAge: 28, startYear: 2017 },
      currentLiuNian: { ganZhi: '乙巳', year: 2025 },
      currentLiuRi: { day: 10, month: 3, year: 2025, zhu: '戊寅' },
      daYunArray: decades(FORWARD, 1997, 8),
      gender: 'male',
      isSolarTime: false,
      nickName: '林 小明',
    });
    expect(currentLiuYue.ganZhi).toBe('己卯');
    expect(currentLiuYue.name).toBe('惊蛰');
    // The month begins at the 惊蛰 instant: 2024's fell on 5 Mar at 10:22 Beijing
    // time, and one tropical year (365 d 5 h 49 min) later is 5 Mar 2025 about
    // 16:11; a few minutes' leeway for the sun's uneven motion.
    expect(currentLiuYue.dateTime).toMatch(/^2025-03-05 16:(0[0-9]|1[0-9]):\d{2}$/);
  });

  it('runs a woman’s luck backward from the month pillar', () => {
    const snap = buildReportSnapshot(record({ gender: '女' }), null, NOW)!;
    expect(snap.gender).toBe('female');
    expect(snap.daYunArray).toEqual(decades(BACKWARD, 1993, 4));
    // 2025 falls in the fourth decade, 2023–2032.
    expect(snap.currentDayun).toEqual({ endYear: 2032, ganZhi: '戊寅', startAge: 34, startYear: 2023 });
  });

  it('carries its keys in the order and with the types the ordering commands read', () => {
    const snap = buildReportSnapshot(record(), null, NOW)!;
    expect(Object.keys(snap)).toEqual([
      'bazi', 'birthTime', 'currentDayun', 'currentLiuNian', 'currentLiuRi', 'currentLiuYue', 'daYunArray', 'gender',
      'isSolarTime', 'nickName',
    ]);
    expect(Object.keys(snap.currentDayun)).toEqual(['endYear', 'ganZhi', 'startAge', 'startYear']);
    expect(Object.keys(snap.currentLiuNian)).toEqual(['ganZhi', 'year']);
    expect(Object.keys(snap.currentLiuRi)).toEqual(['day', 'month', 'year', 'zhu']);
    expect(Object.keys(snap.currentLiuYue)).toEqual(['dateTime', 'ganZhi', 'name']);
    for (const d of snap.daYunArray) expect(Object.keys(d)).toEqual(['endYear', 'ganZhi', 'startAge', 'startYear']);

    const ints = [
      ...Object.values(snap.currentDayun).filter((v) => typeof v !== 'string'),
      snap.currentLiuNian.year, snap.currentLiuRi.day, snap.currentLiuRi.month, snap.currentLiuRi.year,
      ...snap.daYunArray.flatMap((d) => [d.endYear, d.startAge, d.startYear]),
    ];
    expect(ints).toHaveLength(3 + 4 + 3 * snap.daYunArray.length);
    for (const n of ints) expect(Number.isInteger(n)).toBe(true);
    expect(snap.currentLiuRi.day).toBeLessThanOrEqual(255);
    expect(snap.currentLiuRi.month).toBeLessThanOrEqual(255);
    expect(typeof snap.isSolarTime).toBe('boolean');
    for (const t of [snap.bazi, snap.birthTime, snap.gender, snap.nickName, snap.currentLiuYue.dateTime]) {
      expect(typeof t).toBe('string');
    }
    // What travels over the bridge is plain JSON of the same shape.
    expect(JSON.parse(JSON.stringify(snap))).toEqual(snap);
  });

  it('takes every period the chart view chose over the present one', () => {
    const snap = buildReportSnapshot(record(), CHOSEN, NOW)!;
    expect(snap.currentDayun).toEqual({ endYear: 2027, ganZhi: '乙酉', startAge: 29, startYear: 2018 });
    expect(snap.currentLiuNian).toEqual({ ganZhi: '丙午', year: 2026 });
    expect(snap.currentLiuYue).toEqual({ dateTime: '2026-04-05 03:40:00', ganZhi: '壬辰', name: '清明' });
    // The day has no date-time, so its start date names it.
    expect(snap.currentLiuRi).toEqual({ day: 7, month: 4, year: 2026, zhu: '丙申' });
    // The list of decades is the chart's own whatever was chosen.
    expect(snap.daYunArray).toEqual(decades(FORWARD, 1997, 8));
  });

  it('takes the chosen levels and the present moment for the others', () => {
    const snap = buildReportSnapshot(
      record(),
      context(period('liunian', { ganZhi: '丙午', startDate: '2026-01-01', endDate: '2026-12-31' })),
      NOW,
    )!;
    expect(snap.currentLiuNian).toEqual({ ganZhi: '丙午', year: 2026 });
    expect(snap.currentDayun.ganZhi).toBe('乙酉');
    expect(snap.currentLiuRi).toEqual({ day: 10, month: 3, year: 2025, zhu: '戊寅' });
  });

  it('gives a luck period starting before the birth year the age 1', () => {
    const chosen = context(period('dayun', { ganZhi: '壬午', startDate: '1985-01-01', endDate: '1994-12-31' }));
    expect(buildReportSnapshot(record(), chosen, NOW)!.currentDayun).toEqual({
      endYear: 1994, ganZhi: '壬午', startAge: 1, startYear: 1985,
    });
  });

  it('sends the chart wall clock as the birth time', () => {
    // Daylight saving: the hour is taken back.
    expect(buildReportSnapshot(record({ isDST: true, birthDate: '1990-06-15 11:30' }), null, NOW)!.birthTime).toBe(
      '1990-06-15 10:30',
    );
    // True solar time: the wall clock of the solar instant in the birth zone.
    const solar = buildReportSnapshot(
      record({ isSolarTime: true, solarTime: '1990-06-15T02:10:00Z', birthTimezone: 'Etc/GMT-8' }),
      null,
      NOW,
    )!;
    expect(solar.birthTime).toBe('1990-06-15 10:10');
    expect(solar.isSolarTime).toBe(true);
  });

  it('removes every white-space character from the pillars', () => {
    const snap = buildReportSnapshot(record({ bazi: ' 庚午\t壬午\n辛亥　癸巳 ' }), null, NOW)!;
    expect(snap.bazi).toBe('庚午壬午辛亥癸巳');
  });

  it.each([
    ['男', 'male'],
    ['女', 'female'],
    ['female', 'male'],
    ['', 'male'],
  ])('maps the gender %j to %s', (gender, expected) => {
    const snap = buildReportSnapshot(record({ gender: gender as BaziChartRecord['gender'] }), null, NOW)!;
    expect(snap.gender).toBe(expected);
  });

  it.each<[string, Partial<BaziChartRecord>, FortuneContext | null]>([
    ['the birth hour is unknown', { isUnknownTime: true }, null],
    ['the pillars are seven characters', { bazi: '庚午壬午辛亥癸' }, null],
    ['the pillars are nine characters', { bazi: '庚午壬午辛亥癸巳子' }, null],
    ['there are no pillars', { bazi: '' }, null],
    ['the birth date is a placeholder', { birthDate: '—' }, null],
    ['the birth date has no time of day', { birthDate: '1990-06-15' }, null],
    ['the day stem is not a stem', { bazi: '庚午壬午XX癸巳' }, null],
    [
      'the chosen luck period ends before it starts',
      {},
      context(period('dayun', { ganZhi: '乙酉', startDate: '2027-01-01', endDate: '2018-12-31' })),
    ],
    [
      'the chosen luck period has no start date',
      {},
      context(period('dayun', { ganZhi: '乙酉', startDate: '', endDate: '2027-12-31' })),
    ],
    [
      'the chosen year is not a number',
      {},
      context(period('liunian', { ganZhi: '乙巳', startDate: 'year-01-01' })),
    ],
    ['a chosen pillar is not a stem and a branch', {}, context(period('liunian', { ganZhi: '乙', startDate: '2025-01-01' }))],
    ['a chosen pillar is a branch and a stem', {}, context(period('liuri', { ganZhi: '寅戊', startDate: '2025-03-10' }))],
    ['the chosen day is not a real date', {}, context(period('liuri', { ganZhi: '戊寅', dateTime: '2025-02-30' }))],
    [
      'the chosen month has a date-time outside the years served',
      {},
      context(period('liuyue', { ganZhi: '己卯', dateTime: '1899-03-06 00:00:00', label: '惊蛰' })),
    ],
  ])('has no snapshot when %s', (_name, over, ctx) => {
    expect(buildReportSnapshot(record(over), ctx, NOW)).toBeNull();
  });

  it('has no snapshot when neither a chosen nor a present month exists', () => {
    noMonths.on = true;
    expect(buildReportSnapshot(record(), null, NOW)).toBeNull();
    // A chosen month gives the date-time, but without the day that follows it
    // from the present month the day is still missing.
    const month = period('liuyue', { ganZhi: '己卯', dateTime: '2025-03-05 10:07:00', label: '惊蛰' });
    expect(buildReportSnapshot(record(), context(month), NOW)).toBeNull();
    const day = period('liuri', { ganZhi: '戊寅', startDate: '2025-03-10' });
    expect(buildReportSnapshot(record(), context(month, day), NOW)).not.toBeNull();
    // A chosen month known only by its start date begins at that day's midnight.
    const bare = period('liuyue', { ganZhi: '己卯', startDate: '2025-03-05', label: '惊蛰' });
    expect(buildReportSnapshot(record(), context(bare, day), NOW)!.currentLiuYue).toEqual({
      dateTime: '2025-03-05 00:00:00', ganZhi: '己卯', name: '惊蛰',
    });
  });
});

describe('readLeadingDate', () => {
  it.each<[string, [number, number, number] | null]>([
    ['2025-3-5', [2025, 3, 5]],
    ['2025-03-05 10:07:00', [2025, 3, 5]],
    ['  2025-12-31T23:59  ', [2025, 12, 31]],
    ['2024-02-29', [2024, 2, 29]],
    ['1900-01-01', [1900, 1, 1]],
    ['2200-12-31', [2200, 12, 31]],
    ['2025-02-29', null],
    ['2100-02-29', null],
    ['2025-04-31', null],
    ['2025-13-01', null],
    ['2025-00-10', null],
    ['2025-01-00', null],
    ['1899-12-31', null],
    ['2201-01-01', null],
    ['25-3-5', null],
    ['2025/03/05', null],
    ['2025-003-05', null],
    [' 00:00:00', null],
    ['', null],
    ['on 2025-03-05', null],
  ])('reads %j as %j', (text, expected) => {
    expect(readLeadingDate(text)).toEqual(expected);
  });
});
