// The reverse search from four pillars to the date-times that carry them.

import { branchIndex, stemIndex } from '../ganzhi';
import { getJiaZiIndex } from './eightchar';
import { computeYearTerms } from './jieqi';
import { CalendarRangeError, SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR } from './range';
import type { EightChar } from './eightchar';
import { Lunar } from './lunar';
import { Solar } from './solar';

const mod = (n: number, m: number): number => ((n % m) + m) % m;

function isPillar(p: string): boolean {
  return p.length === 2 && getJiaZiIndex(p) >= 0;
}

/**
 * The date-times from `baseYear` to the current year of the computer's clock whose
 * year pillar (by the 立春 instant), month pillar (by jie instant), day pillar (by
 * sect) and hour pillar are the given ones, in ascending order.
 */
export function fromBaZi(
  yearGanZhi: string,
  monthGanZhi: string,
  dayGanZhi: string,
  timeGanZhi: string,
  sect = 2,
  baseYear = 1900,
  now: Date = new Date(),
): Solar[] {
  const s = sect === 1 ? 1 : 2;
  if (![yearGanZhi, monthGanZhi, dayGanZhi, timeGanZhi].every(isPillar)) return [];
  let m = branchIndex(monthGanZhi[1]!) - 2;
  if (m < 0) m += 12;
  if (((stemIndex(yearGanZhi[0]!) + 1) * 2 + m) % 10 !== stemIndex(monthGanZhi[0]!)) return [];
  let y = getJiaZiIndex(yearGanZhi) - 57;
  if (y < 0) y += 60;
  y += 1;
  const jieIndex = 4 + 2 * m;
  const h = branchIndex(timeGanZhi[1]!) * 2;
  const hours = h === 0 && s === 2 ? [0, 23] : [h];
  const dayIndex = getJiaZiIndex(dayGanZhi);
  const lastYear = Math.min(now.getFullYear(), SUPPORTED_MAX_YEAR);
  const found: Solar[] = [];
  for (; y <= lastYear; y += 60) {
    // The 丑 month of the year before the first supported one still lands in it.
    if (y < baseYear - 1 || y < SUPPORTED_MIN_YEAR - 1) continue;
    let p = Solar.fromJulianDay(computeYearTerms(y).julianDays[jieIndex]!);
    if (p.getYear() < baseYear) continue;
    const x = mod(dayIndex - mod(p.getNoonJulianDay() - 11, 60), 60);
    if (x > 0) p = p.next(x);
    for (const hour of hours) {
      const keepTime = x === 0 && hour === p.getHour();
      let solar = Solar.fromYmdHms(
        p.getYear(),
        p.getMonth(),
        p.getDay(),
        hour,
        keepTime ? p.getMinute() : 0,
        keepTime ? p.getSecond() : 0,
      );
      if (x === 30) solar = solar.nextHour(-1);
      let e: EightChar;
      try {
        e = Lunar.fromSolar(solar).getEightChar();
      } catch (err) {
        if (err instanceof CalendarRangeError) continue;
        throw err;
      }
      e.setSect(s);
      if (e.getYear() === yearGanZhi && e.getMonth() === monthGanZhi && e.getDay() === dayGanZhi && e.getTime() === timeGanZhi) {
        found.push(solar);
      }
    }
  }
  return found;
}
