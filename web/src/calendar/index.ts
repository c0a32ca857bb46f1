// The almanac calendar workspace; the frame loads it on first use.
export { CalendarWorkspace, default } from './CalendarWorkspace';
export { AlmanacPlannerDialog } from './AlmanacPlannerDialog';
export { CalendarNoteDialog } from './CalendarNoteDialog';
export { buildMonthGrid, secondaryDayText, CALENDAR_MODES, LUNAR_TEXT_LANGUAGES } from './monthGrid';
export { warmUp } from './almanacCache';
