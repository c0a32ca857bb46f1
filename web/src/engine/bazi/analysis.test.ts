import { describe, expect, it } from 'vitest';
import { analyzePillar } from './analysis';

describe('analyzePillar', () => {
  it('analyses a pillar against the reference stem', () => {
    const a = analyzePillar('戊', { stem: '丙', branch: '寅' });
    expect(a).toEqual({
      stem: '丙',
      branch: '寅',
      branchElement: '木',
      growth: '长生',
      hiddenStems: [
        { element: '木', stem: '甲', tenGod: '七杀' },
        { element: '火', stem: '丙', tenGod: '偏印' },
        { element: '土', stem: '戊', tenGod: '比肩' },
      ],
      nayin: '炉中火',
      selfSeat: '长生',
      shenSha: [],
      voidBranches: '戌亥',
    });
    expect('timeframe' in a).toBe(false);
  });

  it('takes the self seat from the seat stem while growth follows the reference stem', () => {
    const a = analyzePillar('戊', { stem: '丙', branch: '寅' }, undefined, { bazi: '', selfSeatStem: '甲' });
    expect(a.selfSeat).toBe('临官');
    expect(a.growth).toBe('长生');
  });

  it('keeps the input fields, replaces analysed ones and sets the timeframe only when given', () => {
    const cell = { label: '月柱', stem: '丙', branch: '寅', element: '火', tenGod: '偏印', nayin: 'old', timeframe: 'old' };
    const a = analyzePillar('戊', cell, undefined, { bazi: '甲子丙寅戊辰庚申', pillarIndex: 2 });
    expect(a).toMatchObject({ label: '月柱', element: '火', tenGod: '偏印', nayin: '炉中火' });
    expect('timeframe' in a).toBe(false);
    expect(a.shenSha).toEqual(['月德贵人', '驿马', '福星贵人', '丧门', '吊客', '孤辰']);
    expect(analyzePillar('戊', cell, '2024\u20142033').timeframe).toBe('2024\u20142033');
    expect(cell.nayin).toBe('old');
  });

  it('reads the position from the context, 5 when absent', () => {
    const chart = '甲子丙寅庚辰丙子';
    expect(analyzePillar('庚', { stem: '庚', branch: '辰' }, undefined, { bazi: chart, pillarIndex: 3 }).shenSha).toContain('魁罡');
    expect(analyzePillar('庚', { stem: '庚', branch: '辰' }, undefined, { bazi: chart }).shenSha).not.toContain('魁罡');
  });

  it('turns an unknown hour into placeholders', () => {
    const dash = '\u2014';
    const a = analyzePillar('甲', { stem: dash, branch: dash }, undefined, { bazi: '甲子丙寅戊辰庚申', pillarIndex: 4 });
    expect(a).toEqual({
      stem: dash,
      branch: dash,
      branchElement: '土',
      growth: dash,
      hiddenStems: [],
      nayin: dash,
      selfSeat: dash,
      shenSha: [],
      voidBranches: dash,
    });
  });
});
