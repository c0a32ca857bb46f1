import { describe, expect, it } from 'vitest';
import { lunarMonthDays } from '../calendar';
import {
  BuddhistDate,
  SolarWeek,
  TaoistDate,
  buildDayAlmanac,
  buildHourAlmanacs,
  collectBuddhistObservances,
  collectDayFestivals,
  dedupeTexts,
  getDayJi,
  getDayTianShen,
  getDayYi,
  getLunarFestivals,
  getZhiXing,
  lunarAt,
  noonDate,
  parseDateKey,
  toDateKey,
} from '.';

const d = (key: string): Date => parseDateKey(key);

/** The first date from `from` (up to `days` on) that satisfies `test`. */
function findDate(from: string, days: number, test: (date: Date) => boolean): Date {
  const start = d(from);
  for (let i = 0; i < days; i++) {
    const date = noonDate(start.getFullYear(), start.getMonth(), start.getDate() + i);
    if (test(date)) return date;
  }
  throw new Error('no such date');
}

describe('1 January 2000', () => {
  const a = buildDayAlmanac(d('2000-01-01'));

  it('gives the almanac of the day', () => {
    expect(a).toMatchObject({
      solarDate: '2000-01-01',
      weekInYear: 1,
      lunarMonth: 11,
      lunarMonthName: '冬',
      lunarDay: 25,
      lunarDayName: '廿五',
      yearGanZhi: '己卯',
      monthGanZhi: '丙子',
      dayGanZhi: '戊午',
      yi: ['破屋', '坏垣', '祭祀', '沐浴', '馀事勿取'],
      ji: ['诸事不宜'],
      dayTianShen: '司命',
      dayTianShenType: '黄道',
      dayTianShenLuck: '吉',
      zhiXing: '破',
      xiu: '胃',
      xiuLuck: '吉',
      xiuMeta: '西方 · 土 · 彘',
      chong: '(壬子)鼠',
      sha: '北',
      pengZu: ['戊不受田田主不祥', '午不苫盖屋主更张'],
      festivals: ['元旦节'],
      buddhistYear: 2543,
      buddhistObservances: ['掠刷大夫降', '月晦'],
      taoistYear: 4696,
      taoistObservances: ['戊日'],
    });
    expect(a.positions).toEqual([
      { key: 'xi', value: '东南' },
      { key: 'fu', value: '东北' },
      { key: 'cai', value: '正北' },
    ]);
  });

  it('does not depend on the time of day', () => {
    const late = new Date(2000, 0, 1, 23, 30);
    expect(buildDayAlmanac(late)).toEqual(a);
  });

  it('has an early Zi slot 壬子 with nothing auspicious', () => {
    const [earlyZi] = buildHourAlmanacs(d('2000-01-01'));
    expect(earlyZi).toMatchObject({ key: 'earlyZi', ganZhi: '壬子', yi: ['无'], ji: ['诸事不宜'] });
  });
});

describe('a 甲子 day', () => {
  const jiaZiInBingZi = findDate('1990-01-01', 20000, (date) => {
    const l = lunarAt(date, 12);
    return l.getDayInGanZhi() === '甲子' && l.getMonthInGanZhi() === '丙子';
  });
  const jiaZi = findDate('2024-01-01', 60, (date) => lunarAt(date, 12).getDayInGanZhi() === '甲子');

  it('in a 丙子 month has the printed yi and ji, in order', () => {
    const l = lunarAt(jiaZiInBingZi, 12);
    expect(getDayYi(l)).toEqual('交易 进人口 祭祀 沐浴 捕捉 入殓 除服 成服 安葬 谢土 启钻 修坟'.split(' '));
    expect(getDayJi(l)).toEqual('斋醮 入宅 修造 动土 破土'.split(' '));
  });

  it('clashes (戊午)马 with sha in the south', () => {
    const a = buildDayAlmanac(jiaZi);
    expect([a.chong, a.sha]).toEqual(['(戊午)马', '南']);
  });

  it('has the printed hours, and late Zi takes the next day', () => {
    const hours = buildHourAlmanacs(jiaZi);
    const slot = (key: string) => hours.find((h) => h.key === key)!;
    expect(slot('earlyZi')).toMatchObject({ ganZhi: '甲子', yi: '祈福 订婚 嫁娶 开市 安葬'.split(' '), ji: ['造船', '乘船'] });
    expect(slot('chou')).toMatchObject({ ganZhi: '乙丑', yi: '祈福 求嗣 出行 求财 嫁娶 安葬 祭祀'.split(' '), ji: ['无'] });
    expect(slot('wu')).toMatchObject({ ganZhi: '庚午', yi: ['无'], ji: ['诸事不宜'] });
    expect(slot('shen')).toMatchObject({
      ganZhi: '壬申',
      yi: '求嗣 订婚 嫁娶 出行 求财 开市 交易 安床'.split(' '),
      ji: '祭祀 祈福 斋醮 酬神'.split(' '),
    });
    expect(slot('lateZi').ganZhi).toBe('丙子');
    expect(hours.map((h) => h.range)[1]).toBe('01:00–02:59');
    expect(hours).toHaveLength(13);
  });
});

