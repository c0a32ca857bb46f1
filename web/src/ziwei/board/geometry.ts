// Where each palace sits on the square board and the lines drawn over it: the
// trine and opposite palaces of the selected palace, the transformations that
// fly out of a palace's stem and those of the active layer's stem. Pure
// arithmetic on the chart snapshot, run on every change of chart, mode,
// selection or layer.
import { getMutagensByHeavenlyStem } from '../../engine/ziwei';

export const BRANCH_ORDER = ['子', '丑', '寅', '卯', '辰', '巳', '午', '未', '申', '酉', '戌', '亥'] as const;

/** Board cells, column and row counted from 1 at the top left; the middle four cells are the centre panel. */
export const ZIWEI_BRANCH_CELLS: Readonly<Record<string, { column: number; row: number }>> = {
  巳: { column: 1, row: 1 },
  午: { column: 2, row: 1 },
  未: { column: 3, row: 1 },
  申: { column: 4, row: 1 },
  酉: { column: 4, row: 2 },
  戌: { column: 4, row: 3 },
  亥: { column: 4, row: 4 },
  子: { column: 3, row: 4 },
  丑: { column: 2, row: 4 },
  寅: { column: 1, row: 4 },
  卯: { column: 1, row: 3 },
  辰: { column: 1, row: 2 },
};

/** Cell centres in the overlay's 0–100 square, y growing downwards. */
export const ZIWEI_CELL_CENTERS: Readonly<Record<string, { x: number; y: number }>> = Object.fromEntries(
  Object.entries(ZIWEI_BRANCH_CELLS).map(([branch, cell]) => [
    branch,
    { x: (cell.column - 0.5) * 25, y: (cell.row - 0.5) * 25 },
  ]),
);

export const ZIWEI_TRINE_GROUPS = ['申子辰', '巳酉丑', '寅午戌', '亥卯未'] as const;

export const FOUR_TRANSFORMATIONS = ['禄', '权', '科', '忌'] as const;
export type Hua = (typeof FOUR_TRANSFORMATIONS)[number];

export const LINE_MODES = ['flyStar', 'sanhe', 'sihua'] as const;
export type LineMode = (typeof LINE_MODES)[number];
export const DEFAULT_LINE_MODE: LineMode = 'sanhe';

export type RelationshipKind = 'trine' | 'opposite' | 'fly-star' | 'self-transformation' | 'transformation';

export interface RelationshipLine {
  from: string;
  to: string;
  kind: RelationshipKind;
  hua?: Hua;
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  labelX?: number;
  labelY?: number;
}

/** What the overlay needs of a chart: the palaces with their stem, branch and stars. */
export interface BoardChart {
  palaces: readonly {
    earthlyBranch: string;
    heavenlyStem: string;
    majorStars: readonly { name: string }[];
    minorStars: readonly { name: string }[];
  }[];
}

export interface StemTransformation {
  branch: string;
  hua: Hua;
  star: string;
}

// 权 and 科 often run between the same two cells; these offsets keep them apart.
const SIHUA_OFFSETS: Readonly<Record<Hua, number>> = { 禄: 0, 权: 2.6, 科: -2.6, 忌: 0 };
const LABEL_FRACTION = 0.16;
const SELF_LABEL_RISE = 7;

export function oppositeBranch(branch: string): string | undefined {
  const i = BRANCH_ORDER.indexOf(branch as (typeof BRANCH_ORDER)[number]);
  return i < 0 ? undefined : BRANCH_ORDER[(i + 6) % 12];
}

function trineGroup(branch: string): string[] | undefined {
  const group = ZIWEI_TRINE_GROUPS.find((g) => [...g].includes(branch));
  return group ? [...group] : undefined;
}

/** The branch's trine group in its written order, then its opposite branch. */
export function trineBranches(branch: string): string[] {
  const group = trineGroup(branch);
  const opposite = oppositeBranch(branch);
  if (!group || opposite === undefined) return [];
  return [...group, opposite];
}

/** Each major and minor star's branch: the first palace, in list order, that holds it. */
export function starBranches(chart: BoardChart): Map<string, string> {
  const out = new Map<string, string>();
  for (const palace of chart.palaces) {
    for (const star of [...palace.majorStars, ...palace.minorStars]) {
      if (!out.has(star.name)) out.set(star.name, palace.earthlyBranch);
    }
  }
  return out;
}

