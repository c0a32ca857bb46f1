import { describe, expect, it } from 'vitest';
import { nayinOf, pillarAt } from '../ganzhi';
import { getFiveElementsClass, getStartIndex } from './natal';
import { branchAt, chart, findStar, palaceOn, whereIs } from './testing';
import type { Astrolabe } from './types';

const branchesOf = (a: Astrolabe, pick: (p: Astrolabe['palaces'][number]) => string) =>
  a.palaces.map(pick).join('');

describe('紫微 anchor', () => {
  // The classical placement table, days 1 to 30 per bureau.
  const TABLE: Record<number, string> = {
    2: '丑寅寅卯卯辰辰巳巳午午未未申申酉酉戌戌亥亥子子丑丑寅寅卯卯辰',
    3: '辰丑寅巳寅卯午卯辰未辰巳申巳午酉午未戌未申亥申酉子酉戌丑戌亥',
    4: '亥辰丑寅子巳寅卯丑午卯辰寅未辰巳卯申巳午辰酉午未巳戌未申午亥',
    5: '午亥辰丑寅未子巳寅卯申丑午卯辰酉寅未辰巳戌卯申巳午亥辰酉午未',
    6: '酉午亥辰丑寅戌未子巳寅卯亥申丑午卯辰子酉寅未辰巳丑戌卯申巳午',
  };
  it.each([2, 3, 4, 5, 6])('bureau %i follows the classical table for every day', (n) => {
    const got = Array.from({ length: 30 }, (_, i) => branchAt(getStartIndex(i + 1, 30, n, false).ziwei)).join('');
    expect(got).toBe(TABLE[n]);
  });

  it('天府 mirrors 紫微 across 寅 and 申', () => {
    for (let day = 1; day <= 30; day++) {
      const { ziwei, tianfu } = getStartIndex(day, 30, 4, false);
      expect((ziwei + tianfu) % 12).toBe(0);
    }
  });

  it.each([
    [1, 29, 2, '寅'], // the day after day 1
    [29, 29, 2, '丑'], // wraps to day 1 of a 29-day month
    [30, 30, 6, '酉'], // wraps to day 1 of a 30-day month
    [29, 30, 6, '午'], // day 30 itself
  ])('a late Zi birth on day %i of a %i-day month under bureau %i puts 紫微 on %s', (day, len, n, want) => {
    expect(branchAt(getStartIndex(day, len, n, true).ziwei)).toBe(want);
  });
});

describe('bureau', () => {
  it('is the Na Yin element of the 命宫 pillar for every pillar a palace can carry', () => {
    const byElement: Record<string, string> = { 水: '水二局', 木: '木三局', 金: '金四局', 土: '土五局', 火: '火六局' };
    for (let i = 0; i < 60; i++) {
      const nayin = nayinOf(pillarAt(i));
      expect(getFiveElementsClass(i % 10, i % 12).name).toBe(byElement[nayin.slice(-1)]);
    }
  });
});

