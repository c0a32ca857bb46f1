import { describe, expect, it } from 'vitest';
import { chartLayout, ganzhiElement, klineColors } from './chart';
import { parseKlineReport, type KlineReportModel } from './report';

const period = (over: Record<string, unknown> = {}) => ({
  startYear: 2000,
  endYear: 2009,
  ganZhi: '甲子',
  kline: { open: 40, close: 60, high: 70, low: 30 },
  ...over,
});

const parse = (json: unknown): KlineReportModel => {
  const model = parseKlineReport(typeof json === 'string' ? json : JSON.stringify(json));
  if (model === null) throw new Error('not a report');
  return model;
};

describe('parseKlineReport on content that is no report', () => {
  it.each([
    ['Markdown text', '# 人生K线\n\n一段文字'],
    ['broken JSON', '{"dayunList": ['],
    ['a JSON array', '[1, 2]'],
    ['JSON null', 'null'],
    ['a number', 42],
    ['undefined', undefined],
    ['no periods', { lifeIndex: 80 }],
    ['only refused periods', { dayunList: [period({ ganZhi: '' }), period({ startYear: 1799 }), 'x', null] }],
  ])('%s', (_, content) => {
    expect(parseKlineReport(content)).toBeNull();
  });

  it('reads a decoded object like its JSON text', () => {
    const json = { dayunList: [period()], lifeIndex: 0.5 };
    expect(parseKlineReport(json)).toEqual(parseKlineReport(JSON.stringify(json)));
  });
});

