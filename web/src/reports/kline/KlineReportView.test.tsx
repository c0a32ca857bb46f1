// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { initI18n, type I18nStore } from '../../base/i18n';
import { KlineReportView } from './KlineReportView';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
beforeEach(async () => {
  await store.changeLanguage('en');
});
afterEach(cleanup);

const t = (key: string, options?: Record<string, unknown>) => store.t(key, options);

const year = (y: number, close: number, over: Record<string, unknown> = {}) => ({ year: y, ganZhi: '庚午', xiaoYun: '丙子', open: 50, close, ...over });

const REPORT = {
  summary: { coreMessage: 'Line one\nLine two', peakPeriod: { period: '2030-2039', dayun: '丙寅', score: 88, description: 'High tide' } },
  lifeIndex: { value: 0.725, code: 'L-1' },
  dayunList: [
    { startYear: 2000, endYear: 2009, ganZhi: '甲子', kline: { open: 40, close: 60, high: 70, low: 35 }, summary: 'First decade', liunianList: [year(2000, 55), year(2001, 45, { ganZhi: '辛未', xiaoYun: '' })] },
    { startYear: 2010, endYear: 2019, ganZhi: '乙丑', kline: { open: 60, close: 52, high: 66, low: 48 } },
  ],
  keyInsights: { strengths: ['Patience'], challenges: [], advice: ['Rest'] },
  lifePhaseSummary: { Youth: { period: '0-20', score: 61, description: 'Learning' } },
  generatedAt: '2024-03-05T08:30:00Z',
};

function show(content: unknown) {
  const view = render(
    <I18nextProvider i18n={store}>
      <KlineReportView content={content} />
    </I18nextProvider>,
  );
  return {
    rerender: (next: unknown) =>
      view.rerender(
        <I18nextProvider i18n={store}>
          <KlineReportView content={next} />
        </I18nextProvider>,
      ),
  };
}

const candles = () => [...document.querySelectorAll<SVGGElement>('.kline-candle')];
const candleLabels = () => candles().map((c) => c.querySelector('.kline-label')?.textContent);
const selectedValues = () => [...document.querySelectorAll('.kline-ohlc dd')].map((d) => d.textContent);
const liunianButton = () => within(screen.getByRole('group', { name: t('lingji.kline.chartHint') })).getByRole('button', { name: t('kline:liunianDetail') });

describe('content that is no k-line report', () => {
  it('shows Markdown text as rich text without a chart', () => {
    show('## Summary\n\nA **good** decade.');
    expect(screen.getByRole('heading', { name: 'Summary' })).toBeTruthy();
    expect(document.querySelector('strong')?.textContent).toBe('good');
    expect(document.querySelector('svg')).toBeNull();
  });

  it('shows the failure text for a value that is not text', () => {
    show({ dayunList: [] });
    expect(screen.getByText(t('lingji.kline.reportLoadFailed'))).toBeTruthy();
  });
});