describe('the 甲子-year 正月 day-1 子-hour male chart', () => {
  const a = chart();

  it('places the frame', () => {
    expect(branchesOf(a, (p) => p.heavenlyStem)).toBe('丙丁戊己庚辛壬癸甲乙丙丁');
    expect(a.palaces.map((p) => p.name)).toEqual([
      '命宫', '父母', '福德', '田宅', '官禄', '仆役', '迁移', '疾厄', '财帛', '子女', '夫妻', '兄弟',
    ]);
    expect(a.palaces.filter((p) => p.isBodyPalace).map((p) => p.earthlyBranch)).toEqual(['寅']);
    expect(a.palaces.filter((p) => p.isOriginalPalace).map((p) => p.earthlyBranch)).toEqual(['戌']);
    expect(a).toMatchObject({
      earthlyBranchOfSoulPalace: '寅',
      earthlyBranchOfBodyPalace: '寅',
      fiveElementsClass: '火六局',
      soul: '禄存',
      body: '火星',
      zodiac: '鼠',
      sign: '水瓶座',
      lunarDate: '一九八四年正月初一',
      chineseDate: '甲子 丙寅 丙寅 戊子',
      time: '早子时',
      timeRange: '00:00~01:00',
    });
  });

  it('places the major stars', () => {
    const majors = Object.fromEntries(a.palaces.map((p) => [p.earthlyBranch, p.majorStars.map((s) => s.name).join(' ')]));
    expect(majors).toEqual({
      寅: '', 卯: '', 辰: '天同', 巳: '武曲 破军', 午: '太阳', 未: '天府',
      申: '天机 太阴', 酉: '紫微 贪狼', 戌: '巨门', 亥: '天相', 子: '天梁', 丑: '廉贞 七杀',
    });
  });

  it('lays the four cycles and the minor-limit ages', () => {
    expect(a.palaces.map((p) => p.changsheng12)).toEqual([
      '长生', '沐浴', '冠带', '临官', '帝旺', '衰', '病', '死', '墓', '绝', '胎', '养',
    ]);
    expect(palaceOn(a, '寅').boshi12).toBe('博士');
    expect(palaceOn(a, '卯').boshi12).toBe('力士');
    expect(palaceOn(a, '子')).toMatchObject({ jiangqian12: '将星', suiqian12: '岁建' });
    expect(palaceOn(a, '丑')).toMatchObject({ jiangqian12: '攀鞍', suiqian12: '晦气' });
    expect(palaceOn(a, '戌').ages).toEqual([1, 13, 25, 37, 49, 61, 73, 85, 97, 109]);
    expect(palaceOn(a, '亥').ages[0]).toBe(2);
    expect(palaceOn(a, '子').ages[9]).toBe(111);
  });

  it.each([
    ['男', [['寅', 6, '丙寅'], ['卯', 16, '丁卯'], ['辰', 26, '戊辰'], ['丑', 116, '丁丑']]],
    ['女', [['寅', 6, '丙寅'], ['丑', 16, '丁丑'], ['子', 26, '丙子'], ['卯', 116, '丁卯']]],
  ] as const)('runs the decades for a %s', (gender, rows) => {
    const c = chart({ gender });
    for (const [branch, first, pillar] of rows) {
      const d = palaceOn(c, branch).decadal;
      expect(d.range).toEqual([first, first + 9]);
      expect(d.heavenlyStem + d.earthlyBranch).toBe(pillar);
    }
  });
});

describe('school-independent placements', () => {
  // Worked by hand from the classical rules.
  const cases = [
    {
      label: '庚午年七月十五 辰时 女',
      birth: { lunar: { year: 1990, month: 7, day: 15 }, timeIndex: 4, gender: '女' as const },
      soul: '辰', body: '子', bureau: '金四局',
      majors: '紫微辰 天机卯 太阳丑 武曲子 天同亥 廉贞申 天府子 太阴丑 贪狼寅 巨门卯 天相辰 天梁巳 七杀午 破军戌',
      minors: '禄存申 擎羊酉 陀罗未 文昌午 文曲申 左辅戌 右弼辰 地空未 地劫卯 火星巳 铃星未',
    },
    {
      label: '丁巳年十一月廿八 亥时 男',
      birth: { lunar: { year: 1977, month: 11, day: 28 }, timeIndex: 11 },
      soul: '丑', body: '亥', bureau: '木三局',
      majors: '紫微丑 天机子 太阳戌 武曲酉 天同申 廉贞巳 天府卯 太阴辰 贪狼巳 巨门午 天相未 天梁申 七杀酉 破军丑',
      minors: '禄存午 擎羊未 陀罗巳 文昌亥 文曲卯 左辅寅 右弼子 地空子 地劫戌 火星寅 铃星酉',
    },
    {
      label: '癸未年二月初三 午时 女',
      birth: { lunar: { year: 2003, month: 2, day: 3 }, timeIndex: 6, gender: '女' as const },
      soul: '酉', body: '酉', bureau: '木三局',
      majors: '紫微寅 天机丑 太阳亥 武曲戌 天同酉 廉贞午 天府寅 太阴卯 贪狼辰 巨门巳 天相午 天梁未 七杀申 破军子',
      minors: '禄存子 擎羊丑 陀罗亥 文昌辰 文曲戌 左辅巳 右弼酉 地空巳 地劫巳 火星卯 铃星辰',
    },
  ];
  it.each(cases)('$label', (c) => {
    const a = chart(c.birth);
    expect(a.earthlyBranchOfSoulPalace).toBe(c.soul);
    expect(a.earthlyBranchOfBodyPalace).toBe(c.body);
    expect(a.fiveElementsClass).toBe(c.bureau);
    for (const entry of `${c.majors} ${c.minors}`.split(' ')) {
      expect(`${entry.slice(0, 2)}${whereIs(a, entry.slice(0, 2))}`).toBe(entry);
    }
  });

  it('lists 紫微 before 天府 when they share 寅', () => {
    const a = chart({ lunar: { year: 2003, month: 2, day: 3 }, timeIndex: 6 });
    expect(palaceOn(a, '寅').majorStars.map((s) => s.name)).toEqual(['紫微', '天府']);
  });
});

