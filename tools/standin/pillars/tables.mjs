// What the stand-in needs of the front end's calendar engine to fill in the
// four pillars of a record saved without them, written from the engine itself
// so that the two cannot disagree: for every year the engine charts, the
// instants of the jie its month and year pillars change at (exactly as the
// engine compares them, UTC+8 wall clocks to the second), and the equation of
// time of its true solar time. The C++ side keeps only the plain arithmetic of
// days, stems and branches.
//
// Also the births the stand-in's pillars are tested on, each with the pillars
// the front end gives the same record.
//
// Pure functions of the modules they are handed; generate.mjs writes their
// output, and a front-end test checks that the committed files are current.

/** Seconds since 1970 of a text "YYYY-MM-DD HH:MM:SS" read as UTC. */
function seconds(ymdHms) {
  const m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/.exec(ymdHms);
  if (m === null) throw new Error(`unexpected term instant ${ymdHms}`);
  const [y, mo, d, h, mi, s] = m.slice(1).map(Number);
  const date = new Date(0);
  date.setUTCFullYear(y, mo - 1, d);
  date.setUTCHours(h, mi, s, 0);
  return date.getTime() / 1000;
}

/**
 * The C++ include file: `kJieFirstYear`, `kJieLastYear`, `kJieSeconds` (per year,
 * the 16 jie of its term table from 大雪 of the year before to 惊蛰 of the year
 * after, in seconds of the UTC+8 wall clock read as UTC) and
 * `kEquationOfTimeMinutes` (by day of the year, 1 to 366).
 */
export function termTableSource(calendar) {
  const { LunarYear, SUPPORTED_MIN_YEAR, SUPPORTED_MAX_YEAR, equationOfTimeMinutes } = calendar;
  const rows = [];
  for (let year = SUPPORTED_MIN_YEAR; year <= SUPPORTED_MAX_YEAR; year++) {
    const entries = LunarYear.fromYear(year).termEntries();
    const jie = entries.filter((_, i) => i % 2 === 0);
    if (jie.length !== 16 || !jie.every((e) => e.jie)) throw new Error(`the term table of ${year} has moved`);
    rows.push(`    {${jie.map((e) => seconds(e.ymdHms)).join(', ')}},  // ${year}`);
  }
  const eot = [];
  for (let day = 1; day <= 366; day++) eot.push(String(equationOfTimeMinutes(day)));
  const lines = [];
  for (let i = 0; i < eot.length; i += 6) lines.push(`    ${eot.slice(i, i + 6).join(', ')},`);
  return `// Written by tools/standin/pillars/generate.mjs from the front end's calendar
// engine; do not edit. A front-end test fails while it is not current.
#pragma once

#include <array>
#include <cstdint>

namespace standin::calendar_tables {

inline constexpr int kJieFirstYear = ${SUPPORTED_MIN_YEAR};
inline constexpr int kJieLastYear = ${SUPPORTED_MAX_YEAR};

// Per Gregorian year: the jie of its term table (大雪 of the year before,
// 小寒, 立春 … 大雪, then 小寒, 立春 and 惊蛰 of the year after), each the
// UTC+8 wall clock of its instant to the second, as seconds since 1970-01-01
// 00:00:00 of that clock.
inline constexpr std::array<std::array<std::int64_t, 16>, ${rows.length}> kJieSeconds = {{
${rows.join('\n')}
}};

// The equation of time of true solar time in minutes, by day of the year.
inline constexpr std::array<double, 366> kEquationOfTimeMinutes = {
${lines.join('\n')}
};

}  // namespace standin::calendar_tables
`;
}

