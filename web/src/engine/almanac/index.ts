// The almanac: day and hour yi/ji, deities, officers, mansions, festivals and
// observances, computed on the calendar engine. Pure; every name is simplified Chinese.

export * from './tables';
export * from './dates';
export * from './lunarAlmanac';
export * from './day';
export * from './planner';
export { getLanguage, setLanguage } from './language';
export { BuddhistDate, BuddhistFestival, DEAD_YEAR } from './buddhist';
export { TaoistDate, TaoistFestival, BIRTH_YEAR } from './taoist';
export { SOLAR_FESTIVAL, SOLAR_WEEK_FESTIVAL, SOLAR_OTHER_FESTIVAL, LUNAR_FESTIVAL, LUNAR_OTHER_FESTIVAL } from './festivals';
