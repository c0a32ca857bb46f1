// @vitest-environment jsdom
import { cleanup, fireEvent, render, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { initI18n, type I18nStore } from '../../base/i18n';
import { calculateQimen, type QimenPan } from '../../engine/divination/qimen';
import { QimenChartView } from './QimenChartView';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterEach(cleanup);

// 1 June 2024, 12:00 local time: a yang-dun chart in 小满.
const pan = calculateQimen({ date: new Date(2024, 5, 1, 12, 0), lateZiSect: 1, purpose: '事业' });
const lodgedGong = (Object.keys(pan.jiuGongAnalysis) as (keyof QimenPan['jiuGongAnalysis'])[]).find(
  (g) => pan.jiuGongAnalysis[g].xing === '禽芮',
)!;

async function draw(language: string, props: Partial<Parameters<typeof QimenChartView>[0]> = {}) {
  await store.changeLanguage(language);
  const onSelectGong = vi.fn();
  render(
    <I18nextProvider i18n={store}>
      <QimenChartView locale={language} pan={pan} selectedGong={null} showAnGan={false} onSelectGong={onSelectGong} {...props} />
    </I18nextProvider>,
  );
  return onSelectGong;
}

const cell = (gong: string) => document.querySelector<HTMLButtonElement>(`.qimen-cell[data-gong="${gong}"]`)!;

describe('the nine palaces', () => {
  it('lays the palaces out south at the top, east on the left, and each cell holds its plates', async () => {
    await draw('zh-Hans');
    const order = [...document.querySelectorAll('.qimen-cell')].map((c) => c.getAttribute('data-gong'));
    expect(order).toEqual(['4', '9', '2', '3', '5', '7', '8', '1', '6']);
    for (const gong of ['1', '2', '3', '4', '6', '7', '8', '9'] as const) {
      const c = cell(gong);
      expect(c.querySelector('.qimen-cell-heaven')!.textContent).toBe(pan.tianPan[gong]);
      expect(c.querySelector('.qimen-cell-earth')!.textContent).toBe(pan.diPan[gong]);
      expect(c.querySelector('.qimen-cell-door')!.textContent).not.toBe('');
    }
    expect(cell(pan.zhiFuGong).dataset.dutyStar).toBe('true');
    expect(cell(pan.zhiShiGong).dataset.dutyDoor).toBe('true');
  });

  it('the centre shows its two plate stems only and is marked as the centre', async () => {
    await draw('zh-Hans');
    const centre = cell('5');
    expect(centre.dataset.centre).toBe('true');
    expect(centre.querySelector('.qimen-cell-star')!.textContent).toBe('');
    expect(centre.querySelector('.qimen-cell-door')!.textContent).toBe('');
    expect(centre.querySelector('.qimen-cell-spirit')!.textContent).toBe('');
    expect(centre.querySelector('.qimen-cell-earth')!.textContent).toBe(pan.diPan['5']);
  });

  it('keeps the Chinese terms and markers in the grid for English readers', async () => {
    await draw('en');
    const c = cell('1');
    expect(c.querySelector('.qimen-cell-star')!.textContent).toBe(pan.jiuXing['1']);
    expect(c.querySelector('.qimen-cell-door')!.textContent).toBe(pan.baMen['1']);
    for (const gong of pan.kongWangGong) expect(cell(gong).querySelector('[data-marker="void"]')!.textContent).toBe('空');
    expect(cell(pan.maStar.gong).querySelector('[data-marker="horse"]')!.textContent).toBe('马');
  });

  it('shows hidden stems in the grid only when asked, but always in the details', async () => {
    const gong = (['1', '2', '3', '4', '6', '7', '8', '9'] as const).find((g) => pan.anGan[g])!;
    await draw('zh-Hans', { selectedGong: gong });
    expect(cell(gong).querySelector('.qimen-cell-hidden')).toBeNull();
    expect(document.querySelector('[data-fact="anGan"]')!.textContent).toBe(pan.anGan[gong]);
    cleanup();
    await draw('zh-Hans', { selectedGong: gong, showAnGan: true });
    expect(cell(gong).querySelector('.qimen-cell-hidden')!.textContent).toBe(pan.anGan[gong]);
  });

  it('presses a palace to select it', async () => {
    const onSelect = await draw('en', { selectedGong: '9' });
    expect(cell('9').getAttribute('aria-pressed')).toBe('true');
    expect(cell('1').getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(cell('1'));
    expect(onSelect).toHaveBeenCalledWith('1');
  });
});

describe('the selected palace in two languages', () => {
  it('English: glossary names, the lodged pair written together, relations and a narrative', async () => {
    await draw('en', { selectedGong: lodgedGong });
    const details = document.querySelector<HTMLElement>('.qimen-details')!;
    expect(within(details).getByText('Tian QinTian Rui')).toBeTruthy();
    const narrative = details.querySelector('.qimen-detail-narrative')!.textContent!;
    expect(narrative).toMatch(/Tian QinTian Rui/);
    expect(details.querySelector('[data-box="xing"] .qimen-detail-alias')!.textContent).not.toMatch(/[\u4e00-\u9fff]/);
    expect(narrative).not.toMatch(/[\u4e00-\u9fff]{3,}/);
    expect(details.querySelector('.qimen-tone-badge')!.textContent).not.toBe('');
  });

  it('Chinese: the palace reading reads as the engine composes it', async () => {
    await draw('zh-Hans', { selectedGong: '1' });
    const narrative = document.querySelector('.qimen-detail-narrative')!.textContent!;
    expect(narrative).toBe(pan.jiuGongAnalysis['1'].explain.replace('禽芮(', '天禽天芮('));
  });

  it('Korean: stems, branches and the element in Hangul', async () => {
    await draw('ko', { selectedGong: '1' });
    expect(document.querySelector('.qimen-details-sub')!.textContent).toContain('수');
    expect(document.querySelector('[data-fact="tianPan"]')!.textContent).not.toMatch(/[甲乙丙丁戊己庚辛壬癸]/);
    const meta = document.querySelector('.qimen-meta')!.textContent!;
    expect(meta).not.toMatch(/[子丑寅卯辰巳午未申酉戌亥]/);
  });
});

describe('the strips and the overview', () => {
  it('names the pillars, the duty star and door, and the chart facts', async () => {
    await draw('en');
    const summary = document.querySelector('.qimen-summary')!.textContent!;
    expect(summary).toContain(pan.siZhu.day);
    expect(summary).toContain('→');
    const meta = document.querySelector('.qimen-meta')!.textContent!;
    expect(meta).toContain('Chai Bu');
    expect(meta).not.toContain('星期');
    expect(document.querySelector('.qimen-meta-pill.highlight')).toBeNull();
  });

  it('marks the late Zi hour and names the true-solar place, falling back to the location', async () => {
    // The zone's own meridian, so true solar time stays inside the late Zi hour.
    const moment = new Date(2024, 5, 1, 23, 30);
    const late = calculateQimen({
      date: moment,
      lateZiSect: 1,
      trueSolar: { cityName: '', longitude: (-moment.getTimezoneOffset() / 60) * 15 },
      location: 'Hangzhou',
    });
    await store.changeLanguage('en');
    render(
      <I18nextProvider i18n={store}>
        <QimenChartView locale="en" pan={late} selectedGong={null} showAnGan={false} onSelectGong={() => {}} />
      </I18nextProvider>,
    );
    const meta = document.querySelector('.qimen-meta')!.textContent!;
    expect(meta).toContain('Hangzhou');
    expect(document.querySelector('.qimen-meta-pill.highlight')?.textContent).toMatch(/Late Zi/);
  });

  it('lists suggestions, the useful god and the formations', async () => {
    await draw('en');
    const overview = document.querySelector('.qimen-overview')!;
    expect(overview.querySelectorAll('.qimen-suggestions li').length).toBeGreaterThan(0);
    expect(overview.querySelector('.qimen-yongshen')).not.toBeNull();
    expect(overview.querySelectorAll('.qimen-geju li').length).toBe(pan.geju.length);
  });
});