// The births of the test: each a record as the record editor builds it (the
// wall clock at the birthplace, its zone and longitude, the chart options),
// chosen where the pillars are easy to get wrong.
const CASES = [
  { name: 'one minute before 立春 2024 (16:27:07): still 癸卯, 丑 month', local: '2024-02-04T16:27' },
  { name: 'the minute after 立春 2024: 甲辰, 寅 month', local: '2024-02-04T16:28' },
  {
    name: 'seconds of the birth time play no part: 16:27:50 is still before 立春',
    local: '2024-02-04T16:27',
    birthSeconds: 50,
  },
  { name: 'late Zi 23:30 keeps the day, takes the next day\'s 子 stem', local: '2023-12-31T23:30' },
  {
    name: '立春 1984 falls at 23:18:39 on the late Zi hour: 23:18 is still 癸亥 乙丑',
    local: '1984-02-04T23:18',
  },
  { name: 'the reverse lookup offers 立春 1984 at 23:19: 甲子 丙寅 戊辰 甲子', local: '1984-02-04T23:19' },
  { name: 'just after midnight', local: '2024-01-01T00:30' },
  {
    name: 'true solar time at Urumqi moves 13:05 back into 巳',
    local: '2023-06-10T13:05',
    longitude: '87.6',
    latitude: '43.8',
    isSolarTime: true,
  },
  {
    name: 'true solar time in Shanghai in November moves 08:50 into 巳',
    local: '2023-11-03T08:50',
    longitude: '121.47',
    latitude: '31.23',
    isSolarTime: true,
  },
  {
    name: 'true solar time across midnight and a day in Kashgar',
    local: '2024-03-01T00:40',
    longitude: '75.99',
    latitude: '39.47',
    isSolarTime: true,
  },
  { name: 'daylight saving in China 1988 takes 00:30 back to the day before', local: '1988-07-15T00:30', isDST: true },
  {
    name: 'daylight saving in New York moves 07:30 into 卯',
    local: '2024-07-01T07:30',
    zone: 'America/New_York',
    longitude: '-74.01',
    latitude: '40.71',
    isDST: true,
  },
  {
    name: 'southern and western: Buenos Aires on true solar time',
    local: '2010-06-15T13:10',
    zone: 'America/Argentina/Buenos_Aires',
    longitude: '-58.38',
    latitude: '-34.6',
    isSolarTime: true,
  },
  {
    name: 'western: Los Angeles on true solar time',
    local: '1999-12-31T23:50',
    zone: 'America/Los_Angeles',
    longitude: '-118.24',
    latitude: '34.05',
    isSolarTime: true,
  },
  { name: 'far east: Kiritimati (+14) on new year\'s day', local: '2024-01-01T03:00', zone: 'Pacific/Kiritimati' },
  { name: 'far west: Pago Pago (-11)', local: '2023-12-31T22:00', zone: 'Pacific/Pago_Pago', longitude: '-170.7' },
  {
    name: 'Kathmandu (+05:45) on true solar time',
    local: '2015-04-25T11:56',
    zone: 'Asia/Kathmandu',
    longitude: '85.32',
    latitude: '27.7',
    isSolarTime: true,
  },
  { name: 'Sydney in its summer time, entered as civil time', local: '2020-01-15T12:00', zone: 'Australia/Sydney' },
  { name: 'unknown hour: the pillars of the stored time', local: '1990-05-01T00:00', isUnknownTime: true },
  { name: 'the first supported year', local: '1800-02-05T06:00' },
  { name: 'the last supported year', local: '2200-12-31T22:59' },
  { name: 'before the supported years: nothing to fill in', local: '1799-12-31T12:00' },
];

/**
 * The jie of the supported years whose instant falls on a whole minute: a
 * birth at that minute is already in the new month, one a minute earlier not.
 */
function wholeMinuteJie(calendar) {
  const { LunarYear, SUPPORTED_MIN_YEAR, SUPPORTED_MAX_YEAR } = calendar;
  for (let year = SUPPORTED_MIN_YEAR; year <= SUPPORTED_MAX_YEAR; year++) {
    const entries = LunarYear.fromYear(year).termEntries();
    for (let i = 2; i <= 24; i += 2) {
      const e = entries[i];
      if (e.ymdHms.endsWith(':00') && e.ymdHms.slice(0, 4) === String(year)) return e;
    }
  }
  throw new Error('no jie on a whole minute');
}

/**
 * The fixture: every case as the save body the record editor sends (pillars
 * empty, for the server to fill in) with the pillars the front end's chart
 * gives that record under the default settings.
 */
export function pillarFixture(calendar, records) {
  const { applyChartSettings, eightCharOfRecord, shiftWallClock } = calendar;
  const { buildRecordMutationInput, toBaziChartRecord } = records;
  const jie = wholeMinuteJie(calendar);
  const at = jie.ymdHms.slice(0, 16).replace(' ', 'T');
  const cases = [
    ...CASES,
    { name: `${jie.name} on the whole minute ${at}: the new month begins`, local: at },
    { name: `one minute before ${jie.name} ${at}`, local: shiftWallClock(at, -1) },
  ];
  return cases.map((c, i) => {
    const form = {
      bazi: '',
      birthLatitude: c.latitude ?? '30',
      birthLocal: c.local,
      birthLocation: '',
      birthLongitude: c.longitude ?? '120',
      birthTimezone: c.zone ?? 'Asia/Shanghai',
      category: 'case',
      gender: i % 2 === 0 ? 'male' : 'female',
      isDST: c.isDST ?? false,
      isSolarTime: c.isSolarTime ?? false,
      isUnknownTime: c.isUnknownTime ?? false,
      name: `case ${i + 1}`,
      note: '',
    };
    const built = buildRecordMutationInput(`pillars-case-${i + 1}`, form);
    if (!built.ok) throw new Error(`${c.name}: the editor refuses it (${built.error})`);
    const input = { ...built.value };
    if (c.birthSeconds !== undefined) {
      const s = String(c.birthSeconds).padStart(2, '0');
      input.birthTime = `${input.birthTime.slice(0, 17)}${s}${input.birthTime.slice(19)}`;
      input.solarTime = input.birthTime;
    }
    // The chart of the stored record: the one the chart view draws, and for a
    // record of unknown hour the pillars of the stored time, whose hour the
    // chart hides.
    const record = toBaziChartRecord({ ...input, isDefault: false, serverId: 1, tags: [] });
    const settings = { lateZiSect: false, forceSouthHemisphere: false };
    let pillars = '';
    if (input.isUnknownTime) {
      try {
        pillars = eightCharOfRecord(record, false)?.toString().replace(/\s/g, '') ?? '';
      } catch {
        pillars = '';
      }
    } else {
      pillars = applyChartSettings(record, settings).bazi;
    }
    return { name: c.name, input, pillars };
  });
}
