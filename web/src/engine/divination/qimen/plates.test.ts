import { describe, expect, it } from 'vitest';
import { analyzeQimen, keYingOf, readQimen, scoreBand } from './analysis';
import { calculateJuShu, getDiPan, layPlates, toTrueSolarTime } from './engine';
import type { DunType, Plate } from './tables';
import { PALACE_IDS, QIYI_ORDER, ganZhiIndex, ganZhiOfIndex } from './tables';

process.env.TZ = 'Asia/Shanghai';

/** A plate written as "1戊 2己 ..." for compact expectations. */
const plate = (text: string): Plate => {
  const result = { '1': '', '2': '', '3': '', '4': '', '5': '', '6': '', '7': '', '8': '', '9': '' } as Plate;
  for (const cell of text.split(' ')) result[cell.charAt(0) as keyof Plate] = cell.slice(1);
  return result;
};

describe('earth plate', () => {
  it.each([
    ['yang', 1, '1戊 2己 3庚 4辛 5壬 6癸 7丁 8丙 9乙'],
    ['yin', 9, '9戊 8己 7庚 6辛 5壬 4癸 3丁 2丙 1乙'],
  ])('%s %i', (type, ju, expected) => {
    expect(getDiPan(type as DunType, ju)).toEqual(plate(expected));
  });
});

describe('the three worked charts', () => {
  it('yang 1, hour 甲子: everything at home', () => {
    const p = layPlates('yang', 1, '甲子');
    expect([p.zhiFuYuanGong, p.zhiFuGong, p.zhiFuXing, p.zhiShiMen, p.zhiShiGong, p.zhiShiGongRaw]).toEqual([
      '1', '1', '天蓬', '休门', '1', '1',
    ]);
    expect(p.tianPan).toEqual(p.diPan);
    expect(p.jiuXing).toEqual(plate('1天蓬 2禽芮 3天冲 4天辅 6天心 7天柱 8天任 9天英'));
    expect(p.baMen).toEqual(plate('1休门 2死门 3伤门 4杜门 6开门 7惊门 8生门 9景门'));
    expect(p.baShen).toEqual(plate('1值符 8腾蛇 3太阴 4六合 9白虎 2玄武 7九地 6九天'));
    expect(p.anGan).toEqual(plate('5戊 6己 7庚 8辛 9壬 1癸 2丁 3丙 4乙'));
    expect([p.kongWangZhi, p.kongWangGong, p.maStar]).toEqual([['戌', '亥'], ['6', '6'], { zhi: '寅', gong: '8' }]);
  });

  it('yang 1, hour 丙寅', () => {
    const p = layPlates('yang', 1, '丙寅');
    expect([p.zhiFuYuanGong, p.zhiFuGong, p.zhiShiGong]).toEqual(['1', '8', '3']);
    expect(p.tianPan).toEqual(plate('1癸 2乙 3丙 4庚 5壬 6丁 7己 8戊 9辛'));
    expect(p.jiuXing).toEqual(plate('1天心 2天英 3天任 4天冲 6天柱 7禽芮 8天蓬 9天辅'));
    expect(p.baMen).toEqual(plate('1惊门 2杜门 3休门 4生门 6死门 7景门 8开门 9伤门'));
    expect(p.baShen).toEqual(plate('8值符 3腾蛇 4太阴 9六合 2白虎 7玄武 6九地 1九天'));
    expect(p.anGan).toEqual(plate('3丙 4乙 5戊 6己 7庚 8辛 9壬 1癸 2丁'));
    expect(p.maStar).toEqual({ zhi: '申', gong: '2' });
  });

  it('yin 2, hour 庚午', () => {
    const p = layPlates('yin', 2, '庚午');
    expect([p.zhiFuYuanGong, p.zhiFuXing, p.zhiFuGong]).toEqual(['2', '天芮', '9']);
    expect([p.zhiShiGongRaw, p.zhiShiGong, p.zhiShiMen]).toEqual(['5', '2', '死门']);
    expect(p.baMen).toEqual(plate('1休门 2死门 3伤门 4杜门 6开门 7惊门 8生门 9景门'));
    expect(p.baShen).toEqual(plate('9值符 4腾蛇 3太阴 8六合 1白虎 6玄武 7九地 2九天'));
    expect(p.anGan).toEqual(plate('5庚 4辛 3壬 2癸 1丁 9丙 8乙 7戊 6己'));
  });

  it('甲午 xun keeps both void palaces', () => {
    expect(layPlates('yang', 3, '乙未').kongWangGong).toEqual(['4', '4']);
  });
});

