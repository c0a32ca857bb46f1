import { describe, expect, it } from 'vitest';
import {
  buildFortuneModel,
  currentFortuneIndices,
  fortuneDays,
  fortuneHours,
  fortuneMonths,
  fortuneYears,
  isFortuneForward,
  movingPillarsForPeriods,
} from './index';

const record = (gender: string, extra: object = {}) => ({
  birthDate: '2024-01-01 00:30',
  birthTimezone: 'Asia/Shanghai',
  bazi: '癸卯 甲子 甲子 甲子',
  gender,
  ...extra,
});

describe('fortune model', () => {
  it('starts a man born 2024-01-01 00:30 at nine, backward', () => {
    const model = buildFortuneModel(record('男'), 2035)!;
    expect(model.shunPai).toBe(false);
    expect(model.qiYun).toEqual({ year: 8, month: 1, day: 0 });
    expect(model.decades).toHaveLength(11);
    expect(model.decades.slice(0, 3).map((d) => [d.ganZhi, d.startYear, d.endYear, d.startAge])).toEqual([
      ['癸亥', 2031, 2040, 9],
      ['壬戌', 2041, 2050, 19],
      ['辛酉', 2051, 2060, 29],
    ]);
    expect(model.decades[0]).toMatchObject({ id: 'decade-1-2031', label: '2031', pillarLabel: '大运', tenGod: '正印' });
    expect(model.currentDecadeIndex).toBe(0);
  });

  it('starts a woman born at the same moment at three, forward', () => {
    const model = buildFortuneModel(record('女'))!;
    expect(model.shunPai).toBe(true);
    expect(model.qiYun).toEqual({ year: 1, month: 8, day: 20 });
    expect(model.decades.slice(0, 3).map((d) => [d.ganZhi, d.startYear, d.endYear, d.startAge])).toEqual([
      ['乙丑', 2025, 2034, 3],
      ['丙寅', 2035, 2044, 13],
      ['丁卯', 2045, 2054, 23],
    ]);
  });

  it('takes the opposite branches in the southern hemisphere and counts mang-pai days', () => {
    const south = buildFortuneModel(record('女', { isSouth: true }))!;
    expect(south.decades[0]!.ganZhi).toBe('乙未');
    // 小寒 2024-01-06 04:49 is 5 whole days after the birth: ⌊5/3⌋ + 1 = 2.
    expect(buildFortuneModel(record('女'), 2024, { isMangPai: true })!.decades[0]!.startAge).toBe(2);
    // 大雪 2023-12-07 17:32 is 24 whole days before it: 8.
    expect(buildFortuneModel(record('男'), 2024, { isMangPai: true })!.decades[0]!.startAge).toBe(8);
  });

  it('answers null without a usable birth time or day stem', () => {
    expect(buildFortuneModel(record('男', { birthDate: '2024-01-01' }))).toBeNull();
    expect(buildFortuneModel(record('男', { bazi: '', pillars: [] }))).toBeNull();
    expect(buildFortuneModel(record('男', { birthDate: '1700-01-01 00:30' }))).toBeNull();
  });

  it.each([
    ['甲', '男', true],
    ['甲', '女', false],
    ['乙', '男', false],
    ['乙', '女', true],
    ['x', '男', true],
  ])('isFortuneForward(%s, %s) is %s', (stem, gender, forward) => {
    expect(isFortuneForward(stem, gender)).toBe(forward);
  });
});

