// The years after 2050 against an independent ephemeris (astronomy-engine, its own
// solar and lunar theories and its own ΔT extrapolation). The two ΔT models part by
// up to about 20 s by 2200 and the theories by some tens of seconds more, so instants
// agree within two minutes; a missing or wrong ΔT (about seven minutes by 2200) or a
// wrong term would not. The leap months are worked out from the ephemeris's own new
// moons and middle terms by the calendar's rule, without the engine.
import * as Astronomy from 'astronomy-engine';
import { describe, expect, it } from 'vitest';
import { J2000, newMoonInstant } from './astro';
import { LunarYear, Solar } from './index';
import { computeYearTerms } from './jieqi';

const FROM = 2051;
const TO = 2200;
const TOLERANCE_SECONDS = 120;
const DAY_MS = 86400000;
const UTC8_MS = 8 * 3600000;

/** Milliseconds since 1970 (UTC) of a Julian day of the UTC+8 wall clock. */
const utcMillis = (jd: number): number => (jd - 2440587.5) * DAY_MS - UTC8_MS;

/** The UTC+8 calendar day (days since 1970-01-01) of an instant in milliseconds. */
const dayOf = (ms: number): number => Math.floor((ms + UTC8_MS) / DAY_MS);

/** Seconds from an instant to the nearest UTC+8 midnight. */
const fromMidnight = (ms: number): number => {
  const f = (ms + UTC8_MS) / DAY_MS;
  return Math.abs(f - Math.round(f)) * 86400;
};

/**
 * The numbers the leap month of the 岁 from the month holding 冬至 of December
 * `year` − 1 to the one holding 冬至 of December `year` may have by the ephemeris
 * alone (0: no leap month). When thirteen months begin in the 岁, its first month
 * without a middle term (the Sun's longitude a multiple of 30°) is leap and repeats
 * the number of the month before it; the month holding 冬至 is the 11th. A new moon
 * or term within the engines' agreement of midnight may fall on either day, so each
 * such choice gives an answer.
 */
function ephemerisLeaps(year: number): Set<number> {
  const solstice = (y: number): number =>
    Astronomy.SearchSunLongitude(270, new Date(Date.UTC(y, 11, 10)), 20)!.date.getTime();
  const first = solstice(year - 1);
  const last = solstice(year);
  const moons: number[] = [];
  for (let t = first - 32 * DAY_MS; moons.length < 2 || moons[moons.length - 2]! < last; ) {
    const m = Astronomy.SearchMoonPhase(0, new Date(t), 40)!.date.getTime();
    moons.push(m);
    t = m + DAY_MS;
  }
  const middles: number[] = [];
  for (let lon = 300, from = first; middles.length < 12; lon = (lon + 30) % 360) {
    const m = Astronomy.SearchSunLongitude(lon, new Date(from), 40)!.date.getTime();
    middles.push(m);
    from = m;
  }
  const near = [first, last, ...moons, ...middles].filter((ms) => fromMidnight(ms) < TOLERANCE_SECONDS);
  const answers = new Set<number>();
  for (let mask = 0; mask < 1 << near.length; mask++) {
    const moved = new Set(near.filter((_, i) => (mask >> i) & 1));
    const day = (ms: number): number => {
      if (!moved.has(ms)) return dayOf(ms);
      // The day on the other side of the nearest midnight.
      const midnight = Math.round((ms + UTC8_MS) / DAY_MS);
      return dayOf(ms) === midnight ? midnight - 1 : midnight;
    };
    // Months are whole days from the day of one new moon to the day before the next.
    const monthOf = (ms: number): number => moons.filter((m) => day(m) <= day(ms)).length - 1;
    const [open, close] = [monthOf(first), monthOf(last)];
    if (close - open !== 12 && close - open !== 13) throw new Error(`${close - open} months between the solstices before ${year}`);
    let leap = 0;
    for (let k = open + 1; close - open === 13 && k < close && leap === 0; k++) {
      const [from, to] = [day(moons[k]!), day(moons[k + 1]!)];
      // Months since the 11th: 12, 1, 2 …; a leap month repeats the one before it.
      if (!middles.some((m) => day(m) >= from && day(m) < to)) leap = ((k - open + 9) % 12) + 1;
    }
    answers.add(leap);
  }
  return answers;
}

