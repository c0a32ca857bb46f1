import { describe, expect, it } from 'vitest';
import { getAdjectiveStar, type NatalBasis } from './natal';

// The adjective stars' placement tables, written out: each text lists, for
// the inputs 0, 1, 2 ... in turn, the branch a star stands on.
// Palace indices count from 寅, as the engine keeps them.
const PALACE_BRANCHES = '寅卯辰巳午未申酉戌亥子丑';
const BRANCHES = '子丑寅卯辰巳午未申酉戌亥';
const STEMS = '甲乙丙丁戊己庚辛壬癸';
const MONTHS = ['正月', '二月', '三月', '四月', '五月', '六月', '七月', '八月', '九月', '十月', '冬月', '腊月'];

interface Inputs {
  stem: number;
  branch: number;
  month: number;
  day: number;
  hour: number;
  soul: number;
  body: number;
}

/** Star name to the branch of its palace. */
function placed(over: Partial<Inputs> = {}): Record<string, string> {
  const i: Inputs = { stem: 0, branch: 0, month: 0, day: 0, hour: 0, soul: 0, body: 0, ...over };
  const basis: NatalBasis = {
    gender: '男',
    t: i.hour,
    h: i.hour,
    yearStem: i.stem,
    yearBranch: i.branch,
    monthIndex: i.month,
    dayIndex: i.day,
    lunar: { year: 1984, month: i.month + 1, isLeap: false, day: i.day + 1 },
    lunarMonthDays: 30,
  };
  const lists = getAdjectiveStar(basis, i.soul, i.body);
  const out: Record<string, string> = {};
  lists.forEach((list, palace) => {
    for (const star of list) {
      expect(out[star.name], `${star.name} placed twice`).toBeUndefined();
      out[star.name] = PALACE_BRANCHES[palace]!;
    }
  });
  return out;
}

const column = (table: Record<string, string>, k: number) =>
  Object.fromEntries(Object.entries(table).map(([star, branches]) => [star, [...branches][k]]));
const pick = (all: Record<string, string>, table: Record<string, string>) =>
  Object.fromEntries(Object.keys(table).map((star) => [star, all[star]]));

describe('by year stem', () => {
  const table = {
    天官: '未辰巳寅卯酉亥酉戌午',
    天福: '酉申子亥卯寅午巳午巳',
    天厨: '巳午子巳午申寅午酉亥',
    截路: '申午辰寅子申午辰寅子',
    空亡: '酉未巳卯丑酉未巳卯丑',
  };
  it.each([...STEMS].map((stem, k) => [stem, k] as const))('a %s year', (_stem, k) => {
    expect(pick(placed({ stem: k }), table)).toEqual(column(table, k));
  });
});

describe('by year branch', () => {
  // 天才 and 天寿 count from a 命宫 on 寅 and a 身宫 on 申.
  const table = {
    红鸾: '卯寅丑子亥戌酉申未午巳辰',
    天喜: '酉申未午巳辰卯寅丑子亥戌',
    咸池: '酉午卯子酉午卯子酉午卯子',
    龙池: '辰巳午未申酉戌亥子丑寅卯',
    凤阁: '戌酉申未午巳辰卯寅丑子亥',
    天才: '寅卯辰巳午未申酉戌亥子丑',
    天寿: '申酉戌亥子丑寅卯辰巳午未',
    华盖: '辰丑戌未辰丑戌未辰丑戌未',
    天德: '酉戌亥子丑寅卯辰巳午未申',
    月德: '巳午未申酉戌亥子丑寅卯辰',
    天空: '丑寅卯辰巳午未申酉戌亥子',
    孤辰: '寅寅巳巳巳申申申亥亥亥寅',
    寡宿: '戌戌丑丑丑辰辰辰未未未戌',
    蜚廉: '申酉戌巳午未寅卯辰亥子丑',
    破碎: '巳丑酉巳丑酉巳丑酉巳丑酉',
    天哭: '午巳辰卯寅丑子亥戌酉申未',
    天虚: '午未申酉戌亥子丑寅卯辰巳',
    年解: '戌酉申未午巳辰卯寅丑子亥',
  };
  it.each([...BRANCHES].map((branch, k) => [branch, k] as const))('a %s year', (_branch, k) => {
    expect(pick(placed({ branch: k, soul: 0, body: 6 }), table)).toEqual(column(table, k));
  });

  it('天才 and 天寿 count from wherever the 命宫 and 身宫 stand', () => {
    // A 巳 year (5) with the 命宫 on 巳 and the 身宫 on 亥.
    expect(pick(placed({ branch: 5, soul: 3, body: 9 }), { 天才: '', 天寿: '' })).toEqual({ 天才: '戌', 天寿: '辰' });
  });
});

describe('by month', () => {
  // 三台 and 八座 on the first day of the month.
  const table = {
    天姚: '丑寅卯辰巳午未申酉戌亥子',
    解神: '申申戌戌子子寅寅辰辰午午',
    三台: '辰巳午未申酉戌亥子丑寅卯',
    八座: '戌酉申未午巳辰卯寅丑子亥',
    天巫: '巳申寅亥巳申寅亥巳申寅亥',
    天月: '戌巳辰寅未卯亥未寅午戌寅',
    天刑: '酉戌亥子丑寅卯辰巳午未申',
    阴煞: '寅子戌申午辰寅子戌申午辰',
  };
  it.each(MONTHS.map((month, k) => [month, k] as const))('%s', (_month, k) => {
    expect(pick(placed({ month: k }), table)).toEqual(column(table, k));
  });
});

