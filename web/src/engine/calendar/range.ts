// The years the calendar engine answers for. Outside them the corrections that
// make the computed days match the calendar in use are unknown, so the engine
// refuses rather than give a date that may be a day off.

export const SUPPORTED_MIN_YEAR = 1800;
export const SUPPORTED_MAX_YEAR = 2050;

export class CalendarRangeError extends RangeError {
  constructor(year: number) {
    super(`year ${year} is outside the supported years ${SUPPORTED_MIN_YEAR} to ${SUPPORTED_MAX_YEAR}`);
    this.name = 'CalendarRangeError';
  }
}

export function outOfRange(year: number): CalendarRangeError {
  return new CalendarRangeError(year);
}