describe('parseKlineReport periods and years', () => {
  it('takes the periods from dayunList, else from klineData.dayunKlines, with either key spelling', () => {
    const m = parse({
      klineData: { dayunKlines: [{ start_year: '1990', end_year: 1999.9, gan_zhi: ' 乙丑 ', open: 55, close: 45 }] },
    });
    expect(m.dayunList).toEqual([
      {
        open: 55,
        high: 55,
        low: 45,
        close: 45,
        startYear: 1990,
        endYear: 1999,
        ganZhi: '乙丑',
        startAge: 1,
        endAge: 10,
        summary: '',
        liunianList: [],
      },
    ]);
  });

  it.each([
    ['only open 70', { open: 70 }, { open: 70, close: 50, high: 70, low: 50 }],
    ['no scores at all', {}, { open: 50, close: 50, high: 50, low: 50 }],
    ['a high below the close', { open: 40, close: 60, high: 55, low: 45 }, { open: 40, close: 60, high: 60, low: 40 }],
    ['strings, true and null', { open: ' 61.5 ', close: true, high: 'abc', low: null }, { open: 61.5, close: 1, high: 61.5, low: 0 }],
    ['a blank string', { open: '  ', close: 20 }, { open: 0, close: 20, high: 20, low: 0 }],
    ['non-finite values', { open: Number.NaN, close: 'Infinity', high: {} }, { open: 50, close: 50, high: 50, low: 50 }],
  ])('reads OHLC with %s', (_, values, expected) => {
    const [p] = parseKlineReport({ dayunList: [{ startYear: 2000, endYear: 2009, ganZhi: '甲子', ...values }] })!.dayunList;
    expect({ open: p!.open, close: p!.close, high: p!.high, low: p!.low }).toEqual(expected);
  });

  it('prefers the kline object unless its member is missing or null', () => {
    const [p] = parse({ dayunList: [period({ kline: { open: 10, close: null }, close: 90, open: 99 })] }).dayunList;
    expect([p!.open, p!.close]).toEqual([10, 90]);
  });

  it('keeps the first ten accepted periods and drops refused ones, ages counting from the first raw start year', () => {
    const raw = [
      // Refused (no stem-branch), yet it fixes the base year 1995.
      { startYear: 1995, endYear: 1999, ganZhi: '' },
      ...Array.from({ length: 11 }, (_, i) => period({ startYear: 2000 + 10 * i, endYear: 2009 + 10 * i, ganZhi: `G${i}` })),
    ];
    const m = parse({ dayunList: raw });
    expect(m.dayunList.map((p) => p.ganZhi)).toEqual(['G0', 'G1', 'G2', 'G3', 'G4', 'G5', 'G6', 'G7', 'G8', 'G9']);
    expect([m.dayunList[0]!.startAge, m.dayunList[0]!.endAge]).toEqual([6, 15]);
  });

  it.each([
    ['a start year before 1800', { startYear: 1799 }],
    ['an end year before its start', { endYear: 1999 }],
    ['an end year after 2300', { endYear: 2301 }],
    ['no end year', { endYear: undefined }],
    ['an empty stem-branch', { ganZhi: '   ' }],
  ])('refuses a period with %s', (_, change) => {
    expect(parse({ dayunList: [period(change), period({ ganZhi: 'OK' })] }).dayunList.map((p) => p.ganZhi)).toEqual(['OK']);
  });

  it('keeps stated ages but never below 0', () => {
    const [p] = parse({ dayunList: [period({ startAge: -3, endAge: '12.9' })] }).dayunList;
    expect([p!.startAge, p!.endAge]).toEqual([0, 12]);
  });

  it('reads years from liunianKlines, else liunianList, keeping the first ten accepted in their order', () => {
    const years = [
      { year: 2005, ganZhi: '乙酉', xiao_yun: '丙戌', age: -1, close: 70 },
      { year: 1700, ganZhi: '庚辰' },
      { year: 2001, ganZhi: '' },
      'x',
      ...Array.from({ length: 12 }, (_, i) => ({ year: 2010 + i, gan_zhi: `Y${i}` })),
    ];
    const [p] = parse({ dayunList: [period({ liunianList: years })] }).dayunList;
    expect(p!.liunianList).toHaveLength(10);
    expect(p!.liunianList[0]).toMatchObject({ year: 2005, ganZhi: '乙酉', xiaoYun: '丙戌', age: 0, close: 70, open: 50, high: 70 });
    expect(p!.liunianList.slice(1).map((y) => y.ganZhi)).toEqual(['Y0', 'Y1', 'Y2', 'Y3', 'Y4', 'Y5', 'Y6', 'Y7', 'Y8']);
    const [q] = parse({ dayunList: [period({ liunianKlines: [{ year: 2003, ganZhi: '癸未' }], liunianList: years })] }).dayunList;
    expect(q!.liunianList.map((y) => y.year)).toEqual([2003]);
  });

  it('leaves unsorted years and periods in the order given', () => {
    const m = parse({
      dayunList: [
        period({ startYear: 2020, endYear: 2029, ganZhi: 'B', liunianList: [{ year: 2025, ganZhi: 'y5' }, { year: 2021, ganZhi: 'y1' }] }),
        period({ startYear: 2000, endYear: 2009, ganZhi: 'A' }),
      ],
    });
    expect(m.dayunList.map((p) => p.ganZhi)).toEqual(['B', 'A']);
    expect(m.dayunList[0]!.liunianList.map((y) => y.year)).toEqual([2025, 2021]);
    // Ages count from the first period given, not the earliest.
    expect(m.dayunList[1]!.startAge).toBe(0);
  });

  it('reads a huge array without giving up the first ten', () => {
    const raw = Array.from({ length: 200_000 }, (_, i) => (i % 2 === 0 ? null : period({ ganZhi: `P${i}` })));
    const m = parseKlineReport({ dayunList: raw })!;
    expect(m.dayunList).toHaveLength(10);
    expect(m.dayunList[9]!.ganZhi).toBe('P19');
  });

  it('cuts texts to their limits without splitting a character', () => {
    const [p] = parse({ dayunList: [period({ ganZhi: '甲子丙寅戊辰庚午壬申', summary: `${'字'.repeat(999)}😀` })] }).dayunList;
    expect(p!.ganZhi).toBe('甲子丙寅戊辰庚午');
    expect(p!.summary).toBe('字'.repeat(999));
  });
});

describe('parseKlineReport life index', () => {
  const closes = (first: number, last: number) => [period({ kline: { open: 50, close: first } }), period({ kline: { open: 50, close: last } })];

  it.each([
    [0.725, 72.5],
    [1, 100],
    [0, 0],
    [150, 100],
    [-4, 0],
    [66.66, 66.7],
    [undefined, 50],
  ])('a lifeIndex of %s shows %s', (lifeIndex, value) => {
    expect(parse({ dayunList: [period()], lifeIndex }).lifeIndex.value).toBe(value);
  });

  it('reads the index from its object, else from the summary', () => {
    expect(parse({ dayunList: [period()], lifeIndex: { value: '0.8' } }).lifeIndex.value).toBe(80);
    expect(parse({ dayunList: [period()], summary: { lifeIndex: 64 } }).lifeIndex.value).toBe(64);
    expect(parse({ dayunList: [period()], lifeIndex: 'high', summary: { lifeIndex: 'x' } }).lifeIndex.value).toBe(50);
  });

  it.each([
    [40, 60, 50, 'up'],
    [0, 0.5, 50, 'up'],
    [80, 60, 25, 'down'],
    [55, 55, 0, 'flat'],
  ])('first close %s and last close %s give change %s and direction %s', (first, last, change, direction) => {
    const m = parse({ dayunList: closes(first, last) });
    expect([m.lifeIndex.change, m.lifeIndex.changeDirection]).toEqual([change, direction]);
  });

  it('takes change, direction and code from the index object when they read', () => {
    const m = parse({ dayunList: closes(40, 60), lifeIndex: { change: '-3.25', changeDirection: 'down', code: ' AB-123456789012345 ' } });
    expect(m.lifeIndex).toEqual({ value: 50, change: -3.2, changeDirection: 'down', code: 'AB-1234567890123' });
    const n = parse({ dayunList: closes(40, 60), lifeIndex: { changeDirection: 'sideways', code: '' } });
    expect([n.lifeIndex.changeDirection, n.lifeIndex.code]).toEqual(['up', 'LIFE']);
  });
});

