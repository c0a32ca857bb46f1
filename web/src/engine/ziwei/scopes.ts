// The decadal, yearly and monthly scopes of a natal chart for a target date.
// Everything is read back from the finished chart, so a chart kept by the
// workspace can be asked about any number of dates.

import { getPalaceNames, lunarDateText, monthPillar } from './natal';
import {
  BRANCHES,
  CHILDHOOD_PALACES,
  KUI_BY_STEM,
  LUCUN_BY_STEM,
  NIANJIE_BY_BRANCH,
  PALACE_MAO,
  SCOPE_CHANG_BY_STEM,
  SCOPE_QU_BY_STEM,
  STEMS,
  TIANMA_BY_TRIAD,
  YUE_BY_STEM,
  fixIndex,
  getMutagensByHeavenlyStem,
  palaceOfBranch,
  triadOf,
} from './tables';
import type { Astrolabe, Horoscope, HoroscopeItem, Palace, Star, StarScope, StarType, TargetInput } from './types';

/** Name of the decadal scope for a date outside every decade and the childhood limit. */
export const NO_DECADE = '无大限';

const PREFIX: Record<Exclude<StarScope, 'origin'>, string> = { decadal: '运', yearly: '流', monthly: '月' };

function indexOf(list: readonly string[], text: string): number {
  const i = list.indexOf(text);
  if (i < 0) throw new Error(`unknown stem or branch in chart: ${text}`);
  return i;
}

/** The moving stars of a scope by palace index. */
export function getHoroscopeStar(stem: string, branch: string, scope: Exclude<StarScope, 'origin'>): Star[][] {
  const s = indexOf(STEMS, stem);
  const b = indexOf(BRANCHES, branch);
  const lists: Star[][] = Array.from({ length: 12 }, () => []);
  const pre = PREFIX[scope];
  const lu = LUCUN_BY_STEM[s]!;
  const luan = PALACE_MAO - b;
  const place: [string, StarType, number][] = [];
  if (scope === 'yearly') place.push(['年解', 'helper', NIANJIE_BY_BRANCH[b]!]);
  place.push(
    [`${pre}魁`, 'soft', KUI_BY_STEM[s]!],
    [`${pre}钺`, 'soft', YUE_BY_STEM[s]!],
    [`${pre}昌`, 'soft', SCOPE_CHANG_BY_STEM[s]!],
    [`${pre}曲`, 'soft', SCOPE_QU_BY_STEM[s]!],
    [`${pre}禄`, 'lucun', lu],
    [`${pre}羊`, 'tough', lu + 1],
    [`${pre}陀`, 'tough', lu - 1],
    [`${pre}马`, 'tianma', TIANMA_BY_TRIAD[triadOf(b)]!],
    [`${pre}鸾`, 'flower', luan],
    [`${pre}喜`, 'flower', luan + 6],
  );
  for (const [name, type, at] of place) {
    lists[fixIndex(at)]!.push({ name, type, scope, brightness: '', mutagen: '' });
  }
  return lists;
}

function item(index: number, name: string, stem: string, branch: string, scope: Exclude<StarScope, 'origin'>): HoroscopeItem {
  return {
    index,
    name,
    heavenlyStem: stem,
    earthlyBranch: branch,
    palaceNames: getPalaceNames(index),
    mutagen: getMutagensByHeavenlyStem(stem),
    stars: getHoroscopeStar(stem, branch, scope),
    available: true,
  };
}

function soulPalace(chart: Astrolabe): Palace {
  const soul = chart.palaces.find((p) => p.name === '命宫');
  if (!soul) throw new Error('chart has no 命宫');
  return soul;
}

/** The decadal scope for a nominal age. */
export function decadalScope(chart: Astrolabe, age: number): HoroscopeItem {
  const inRange = chart.palaces.find((p) => p.decadal.range[0] <= age && age <= p.decadal.range[1]);
  if (inRange) {
    return item(inRange.index, '大限', inRange.decadal.heavenlyStem, inRange.decadal.earthlyBranch, 'decadal');
  }
  if (age >= 1 && age <= 6) {
    const name = CHILDHOOD_PALACES[age - 1]!;
    const palace = chart.palaces.find((p) => p.name === name)!;
    return item(palace.index, '童限', palace.heavenlyStem, palace.earthlyBranch, 'decadal');
  }
  // A date before the birth's lunar year or past the last decade has no decade.
  // The view still needs a whole record to draw, so it gets the natal 命宫 with
  // no moving stars, marked unavailable so it can say so instead of a decade.
  const soul = soulPalace(chart);
  return {
    ...item(soul.index, NO_DECADE, soul.heavenlyStem, soul.earthlyBranch, 'decadal'),
    stars: Array.from({ length: 12 }, () => []),
    available: false,
  };
}

function solarText(t: TargetInput): string {
  return `${t.solar.year}-${t.solar.month}-${t.solar.day}`;
}

/** The scopes of a natal chart for a target date whose lunar date is known. */
export function buildHoroscope(chart: Astrolabe, target: TargetInput): Horoscope {
  const birth = chart.rawDates.lunarDate;
  const hourBranch = indexOf(BRANCHES, chart.rawDates.chineseDate.hourly[1]);
  const { lunar } = target;

  const age = lunar.year - birth.lunarYear + 1;

  const yearStem = fixIndex(lunar.year - 4, 10);
  const yearBranch = fixIndex(lunar.year - 4);
  const yearIndex = palaceOfBranch(yearBranch);
  const yearly = item(yearIndex, '流年', STEMS[yearStem]!, BRANCHES[yearBranch]!, 'yearly');

  // From the yearly 命宫 count back to the birth month, forward by the birth
  // hour to 正月, then forward to the target month; the second half of a leap
  // month stands in the following month's place on both sides.
  const birthShift = birth.isLeap && birth.lunarDay > 15 ? 1 : 0;
  const targetShift = lunar.isLeap && lunar.day > 15 ? 1 : 0;
  const monthIndex = fixIndex(
    yearIndex - (birth.lunarMonth + birthShift) + hourBranch + (lunar.month + targetShift),
  );
  const [mStem, mBranch] = monthPillar(yearStem, lunar.month, lunar.isLeap, lunar.day);
  const monthly = item(monthIndex, '流月', STEMS[mStem]!, BRANCHES[mBranch]!, 'monthly');

  return {
    solarDate: solarText(target),
    lunarDate: lunarDateText(lunar),
    decadal: decadalScope(chart, age),
    yearly,
    monthly,
  };
}
