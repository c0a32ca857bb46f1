// @vitest-environment jsdom
import { cleanup, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { initI18n, type I18nStore } from '../../base/i18n';
import { HaomaAnalysisView } from './HaomaAnalysisView';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterEach(cleanup);

const t = (key: string, options?: Record<string, unknown>) => store.t(key, options);

function show(analysisResult: unknown) {
  return render(
    <I18nextProvider i18n={store}>
      <HaomaAnalysisView analysisResult={analysisResult} />
    </I18nextProvider>,
  ).container;
}

const PHONE = {
  phoneNumber: '13800138000',
  totalScore: '88',
  overallRating: 'Fine',
  shuli: { score: 90, summary: 'Strong digits' },
  wuxing: { score: 70, balance: 'Even', harmony: 'Calm', distribution: { wood: 2, fire: 0, earth: 1 }, dominantElement: 'Wood' },
  overallFortune: { score: 80, careerScore: 75, healthScore: 64 },
  energyField: { score: 55, positiveEffects: ['Steady'], negativeEffects: [] },
  advantages: ['Easy to remember'],
  disadvantages: ['Busy line'],
  suggestions: ['Keep it'],
  unsuitableScenarios: ['Gambling'],
};

describe('HaomaAnalysisView', () => {
  it.each([
    ['no phones', { phoneNumbersAnalysis: [] }],
    ['only malformed phones', { phoneNumbersAnalysis: [{ phoneNumber: '1' }] }],
    ['an array', [PHONE]],
    ['broken JSON text', '{"phoneNumbersAnalysis": ['],
  ])('draws nothing for %s', (_, value) => {
    expect(show(value).innerHTML).toBe('');
  });

  it('draws the comparison only with more than one ranking', () => {
    const rankings = [
      { phoneNumber: '13800138000', rank: 1, totalScore: 88 },
      { phoneNumber: '13900139000', rank: 2, totalScore: 71 },
    ];
    show({ phoneNumbersAnalysis: [PHONE], comparison: { rankings, bestForWealth: '13800138000' }, hasBaziInfo: true });
    const section = document.querySelector('.haoma-comparison') as HTMLElement;
    expect(within(section).getByRole('heading', { name: t('lingji.number.comparison') })).toBeTruthy();
    expect(within(section).getByText(t('lingji.number.profileApplied'))).toBeTruthy();
    expect([...section.querySelectorAll('.haoma-rankings li')].map((li) => li.textContent)).toEqual(['#11380013800088', '#21390013900071']);
    expect([...section.querySelectorAll('.haoma-best small')].map((s) => s.textContent)).toEqual([t('lingji.number.bestWealth')]);
    cleanup();
    show({ phoneNumbersAnalysis: [PHONE], comparison: { rankings: rankings.slice(0, 1) } });
    expect(document.querySelector('.haoma-comparison')).toBeNull();
  });

  it('draws one card per phone with score ring, dimensions, elements, fortunes and lists', () => {
    show(JSON.stringify({ phoneNumbersAnalysis: [PHONE, { ...PHONE, phoneNumber: '2', totalScore: 104.6 }] }));
    const cards = [...document.querySelectorAll<HTMLElement>('.haoma-phone')];
    expect(cards.map((c) => c.querySelector('.haoma-score-ring strong')?.textContent)).toEqual(['88', '100']);
    const card = cards[0]!;
    expect(within(card).getByRole('heading', { level: 3 }).textContent).toBe('13800138000');
    expect(within(card).getByRole('img', { name: t('haoma:sevenDimensions') })).toBeTruthy();
    expect([...card.querySelectorAll('.haoma-dimensions li')].map((li) => li.querySelector('span')?.textContent)).toEqual(
      ['shuli', 'wuxing', 'energyField', 'overallFortune'].map((k) => t(`lingji.number.dimension.${k}`)),
    );
    expect(card.querySelectorAll('.haoma-dimensions p')[1]?.textContent).toBe('Even · Calm');
    expect(card.querySelector('.haoma-dominant')?.textContent).toBe(t('lingji.number.dominant', { element: 'Wood' }));
    expect([...card.querySelectorAll<HTMLElement>('.haoma-elements .haoma-bar span')].map((s) => s.style.width)).toEqual(['100%', '0%', '50%']);
    expect([...card.querySelectorAll('.haoma-fortunes li span')].map((s) => s.textContent)).toEqual([
      t('lingji.number.fortune.career'),
      t('lingji.number.fortune.health'),
    ]);
    expect([...card.querySelectorAll('.haoma-insight')].map((s) => [s.querySelector('h4')?.textContent, s.getAttribute('data-tone')])).toEqual([
      [t('haoma:positiveEffects'), 'positive'],
      [t('haoma:advantages'), 'positive'],
      [t('lingji.number.risks'), 'warning'],
      [t('haoma:suggestions'), 'advice'],
      [t('lingji.number.unsuitable'), 'warning'],
    ]);
  });

  it('shows element values rounded to two decimals', () => {
    const distribution = { wood: 0.1 + 0.2, fire: 2, earth: 1 / 3, metal: 0.005, water: 1000 };
    show({ phoneNumbersAnalysis: [{ ...PHONE, wuxing: { ...PHONE.wuxing, distribution } }] });
    expect([...document.querySelectorAll('.haoma-elements li strong')].map((s) => s.textContent)).toEqual(['0.3', '2', '0.33', '0.01', '1000']);
  });

  it('puts a missing dimension’s radar vertex at the centre and labels the axes', () => {
    show({ phoneNumbersAnalysis: [PHONE] });
    const radar = screen.getByRole('img', { name: t('haoma:sevenDimensions') });
    const vertices = radar.querySelector('.haoma-radar-value')!.getAttribute('points')!.split(' ');
    // baziMatch, harmonyMeaning and yijingHexagram are missing.
    expect([vertices[2], vertices[3], vertices[5]]).toEqual(['125.00,125.00', '125.00,125.00', '125.00,125.00']);
    expect(vertices[0]).toBe(`125.00,${(125 - 76 * 0.9).toFixed(2)}`);
    expect(radar.querySelectorAll('.haoma-radar-ring')).toHaveLength(4);
    expect(radar.querySelectorAll('.haoma-radar-axis')).toHaveLength(7);
    expect([...radar.querySelectorAll('.haoma-radar-label')].map((l) => l.getAttribute('text-anchor'))).toEqual([
      'middle',
      'start',
      'start',
      'start',
      'end',
      'end',
      'end',
    ]);
  });
});
