// The festival and observance tables as data: their sizes, their keys and the
// rows that the calendar's users know by heart.

import { describe, expect, it } from 'vitest';
import { FESTIVAL as BUDDHIST, OTHER_FESTIVAL as BUDDHIST_OTHER } from './buddhist';
import { SOLAR_OTHER_FESTIVAL } from './festivals';
import { FESTIVAL as TAOIST } from './taoist';

type Table = Readonly<Record<string, readonly { toString(): string }[]>>;

const names = (table: Table): string[][] => Object.values(table).map((list) => list.map(String));
const entryCount = (table: Table): number => names(table).reduce((sum, list) => sum + list.length, 0);

/** Whether a month-day key names a day of that calendar (a solar key a day of a leap year). */
function isMonthDay(key: string, solar: boolean): boolean {
  const match = /^(\d{1,2})-(\d{1,2})$/.exec(key);
  if (!match) return false;
  const [month, day] = [Number(match[1]), Number(match[2])];
  if (month < 1 || month > 12 || day < 1) return false;
  if (!solar) return day <= 30;
  return day <= new Date(Date.UTC(2024, month, 0)).getUTCDate();
}

describe.each([
  { table: 'solar commemoration days', data: SOLAR_OTHER_FESTIVAL as Table, solar: true, days: 137, entries: 158 },
  { table: 'Buddhist observances', data: BUDDHIST as Table, solar: false, days: 219, entries: 358 },
  { table: 'Taoist feasts', data: TAOIST as Table, solar: false, days: 96, entries: 119 },
])('the table of $table', ({ data, solar, days, entries }) => {
  it(`holds ${entries} entries on ${days} days`, () => {
    expect(Object.keys(data)).toHaveLength(days);
    expect(entryCount(data)).toBe(entries);
  });

  it('is keyed by real month-days, with named entries and no name twice on a day', () => {
    expect(Object.keys(data).filter((key) => !isMonthDay(key, solar))).toEqual([]);
    for (const list of names(data)) {
      expect(list.length).toBeGreaterThan(0);
      expect(list.filter((name) => name.trim() === '' || name !== name.trim())).toEqual([]);
      expect(new Set(list).size).toBe(list.length);
    }
  });
});

describe('the solar commemoration days', () => {
  it('give one to three names a day, the well-known ones included', () => {
    for (const list of names(SOLAR_OTHER_FESTIVAL)) expect(list.length).toBeLessThanOrEqual(3);
    expect(SOLAR_OTHER_FESTIVAL['2-2']).toContain('世界湿地日');
    expect(SOLAR_OTHER_FESTIVAL['3-22']).toContain('世界水日');
    expect(SOLAR_OTHER_FESTIVAL['4-23']).toContain('世界读书日');
    expect(SOLAR_OTHER_FESTIVAL['6-5']).toContain('世界环境日');
    expect(SOLAR_OTHER_FESTIVAL['12-1']).toContain('世界艾滋病日');
  });
});

describe('the Buddhist observances', () => {
  const datesOf = (name: string): string[] =>
    Object.entries(BUDDHIST)
      .filter(([, list]) => list.some((f) => f.getName() === name))
      .map(([key]) => key);

  it('keep the Four Heavenly Kings on six days of every month and 杨公忌 on its thirteen dates', () => {
    expect(datesOf('四天王巡行')).toHaveLength(72);
    expect(datesOf('杨公忌').sort()).toEqual(
      ['1-13', '2-11', '3-9', '4-7', '5-5', '6-3', '7-1', '7-29', '8-27', '9-25', '10-23', '11-21', '12-19'].sort(),
    );
  });

  it('bring the Three Yuan down on the eve, the day and the morrow of each Yuan', () => {
    expect(datesOf('三元降').sort()).toEqual(
      ['1-14', '1-15', '1-16', '7-14', '7-15', '7-16', '10-14', '10-15', '10-16'].sort(),
    );
  });

  it('keep the Dipper from the first to the ninth of the ninth month', () => {
    expect(datesOf('北斗九星降世').sort()).toEqual(['9-1', '9-2', '9-3', '9-4', '9-5', '9-6', '9-7', '9-8', '9-9'].sort());
  });

  it('keep thirty feasts of buddhas and bodhisattvas apart, one a day', () => {
    expect(Object.keys(BUDDHIST_OTHER)).toHaveLength(30);
    for (const list of Object.values(BUDDHIST_OTHER)) expect(list).toHaveLength(1);
  });
});

describe('the Taoist feasts', () => {
  it('hold the telling rows', () => {
    const at = (key: string) => (TAOIST[key] ?? []).map((f) => f.getName());
    expect(at('1-1')).toContain('天腊之辰');
    expect(at('1-9')).toContain('玉皇上帝圣诞');
    expect(at('7-15')).toContain('中元地官大帝圣诞');
    expect(at('10-15')).toEqual(['下元水官大帝圣诞', '建生大会']);
    expect(at('12-8')).toContain('王侯腊之辰');
  });
});
