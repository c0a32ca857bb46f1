// The ziwei chart engine: natal chart and its decadal, yearly and monthly
// scopes. Pure and synchronous; the only state is the day-divide setting.

import type { DayDivide } from './types';

export type * from './types';
export { buildAstrolabe, getFiveElementsClass, getPalaceNames } from './natal';
export { buildHoroscope, getHoroscopeStar, NO_DECADE } from './scopes';
export { getBrightness, getMutagen, getMutagensByHeavenlyStem } from './tables';

let dayDivide: DayDivide = 'forward';

/** Sets the engine setting; a key left out keeps its current value. */
export function config(options: { dayDivide?: DayDivide }): void {
  if (options.dayDivide !== undefined) {
    if (options.dayDivide !== 'forward' && options.dayDivide !== 'current') {
      throw new RangeError(`dayDivide must be "forward" or "current", not ${String(options.dayDivide)}`);
    }
    dayDivide = options.dayDivide;
  }
}

/** The current day-divide setting. */
export function currentDayDivide(): DayDivide {
  return dayDivide;
}

/** Time index 0 to 12 of a clock hour 0 to 23: 早子 for 0, 晚子 for 23. */
export function timeToIndex(hour: number): number {
  if (hour === 0) return 0;
  if (hour === 23) return 12;
  return Math.floor((hour + 1) / 2);
}
