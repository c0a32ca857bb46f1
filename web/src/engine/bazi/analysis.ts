// The per-column record of the chart: everything a column shows beyond its own
// stem and branch, computed against a reference stem (the day master, or a
// chosen pivot stem).

import {
  elementOf,
  growthStageOf,
  hiddenStemsOf,
  nayinOf,
  tenGodOf,
  voidBranchesOf,
  type Element,
} from '../ganzhi';
import { shenShaOf } from './shensha';

/** Anything with a stem and a branch: a natal cell, a luck column, an auxiliary pillar. */
export interface PillarLike {
  stem: string;
  branch: string;
}

export interface HiddenStemInfo {
  element: Element;
  stem: string;
  /** Ten god of the hidden stem seen from the reference stem. */
  tenGod: string;
}

export interface PillarAnalysisFields {
  branchElement: Element;
  growth: string;
  hiddenStems: HiddenStemInfo[];
  nayin: string;
  selfSeat: string;
  shenSha: string[];
  timeframe?: string;
  voidBranches: string;
}

/** The input pillar's own fields, with the analysed fields set (replacing any it carried). */
export type PillarAnalysis<P extends PillarLike = PillarLike> = Omit<P, keyof PillarAnalysisFields> &
  PillarAnalysisFields;

export interface AnalysisContext {
  /** The natal chart text (eight characters, year to hour). */
  bazi: string;
  /** 1 year, 2 month, 3 day, 4 hour, 5 and above any other column; 5 when absent. */
  pillarIndex?: number;
  /** Stem whose growth stage on the branch is the self seat; the pillar's own stem when absent. */
  selfSeatStem?: string;
}

export function analyzePillar<P extends PillarLike>(
  referenceStem: string,
  pillar: P,
  timeframe?: string,
  context?: AnalysisContext,
): PillarAnalysis<P> {
  const { stem, branch } = pillar;
  const seatStem = context?.selfSeatStem ?? stem;
  const analysed: PillarAnalysisFields = {
    branchElement: elementOf(branch),
    growth: growthStageOf(referenceStem, branch),
    hiddenStems: hiddenStemsOf(branch).map((h) => ({
      element: elementOf(h),
      stem: h,
      tenGod: tenGodOf(referenceStem, h),
    })),
    nayin: nayinOf(stem + branch),
    selfSeat: growthStageOf(seatStem, branch),
    shenSha: context ? shenShaOf(context.bazi, stem + branch, context.pillarIndex ?? 5) : [],
    voidBranches: voidBranchesOf(stem, branch),
  };
  // Object.assign rather than a spread literal: it is several times faster in V8
  // here, and the luck-cycle views analyse many columns at a time.
  const result: PillarAnalysisFields = Object.assign({}, pillar, analysed);
  // The timeframe belongs to the call, never to the input it was copied from.
  if (timeframe !== undefined) result.timeframe = timeframe;
  else if ('timeframe' in result) delete result.timeframe;
  return result as unknown as PillarAnalysis<P>;
}