describe('parseKlineReport texts and sections', () => {
  it('reads the highlights from the summary first and drops those without a period', () => {
    const m = parse({
      dayunList: [period()],
      summary: { peakPeriod: { period: '2030-2039', dayun: '丙寅', score: 104, description: 'top' }, troughPeriod: 'none' },
      peakPeriod: { period: 'ignored' },
      troughPeriod: { period: '  ', dayun: '丁卯' },
    });
    expect(m.peakPeriod).toEqual({ period: '2030-2039', dayun: '丙寅', score: 100, description: 'top' });
    expect(m.troughPeriod).toBeUndefined();
    expect(parse({ dayunList: [period()], troughPeriod: { period: '1999', score: 'x' } }).troughPeriod).toEqual({
      period: '1999',
      dayun: '',
      score: 0,
      description: '',
    });
  });

  it('keeps the first twelve life phases that are objects, the later of two equal names winning', () => {
    const phases: Record<string, unknown> = { 'phase-a': { period: '0-10', score: 61, description: 'd' }, skipped: 'text' };
    for (let i = 0; i < 12; i++) phases[`p${i}`] = { score: i };
    const m = parse({ dayunList: [period()], lifePhaseSummary: phases });
    // The first twelve entries hold phase-a, the text and p0 to p9.
    expect(m.lifePhaseSummary!.map((p) => p.name)).toEqual(['phase-a', ...Array.from({ length: 10 }, (_, i) => `p${i}`)]);
    const long = 'n'.repeat(80);
    const twins = parse({ dayunList: [period()], lifePhaseSummary: { [`${long}1`]: { score: 1 }, [`${long}2`]: { score: 2 } } });
    expect(twins.lifePhaseSummary).toEqual([{ name: long, period: '', score: 2, description: '' }]);
    expect(parse({ dayunList: [period()] }).lifePhaseSummary).toBeUndefined();
  });

  it('reads insight lists: texts only, trimmed, non-empty, at most twelve of at most 500', () => {
    const items = ['  a ', 3, '', 'x'.repeat(501), ...Array.from({ length: 14 }, (_, i) => `i${i}`)];
    const m = parse({ dayunList: [period()], keyInsights: { strengths: items, challenges: 'no list' } });
    expect(m.keyInsights!.strengths).toEqual(['a', 'x'.repeat(500), ...Array.from({ length: 10 }, (_, i) => `i${i}`)]);
    expect(m.keyInsights!.challenges).toEqual([]);
    expect(m.keyInsights!.advice).toEqual([]);
  });

  it('reads the summary from coreMessage, else overallSummary, and the time from generatedAt, else created_at', () => {
    const a = parse({ dayunList: [period()], summary: { coreMessage: ' core ' }, overallSummary: 'other', created_at: '2024-01-02' });
    expect([a.overallSummary, a.generatedAt]).toEqual(['core', '2024-01-02']);
    const b = parse({ dayunList: [period()], summary: { coreMessage: 5 }, overallSummary: 'other', generatedAt: 7, created_at: 'c' });
    expect([b.overallSummary, b.generatedAt]).toEqual(['other', 'c']);
  });
});

