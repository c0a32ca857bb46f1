import { describe, expect, it } from 'vitest';
import { baziLabelKey, clampScore, parseReportContent, reportTint, safeColor, squash } from './model';

describe('parseReportContent', () => {
  it.each([
    ['  {"a": 1}  ', { a: 1 }],
    ['[1, 2]', [1, 2]],
    ['  # Title\ntext ', '# Title\ntext'],
    ['{"broken": ', '{"broken":'],
    [' \n\t ', ''],
    [null, null],
    [undefined, undefined],
  ])('%j', (input, expected) => {
    expect(parseReportContent(input)).toEqual(expected);
  });

  it('passes a decoded value through unchanged', () => {
    const value = { a: [1] };
    expect(parseReportContent(value)).toBe(value);
  });
});

describe('clampScore', () => {
  it.each([
    [88.6, 89],
    ['88.6', 89],
    [' 42 ', 42],
    [120, 100],
    [-3, 0],
    [49.5, 50],
    ['', undefined],
    ['high', undefined],
    [null, undefined],
    [undefined, undefined],
    [Number.NaN, undefined],
    [Number.POSITIVE_INFINITY, undefined],
    [{}, undefined],
    [[], undefined],
  ])('%j -> %j', (input, expected) => {
    expect(clampScore(input)).toBe(expected);
  });
});

describe('safeColor', () => {
  it.each([
    ['#abc', '#abc'],
    ['#A0B1C2', '#A0B1C2'],
    [' rgb(1, 2, 3) ', 'rgb(1, 2, 3)'],
    ['rgba(10,20,30,0.5)', 'rgba(10,20,30,0.5)'],
    ['rgb(10%, 20%, 30%)', 'rgb(10%, 20%, 30%)'],
    ['#abcd', 'fallback'],
    ['red', 'fallback'],
    ['url(javascript:alert(1))', 'fallback'],
    ['#fff; background: url(x)', 'fallback'],
    ['rgb(1,2,3); x', 'fallback'],
    ['rgb(var(--x), 2, 3)', 'fallback'],
    [7, 'fallback'],
    [null, 'fallback'],
  ])('%j', (input, expected) => {
    expect(safeColor(input, 'fallback')).toBe(expected);
  });
});

describe('label keys and titles', () => {
  it.each([
    ['basic', 'basic_info'],
    ['userInfo', 'basic_info'],
    ['fiveElements', 'element_scores'],
    ['geJu', 'format_analysis'],
    ['keyYears', 'key_years'],
    ['day2Score', 'day2_score'],
    ['lucky  colors-list', 'lucky_colors_list'],
    ['ALLCAPS', 'allcaps'],
    ['财运', '财运'],
  ])('%j -> %j', (key, expected) => {
    expect(baziLabelKey(key)).toBe(expected);
  });

  it('a title repeating its kind compares equal across blanks, underscores, hyphens and case', () => {
    expect(squash('Mark down')).toBe(squash('markdown'));
    expect(squash('element_scores')).toBe(squash('Element-Scores'));
    expect(squash('Career notes')).not.toBe(squash('markdown'));
  });

  it.each([
    ['ziwei_analysis', '#7654a0'],
    ['ziwei_dayun_analysis', '#a87928'],
    ['dayun_analysis', '#a87928'],
    ['liunian_analysis', '#4d815e'],
    ['ziwei_liuyue_analysis', '#4f6f9d'],
    ['bazi_analysis', '#b84936'],
    ['liuri_analysis', '#8b5f6f'],
    ['hehun', '#7654a0'],
    ['constructor', '#7654a0'],
  ])('tint of %s', (type, tint) => {
    expect(reportTint(type)).toBe(tint);
  });
});
