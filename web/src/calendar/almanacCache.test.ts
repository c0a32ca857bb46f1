import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { buildDayAlmanac, buildHourAlmanacs, noonDate } from '../engine/almanac';
import { dayAlmanacOf, hourAlmanacsOf, monthGridOf, onePerScript, warmUp } from './almanacCache';
import { buildMonthGrid } from './monthGrid';

beforeAll(() => {
  vi.useFakeTimers({ toFake: ['Date'], now: new Date(2026, 11, 17, 9, 30) });
});
afterAll(() => {
  vi.useRealTimers();
});

describe('the almanac kept for the calendar workspace', () => {
  it('answers what the engine builds, and the same object again', () => {
    const grid = monthGridOf(2026, 11, 'buddhist');
    expect(grid).toEqual(buildMonthGrid(2026, 11, 'buddhist'));
    expect(monthGridOf(2026, 11, 'buddhist')).toBe(grid);
    expect(monthGridOf(2026, 11, 'taoist')).not.toBe(grid);
    const day = noonDate(2026, 11, 17);
    expect(dayAlmanacOf(day)).toEqual(buildDayAlmanac(day));
    expect(dayAlmanacOf(noonDate(2026, 11, 17))).toBe(dayAlmanacOf(day));
    expect(hourAlmanacsOf(day)).toEqual(buildHourAlmanacs(day));
  });

  it('marks today anew once the day has changed', () => {
    const before = monthGridOf(2026, 11, 'ganzhi');
    expect(before.find((c) => c.isToday)?.dateKey).toBe('2026-12-17');
    vi.setSystemTime(new Date(2026, 11, 18, 9, 30));
    expect(monthGridOf(2026, 11, 'ganzhi').find((c) => c.isToday)?.dateKey).toBe('2026-12-18');
    vi.setSystemTime(new Date(2026, 11, 17, 9, 30));
  });

  it('warms up what the first screen shows: running the steps leaves today built', () => {
    for (const step of warmUp('en')) step();
    const today = noonDate(2026, 11, 17);
    expect(dayAlmanacOf(today)).toBe(dayAlmanacOf(noonDate(2026, 11, 17)));
    // An unknown language still warms the almanac and skips the date formats.
    expect(() => warmUp('xx').forEach((step) => step())).not.toThrow();
  });
});

describe('the characters the font warm-up lays out', () => {
  it.each([
    ['ideographs of many blocks are one sample', '甲子丙寅龍鳳宜忌', '甲'],
    ['Hangul syllables of many blocks are one sample', '갑자병인흉길', '갑'],
    ['other scripts keep one per block of 256', 'Aé€กขあア', 'A€กあ'],
    ['extension A and full-width forms stand apart', '㐀甲ＡＢ', '㐀甲Ａ'],
  ])('%s', (_label, text, sample) => {
    expect(onePerScript(text)).toBe(sample);
  });
});
