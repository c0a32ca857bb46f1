import { describe, expect, it } from 'vitest';
import {
  ZIWEI_CELL_CENTERS,
  makeRelationshipLine,
  oppositeBranch,
  relationshipBranches,
  relationshipLines,
  stemTransformations,
  trineBranches,
  type BoardChart,
  type RelationshipLine,
} from './geometry';

// A hand-made board: the stems of a 甲 year from 寅, and the four stars 甲
// transforms placed as in the 1984-02-02 chart (廉贞 丑, 破军 and 武曲 巳, 太阳 午).
const STEMS: Record<string, string> = {
  寅: '丙', 卯: '丁', 辰: '戊', 巳: '己', 午: '庚', 未: '辛', 申: '壬', 酉: '癸', 戌: '甲', 亥: '乙', 子: '丙', 丑: '丁',
};
const MAJORS: Record<string, string[]> = { 丑: ['廉贞', '七杀'], 巳: ['武曲', '破军'], 午: ['太阳'], 酉: ['紫微'] };
const MINORS: Record<string, string[]> = { 卯: ['擎羊'], 午: ['文昌'] };

function board(stems: Record<string, string> = STEMS): BoardChart {
  return {
    palaces: '寅卯辰巳午未申酉戌亥子丑'.split('').map((branch) => ({
      earthlyBranch: branch,
      heavenlyStem: stems[branch] ?? '',
      majorStars: (MAJORS[branch] ?? []).map((name) => ({ name })),
      minorStars: (MINORS[branch] ?? []).map((name) => ({ name })),
    })),
  };
}

const ends = (line: RelationshipLine) => [line.from, line.to, line.kind, line.hua ?? ''].join(' ');
const round = (n: number | undefined) => (n === undefined ? undefined : Math.round(n * 1000) / 1000);

describe('board cells', () => {
  it.each([
    ['巳', 12.5, 12.5],
    ['午', 37.5, 12.5],
    ['申', 87.5, 12.5],
    ['辰', 12.5, 37.5],
    ['子', 62.5, 87.5],
    ['亥', 87.5, 87.5],
    ['寅', 12.5, 87.5],
  ])('centres %s at (%d, %d)', (branch, x, y) => {
    expect(ZIWEI_CELL_CENTERS[branch]).toEqual({ x, y });
  });

  it.each([
    ['子', '午'],
    ['巳', '亥'],
    ['亥', '巳'],
    ['甲', undefined],
  ])('puts the opposite of %s at %s', (branch, opposite) => {
    expect(oppositeBranch(branch)).toBe(opposite);
  });

  it.each([
    ['子', ['申', '子', '辰', '午']],
    ['酉', ['巳', '酉', '丑', '卯']],
    ['卯', ['亥', '卯', '未', '酉']],
    ['x', []],
  ])('gives %s the trine %j with its opposite', (branch, set) => {
    expect(trineBranches(branch)).toEqual(set);
  });
});

describe('sanhe', () => {
  it('draws 子 to 申 and 辰, 申 to 辰, and 子 to 午 with the four branches bright', () => {
    const lines = relationshipLines(board(), 'sanhe', '子', '甲');
    expect(lines.map(ends)).toEqual(['子 申 trine ', '子 辰 trine ', '申 辰 trine ', '子 午 opposite ']);
    expect(lines[0]).toMatchObject({ x1: 62.5, y1: 87.5, x2: 87.5, y2: 12.5 });
    expect(lines[0]?.labelX).toBeUndefined();
    expect(relationshipBranches(board(), 'sanhe', '子', '甲')).toEqual(['申', '子', '辰', '午']);
  });

  it('ends the opposite line of 午 on 子', () => {
    const opposite = relationshipLines(board(), 'sanhe', '午', '甲').find((l) => l.kind === 'opposite');
    expect(opposite).toMatchObject({ from: '午', to: '子', x1: 37.5, y1: 12.5, x2: 62.5, y2: 87.5 });
  });

  it('draws nothing for a selection that is not a branch', () => {
    expect(relationshipLines(board(), 'sanhe', '', '甲')).toEqual([]);
  });
});

