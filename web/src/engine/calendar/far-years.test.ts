// The years after 2050, which no recorded calendar fixes beyond 2099, against an
// independent ephemeris (astronomy-engine, its own solar and lunar theories and its
// own ΔT extrapolation). The two ΔT models part by up to about 20 s by 2200 and the
// theories by some tens of seconds more, so instants agree within two minutes; a
// missing or wrong ΔT (about seven minutes by 2200) or a wrong term would not.
import * as Astronomy from 'astronomy-engine';
import { describe, expect, it } from 'vitest';
import { J2000, newMoonInstant } from './astro';
import { LunarYear, Solar } from './index';
import { computeYearTerms } from './jieqi';

const FROM = 2051;
const TO = 2200;
const TOLERANCE_SECONDS = 120;

/** Milliseconds since 1970 (UTC) of a Julian day of the UTC+8 wall clock. */
const utcMillis = (jd: number): number => (jd - 2440587.5) * 86400000 - 8 * 3600000;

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
});
