// Shared fixtures of the engine's tests: births given by their lunar date, so
// the placement rules can be checked without the calendar.

import { buildAstrolabe } from './natal';
import { branchOfPalace, BRANCHES, fixIndex } from './tables';
import type { Astrolabe, NatalInput, Palace, Star } from './types';

/** 1984-02-02, 甲子年正月初一, a 丙寅 day, 男, early 子 hour. */
export const EXAMPLE_BIRTH: NatalInput = {
  solarDate: '1984-2-2',
  solar: { year: 1984, month: 2, day: 2 },
  lunar: { year: 1984, month: 1, isLeap: false, day: 1 },
  lunarMonthDays: 30,
  dayStem: 2,
  dayBranch: 2,
  timeIndex: 0,
  gender: '男',
  fixLeap: true,
  dayDivide: 'forward',
};

type BirthOverrides = Partial<Omit<NatalInput, 'lunar'>> & { lunar?: Partial<NatalInput['lunar']> };

export function birth(overrides: BirthOverrides = {}): NatalInput {
  return {
    ...EXAMPLE_BIRTH,
    ...overrides,
    lunar: { ...EXAMPLE_BIRTH.lunar, ...overrides.lunar },
  };
}

export function chart(overrides: BirthOverrides = {}): Astrolabe {
  return buildAstrolabe(birth(overrides));
}

/** Branch character of a palace index. */
export function branchAt(palace: number): string {
  return BRANCHES[branchOfPalace(fixIndex(palace))]!;
}

/** The palace standing on a branch character. */
export function palaceOn(a: Astrolabe, branch: string): Palace {
  return a.palaces.find((p) => p.earthlyBranch === branch)!;
}

/** Branch of the palace holding a named star (major, minor or adjective), or undefined. */
export function whereIs(a: Astrolabe, name: string): string | undefined {
  const all = (p: Palace): Star[] => [...p.majorStars, ...p.minorStars, ...p.adjectiveStars];
  return a.palaces.find((p) => all(p).some((s) => s.name === name))?.earthlyBranch;
}

/** Star by name anywhere in the chart. */
export function findStar(a: Astrolabe, name: string): Star | undefined {
  for (const p of a.palaces) {
    const s = [...p.majorStars, ...p.minorStars, ...p.adjectiveStars].find((x) => x.name === name);
    if (s) return s;
  }
  return undefined;
}
