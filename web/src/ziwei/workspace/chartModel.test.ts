import { afterEach, describe, expect, it } from 'vitest';
import { config } from '../../engine/ziwei';
import { STAR_READINGS, localPalaceReference } from '../readings';
import {
  activePeriod,
  activeStem,
  buildZiweiChart,
  layerPalaceName,
  palaceReadingKey,
  parseZiweiAnalysisDate,
  parseZiweiBirthText,
  selectedPalace,
  starBadge,
  ziweiTimeIndex,
  type ChartInput,
  type ZiweiChart,
} from './chartModel';

afterEach(() => config({ dayDivide: 'forward' }));

// The worked birth of the engine's fixture: 1984-02-02 00:30, male (甲子年正月初一, 早子时).
const WORKED: ChartInput = {
  birthWallTime: '1984-02-02T00:30',
  gender: '男',
  isUnknownTime: false,
  dayDivide: 'forward',
  analysisDate: '2060-06-15',
};

function chartOf(input: Partial<ChartInput> = {}): ZiweiChart {
  const outcome = buildZiweiChart({ ...WORKED, ...input });
  if (!outcome.chart) throw new Error(`no chart: ${outcome.reason}`);
  return outcome.chart;
}

const where = (chart: ZiweiChart, star: string) =>
  chart.palaces.find((p) => p.majorStars.some((s) => s.name === star))?.earthlyBranch;

describe('birth text', () => {
  it.each([
    ['1990-01-05 23:40', { year: 1990, month: 1, day: 5, hour: 23 }],
    ['1990-01-05T00:10', { year: 1990, month: 1, day: 5, hour: 0 }],
    [' 2099-12-31T22:59:59.123 ', { year: 2099, month: 12, day: 31, hour: 22 }],
    ['1900-01-01 01:00:00', { year: 1900, month: 1, day: 1, hour: 1 }],
    ['2024-02-29 12:00', { year: 2024, month: 2, day: 29, hour: 12 }],
  ])('reads %j', (text, birth) => {
    expect(parseZiweiBirthText(text)).toEqual(birth);
  });

  it.each(['1899-12-31 12:00', '2100-01-01 12:00', '2023-02-29 12:00', '1990-01-05 24:00', '1990-01-05 12:60',
    '1990-1-5 12:00', '1990-01-05', '1990-00-05 12:00', '1990-01-05 12:00:00.1234', ''])(
    'refuses %j',
    (text) => {
      expect(() => parseZiweiBirthText(text)).toThrow('INVALID_ZIWEI_BIRTH_DATE');
    },
  );

  it.each([
    [23, 12],
    [0, 0],
    [1, 1],
    [22, 11],
  ])('gives hour %i time index %i', (hour, index) => {
    expect(ziweiTimeIndex(hour)).toBe(index);
  });

  it.each([24, -1, 1.5, Number.NaN])('refuses hour %s', (hour) => {
    expect(() => ziweiTimeIndex(hour)).toThrow('INVALID_ZIWEI_HOUR');
  });

  it.each(['2060-02-30', '2060-2-3', '', '2060-02-03T12:00'])('refuses the analysis date %j', (text) => {
    expect(() => parseZiweiAnalysisDate(text)).toThrow('INVALID_ZIWEI_ANALYSIS_DATE');
  });

  it('reads the analysis date at local noon', () => {
    expect(parseZiweiAnalysisDate('2060-06-15')).toEqual(new Date(2060, 5, 15, 12));
  });
});

