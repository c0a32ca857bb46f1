import { describe, expect, it } from 'vitest';
import { getBrightness, getMutagen, getMutagensByHeavenlyStem, palaceOfBranch, STEMS } from './tables';

const on = (branch: string) => palaceOfBranch('子丑寅卯辰巳午未申酉戌亥'.indexOf(branch));

describe('brightness', () => {
  it.each([
    ['紫微', '子', '平'],
    ['紫微', '午', '庙'],
    ['太阳', '戌', '不'],
    ['太阳', '丑', '不'],
    ['擎羊', '寅', ''], // an empty cell
    ['左辅', '寅', ''], // no row
  ])('%s on %s reads "%s"', (star, branch, want) => {
    expect(getBrightness(star, on(branch))).toBe(want);
  });
});

describe('transformations', () => {
  it('gives each stem one star of each kind and never transforms 天府, 天相, 七杀, 天魁 or 天钺', () => {
    for (const stem of STEMS) {
      const row = getMutagensByHeavenlyStem(stem);
      expect(row.map((star) => getMutagen(star, stem))).toEqual(['禄', '权', '科', '忌']);
      for (const star of ['天府', '天相', '七杀', '天魁', '天钺']) expect(getMutagen(star, stem)).toBe('');
    }
    expect(getMutagen('右弼', '戊')).toBe('科');
    expect(getMutagen('天机', '戊')).toBe('忌');
    expect(getMutagen('左辅', '壬')).toBe('科');
  });
});