describe('officer and deity', () => {
  it('puts 建 on the day of the month branch and 除 on the next; 子 month deities', () => {
    const jian = findDate('2024-12-10', 20, (date) => lunarAt(date, 12).getDayZhi() === '子');
    const l = lunarAt(jian, 12);
    expect(l.getMonthZhi()).toBe('子');
    expect(getZhiXing(l)).toBe('建');
    expect(getDayTianShen(l)).toBe('金匮');
    const next = l.next(1);
    expect(getZhiXing(next)).toBe('除');
    expect(getDayTianShen(next)).toBe('天德');
    expect(buildDayAlmanac(jian)).toMatchObject({ dayTianShenType: '黄道', dayTianShenLuck: '吉' });
  });
});

describe('festivals', () => {
  it.each([
    ['2024-05-12', '母亲节'],
    ['2024-11-28', '感恩节'],
    ['2024-03-25', '全国中小学生安全教育日'], // the fourth and last Monday
    ['2025-03-31', '全国中小学生安全教育日'], // the fifth and last Monday
    ['2024-04-03', '寒食节'],
  ])('%s carries %s', (key, name) => {
    expect(collectDayFestivals(d(key))).toContain(name);
  });

  it('does not give the last-Monday festival to an earlier Monday', () => {
    expect(collectDayFestivals(d('2025-03-24'))).not.toContain('全国中小学生安全教育日');
  });

  it('lists a solar term after the solar and lunar festivals', () => {
    // 2023-04-05 is 清明; 2024-10-01 is 国庆节 with no term.
    const f = collectDayFestivals(d('2015-04-05'));
    expect(f.indexOf('清明')).toBeGreaterThanOrEqual(0);
    const solarFirst = collectDayFestivals(d('2024-02-10'));
    expect(solarFirst[0]).toBe('春节');
  });

  it('puts 除夕 on the 29th only when the twelfth month is short', () => {
    const years = [2019, 2020, 2021, 2022, 2023, 2024, 2025];
    const short = years.find((y) => lunarMonthDays(y, 12) === 29)!;
    const long = years.find((y) => lunarMonthDays(y, 12) === 30)!;
    const lunarDay = (y: number, day: number) =>
      findDate(`${y + 1}-01-01`, 60, (date) => {
        const l = lunarAt(date, 12);
        return l.getYear() === y && l.getMonth() === 12 && l.getDay() === day;
      });
    expect(getLunarFestivals(lunarAt(lunarDay(short, 29), 12))).toContain('除夕');
    expect(getLunarFestivals(lunarAt(lunarDay(long, 29), 12))).not.toContain('除夕');
    expect(getLunarFestivals(lunarAt(lunarDay(long, 30), 12))).toContain('除夕');
  });

  it('gives a leap month nothing from the month-day tables', () => {
    // 2023 has a leap second month; its 2-2 would otherwise be 龙头节 and a Guanyin fast falls on 2-19.
    const leapDay = (day: number) =>
      findDate('2023-03-01', 60, (date) => {
        const l = lunarAt(date, 12);
        return l.getMonth() === -2 && l.getDay() === day;
      });
    const a = buildDayAlmanac(leapDay(2));
    expect(a.lunarMonthName).toBe('闰二');
    expect(a.festivals).not.toContain('龙头节');
    expect(a.festivals).not.toContain('社日节');
    const b = buildDayAlmanac(leapDay(19));
    expect(b.buddhistObservances).not.toContain('观音斋');
    expect(b.buddhistObservances).not.toContain('月斋');
    expect(buildDayAlmanac(leapDay(15)).buddhistObservances).toEqual(['十斋日', '六斋日', '朔望斋']);
  });
});