/** The number of the leap month the engine puts in the same 岁, 0 when none. */
function engineLeap(year: number): number {
  // The first thirteen months of a lunar year's list run from the 11th month of the 岁.
  const months = LunarYear.fromYear(year).getMonths().slice(1, 13);
  return -(months.find((m) => m.getMonth() < 0)?.getMonth() ?? 0);
}

describe(`the calendar of ${FROM}-${TO}`, () => {
  it('puts every term within two minutes of the ephemeris', () => {
    const far: string[] = [];
    for (let y = FROM; y <= TO; y++) {
      const jds = computeYearTerms(y).julianDays;
      // Entries 2 to 25 of the table are 小寒 of January to 冬至 of December.
      for (let i = 2; i <= 25; i++) {
        const ours = utcMillis(jds[i]!);
        const longitude = (285 + (i - 2) * 15) % 360;
        const theirs = Astronomy.SearchSunLongitude(longitude, new Date(ours - 3 * 86400000), 6)!.date.getTime();
        if (Math.abs(theirs - ours) / 1000 > TOLERANCE_SECONDS) far.push(`${y} term ${i}: ${(theirs - ours) / 1000} s`);
      }
    }
    expect(far).toEqual([]);
  });

  it('opens every month on the day of its new moon by the ephemeris, unless that is within a minute of midnight', () => {
    const differ: string[] = [];
    const starts = new Set<number>();
    for (let y = FROM; y <= TO; y++) for (const m of LunarYear.fromYear(y).getMonths()) starts.add(m.getFirstJulianDay());
    for (const noon of starts) {
      const w = Math.floor((noon + 14 - 2451551) / 29.5306) * 2 * Math.PI;
      const ours = utcMillis(newMoonInstant(w) + J2000);
      const theirs = Astronomy.SearchMoonPhase(0, new Date(ours - 3 * 86400000), 6)!.date.getTime();
      if (Math.abs(theirs - ours) / 1000 > TOLERANCE_SECONDS) differ.push(`${Solar.fromJulianDay(noon).toYmd()}: instants ${(theirs - ours) / 1000} s apart`);
      // Days of the UTC+8 wall clock since 1970, and the ephemeris's calendar day.
      const wall = (theirs + 8 * 3600000) / 86400000;
      const theirDay = Math.floor(wall) + 2440588;
      if (theirDay !== noon && Math.abs(wall - Math.round(wall)) * 86400 > 60) {
        differ.push(`${Solar.fromJulianDay(noon).toYmd()}: the ephemeris puts the new moon on another day`);
      }
    }
    expect(starts.size).toBeGreaterThan(12 * (TO - FROM));
    expect(differ).toEqual([]);
  });

  it('has the leap months that the ephemeris gives by the rule of the 岁', () => {
    const differ: string[] = [];
    let leaps = 0;
    // The 岁 ending in December of the last year holds that lunar year's leap 11th or 12th month.
    for (let y = FROM; y <= TO + 1; y++) {
      const ours = engineLeap(y);
      const theirs = ephemerisLeaps(y);
      if (ours !== 0) leaps++;
      if (!theirs.has(ours)) differ.push(`the 岁 before ${y}: leap month ${ours}, by the ephemeris ${[...theirs].join(' or ')}`);
    }
    expect(differ).toEqual([]);
    // Seven leap months in nineteen years.
    expect(Math.abs(leaps - (7 * (TO - FROM + 2)) / 19)).toBeLessThan(3);
  });
});