describe('buildZiweiChart', () => {
  it('places the worked birth as the engine fixture holds', () => {
    const chart = chartOf();
    expect([where(chart, '紫微'), where(chart, '廉贞'), where(chart, '破军'), where(chart, '太阳')]).toEqual([
      '酉', '丑', '巳', '午',
    ]);
    expect(chart.earthlyBranchOfSoulPalace).toBe('寅');
    expect(chart.fiveElementsClass).toBe('火六局');
    expect(chart.chineseDate).toBe('甲子 丙寅 丙寅 戊子');
  });

  it('writes 仆役 as 交友 in the natal and the period names', () => {
    const chart = chartOf();
    const names = [
      ...chart.palaces.map((p) => p.name),
      ...chart.horoscope.decadal.palaceNames,
      ...chart.horoscope.yearly.palaceNames,
      ...chart.horoscope.monthly.palaceNames,
    ];
    expect(names).not.toContain('仆役');
    expect(names.filter((n) => n === '交友')).toHaveLength(4);
  });

  it('keeps stars plain: no empty brightness or transformation, a scope and a type', () => {
    const chart = chartOf();
    const lucun = chart.palaces.flatMap((p) => p.minorStars).find((s) => s.name === '禄存');
    expect(lucun).toEqual({ name: '禄存', scope: 'origin', type: 'lucun' });
    const lianzhen = chart.palaces.flatMap((p) => p.majorStars).find((s) => s.name === '廉贞');
    expect(lianzhen).toMatchObject({ brightness: '利', mutagen: '禄' });
    expect(chart.palaces.find((p) => p.earthlyBranch === '寅')?.decadal).toMatchObject({ min: 6, max: 15 });
  });

  it.each([
    ['1899-12-31T12:00'],
    ['2100-01-01T12:00'],
    ['2023-02-29T12:00'],
    ['1990-01-05T24:00'],
    [''],
  ])('answers the invalid view for the birth %j', (birthWallTime) => {
    expect(buildZiweiChart({ ...WORKED, birthWallTime })).toEqual({ chart: null, reason: 'invalid' });
  });

  it('answers the unknown-hour view before looking at the birth', () => {
    expect(buildZiweiChart({ ...WORKED, isUnknownTime: true, birthWallTime: '' })).toEqual({
      chart: null,
      reason: 'unknownHour',
    });
  });

  it('moves a 23:30 birth to the next day only under "forward"', () => {
    const birth = { birthWallTime: '1984-03-02T23:30' };
    const majors = (c: ZiweiChart) => c.palaces.map((p) => p.majorStars.map((s) => s.name).join());
    const forward = chartOf({ ...birth, dayDivide: 'forward' });
    const current = chartOf({ ...birth, dayDivide: 'current' });
    expect(majors(forward)).not.toEqual(majors(current));
    // 1984-03-02 is 正月三十; "current" keeps it, "forward" counts it as 二月初一's 子 hour.
    expect(current.time).toBe('晚子时');
    expect(current.lunarDate).toBe('一九八四年正月三十');
  });
});

describe('layers', () => {
  it('selects the soul palace in the natal layer and the period 命宫 in the others', () => {
    const chart = chartOf();
    // 2060 is a 庚辰 year; nominal age 77 falls in the 76–85 decade on 酉; the
    // monthly 命宫 is found by the period's index, not its own branch.
    expect(selectedPalace(chart, 'natal', '').earthlyBranch).toBe('寅');
    expect(selectedPalace(chart, 'yearly', '').earthlyBranch).toBe('辰');
    expect(selectedPalace(chart, 'decadal', '').earthlyBranch).toBe('酉');
    const monthly = chart.horoscope.monthly;
    expect(selectedPalace(chart, 'monthly', '').index).toBe(monthly.index);
    expect(selectedPalace(chart, 'yearly', '午').earthlyBranch).toBe('午');
  });

  it('takes the active stem from the period, else the natal year', () => {
    const chart = chartOf();
    expect(activeStem(chart, 'natal')).toBe('甲');
    expect(activeStem(chart, 'yearly')).toBe('庚');
    expect(activeStem(chart, 'decadal')).toBe('癸');
    expect(activePeriod(chart, 'natal')).toBeNull();
  });

  it('shows the period transformation in a period layer and the natal one in the natal layer', () => {
    const chart = chartOf();
    const star = (name: string) => chart.palaces.flatMap((p) => p.majorStars).find((s) => s.name === name)!;
    const decade = activePeriod(chart, 'decadal');
    // 癸 decade: 破军 禄 (natal 权), 巨门 权, 太阴 科, 贪狼 忌; 廉贞 carries only its natal 禄.
    expect(starBadge(star('破军'), decade)).toBe('禄');
    expect(starBadge(star('破军'), null)).toBe('权');
    expect(starBadge(star('廉贞'), decade)).toBeUndefined();
    expect(starBadge(star('廉贞'), null)).toBe('禄');
    expect(starBadge(star('贪狼'), decade)).toBe('忌');
  });

  it('keeps a date without a decade usable, marked unavailable', () => {
    const chart = chartOf({ analysisDate: '1980-06-01' });
    const decade = activePeriod(chart, 'decadal')!;
    expect(decade).toMatchObject({ available: false, name: '无大限', earthlyBranch: '寅' });
    expect(decade.stars.every((list) => list.length === 0)).toBe(true);
    expect(selectedPalace(chart, 'decadal', '').earthlyBranch).toBe('寅');
    expect(chart.horoscope.yearly.available).toBe(true);
  });

  it('reads the local reference of a natal palace under its name in the year', () => {
    const chart = chartOf();
    const year = activePeriod(chart, 'yearly');
    // The 庚辰 year's 命宫 is on 辰, so its 财帛 is on 子, the natal 夫妻 palace holding 天梁.
    const palace = chart.palaces.find((p) => p.earthlyBranch === '子')!;
    expect([palace.name, layerPalaceName(palace, year)]).toEqual(['夫妻', '财帛']);
    expect(localPalaceReference(layerPalaceName(palace, year), palace.majorStars.map((s) => s.name))).toBe(
      `天梁\n${STAR_READINGS.天梁.wealth}`,
    );
  });
});

describe('reading inputs', () => {
  it('keys readings by record, language, day divide and palace', () => {
    expect(palaceReadingKey('7', 'zh-Hans', 'forward', '财帛')).toBe('7:zh-Hans:forward:财帛');
  });
});
