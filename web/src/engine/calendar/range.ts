// The years the calendar engine answers for. Before them the corrections that
// make the computed days match the calendar then in use are unknown; after them
// ΔT is an ever rougher extrapolation (already about a minute uncertain by 2200),
// so more and more terms and new moons near midnight could fall on either day.
// Outside them the engine refuses rather than give a date that may be a day off.

export const SUPPORTED_MIN_YEAR = 1800;
export const SUPPORTED_MAX_YEAR = 2200;

export class CalendarRangeError extends RangeError {
  constructor(year: number) {
    super(`year ${year} is outside the supported years ${SUPPORTED_MIN_YEAR} to ${SUPPORTED_MAX_YEAR}`);
    this.name = 'CalendarRangeError';
  }
}

export function outOfRange(year: number): CalendarRangeError {
  return new CalendarRangeError(year);
}