describe('by hour', () => {
  // 恩光 and 天贵 on the first day of the month.
  const table = {
    恩光: '酉申未午巳辰卯寅丑子亥戌',
    天贵: '卯辰巳午未申酉戌亥子丑寅',
    台辅: '午未申酉戌亥子丑寅卯辰巳',
    封诰: '寅卯辰巳午未申酉戌亥子丑',
  };
  it.each([...BRANCHES].map((hour, k) => [hour, k] as const))('the %s hour', (_hour, k) => {
    expect(pick(placed({ hour: k }), table)).toEqual(column(table, k));
  });
});

describe('by day', () => {
  // In the first month at the 子 hour: day index 0 is the first day.
  const table = {
    三台: '辰巳午未申酉戌亥子丑寅卯',
    八座: '戌酉申未午巳辰卯寅丑子亥',
    恩光: '酉戌亥子丑寅卯辰巳午未申',
    天贵: '卯辰巳午未申酉戌亥子丑寅',
  };
  it.each(Array.from({ length: 12 }, (_, k) => [k] as const))('day index %i', (k) => {
    expect(pick(placed({ day: k }), table)).toEqual(column(table, k));
  });

  it('keeps counting round past twelve days and adds the month and the hour', () => {
    expect(pick(placed({ day: 29 }), table)).toEqual({ 三台: '酉', 八座: '巳', 恩光: '寅', 天贵: '申' });
    // 四月 (3), day index 10, the 午 hour (6).
    expect(pick(placed({ month: 3, day: 10, hour: 6 }), table)).toEqual({ 三台: '巳', 八座: '酉', 恩光: '丑', 天贵: '未' });
  });
});

describe('by the 命宫', () => {
  const table = {
    天使: '酉戌亥子丑寅卯辰巳午未申',
    天伤: '未申酉戌亥子丑寅卯辰巳午',
  };
  it.each([...PALACE_BRANCHES].map((branch, k) => [branch, k] as const))('a 命宫 on %s', (_branch, k) => {
    expect(pick(placed({ soul: k }), table)).toEqual(column(table, k));
  });
});

describe('旬空', () => {
  // Each ten-year cycle leaves two branches empty (甲子 戌亥, 甲戌 申酉, 甲申 午未,
  // 甲午 辰巳, 甲辰 寅卯, 甲寅 子丑); a yang year takes the yang one, a yin year the yin one.
  it.each([
    ['甲子', '戌亥戌亥戌亥戌亥戌亥'],
    ['甲戌', '申酉申酉申酉申酉申酉'],
    ['甲申', '午未午未午未午未午未'],
    ['甲午', '辰巳辰巳辰巳辰巳辰巳'],
    ['甲辰', '寅卯寅卯寅卯寅卯寅卯'],
    ['甲寅', '子丑子丑子丑子丑子丑'],
  ])('the ten years from %s', (head, expected) => {
    const first = BRANCHES.indexOf(head[1]!);
    const got = Array.from({ length: 10 }, (_, k) => placed({ stem: k, branch: (first + k) % 12 })['旬空']).join('');
    expect(got).toBe(expected);
  });
});

describe('the star records', () => {
  it('holds the 38 stars in table order with their kinds, no brightness and no transformation', () => {
    const stars = getAdjectiveStar(
      {
        gender: '女',
        t: 0,
        h: 0,
        yearStem: 0,
        yearBranch: 0,
        monthIndex: 0,
        dayIndex: 0,
        lunar: { year: 1984, month: 1, isLeap: false, day: 1 },
        lunarMonthDays: 30,
      },
      0,
      0,
    ).flat();
    expect(stars).toHaveLength(38);
    const kinds = Object.fromEntries(stars.map((s) => [s.name, s.type]));
    expect(kinds).toMatchObject({ 红鸾: 'flower', 天喜: 'flower', 天姚: 'flower', 咸池: 'flower', 解神: 'helper', 年解: 'helper' });
    expect(stars.filter((s) => s.type === 'adjective')).toHaveLength(32);
    expect(stars.every((s) => s.scope === 'origin' && s.brightness === '' && s.mutagen === '')).toBe(true);
  });

  it('lists stars sharing a palace in table order', () => {
    // 甲子 year, 正月, first day, 子 hour, 命宫 on 寅: 酉 holds 天喜, 咸池, 恩光,
    // 天福, 天德, 空亡, 天刑 and 天使; 戌 holds 八座, 凤阁, 天月, 旬空, 寡宿 and 年解.
    const lists = getAdjectiveStar(
      {
        gender: '男',
        t: 0,
        h: 0,
        yearStem: 0,
        yearBranch: 0,
        monthIndex: 0,
        dayIndex: 0,
        lunar: { year: 1984, month: 1, isLeap: false, day: 1 },
        lunarMonthDays: 30,
      },
      0,
      0,
    );
    const on = (branch: string) => lists[PALACE_BRANCHES.indexOf(branch)]!.map((s) => s.name);
    expect(on('酉')).toEqual(['天喜', '咸池', '恩光', '天福', '天德', '空亡', '天刑', '天使']);
    expect(on('戌')).toEqual(['八座', '凤阁', '天月', '旬空', '寡宿', '年解']);
  });
});
