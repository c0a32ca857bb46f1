#!/usr/bin/env node
// Writes web/src/engine/calendar/data/corrections.ts, the day corrections that make
// the calendar engine's low-precision term and new-moon days before 1960 give the
// days of the calendar that was in use. Run it again after changing the engine's
// low-precision formulas or its precise series:
//
//     node tools/lunar-corrections/generate.mjs
//
// Before 1960 the engine takes each term day and new-moon day from a short formula
// (termInstantLow, newMoonInstantLow in web/src/engine/calendar/astro.ts) that is
// minutes off, plus an entry of these tables where that puts the day wrong. An
// entry is 1 (one day later) or 2 (one day earlier); the tables are indexed by the
// term step (365.2422/24 days) and the lunation (29.5306 days) as the engine
// indexes them.
//
// 1900-1959: the days are those the engine's own precise method gives (the full
// VSOP87D and ELP series with the engine's ΔT, as it computes every day from 1960
// on), read on the clock the calendar of the time was reckoned on. The Chinese
// calendar was computed for the meridian of Beijing (116°25′ E, local mean time
// UTC+7:45:40) up to the calendar of 1928, and for 120° E (UTC+8) from the
// calendar of 1929 on: an event between midnight and 00:14:20 UTC+8 before 1929
// belongs to the day before. Where the low-precision day differs from that day,
// there is an entry. No event of January or February 1929 lies in that quarter
// hour, so it does not matter whether the switch is taken on 1 January or at the
// lunar new year of 1929. The entries of the 1950s come out as the calendar of
// those years has them: the terms near 1950-04-15 one day earlier and near
// 1951-12-15 one day later, the new moons near 1954-01-20 one day earlier and near
// 1957-02-15 one day later (each named by the first day of its step); the script
// stops when they do not.
//
// 1800-1899: the Qing calendar of those years was reckoned with older solar and
// lunar theories whose errors of some minutes no modern ephemeris reproduces, so
// its days cannot be derived here. The table holds the corrections known for those
// years, listed below; every other entry of those years is 0.
//
// The events nearest the historical midnight are printed, with how near they are:
// within a minute or so, the ephemeris of the time could have put them on the
// other day.

import { mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = fileURLToPath(new URL('../../', import.meta.url));
const web = `${root}web/`;
const target = `${web}src/engine/calendar/data/corrections.ts`;
// Vite comes from the front end's own packages; it loads the TypeScript modules.
const require = createRequire(`${web}package.json`);
const { runnerImport } = await import(pathToFileURL(require.resolve('vite')).href);
const load = async (path) =>
  (await runnerImport(`${web}${path}`, { configFile: false, root: web, logLevel: 'silent' })).module;

const astro = await load('src/engine/calendar/astro.ts');
const { Solar } = await load('src/engine/calendar/solar.ts');
const { J2000, MODERN_FROM } = astro;

const LATER = 1;
const EARLIER = 2;
const TERM_TABLE_FROM = 2322147.76 - 7;
const TERM_STEP = 365.2422 / 24;
const MOON_TABLE_FROM = 1947168 - 14;
const LUNATION = 29.5306;
const TERM_ENTRIES = 7567;
const MOON_ENTRIES = 16598;

const noon = (y, m, d) => Solar.fromYmd(y, m, d).getNoonJulianDay();
/** The UTC+8 day number of midnight at the start of a date. */
const midnight = (y, m, d) => noon(y, m, d) - J2000 - 0.5;
const dayText = (day) => Solar.fromJulianDay(day + J2000).toYmd();
const timeText = (d) => Solar.fromJulianDay(d + J2000).toYmdHms();

/** Beijing local mean time (116°25′ E) is 14 min 20 s behind UTC+8. */
const BEIJING = (14 * 60 + 20) / 86400;
const DERIVED_FROM = midnight(1900, 1, 1);
const MERIDIAN_120_FROM = midnight(1929, 1, 1);
const MODERN = MODERN_FROM - J2000;

/** The clock of the calendar in use at a UTC+8 moment, as an offset from UTC+8 in days. */
const clockOffset = (d) => (d < MERIDIAN_120_FROM ? -BEIJING : 0);

// The corrections known for the years the ephemeris cannot reproduce, each named
// by the first day of its step.
const KNOWN_TERM = [
  [[1805, 8, 15], LATER],
  [[1807, 1, 30], EARLIER],
  [[1809, 11, 14], LATER],
];
const KNOWN_MOON = [
  [[1802, 7, 16], EARLIER],
  [[1804, 7, 23], EARLIER],
  [[1815, 5, 24], EARLIER],
  [[1825, 3, 5], LATER],
];
// What the derivation must give for the 1950s.
const CHECK_TERM = [
  [[1950, 4, 15], EARLIER],
  [[1951, 12, 15], LATER],
];
const CHECK_MOON = [
  [[1954, 1, 20], EARLIER],
  [[1957, 2, 15], LATER],
];

/** The entry whose step a date opens; rounding keeps a date a day off on the same step. */
const stepOf = ([y, m, d], from, step) => Math.round((noon(y, m, d) - from) / step);

/**
 * The entries of 1900-1959 for one kind of event: for each event whose
 * low-precision moment falls in those years, its day by the precise method on the
 * clock of the time against its low-precision day.
 */
function derive({ first, step, low, precise, index }) {
  const entries = new Map();
  const close = [];
  for (let w = first; ; w += step) {
    const rough = low(w);
    if (rough >= MODERN) break;
    if (rough < DERIVED_FROM) continue;
    const exact = precise(w);
    const local = exact + clockOffset(exact);
    const day = Math.floor(local + 0.5);
    const lowDay = Math.floor(rough + 0.5);
    const fromMidnight = (local + 0.5 - Math.round(local + 0.5)) * 86400;
    if (Math.abs(fromMidnight) < 120) close.push({ at: timeText(exact), seconds: fromMidnight, day: dayText(day) });
    if (Math.abs(day - lowDay) > 1) throw new Error(`${timeText(exact)}: the low-precision day is ${lowDay - day} days off`);
    if (day !== lowDay) {
      entries.set(index(rough), {
        value: day > lowDay ? LATER : EARLIER,
        at: timeText(exact),
        day: dayText(day),
        lowDay: dayText(lowDay),
      });
    }
  }
  return { entries, close };
}

const terms = derive({
  first: astro.termLongitudeNear(DERIVED_FROM + J2000 - 20),
  step: Math.PI / 12,
  low: astro.termInstantLow,
  precise: astro.termInstant,
  index: astro.termCorrectionIndex,
});
const moons = derive({
  first: astro.newMoonDifferenceNear(DERIVED_FROM + J2000 - 40),
  step: 2 * Math.PI,
  low: astro.newMoonInstantLow,
  precise: astro.newMoonInstant,
  index: astro.moonCorrectionIndex,
});

function table(kind, derived, known, check, from, step) {
  for (const [date, value] of check) {
    const got = derived.entries.get(stepOf(date, from, step));
    if (got?.value !== value) {
      throw new Error(`the ${kind} correction near ${date.join('-')} is not derived: the clock rule does not hold`);
    }
  }
  const out = new Map([...derived.entries].map(([i, e]) => [i, e.value]));
  for (const [date, value] of known) out.set(stepOf(date, from, step), value);
  return new Map([...out].sort((a, b) => a[0] - b[0]));
}

const termTable = table('term', terms, KNOWN_TERM, CHECK_TERM, TERM_TABLE_FROM, TERM_STEP);
const moonTable = table('new-moon', moons, KNOWN_MOON, CHECK_MOON, MOON_TABLE_FROM, LUNATION);

function render(name, title, entries, count, unit) {
  const rows = [...entries].map(([i, v]) => `  ${i}: ${v},\n`).join('');
  return (
    `/** ${title}: entry index -> 1 (one day later) or 2 (one day earlier); ${count} entries of one\n` +
    ` * ${unit} each, absent entries are 0. */\n` +
    `export const ${name}: Readonly<Record<number, 1 | 2>> = {\n${rows}};\n`
  );
}

const text =
  '// Generated by tools/lunar-corrections/generate.mjs; do not edit by hand.\n' +
  '// Day corrections of the low-precision term and new-moon days before 1960, so that\n' +
  '// they give the days of the calendar in use: for 1900-1959 where the precise method\n' +
  '// on the clock of the time (Beijing local mean time before 1929, UTC+8 from then)\n' +
  '// puts the day elsewhere, before 1900 the known corrections (see the generator).\n\n' +
  render('TERM_CORRECTIONS', 'Term corrections', termTable, TERM_ENTRIES, 'term step (365.2422/24 days) from Julian day 2322147.76 - 7') +
  '\n' +
  render('MOON_CORRECTIONS', 'New-moon corrections', moonTable, MOON_ENTRIES, 'lunation (29.5306 days) from Julian day 1947168 - 14');

mkdirSync(dirname(target), { recursive: true });
// Written beside the target and renamed, so a failed run never leaves half a file.
writeFileSync(`${target}.tmp`, text);
renameSync(`${target}.tmp`, target);

const list = (kind, derived) => {
  for (const [i, e] of derived.entries) {
    console.log(`  ${kind} ${e.at} (UTC+8): entry ${i}, ${e.value === LATER ? 'later' : 'earlier'}, ${e.lowDay} -> ${e.day}`);
  }
  for (const c of derived.close) {
    console.log(`  ${kind} ${c.at} (UTC+8) lies ${c.seconds.toFixed(0)} s from midnight on the clock of the time (${c.day})`);
  }
};
console.log(`wrote ${target.slice(root.length)}: ${termTable.size} term and ${moonTable.size} new-moon corrections`);
console.log('derived for 1900-1959:');
list('term', terms);
list('new moon', moons);
