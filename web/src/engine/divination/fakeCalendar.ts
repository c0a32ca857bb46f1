// A calendar with fixed answers, for tests that pin the calendar facts of a
// cast rather than the calendar engine's own computations.
import type { DivinationCalendar, FourPillars, LunarFacts, WallClock } from './calendarPort';

const DEFAULT_LUNAR: LunarFacts = {
  yearZhi: '辰', month: 1, day: 1, timeZhi: '午', yearGanZhi: '甲辰', monthGanZhi: '丙寅',
  dayGanZhi: '甲子', timeGanZhi: '庚午', dayXunKong: '戌亥', monthInChinese: '正', dayInChinese: '初一',
  text: '二〇二四年正月初一',
};

export function fakeCalendar(
  lunar: (wall: WallClock) => Partial<LunarFacts> = () => ({}),
  pillars: (wall: WallClock, sect: number) => Partial<FourPillars> = () => ({}),
): DivinationCalendar {
  return {
    minYear: 1800,
    maxYear: 2050,
    lunar: (wall) => ({ ...DEFAULT_LUNAR, ...lunar(wall) }),
    eightChar: (wall, sect) => ({ year: '甲辰', month: '丙寅', day: '甲子', time: '甲子', ...pillars(wall, sect) }),
    prevJieQiName: () => '冬至',
    jieQiDays: () => [],
    julianDayNumber: () => 0,
    dayGanZhiOfJulianDay: () => '甲子',
    weekdayInChinese: () => '日',
  };
}