describe('plate invariants over every ju and hour', () => {
  const stars = ['天蓬', '天冲', '天辅', '天心', '天柱', '天任', '天英', '禽芮'];
  it('each stem, star, door and spirit stands exactly once', () => {
    for (const type of ['yang', 'yin'] as const) {
      for (let ju = 1; ju <= 9; ju += 1) {
        for (let i = 0; i < 60; i += 1) {
          const hour = ganZhiOfIndex(i);
          const p = layPlates(type, ju, hour);
          for (const stems of [p.diPan, p.tianPan, p.anGan]) {
            expect(Object.values(stems).sort()).toEqual([...QIYI_ORDER].sort());
          }
          expect(p.tianPan['5']).toBe(p.diPan['5']);
          expect(p.jiuXing['5'] + p.baMen['5'] + p.baShen['5']).toBe('');
          expect(Object.values(p.jiuXing).filter(Boolean).sort()).toEqual([...stars].sort());
          expect(new Set(Object.values(p.baMen).filter(Boolean)).size).toBe(8);
          expect(new Set(Object.values(p.baShen).filter(Boolean)).size).toBe(8);
          expect(p.zhiFuGong).not.toBe('5');
          expect(p.zhiFuYuanGong).not.toBe('5');
        }
      }
    }
  });
});

describe('vocabulary', () => {
  it.each([
    ['甲子', 0], ['乙丑', 1], ['癸亥', 59], ['甲丑', -1], ['XY', -1],
  ])('ganZhiIndex(%s) = %i', (g, i) => {
    expect(ganZhiIndex(g)).toBe(i);
  });

  it('ganZhiOfIndex wraps negative indexes', () => {
    expect(ganZhiOfIndex(-1)).toBe('癸亥');
  });
});

describe('chaibu ju', () => {
  it.each([
    ['冬至', '甲子', '阳遁1局 (上元)', 'yang-1', '子'],
    ['冬至', '己未', '阳遁4局 (下元)', 'yang-4', '未'],
    ['冬至', '癸亥', '阳遁4局 (下元)', 'yang-4', '未'],
    ['夏至', '庚寅', '阴遁6局 (下元)', 'yin-6', '丑'],
    ['夏至', '辛未', '阴遁3局 (中元)', 'yin-3', '巳'],
  ])('%s on %s', (term, day, fullName, code, fuTou) => {
    const ju = calculateJuShu(term, day);
    expect([ju.fullName, ju.formatCode, ju.fuTouZhi]).toEqual([fullName, code, fuTou]);
  });

  it('refuses an unknown term', () => {
    expect(() => calculateJuShu('DA_XUE', '甲子')).toThrow('[qimen] 未知节气「DA_XUE」，无法定局');
  });
});

describe('true solar time', () => {
  const moment = new Date(2024, 5, 1, 12, 0);
  const minutes = (longitude: number) => (toTrueSolarTime(moment, { longitude }).getTime() - moment.getTime()) / 60000;

  it('longitude 120 in UTC+8 shifts by the equation of time only', () => {
    const n = 153; // 1 June 2024
    const b = ((2 * Math.PI) / 365) * (n - 81);
    expect(minutes(120)).toBeCloseTo(9.87 * Math.sin(2 * b) - 7.53 * Math.cos(b) - 1.5 * Math.sin(b), 3);
  });

  it('longitude 116.4 adds -14.4 minutes; NaN leaves the moment', () => {
    expect(minutes(116.4) - minutes(120)).toBeCloseTo(-14.4, 6);
    expect(toTrueSolarTime(moment, { longitude: Number.NaN })).toBe(moment);
  });
});

const chartOf = (type: DunType, ju: number, time: string, day: string, purpose?: string) => {
  const plates = layPlates(type, ju, time);
  return { plates, ...analyzeQimen({ ...plates, siZhu: { day, time }, purpose }) };
};

