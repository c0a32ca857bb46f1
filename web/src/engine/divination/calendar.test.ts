// The engines against the real calendar engine, in the zone the charts assume.
import { describe, expect, it } from 'vitest';
import { divinationCalendar as calendar } from './calendar';
import { buildLiuyaoSaveRecord, castLiuyaoByNumbers } from './liuyao';
import { castMeihuaByTime } from './meihua';
import { calculateQimen, zhirunPeriods } from './qimen/engine';
import { castXiaoLiuRenByTime, xiaoLiuRenCountsOf } from './xiaoliuren';

process.env.TZ = 'Asia/Shanghai';

const wall = (d: Date) => ({
  year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate(), hour: d.getHours(), minute: d.getMinutes(), second: 0,
});

describe('casts by time', () => {
  it('meihua on 2024-02-10 12:00 gives 山水蒙 moving at line 2', () => {
    const reading = castMeihuaByTime(new Date(2024, 1, 10, 12), 'zh-Hans');
    expect([reading.base.name, reading.movingLine, reading.relation]).toEqual(['山水蒙', 2, 'bodyControlsUse']);
  });

  it.each([
    // 2023 has a leap second month: its 15th counts as month 2, its 16th as month 3.
    [new Date(2023, 3, 5, 0, 30), [2, 15, 1]],
    [new Date(2023, 3, 6, 23, 30), [3, 16, 1]],
    [new Date(2023, 3, 6, 1, 0), [3, 16, 2]],
  ])('xiao liu ren counts of %s', (date, counts) => {
    expect(xiaoLiuRenCountsOf(calendar.lunar(wall(date)))).toEqual(counts);
    expect(castXiaoLiuRenByTime(date)).toHaveLength(3);
  });

  it('the liuyao summary carries the local pillars of the cast', () => {
    const record = buildLiuyaoSaveRecord(castLiuyaoByNumbers(1, 1, 1, 'zh-Hans'), 'other', '其他', '2024-02-10T12:00', 'x', 'coin', ['', '', '']);
    const lines = record.userMessage.split('\n');
    expect(lines.slice(7, 12)).toEqual([
      '- **年干支**：甲辰', '- **月干支**：丙寅', '- **日干支**：甲辰', '- **时干支**：庚午', '- **日旬空**：寅卯',
    ]);
  });

  it.each([new Date(1799, 11, 31, 12), new Date(2201, 0, 1, 12)])('refuses %s, outside the calendar', (date) => {
    expect(() => castMeihuaByTime(date, 'zh-Hans')).toThrow(/outside the supported calendar years 1800-2200\./);
    expect(() => calculateQimen({ date, lateZiSect: 2 })).toThrow(/outside the supported calendar years/);
  });
});

describe('qimen charts', () => {
  it('keeps the pan keys in their order', () => {
    expect(Object.keys(calculateQimen({ date: new Date(2024, 1, 10, 12), lateZiSect: 2 }))).toEqual([
      'basicInfo', 'siZhu', 'juShu', 'xunShou', 'dayXunShou', 'luoGongGan', 'diPan', 'tianPan', 'jiuXing', 'baMen',
      'baShen', 'anGan', 'zhiFuGong', 'zhiFuYuanGong', 'zhiFuXing', 'zhiShiGong', 'zhiShiGongRaw', 'zhiShiMen',
      'kongWangZhi', 'kongWangGong', 'maStar', 'jiuGongAnalysis', 'geju', 'analysis',
    ]);
  });

  it('23:30 on a 癸亥 day: the sect moves the day pillar, the yuan and every plate', () => {
    const date = new Date(2024, 1, 29, 23, 30); // a 癸亥 day, after 雨水
    const next = calculateQimen({ date, lateZiSect: 1 });
    const same = calculateQimen({ date, lateZiSect: 2 });
    expect([next.siZhu.day, next.juShu.fuTouZhi, next.juShu.yuan, next.juShu.number, next.basicInfo.lateZiApplied]).toEqual([
      '甲子', '子', '上元', '9', true,
    ]);
    expect([same.siZhu.day, same.juShu.fuTouZhi, same.juShu.yuan, same.juShu.number, same.basicInfo.lateZiApplied]).toEqual([
      '癸亥', '未', '下元', '3', false,
    ]);
    expect(next.siZhu.time).toBe(same.siZhu.time);
    expect(next.diPan).not.toEqual(same.diPan);
    expect([next.basicInfo.lateZiSect, next.basicInfo.date]).toEqual([1, '2024-02-29 23:30:00 星期四']);
  });

  it.each([
    [new Date(2024, 0, 1, 8), '冬至'],
    [new Date(2024, 11, 20, 8), '大雪'],
    [new Date(2024, 1, 4, 23, 59), '立春'],
  ])('chaibu takes the term in force at %s', (date, term) => {
    expect(calculateQimen({ date, lateZiSect: 2 }).juShu.jieQiName).toBe(term);
  });

  it('purpose and location defaults; an empty purpose stays empty but reads as 综合', () => {
    const plain = calculateQimen({ date: new Date(2024, 1, 10, 12), lateZiSect: 2 });
    expect([plain.basicInfo.purpose, plain.basicInfo.location, plain.basicInfo.trueSolar]).toEqual(['综合', '', null]);
    const empty = calculateQimen({ date: new Date(2024, 1, 10, 12), lateZiSect: 2, purpose: '' });
    expect([empty.basicInfo.purpose, empty.analysis.yongShen]).toEqual(['', null]);
  });

  it.each([
    [120, '2024-06-01 12:02:00 星期六'],
    [116.4, '2024-06-01 11:47:00 星期六'],
    [Number.NaN, '2024-06-01 12:00:00 星期六'],
  ])('true solar time at longitude %f', (longitude, text) => {
    const trueSolar = { cityName: 'X', longitude };
    const pan = calculateQimen({ date: new Date(2024, 5, 1, 12), lateZiSect: 2, trueSolar });
    expect(pan.basicInfo.date).toBe(text);
    expect(pan.basicInfo.trueSolar).toBe(trueSolar);
  });
});