describe('brightness and natal transformations', () => {
  it('reads brightness from the star’s palace and transformations from the year stem', () => {
    const a = chart(); // 甲 year: 廉贞 禄, 破军 权, 武曲 科, 太阳 忌
    expect(findStar(a, '紫微')).toMatchObject({ brightness: '旺', mutagen: '' }); // on 酉
    expect(findStar(a, '廉贞')).toMatchObject({ brightness: '利', mutagen: '禄' }); // on 丑
    expect(findStar(a, '破军')).toMatchObject({ brightness: '平', mutagen: '权' }); // on 巳
    expect(findStar(a, '太阳')).toMatchObject({ brightness: '旺', mutagen: '忌' }); // on 午
    expect(findStar(a, '天府')).toMatchObject({ brightness: '庙', mutagen: '' });
    expect(findStar(a, '擎羊')).toMatchObject({ brightness: '陷', mutagen: '' }); // on 卯
    expect(findStar(a, '禄存')).toMatchObject({ brightness: '', mutagen: '' });
  });

  it('transforms 右弼 and 左辅 only through the year stem', () => {
    expect(findStar(chart({ lunar: { year: 1988 } }), '右弼')?.mutagen).toBe('科'); // 戊辰
    expect(findStar(chart({ lunar: { year: 1992 } }), '左辅')?.mutagen).toBe('科'); // 壬申
    expect(findStar(chart({ lunar: { year: 1992 } }), '天魁')?.mutagen).toBe('');
  });
});

describe('day divide and leap months', () => {
  it('charts a late Zi birth under "current" exactly like the early Zi hour', () => {
    const early = chart({ dayDivide: 'current', timeIndex: 0 });
    const late = chart({ dayDivide: 'current', timeIndex: 12 });
    expect(late).toEqual({ ...early, time: '晚子时', timeRange: '23:00~00:00' });
  });

  it('moves only 紫微, the day stars and the day and hour pillars under "forward"', () => {
    const early = chart({ timeIndex: 0 });
    const late = chart({ timeIndex: 12 });
    const nextDay = chart({ timeIndex: 0, lunar: { day: 2 } });
    expect(late.time).toBe('晚子时');
    expect(late.timeRange).toBe('23:00~00:00');
    expect(late.chineseDate).toBe('甲子 丙寅 丁卯 庚子');
    expect(late.lunarDate).toBe(early.lunarDate);
    expect(late.palaces.map((p) => p.majorStars)).toEqual(nextDay.palaces.map((p) => p.majorStars));
    for (const name of ['三台', '八座', '恩光', '天贵']) expect(whereIs(late, name)).toBe(whereIs(nextDay, name));
    // Everything else stays as at the early Zi hour.
    const strip = (a: Astrolabe) =>
      a.palaces.map((p) => ({
        ...p,
        majorStars: [],
        adjectiveStars: p.adjectiveStars.filter((s) => !['三台', '八座', '恩光', '天贵'].includes(s.name)),
      }));
    expect(strip(late)).toEqual(strip(early));
  });

  it('places 恩光 one palace back from 文昌 on day 1, wrapping past 寅', () => {
    const a = chart({ timeIndex: 8 }); // 申 hour: 文昌 on 寅
    expect(whereIs(a, '文昌')).toBe('寅');
    expect(whereIs(a, '恩光')).toBe('丑');
  });

  const leap = { lunar: { year: 2020, month: 4, isLeap: true, day: 16 }, lunarMonthDays: 29 };
  it.each([
    ['on the 15th', { ...leap, lunar: { ...leap.lunar, day: 15 } }, 'forward', '辛巳', '巳'],
    ['on the 16th', leap, 'forward', '壬午', '午'],
    ['on the 16th, late Zi, "forward"', { ...leap, timeIndex: 12 }, 'forward', '壬午', '巳'],
    ['on the 16th, late Zi, "current"', { ...leap, timeIndex: 12 }, 'current', '壬午', '午'],
  ] as const)('a leap fourth-month birth %s', (_label, b, dayDivide, monthPillar, soulBranch) => {
    const a = chart({ ...b, dayDivide });
    expect(a.chineseDate.split(' ')[1]).toBe(monthPillar);
    expect(a.lunarDate).toBe(`二〇二〇年闰四月${b.lunar.day === 15 ? '十五' : '十六'}`);
    // At the 子 hour the 命宫 sits on the counted month's own palace: 巳 for 四月, 午 for 五月.
    expect(a.earthlyBranchOfSoulPalace).toBe(soulBranch);
  });

  it('keeps the month index in range after a leap twelfth month', () => {
    const a = chart({ lunar: { year: 1984, month: 12, isLeap: true, day: 20 } });
    // Counted as 正月 of the next year: month index 0 and the 乙丑 year's 戊寅 month.
    expect(a.earthlyBranchOfSoulPalace).toBe('寅');
    expect(a.chineseDate.split(' ')[1]).toBe('戊寅');
    expect(whereIs(a, '左辅')).toBe('辰');
    expect(a.lunarDate).toBe('一九八四年闰腊月二十');
  });
});

