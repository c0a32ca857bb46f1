// Casting engines of the divination workspace: pure functions, no React.
// The qimen engine sits in ./qimen so the workspace can load it on first use.
export * from './iching';
export * from './calendarPort';
export { divinationCalendar } from './calendar';
export { CAST_ZONE, castInstantOf, castMomentOf, castWallClockOf, liuyaoCastTime, parseLocalDateTime } from './castTime';
export type { LiuyaoCastTime } from './castTime';
export * from './liuyao';
export * from './najia';
export * from './meihua';
export * from './xiaoliuren';