describe('zhirun', () => {
  it('inserts leap periods only after 芒种 or 大雪, repeating the term before', () => {
    let leaps = 0;
    for (let year = 1801; year <= 2199; year += 2) {
      const periods = zhirunPeriods(calendar.julianDayNumber(year, 6, 1), year, calendar);
      const firstLeap = periods.findIndex((p) => p.isRun);
      periods.forEach((period, i) => {
        // Once a leap has brought the walk in step with the terms, the
        // periods follow each other without gaps.
        if (firstLeap >= 0 && i > firstLeap) expect(period.startJd - periods[i - 1]!.startJd).toBe(15);
        if (!period.isRun) return;
        leaps += 1;
        expect(['芒种', '大雪']).toContain(period.jieQiName);
        expect(periods[i - 1]!.jieQiName).toBe(period.jieQiName);
      });
    }
    expect(leaps).toBeGreaterThan(0);
  });

  it('charts a run of days by zhirun', () => {
    for (let day = 0; day < 400; day += 3) {
      const pan = calculateQimen({ date: new Date(2023, 0, 1 + day, 10), lateZiSect: 2, dingJuMethod: 'zhirun' });
      expect(pan.basicInfo.dingJuMethod).toBe('zhirun');
      expect([0, 1, 2]).toContain(pan.juShu.yuanIndex);
    }
  });

  it('names a leap period 闰奇 (the one opening on 2021-12-12, after 大雪)', () => {
    const pan = calculateQimen({ date: new Date(2021, 11, 14, 10), lateZiSect: 2, dingJuMethod: 'zhirun' });
    expect([pan.juShu.jieQiName, pan.juShu.fullName]).toEqual(['大雪', '阴遁4局 (上元·闰奇)']);
    const before = calculateQimen({ date: new Date(2021, 11, 11, 10), lateZiSect: 2, dingJuMethod: 'zhirun' });
    expect(before.juShu.fullName).not.toContain('闰奇');
  });

  it.each([
    new Date(1800, 0, 1, 12),
    new Date(1801, 5, 1, 12),
    new Date(2051, 0, 1, 12),
    new Date(2200, 11, 31, 12),
  ])('charts %s by zhirun, with the terms of the years around the calendar\'s span', (date) => {
    const pan = calculateQimen({ date, lateZiSect: 2, dingJuMethod: 'zhirun' });
    expect(pan.basicInfo.dingJuMethod).toBe('zhirun');
    const jd = calendar.julianDayNumber(date.getFullYear(), date.getMonth() + 1, date.getDate());
    const periods = zhirunPeriods(jd, date.getFullYear(), calendar);
    // The walk starts some 800 days back (in 1797 for the first day of 1800) and
    // is in step with the terms after its first leap.
    expect(periods[0]!.startJd).toBeLessThanOrEqual(jd - 786);
    expect(periods.some((p) => p.isRun)).toBe(true);
  });

  it('gives the day pillars of the days before the calendar\'s first year by the count of days', () => {
    // 2000-01-01 is a 戊午 day; 1800-01-01 lies 73048 days (1217 cycles and 28 days) before it.
    expect(calendar.dayGanZhiOfJulianDay(calendar.julianDayNumber(2000, 1, 1))).toBe('戊午');
    expect(calendar.dayGanZhiOfJulianDay(calendar.julianDayNumber(1800, 1, 1))).toBe('庚寅');
    expect(calendar.dayGanZhiOfJulianDay(calendar.julianDayNumber(1799, 12, 31))).toBe('己丑');
    expect(calendar.dayGanZhiOfJulianDay(calendar.julianDayNumber(1797, 1, 1))).toBe('乙亥');
  });

  it('reads the term tables of three years before and two after the calendar\'s span', () => {
    for (const year of [1797, 2202]) {
      const terms = calendar.jieQiDays(year);
      expect(terms).toHaveLength(31);
      expect(terms.find((t) => t.name === '立春')).toMatchObject({ year, month: 2 });
    }
    expect(() => calendar.jieQiDays(1796)).toThrow(/outside the supported years/);
  });
});
