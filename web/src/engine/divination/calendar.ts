// The divination engines' calendar, answered by the shared calendar engine.
import { JIA_ZI, Lunar, SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR, Solar, jieQiTableOfYear } from '../calendar';
import type { DivinationCalendar, WallClock } from './calendarPort';

const solarOf = (w: WallClock) => Solar.fromYmdHms(w.year, w.month, w.day, w.hour, w.minute, w.second);
const lunarOf = (w: WallClock): Lunar => Lunar.fromSolar(solarOf(w));

export const divinationCalendar: DivinationCalendar = {
  minYear: SUPPORTED_MIN_YEAR,
  maxYear: SUPPORTED_MAX_YEAR,
  lunar(wall) {
    const lunar = lunarOf(wall);
    return {
      yearZhi: lunar.getYearZhi(),
      month: lunar.getMonth(),
      day: lunar.getDay(),
      timeZhi: lunar.getTimeZhi(),
      yearGanZhi: lunar.getYearInGanZhi(),
      monthGanZhi: lunar.getMonthInGanZhi(),
      dayGanZhi: lunar.getDayInGanZhi(),
      timeGanZhi: lunar.getTimeInGanZhi(),
      dayXunKong: lunar.getDayXunKong(),
      monthInChinese: lunar.getMonthInChinese(),
      dayInChinese: lunar.getDayInChinese(),
      text: lunar.toString(),
    };
  },
  eightChar(wall, sect) {
    const eightChar = lunarOf(wall).getEightChar();
    eightChar.setSect(sect);
    return { year: eightChar.getYear(), month: eightChar.getMonth(), day: eightChar.getDay(), time: eightChar.getTime() };
  },
  prevJieQiName(wall) {
    return lunarOf(wall).getPrevJieQi(false).getName();
  },
  jieQiDays(year) {
    return Object.entries(jieQiTableOfYear(year)).map(([name, solar]) => ({
      name,
      year: solar.getYear(),
      month: solar.getMonth(),
      day: solar.getDay(),
    }));
  },
  julianDayNumber(year, month, day) {
    return Math.floor(Solar.fromYmdHms(year, month, day, 12, 0, 0).getJulianDay());
  },
  dayGanZhiOfJulianDay(jd) {
    // The day pillar of a civil day is its place in the sexagenary count of days,
    // the same as the lunar date's; working it out directly also serves the days
    // before the calendar's first year that a zhirun walk reaches.
    return JIA_ZI[(((jd - 11) % 60) + 60) % 60]!;
  },
  weekdayInChinese(wall) {
    return solarOf(wall).getWeekInChinese();
  },
};