describe('candle chart layout', () => {
  it.each([
    [0, 720],
    [1, 720],
    [10, 720],
    [11, 780],
  ])('%i candles are %i units wide', (n, width) => {
    expect(chartLayout(Array.from({ length: n }, () => ({ open: 50, close: 50, high: 50, low: 50 }))).width).toBe(width);
  });

  it('runs the axis of an empty chart from -12 to 112', () => {
    const layout = chartLayout([]);
    expect(layout.grid.map((g) => g.value)).toEqual([-12, 19, 50, 81, 112]);
    expect(layout.grid.map((g) => g.y)).toEqual([226, 174.5, 123, 71.5, 20]);
  });

  it('places candles in their slots and shapes body, wick and range bar from the values', () => {
    // lo 20, hi 80, margin 7.2: axis 12.8 to 87.2 over 74.4.
    const layout = chartLayout([
      { open: 40, close: 60, high: 80, low: 20 },
      { open: 50, close: 50, high: 50, low: 50 },
    ]);
    expect(layout.slot).toBe(328);
    const [a, b] = layout.candles;
    expect([a!.centre, b!.centre]).toEqual([210, 538]);
    expect(a!.wick.y1).toBeCloseTo(226 - ((80 - 12.8) / 74.4) * 206);
    expect(a!.body.y).toBeCloseTo(layout.y(60));
    expect(a!.body.height).toBeCloseTo(layout.y(40) - layout.y(60));
    expect(b!.body.height).toBe(3);
    expect(a!.range).toEqual({ x: 202, y: 238, height: 22 });
    expect(b!.range).toEqual({ x: 530, y: 258, height: 2 });
    expect([a!.rising, b!.rising]).toEqual([true, true]);
  });
});

describe('candle chart layout of extreme values', () => {
  const numbers = (layout: ReturnType<typeof chartLayout>): number[] => [
    layout.axisBottom,
    layout.span,
    ...layout.grid.flatMap((g) => [g.value, g.y]),
    ...layout.candles.flatMap((c) => [c.centre, c.wick.y1, c.wick.y2, c.body.y, c.body.height, c.range.y, c.range.height]),
  ];
  const MAX = Number.MAX_VALUE;

  it.each([
    ['one huge high', [{ open: 40, close: 60, high: 1.7e308, low: 20 }, { open: 50, close: 55, high: 70, low: 45 }]],
    ['the largest high and the lowest low', [{ open: 0, close: 1, high: MAX, low: -MAX }]],
    ['huge values throughout', [{ open: -MAX, close: MAX, high: MAX, low: -MAX }, { open: MAX, close: -MAX, high: MAX, low: -MAX }]],
    ['values that are not finite', [{ open: NaN, close: Infinity, high: Infinity, low: -Infinity }, { open: 50, close: 60, high: 70, low: 40 }]],
  ])('keeps every position finite and inside the plot for %s', (_label, candles) => {
    const layout = chartLayout(candles);
    expect(numbers(layout).every(Number.isFinite)).toBe(true);
    for (const c of layout.candles) {
      for (const y of [c.wick.y1, c.wick.y2, c.body.y, c.body.y + c.body.height - 3]) {
        expect(y).toBeGreaterThanOrEqual(20);
        expect(y).toBeLessThanOrEqual(226);
      }
      expect(c.range.height).toBeGreaterThanOrEqual(2);
      expect(c.range.height).toBeLessThanOrEqual(22);
    }
  });

  it('draws a value beyond the axis at its edge', () => {
    const layout = chartLayout([{ open: 40, close: 60, high: 1.7e308, low: 20 }]);
    expect(layout.y(1.7e308)).toBe(20);
    expect(layout.y(Infinity)).toBe(20);
    expect(layout.y(-Infinity)).toBe(226);
    expect(layout.y(NaN)).toBe(226);
    // The ordinary values keep their order on the stretched axis.
    expect(layout.candles[0]!.wick.y2).toBeLessThanOrEqual(226);
    expect(layout.grid.map((g) => Math.round(g.y))).toEqual([226, 175, 123, 72, 20]);
  });
});

describe('colours and elements', () => {
  it.each([
    ['en', '#24955d', '#c44738'],
    ['es', '#24955d', '#c44738'],
    ['th', '#24955d', '#c44738'],
    ['zh-Hans', '#c44738', '#24955d'],
    ['zh-Hant', '#c44738', '#24955d'],
    ['ja', '#c44738', '#24955d'],
    ['ko', '#c44738', '#24955d'],
  ])('%s rises in %s and falls in %s', (locale, rise, fall) => {
    expect(klineColors(locale)).toEqual({ rise, fall });
  });

  it.each([
    ['甲', 'wood'],
    ['卯', 'wood'],
    ['午', 'fire'],
    ['丑', 'earth'],
    ['酉', 'metal'],
    ['子', 'water'],
    ['x', null],
    ['', null],
  ])('%s is %s', (ch, element) => {
    expect(ganzhiElement(ch)).toBe(element);
  });
});