/** The stars a stem transforms, with their branches, in the order 禄 权 科 忌; stars on no palace are left out. */
export function stemTransformations(chart: BoardChart, stem: string): StemTransformation[] {
  const stars = getMutagensByHeavenlyStem(stem);
  const positions = starBranches(chart);
  const out: StemTransformation[] = [];
  FOUR_TRANSFORMATIONS.forEach((hua, i) => {
    const star = stars[i] ?? '';
    const branch = star === '' ? undefined : positions.get(star);
    if (branch !== undefined) out.push({ branch, hua, star });
  });
  return out;
}

export function makeRelationshipLine(
  from: string,
  to: string,
  kind: RelationshipKind,
  hua?: Hua,
  offset = 0,
  labelAtSource = false,
): RelationshipLine | null {
  const a = ZIWEI_CELL_CENTERS[from];
  const b = ZIWEI_CELL_CENTERS[to];
  if (!a || !b) return null;
  let { x: x1, y: y1 } = a;
  let { x: x2, y: y2 } = b;
  if (offset !== 0) {
    const dx = x2 - x1;
    const dy = y2 - y1;
    const length = Math.hypot(dx, dy) || 1;
    const sx = (-dy / length) * offset;
    const sy = (dx / length) * offset;
    x1 += sx;
    y1 += sy;
    x2 += sx;
    y2 += sy;
  }
  const line: RelationshipLine = { from, to, kind, x1, y1, x2, y2 };
  if (hua !== undefined) {
    line.hua = hua;
    if (labelAtSource) {
      line.labelX = x1 + (x2 - x1) * LABEL_FRACTION;
      line.labelY = y1 + (y2 - y1) * LABEL_FRACTION;
    } else {
      line.labelX = x2 + (x1 - x2) * LABEL_FRACTION;
      line.labelY = y2 + (y1 - y2) * LABEL_FRACTION;
    }
  }
  return line;
}

function stemOfBranch(chart: BoardChart, branch: string): string | undefined {
  const stem = chart.palaces.find((p) => p.earthlyBranch === branch)?.heavenlyStem;
  return stem === undefined || stem === '' ? undefined : stem;
}

function present(lines: (RelationshipLine | null)[]): RelationshipLine[] {
  return lines.filter((line): line is RelationshipLine => line !== null);
}

export function relationshipLines(
  chart: BoardChart,
  mode: LineMode,
  selected: string,
  activeStem: string,
): RelationshipLine[] {
  if (mode === 'sanhe') {
    const opposite = oppositeBranch(selected);
    const group = trineGroup(selected);
    if (!ZIWEI_CELL_CENTERS[selected] || opposite === undefined || !group) return [];
    const [a, b] = group.filter((branch) => branch !== selected) as [string, string];
    return present([
      makeRelationshipLine(selected, a, 'trine'),
      makeRelationshipLine(selected, b, 'trine'),
      makeRelationshipLine(a, b, 'trine'),
      makeRelationshipLine(selected, opposite, 'opposite'),
    ]);
  }
  if (mode === 'flyStar') {
    const stem = stemOfBranch(chart, selected);
    if (stem === undefined) return [];
    return present(
      stemTransformations(chart, stem).map((entry) => {
        if (entry.branch !== selected) return makeRelationshipLine(selected, entry.branch, 'fly-star', entry.hua);
        const centre = ZIWEI_CELL_CENTERS[selected];
        if (!centre) return null;
        return {
          from: selected,
          to: selected,
          kind: 'self-transformation',
          hua: entry.hua,
          x1: centre.x,
          y1: centre.y,
          x2: centre.x,
          y2: centre.y,
          labelX: centre.x,
          labelY: centre.y - SELF_LABEL_RISE,
        } satisfies RelationshipLine;
      }),
    );
  }
  return present(
    stemTransformations(chart, activeStem).map((entry) => {
      const opposite = oppositeBranch(entry.branch);
      return opposite === undefined
        ? null
        : makeRelationshipLine(entry.branch, opposite, 'transformation', entry.hua, SIHUA_OFFSETS[entry.hua], true);
    }),
  );
}

/** The branches the focus view keeps bright, in the order the note lists them. */
export function relationshipBranches(
  chart: BoardChart,
  mode: LineMode,
  selected: string,
  activeStem: string,
): string[] {
  const unique = (list: string[]) => [...new Set(list)];
  if (mode === 'sanhe') return trineBranches(selected);
  if (mode === 'flyStar') {
    const stem = stemOfBranch(chart, selected);
    const targets = stem === undefined ? [] : stemTransformations(chart, stem).map((e) => e.branch);
    return unique([selected, ...targets]);
  }
  return unique(stemTransformations(chart, activeStem).map((e) => e.branch));
}