describe('flowing periods', () => {
  it('lists the years of a decade with their minor luck', () => {
    const model = buildFortuneModel(record('男'))!;
    const years = fortuneYears(model, model.decades[0]!);
    expect(years).toHaveLength(10);
    expect(years[0]).toMatchObject({ id: 'year-2031', label: '2031', ganZhi: '辛亥', year: 2031 });
    // The minor luck runs backward from the hour pillar 甲子.
    expect(years[0]!.detail).toBe('乙卯');
    expect(fortuneYears(model, { ...model.decades[0]!, endYear: undefined })).toEqual([]);
  });

  it('lists the twelve months of a year with January last', () => {
    const months = fortuneMonths('甲', 2024);
    expect(months.map((m) => m.label)).toEqual(['立春', '惊蛰', '清明', '立夏', '芒种', '小暑', '立秋', '白露', '寒露', '立冬', '大雪', '小寒']);
    expect(months[0]).toMatchObject({ ganZhi: '丙寅', dateTime: '2024-02-04 16:27:07', detail: '02/04', id: 'month-2024-02-04 16:27:07' });
    expect(months[11]).toMatchObject({ ganZhi: '乙丑', dateTime: '2024-01-06 04:49:22', detail: '01/06' });
  });

  it.each([
    // 2100 and 2200 are 庚 years, whose 寅 month is 戊寅.
    [2100, '戊寅'],
    [2200, '戊寅'],
  ])('lists the twelve months of %i, after 2050', (year, first) => {
    const months = fortuneMonths('甲', year);
    expect(months).toHaveLength(12);
    expect([months[0]!.label, months[0]!.ganZhi, months[0]!.dateTime!.slice(0, 7)]).toEqual(['立春', first, `${year}-02`]);
    expect(months[11]!.dateTime!.slice(0, 7)).toBe(`${year}-01`);
  });

  it('gives a luck model to a birth of 2046, its decades running past 2050 to the month', () => {
    const model = buildFortuneModel({ birthDate: '2046-05-01 10:00', birthTimezone: 'Asia/Shanghai', bazi: '丙寅 壬辰 庚申 辛巳', gender: '男' })!;
    expect(model.shunPai).toBe(true);
    expect(model.decades[0]!.ganZhi).toBe('癸巳');
    const last = model.decades.at(-1)!;
    expect(last.startYear).toBeGreaterThan(2140);
    expect(fortuneYears(model, model.decades[1]!)).toHaveLength(10);
    expect(fortuneMonths(model.dayStem, model.decades[1]!.startYear!)).toHaveLength(12);
  });

  it('lists the days of a month up to the next jie', () => {
    const months = fortuneMonths('甲', 2024);
    const days = fortuneDays('甲', months[0]!);
    // 立春 16:27 to 惊蛰 2024-03-05 10:22: the 3-05 16:27 step is already past it.
    expect(days[0]).toMatchObject({ id: 'day-2024-02-04', label: '2/4', ganZhi: '戊戌', dateTime: '2024-02-04 16:27:07' });
    expect(days.at(-1)!.id).toBe('day-2024-03-04');
    expect(fortuneDays('甲', { ...months[0]!, dateTime: undefined })).toEqual([]);
  });

  it('lists thirteen hours with the late 子 hour last', () => {
    const day = fortuneDays('甲', fortuneMonths('甲', 2024)[0]!).find((d) => d.stem === '甲')!;
    const hours = fortuneHours('甲', day);
    expect(hours.map((h) => h.ganZhi)).toEqual([
      '甲子', '乙丑', '丙寅', '丁卯', '戊辰', '己巳', '庚午', '辛未', '壬申', '癸酉', '甲戌', '乙亥', '丙子',
    ]);
    expect(hours[12]).toMatchObject({ label: '23:00', detail: '晚子时' });
    expect(fortuneHours('甲', { ...day, stem: '—' })).toEqual([]);
  });

  it('finds the current entries', () => {
    const model = buildFortuneModel(record('女'))!;
    const late = currentFortuneIndices(model, new Date(2024, 2, 10, 23, 30));
    expect(late).toMatchObject({ decade: 0, month: 1, day: 5, hour: 12 });
    expect(currentFortuneIndices(model, new Date(2024, 2, 10, 0, 30)).hour).toBe(0);
    expect(currentFortuneIndices(model, new Date(2030, 0, 10, 13, 0))).toMatchObject({ decade: 0, year: 5, month: 11, hour: 7 });
  });

  it('analyses selected periods as chart columns', () => {
    const model = buildFortuneModel(record('女'))!;
    const [column] = movingPillarsForPeriods(model.dayStem, [model.decades[0]!], '癸卯甲子甲子甲子');
    expect(column).toMatchObject({ stem: '乙', branch: '丑', label: '大运', element: '木', timeframe: '2025—2034' });
  });
});