describe('sihua', () => {
  it('draws the four 甲 lines from their stars to the opposite palaces, 权 and 科 shifted apart', () => {
    const lines = relationshipLines(board(), 'sihua', '子', '甲');
    expect(lines.map(ends)).toEqual([
      '丑 未 transformation 禄',
      '巳 亥 transformation 权',
      '巳 亥 transformation 科',
      '午 子 transformation 忌',
    ]);
    const [lu, quan, ke] = lines;
    // 丑 (37.5, 87.5) to 未 (62.5, 12.5), no shift; the label 16% from the source.
    expect(lu).toMatchObject({ x1: 37.5, y1: 87.5, x2: 62.5, y2: 12.5, labelX: 41.5, labelY: 75.5 });
    // 巳 to 亥 runs along (75, 75): 2.6 sideways is (∓1.838, ±1.838).
    const s = 2.6 / Math.SQRT2;
    expect([quan!.x1, quan!.y1, quan!.x2, quan!.y2].map(round)).toEqual(
      [12.5 - s, 12.5 + s, 87.5 - s, 87.5 + s].map(round),
    );
    expect([ke!.x1, ke!.y1, ke!.x2, ke!.y2].map(round)).toEqual([12.5 + s, 12.5 - s, 87.5 + s, 87.5 - s].map(round));
    expect(relationshipBranches(board(), 'sihua', '子', '甲')).toEqual(['丑', '巳', '午']);
  });

  it('skips a transformed star that stands in no palace', () => {
    // 庚: 太阳 禄, 武曲 权, 太阴 科, 天同 忌; the board holds only the first two.
    expect(stemTransformations(board(), '庚')).toEqual([
      { branch: '午', hua: '禄', star: '太阳' },
      { branch: '巳', hua: '权', star: '武曲' },
    ]);
    expect(relationshipLines(board(), 'sihua', '子', '庚')).toHaveLength(2);
  });

  it('yields nothing for a text that is not a stem', () => {
    expect(stemTransformations(board(), '子')).toEqual([]);
    expect(relationshipLines(board(), 'sihua', '子', '')).toEqual([]);
  });

  it('finds a minor star that a stem transforms', () => {
    // 丙: 天同 禄, 天机 权, 文昌 科, 廉贞 忌.
    expect(stemTransformations(board(), '丙')).toEqual([
      { branch: '午', hua: '科', star: '文昌' },
      { branch: '丑', hua: '忌', star: '廉贞' },
    ]);
  });
});

describe('flyStar', () => {
  it('rings the palace whose own stem transforms its star and flies the others out', () => {
    // 午 with stem 甲 holds 太阳, which 甲 turns 忌.
    const chart = board({ ...STEMS, 午: '甲' });
    const lines = relationshipLines(chart, 'flyStar', '午', '庚');
    expect(lines.map(ends)).toEqual(['午 丑 fly-star 禄', '午 巳 fly-star 权', '午 巳 fly-star 科', '午 午 self-transformation 忌']);
    expect(lines[3]).toMatchObject({ x1: 37.5, y1: 12.5, x2: 37.5, y2: 12.5, labelX: 37.5, labelY: 5.5 });
    // A fly-star label sits 16% from the target end.
    expect(lines[0]).toMatchObject({ labelX: 37.5, labelY: 87.5 - 75 * 0.16 });
    expect(relationshipBranches(chart, 'flyStar', '午', '庚')).toEqual(['午', '丑', '巳']);
  });

  it('draws nothing from a palace without a stem', () => {
    const chart = board({ ...STEMS, 午: '' });
    expect(relationshipLines(chart, 'flyStar', '午', '甲')).toEqual([]);
    expect(relationshipBranches(chart, 'flyStar', '午', '甲')).toEqual(['午']);
  });
});

describe('makeRelationshipLine', () => {
  it('gives no line to a branch without a cell', () => {
    expect(makeRelationshipLine('子', '甲', 'trine')).toBeNull();
  });

  it('puts the label near the source when asked', () => {
    expect(makeRelationshipLine('巳', '亥', 'transformation', '禄', 0, true)).toMatchObject({ labelX: 24.5, labelY: 24.5 });
    expect(makeRelationshipLine('巳', '亥', 'fly-star', '禄')).toMatchObject({ labelX: 75.5, labelY: 75.5 });
  });
});