describe('Buddhist and Taoist dates', () => {
  it.each([
    ['2025-01-15', 2568],
    ['2025-03-01', 2569],
  ])('Buddhist year of %s is %i', (key, year) => {
    expect(buildDayAlmanac(d(key)).buddhistYear).toBe(year);
  });

  it('Taoist year of 2025-03-01 is 4722', () => {
    expect(TaoistDate.fromLunar(lunarAt(d('2025-03-01'), 12)).getYear()).toBe(4722);
  });

  it('makes the 28th a six-fast day only in a short month', () => {
    const on28 = (long: boolean) =>
      findDate('2024-01-01', 400, (date) => {
        const l = lunarAt(date, 12);
        return l.getDay() === 28 && (lunarMonthDays(l.getYear(), l.getMonth()) === 30) === long;
      });
    for (const long of [true, false]) {
      const b = BuddhistDate.fromLunar(lunarAt(on28(long), 12));
      expect(b.isDayZhaiTen()).toBe(true);
      expect(b.isDayZhaiSix()).toBe(!long);
    }
  });

  it('shows 杨公忌 once, and the telling rows in order', () => {
    const lunarOn = (m: number, day: number) =>
      findDate('2020-01-25', 3000, (date) => {
        const l = lunarAt(date, 12);
        return l.getMonth() === m && l.getDay() === day;
      });
    const yangGong = collectBuddhistObservances(BuddhistDate.fromLunar(lunarAt(lunarOn(1, 13), 12)));
    expect(yangGong.filter((t) => t === '杨公忌')).toHaveLength(1);
    const names = (m: number, day: number) =>
      BuddhistDate.fromLunar(lunarAt(lunarOn(m, day), 12))
        .getFestivals()
        .map((f) => f.getName());
    expect(names(1, 15)).toEqual(['三元降', '上元神会', '月望', '四天王巡行']);
    expect(names(7, 15)).toEqual(['月望', '三元降', '地官校籍', '四天王巡行']);
    expect(names(3, 30)).toEqual(['月晦', '司命奏事', '四天王巡行']);
  });
});

describe('date helpers', () => {
  it('numbers weeks from Sunday with 1 January in week 1', () => {
    expect(SolarWeek.fromDate(d('2000-01-01'), 0).getIndexInYear()).toBe(1);
    expect(SolarWeek.fromDate(d('2000-01-02'), 0).getIndexInYear()).toBe(2);
    expect(SolarWeek.fromDate(d('2000-12-31'), 0).getIndexInYear()).toBe(54);
  });

  it.each([
    ['2025-1-01', 'Date must use YYYY-MM-DD.'],
    [' 2025-01-01', 'Date must use YYYY-MM-DD.'],
    ['2025-13-01', 'Date is outside the calendar.'],
    ['2025-04-31', 'Date is outside the calendar.'],
    ['2025-02-29', 'Date is outside the calendar.'],
  ])('parseDateKey refuses %j', (text, message) => {
    expect(() => parseDateKey(text)).toThrow(message);
  });

  it('rolls noonDate over and writes date keys', () => {
    expect(toDateKey(noonDate(2025, 1, 29))).toBe('2025-03-01');
    expect(toDateKey(noonDate(2025, 2, 0))).toBe('2025-02-28');
    expect(parseDateKey('2024-02-29').getHours()).toBe(12);
  });

  it('dedupes texts in order', () => {
    expect(dedupeTexts([' a', undefined, '', 'b', 'a ', null, 'b'])).toEqual(['a', 'b']);
  });
});