describe('analysis', () => {
  it('yang 1, hour 甲子: palace scores, patterns and the reading', () => {
    const { jiuGongAnalysis: a, geju, analysis } = chartOf('yang', 1, '甲子', '甲子', '事业');
    expect(PALACE_IDS.map((id) => [id, a[id].score, a[id].jiXiong])).toEqual(
      expect.arrayContaining([
        ['1', 2, 'xiao_ji'], ['3', 0, 'ping'], ['6', 1, 'xiao_ji'], ['7', 3, 'da_ji'], ['5', -1.5, 'xiao_xiong'],
      ]),
    );
    expect(a['6'].kongWang).toBe(true);
    expect(geju.map((g) => `${g.name}${g.gong ?? ''}`)).toEqual([
      '青龙伏吟1', '地户逢鬼2', '六仪击刑2', '太白同宫3', '伏吟天庭4', '天网四张6', '星奇伏吟7', '日奇伏吟9', '九星伏吟',
    ]);
    expect(analysis.bestGong).toBe('7');
    expect(analysis.yongShen).toMatchObject({ name: '开门', gong: '6' });
    expect(analysis.suggestions.slice(0, 3)).toEqual([
      '【值符】主事之贵，落正北方(坎宫)，该宫小吉。此宫可稳步借力。',
      '【值使】主事之门，同落正北方(坎宫)，该宫小吉。',
      '全盘最有利在正西方(兑宫，大吉)，可多往此方位用事。',
    ]);
    expect(analysis.suggestions).toContain('本盘见吉格：星奇伏吟，可借势而为。');
  });

  it('yang 1, hour 丙寅: 门迫 and the pattern list', () => {
    const { jiuGongAnalysis: a, geju } = chartOf('yang', 1, '丙寅', '甲子');
    expect(a['8'].score).toBe(3.5);
    expect([a['2'].score, a['2'].menPo]).toEqual([-5, true]);
    expect(a['2'].explain).toContain('门迫(门克宫)，吉门减力、凶门更凶。');
    expect(a['2'].explain).not.toContain('门克宫。');
    expect(geju.map((g) => `${g.name}${g.gong}${g.kind === 'keying' ? '' : g.tianGan ?? ''}`)).toEqual([
      '天乙合会1', '三奇入墓2乙', '荧入太白3', '三奇入墓6丁', '青龙返首8', '白虎猖狂9', '六仪击刑9辛',
    ]);
  });

  it('palace explanations read in order', () => {
    const { jiuGongAnalysis: a } = chartOf('yang', 1, '甲子', '甲子');
    expect(a['1'].explain).toBe(
      '坎宫主水，关乎事业、财源、流动、隐秘。 天蓬(贪狼)入宫，主智慧、口才、机变。 休门临宫，吉门，主休养安宁，宜休息谒贵。 ' +
        '值符临宫，贵神，主贵人福庆。 天盘戊加地盘戊，为「青龙伏吟」(凶)，凡事闭塞，静守为吉。 星与宫比和，气势相通。 ' +
        '门与宫比和，气势相通。 综断此宫小吉，稳步推进为宜。',
    );
    expect(a['2'].explain).toContain('禽芮(巨门)入宫，天禽寄坤随天芮而行');
  });

  it('三奇得使 and its 微疵 form', () => {
    // Hour 乙亥 lies in the 甲戌 xun (stem 己): yang 3 puts 乙 over 己 somewhere.
    const deshi = (type: DunType, ju: number, hour: string) =>
      chartOf(type, ju, hour, '甲子').geju.filter((g) => g.kind === 'deshi' || g.kind === 'deshiWeiCi');
    let found = false;
    for (let ju = 1; ju <= 9 && !found; ju += 1) {
      for (const type of ['yang', 'yin'] as const) {
        const hits = deshi(type, ju, '乙亥');
        if (hits.length > 0) {
          expect(hits[0]).toMatchObject({ kind: 'deshi', tianGan: '乙', diGan: '己', benXun: '甲戌' });
          found = true;
          break;
        }
      }
    }
    expect(found).toBe(true);
    // 甲午 xun (stem 辛): 乙 over 辛 is 三奇得使 in its 微疵 form and hides 青龙逃走.
    let weiCi = false;
    for (let ju = 1; ju <= 9 && !weiCi; ju += 1) {
      for (const type of ['yang', 'yin'] as const) {
        const chart = chartOf(type, ju, '乙未', '甲子');
        const hit = chart.geju.find((g) => g.kind === 'deshiWeiCi');
        if (hit) {
          expect(hit).toMatchObject({ tianGan: '乙', diGan: '辛', benXun: '甲午' });
          expect(chart.geju.some((g) => g.name === '青龙逃走' && g.gong === hit.gong)).toBe(false);
          weiCi = true;
          break;
        }
      }
    }
    expect(weiCi).toBe(true);
  });

  it.each([
    ['庚午', '甲子', true],
    ['辛未', '甲子', false],
  ])('五不遇时 for hour %s on day %s: %s', (time, day, expected) => {
    const { geju } = chartOf('yang', 1, time, day);
    expect(geju.some((g) => g.kind === 'wubuyu')).toBe(expected);
  });

  it.each([undefined, '', '综合'])('purpose %j has no use god', (purpose) => {
    const { analysis } = chartOf('yang', 1, '甲子', '甲子', purpose);
    expect(analysis.yongShen).toBeNull();
    expect(analysis.suggestions.some((s) => s.startsWith('【用神】'))).toBe(false);
  });

  it('a tie for the best palace goes to the lower id', () => {
    const { plates, jiuGongAnalysis } = chartOf('yang', 1, '甲子', '甲子');
    const tied = Object.fromEntries(PALACE_IDS.map((id) => [id, { ...jiuGongAnalysis[id], score: id === '1' ? 0 : 1 }]));
    expect(readQimen({ ...plates, siZhu: { day: '甲子', time: '甲子' } }, tied, []).bestGong).toBe('2');
  });

  it.each([
    [2.5, 'da_ji'], [1, 'xiao_ji'], [0.75, 'ping'], [-1, 'xiao_xiong'], [-2.5, 'da_xiong'],
  ])('score %f is %s', (score, band) => {
    expect(scoreBand(score)).toBe(band);
  });

  it('甲 reads as 戊 in the pattern table', () => {
    expect(keYingOf('甲', '丙')).toMatchObject({ name: '青龙返首', tianGan: '甲', diGan: '丙' });
    expect(keYingOf('', '丙')).toBeUndefined();
  });
});