describe('adjective stars', () => {
  it.each([
    { lunar: { year: 1990, month: 7, day: 15 }, timeIndex: 4 },
    { lunar: { year: 1977, month: 11, day: 28 }, timeIndex: 11 },
  ])('keep their fixed relations (%#)', (b) => {
    const a = chart(b);
    const idx = (name: string) => a.palaces.findIndex((p) => p.adjectiveStars.some((s) => s.name === name));
    expect((idx('天喜') - idx('红鸾') + 12) % 12).toBe(6);
    expect(a.palaces[idx('天使')]!.name).toBe('疾厄');
    expect(a.palaces[idx('天伤')]!.name).toBe('仆役');
    expect(a.palaces.flatMap((p) => p.adjectiveStars)).toHaveLength(38);
  });

  it('keep the table order inside a palace', () => {
    expect(palaceOn(chart(), '酉').adjectiveStars.map((s) => s.name)).toEqual([
      '天喜', '咸池', '恩光', '天福', '天德', '空亡', '天刑', '天使',
    ]);
    expect(whereIs(chart(), '旬空')).toBe('戌');
  });
});

describe('invariants over many births', () => {
  const births = Array.from({ length: 240 }, (_, i) => ({
    lunar: { year: 1984 + (i % 12), month: 1 + (i % 12), day: 1 + ((i * 7) % 30) },
    timeIndex: i % 13,
    gender: i % 5 < 2 ? ('女' as const) : ('男' as const),
  }));

  it('gives one 命宫, 身宫 and 来因 per chart, the 来因 never on 子 or 丑', () => {
    for (const b of births) {
      const a = chart(b);
      expect(a.palaces.filter((p) => p.name === '命宫')).toHaveLength(1);
      expect(a.palaces.filter((p) => p.isBodyPalace)).toHaveLength(1);
      const original = a.palaces.filter((p) => p.isOriginalPalace);
      expect(original).toHaveLength(1);
      expect(['子', '丑']).not.toContain(original[0]!.earthlyBranch);
      expect(original[0]!.heavenlyStem).toBe(a.chineseDate[0]);
      expect(a.chineseDate).toMatch(/^\S{2} \S{2} \S{2} \S{2}$/);
    }
  });

  it('lays every cycle name and every age 1 to 120 exactly once', () => {
    for (const b of births) {
      const a = chart(b);
      for (const field of ['changsheng12', 'boshi12', 'jiangqian12', 'suiqian12'] as const) {
        expect(new Set(a.palaces.map((p) => p[field])).size).toBe(12);
      }
      expect(a.palaces.flatMap((p) => p.ages).sort((x, y) => x - y)).toEqual(Array.from({ length: 120 }, (_, i) => i + 1));
      expect(palaceOn(a, a.rawDates.chineseDate.yearly[1]).suiqian12).toBe('岁建');
      const empty = a.palaces.filter((p) => p.majorStars.length === 0).length;
      expect([0, 2, 4]).toContain(empty);
    }
  });

  it.each([
    ['男', 1984, 1], // yang year: forward
    ['女', 1985, 1], // yin year: forward
    ['男', 1985, -1],
    ['女', 1984, -1],
  ] as const)('runs 长生 and 博士 for a %s of %i in direction %i', (gender, year, step) => {
    const a = chart({ gender, lunar: { year } });
    const at = (name: string, field: 'changsheng12' | 'boshi12') => a.palaces.findIndex((p) => p[field] === name);
    expect((at('沐浴', 'changsheng12') - at('长生', 'changsheng12') + 12) % 12).toBe((step + 12) % 12);
    expect((at('力士', 'boshi12') - at('博士', 'boshi12') + 12) % 12).toBe((step + 12) % 12);
  });
});