describe('a k-line report', () => {
  it('shows the index card, the highlights, the phases, the insights and the time', () => {
    show(JSON.stringify(REPORT));
    const index = document.querySelector('.kline-index') as HTMLElement;
    expect(index.querySelector('.kline-code')?.textContent).toBe('L-1');
    expect(index.querySelector('.kline-summary')?.textContent).toBe('Line one\nLine two');
    expect(index.querySelector('.kline-index-value strong')?.textContent).toBe('72.5');
    // First close 60, last 52: down by 13.3 %, drawn in the fall colour (red in English).
    const change = index.querySelector<HTMLElement>('.kline-index-change')!;
    expect(change.textContent).toBe('↘ 13.3%');
    expect(change.style.color).toBe('rgb(196, 71, 56)');
    const peak = document.querySelector('[data-kind="peak"]') as HTMLElement;
    expect(within(peak).getByRole('heading').textContent).toBe('丙寅');
    expect(peak.textContent).toContain('2030-2039');
    expect(document.querySelector('[data-kind="trough"]')).toBeNull();
    expect(screen.getByRole('heading', { name: t('lingji.kline.phaseSummary') })).toBeTruthy();
    expect(document.querySelector('.kline-phases')?.textContent).toContain('Learning');
    expect([...document.querySelectorAll('.kline-insight-group')].map((g) => g.getAttribute('data-kind'))).toEqual(['strengths', 'advice']);
    const time = new Intl.DateTimeFormat('en', { dateStyle: 'medium', timeStyle: 'short' }).format(Date.parse(REPORT.generatedAt));
    expect(screen.getByText(t('kline:generatedTime', { time }))).toBeTruthy();
    expect(screen.getByText(t('kline:disclaimer'))).toBeTruthy();
  });

  it('selects a period by click or key, and switches to its years', () => {
    show(REPORT);
    expect(candleLabels()).toEqual(['甲子', '乙丑']);
    expect(candles().map((c) => c.getAttribute('aria-label'))).toEqual([
      `甲子 · ${t('kline:ageRange', { start: 1, end: 10 })}`,
      `乙丑 · ${t('kline:ageRange', { start: 11, end: 20 })}`,
    ]);
    expect(selectedValues()).toEqual(['40', '70', '35', '60']);
    expect(document.querySelector('.kline-selected-summary')?.textContent).toBe('First decade');

    fireEvent.click(candles()[1]!);
    expect(selectedValues()).toEqual(['60', '66', '48', '52']);
    expect(candles()[1]!.getAttribute('aria-pressed')).toBe('true');
    // The second period has no years: its switch button is disabled.
    expect((liunianButton() as HTMLButtonElement).disabled).toBe(true);

    fireEvent.keyDown(candles()[0]!, { key: ' ' });
    expect(candles()[0]!.getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(liunianButton());
    expect(screen.getByRole('heading', { name: t('kline:liunianDetail') })).toBeTruthy();
    expect(candles().map((c) => c.getAttribute('aria-label'))).toEqual(['庚午 · 2000', '辛未 · 2001']);
    expect(document.querySelector('.kline-xiaoyun')?.textContent).toBe(`${t('kline:yearLabel', { year: 2000 })} · 丙子`);
    fireEvent.keyDown(candles()[1]!, { key: 'Enter' });
    expect(document.querySelector('.kline-selected-span')?.textContent).toBe('2001');
    expect(document.querySelector('.kline-xiaoyun')).toBeNull();
  });

  it('keeps the year view when the list box picks a period without years, showing no candles', () => {
    show(REPORT);
    fireEvent.click(liunianButton());
    const box = screen.getByRole('combobox', { name: t('kline:dayunChart') }) as HTMLSelectElement;
    expect([...box.options].map((o) => o.textContent)).toEqual(['甲子 · 2000—2009', '乙丑 · 2010—2019']);
    fireEvent.change(box, { target: { value: '1' } });
    expect(screen.getByRole('heading', { name: t('kline:liunianDetail') })).toBeTruthy();
    expect(candles()).toHaveLength(0);
    expect(document.querySelector('.kline-selected')).toBeNull();
    expect([...document.querySelectorAll('.kline-grid text')].map((g) => g.textContent)).toEqual(['-12', '19', '50', '81', '112']);
  });

  it('starts again at the periods when the report changes', () => {
    const { rerender } = show(REPORT);
    fireEvent.click(liunianButton());
    fireEvent.keyDown(candles()[1]!, { key: 'Enter' });
    rerender({ ...REPORT, lifeIndex: 40 });
    expect(screen.getByRole('heading', { name: t('kline:dayunChart') })).toBeTruthy();
    expect(candles()[0]!.getAttribute('aria-pressed')).toBe('true');
    expect(selectedValues()).toEqual(['40', '70', '35', '60']);
  });

  it.each([
    ['en', '#24955d', '#c44738'],
    ['zh-Hans', '#c44738', '#24955d'],
    ['ja', '#c44738', '#24955d'],
    ['th', '#24955d', '#c44738'],
  ])('in %s fills a rising body with %s and outlines a falling one in %s', async (language, rise, fall) => {
    await store.changeLanguage(language);
    show(REPORT);
    const [up, down] = candles().map((c) => c.querySelector('.kline-body')!);
    expect([up!.getAttribute('fill'), up!.getAttribute('stroke')]).toEqual([rise, rise]);
    expect([down!.getAttribute('fill'), down!.getAttribute('stroke')]).toEqual(['transparent', fall]);
  });

  it('draws ten candles 720 units wide', () => {
    const periods = Array.from({ length: 10 }, (_, i) => ({ startYear: 2000 + 10 * i, endYear: 2009 + 10 * i, ganZhi: '甲子' }));
    show({ dayunList: periods });
    const svg = screen.getByRole('group', { name: 'K-line chart' });
    expect([svg.getAttribute('width'), svg.getAttribute('viewBox')]).toEqual(['720', '0 0 720 300']);
    expect(candles()).toHaveLength(10);
  });
});
