// Civil date-times of the calendar engine: wall clocks to the second on the
// proleptic calendar the Chinese calendar operations share (Julian before
// 1582-10-15, Gregorian from then on), with their Julian days and calendar moves.
// A Solar carries no time zone: it keeps whatever wall clock it was given.
// It knows nothing of the lunar calendar: `Lunar.fromSolar` reads its lunar
// date and four pillars, and `fromBaZi` searches date-times by their pillars.

export const J2000 = 2451545;
const WEEK_CHINESE = ['日', '一', '二', '三', '四', '五', '六'] as const;
const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31] as const;

/** Leap year of the calendar: every fourth year before 1600, Gregorian rules from then on. */
export function isLeapYear(year: number): boolean {
  if (year < 1600) return year % 4 === 0;
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

/** Days of a month (October 1582 has 21, the ten dropped days being absent). */
export function getDaysOfMonth(year: number, month: number): number {
  if (year === 1582 && month === 10) return 21;
  const n = MONTH_DAYS[month - 1];
  if (n === undefined) throw new Error(`wrong month ${month}`);
  return month === 2 && isLeapYear(year) ? 29 : n;
}

/** Days of a year: 355 in 1582, 366 in a leap year, else 365. */
export function getDaysInYear(year: number): number {
  if (year === 1582) return 355;
  return isLeapYear(year) ? 366 : 365;
}

/** Days of the year before a date (1 January gives 0). */
function daysBefore(year: number, month: number, day: number): number {
  let n = 0;
  for (let m = 1; m < month; m++) n += getDaysOfMonth(year, m);
  let d = day;
  if (year === 1582 && month === 10 && day >= 15) d -= 10;
  return n + d - 1;
}

/** Julian day of a wall-clock date-time. */
export function julianDay(y: number, m: number, d: number, h = 0, mi = 0, s = 0): number {
  const dd = d + ((s / 60 + mi) / 60 + h) / 24;
  const gregorian = 372 * y + 31 * m + Math.floor(dd) >= 588829;
  if (m <= 2) {
    m += 12;
    y -= 1;
  }
  let b = 0;
  if (gregorian) {
    const a = Math.floor(y / 100);
    b = 2 - a + Math.floor(a / 4);
  }
  return Math.floor(365.25 * (y + 4716)) + Math.floor(30.6001 * (m + 1)) + dd + b - 1524.5;
}

function pad(n: number, width: number): string {
  const s = String(Math.abs(n)).padStart(width, '0');
  return n < 0 ? `-${s}` : s;
}

export class Solar {
  private constructor(
    private readonly year: number,
    private readonly month: number,
    private readonly day: number,
    private readonly hour: number,
    private readonly minute: number,
    private readonly second: number,
  ) {}

  static fromYmdHms(year: number, month: number, day: number, hour = 0, minute = 0, second = 0): Solar {
    for (const v of [year, month, day, hour, minute, second]) {
      if (!Number.isInteger(v)) throw new Error(`wrong solar date-time ${year}-${month}-${day} ${hour}:${minute}:${second}`);
    }
    if (year === 1582 && month === 10 && day > 4 && day < 15) {
      throw new Error(`wrong solar year ${year} month ${month} day ${day}`);
    }
    if (month < 1 || month > 12) throw new Error(`wrong month ${month}`);
    if (day < 1 || day > 31) throw new Error(`wrong day ${day}`);
    if (hour < 0 || hour > 23) throw new Error(`wrong hour ${hour}`);
    if (minute < 0 || minute > 59) throw new Error(`wrong minute ${minute}`);
    if (second < 0 || second > 59) throw new Error(`wrong second ${second}`);
    return new Solar(year, month, day, hour, minute, second);
  }

  static fromYmd(year: number, month: number, day: number): Solar {
    return Solar.fromYmdHms(year, month, day, 0, 0, 0);
  }

  /** The calendar fields of a platform date-time read in the computer's own time zone. */
  static fromDate(date: Date): Solar {
    if (Number.isNaN(date.getTime())) throw new Error('wrong date');
    return Solar.fromYmdHms(
      date.getFullYear(),
      date.getMonth() + 1,
      date.getDate(),
      date.getHours(),
      date.getMinutes(),
      date.getSeconds(),
    );
  }

  /** The date-time of a Julian day, rounded to the second. */
  static fromJulianDay(jd: number): Solar {
    if (!Number.isFinite(jd)) throw new Error(`wrong julian day ${jd}`);
    let z = Math.floor(jd + 0.5);
    let f = jd + 0.5 - z;
    if (z >= 2299161) {
      const a = Math.floor((z - 1867216.25) / 36524.25);
      z += 1 + a - Math.floor(a / 4);
    }
    let a = z + 1524;
    const b = Math.floor((a - 122.1) / 365.25);
    a -= Math.floor(365.25 * b);
    const k = Math.floor(a / 30.601);
    const day = a - Math.floor(30.601 * k);
    let month: number;
    let year: number;
    if (k > 13) {
      month = k - 13;
      year = b - 4715;
    } else {
      month = k - 1;
      year = b - 4716;
    }
    f *= 24;
    let hour = Math.floor(f);
    f -= hour;
    f *= 60;
    let minute = Math.floor(f);
    f -= minute;
    f *= 60;
    let second = Math.round(f);
    if (second > 59) {
      second -= 60;
      minute++;
    }
    if (minute > 59) {
      minute -= 60;
      hour++;
    }
    if (hour > 23) {
      hour -= 24;
      return Solar.fromYmdHms(year, month, day, hour, minute, second).next(1);
    }
    return Solar.fromYmdHms(year, month, day, hour, minute, second);
  }

  getYear(): number {
    return this.year;
  }
  getMonth(): number {
    return this.month;
  }
  getDay(): number {
    return this.day;
  }
  getHour(): number {
    return this.hour;
  }
  getMinute(): number {
    return this.minute;
  }
  getSecond(): number {
    return this.second;
  }

  getJulianDay(): number {
    return julianDay(this.year, this.month, this.day, this.hour, this.minute, this.second);
  }

  /** Integer Julian day of this date at 12:00. */
  getNoonJulianDay(): number {
    return julianDay(this.year, this.month, this.day, 12, 0, 0);
  }

  /** Weekday, 0 Sunday to 6 Saturday. */
  getWeek(): number {
    return (Math.floor(this.getJulianDay() + 0.5) + 7000001) % 7;
  }

  getWeekInChinese(): string {
    return WEEK_CHINESE[this.getWeek()]!;
  }

  toYmd(): string {
    return `${pad(this.year, 4)}-${pad(this.month, 2)}-${pad(this.day, 2)}`;
  }

  toYmdHms(): string {
    return `${this.toYmd()} ${pad(this.hour, 2)}:${pad(this.minute, 2)}:${pad(this.second, 2)}`;
  }

  toString(): string {
    return this.toYmd();
  }

  /** The date-time the given number of calendar days later (earlier when negative). */
  next(days: number): Solar {
    if (!Number.isInteger(days)) throw new Error(`wrong days ${days}`);
    let y = this.year;
    let m = this.month;
    let d = this.day;
    if (y === 1582 && m === 10 && d > 4) d -= 10;
    if (days > 0) {
      d += days;
      let len = getDaysOfMonth(y, m);
      while (d > len) {
        d -= len;
        m++;
        if (m > 12) {
          m = 1;
          y++;
        }
        len = getDaysOfMonth(y, m);
      }
    } else if (days < 0) {
      while (d + days <= 0) {
        m--;
        if (m < 1) {
          m = 12;
          y--;
        }
        d += getDaysOfMonth(y, m);
      }
      d += days;
    }
    if (y === 1582 && m === 10 && d > 4) d += 10;
    return Solar.fromYmdHms(y, m, d, this.hour, this.minute, this.second);
  }

  /** The date-time the given number of hours later, minutes and seconds kept. */
  nextHour(hours: number): Solar {
    if (!Number.isInteger(hours)) throw new Error(`wrong hours ${hours}`);
    const h = this.hour + hours;
    const sign = h < 0 ? -1 : 1;
    let days = sign * Math.floor(Math.abs(h) / 24);
    let hour = sign * (Math.abs(h) % 24);
    if (hour < 0) {
      hour += 24;
      days--;
    }
    const moved = this.next(days);
    return Solar.fromYmdHms(moved.year, moved.month, moved.day, hour, this.minute, this.second);
  }

  /** Calendar move by months; a day beyond the target month's length becomes its last day. */
  nextMonth(months: number): Solar {
    if (!Number.isInteger(months)) throw new Error(`wrong months ${months}`);
    const sign = months < 0 ? -1 : 1;
    let m = this.month + sign * (Math.abs(months) % 12);
    let y = this.year + sign * Math.floor(Math.abs(months) / 12);
    if (m > 12) {
      m -= 12;
      y++;
    } else if (m < 1) {
      m += 12;
      y--;
    }
    let d = this.day;
    if (y === 1582 && m === 10) {
      if (d > 4 && d < 15) d += 10;
    } else {
      d = Math.min(d, getDaysOfMonth(y, m));
    }
    return Solar.fromYmdHms(y, m, d, this.hour, this.minute, this.second);
  }

  /** Calendar move by years; 29 February becomes 28 February in a common year. */
  nextYear(years: number): Solar {
    if (!Number.isInteger(years)) throw new Error(`wrong years ${years}`);
    const y = this.year + years;
    const m = this.month;
    let d = this.day;
    if (y === 1582 && m === 10) {
      if (d > 4 && d < 15) d += 10;
    } else if (m === 2 && d > 28 && !isLeapYear(y)) {
      d = 28;
    }
    return Solar.fromYmdHms(y, m, d, this.hour, this.minute, this.second);
  }

  private compare(other: Solar): number {
    return (
      this.year - other.year ||
      this.month - other.month ||
      this.day - other.day ||
      this.hour - other.hour ||
      this.minute - other.minute ||
      this.second - other.second
    );
  }

  isBefore(other: Solar): boolean {
    return this.compare(other) < 0;
  }

  isAfter(other: Solar): boolean {
    return this.compare(other) > 0;
  }

  /** Whole calendar days from the other's date to this date, times of day ignored. */
  subtract(other: Solar): number {
    const a = this.year;
    const b = other.year;
    let days = daysBefore(a, this.month, this.day) - daysBefore(b, other.month, other.day);
    if (a > b) for (let y = b; y < a; y++) days += getDaysInYear(y);
    else for (let y = a; y < b; y++) days -= getDaysInYear(y);
    return days;
  }

  /** Minutes from the other to this, seconds ignored. */
  subtractMinute(other: Solar): number {
    return this.subtract(other) * 1440 + (this.hour * 60 + this.minute) - (other.hour * 60 + other.minute);
  }
}
