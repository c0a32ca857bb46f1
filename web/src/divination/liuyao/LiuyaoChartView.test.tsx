// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { initI18n, type I18nStore } from '../../base/i18n';
import { castLiuyaoByNumbers, castLiuyaoFromKinds, type LiuyaoCast } from '../../engine/divination';
import { ICHING_LOOKUP } from '../iching';
import { LiuyaoChartView } from './LiuyaoChartView';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'zh-Hans' } });
});
beforeEach(async () => {
  await store.changeLanguage('zh-Hans');
});
afterEach(cleanup);

// 2000-01-01 10:00 local: 己卯 year, 丙子 month, 戊午 day (void 子丑), 丁巳 hour.
const INSTANT = new Date(2000, 0, 1, 10, 0, 0);

function show(cast: LiuyaoCast, locale = 'zh-Hans', instant = INSTANT) {
  return render(
    <I18nextProvider i18n={store}>
      <LiuyaoChartView cast={cast} dateTime={instant} locale={locale} />
    </I18nextProvider>,
  );
}

/** The table rows from line 6 down, each as its eight cell texts. */
function rows(container: HTMLElement): string[][] {
  return [...container.querySelectorAll('tbody tr')].map((row) =>
    [...row.querySelectorAll('th, td')].map((cell) => cell.textContent ?? ''),
  );
}

const tai = () => castLiuyaoByNumbers(1, 8, 3, 'zh-Hans', ICHING_LOOKUP);

describe('LiuyaoChartView for the cast 1, 8, 3 (泰 changing to 临)', () => {
  it('shows the base hexagram with its palace, the transition line and the cast time', () => {
    const { container } = show(tai());
    expect(container.querySelector('.liuyao-chart-name')!.textContent).toBe('地天泰');
    expect(container.querySelector('.liuyao-chart-palace')!.textContent).toBe('归宫: 坤宫 · 三世卦');
    const transition = container.querySelector('.liuyao-chart-transition')!.textContent;
    expect(transition).toContain('地天泰');
    expect(transition).toContain('地泽临');
    expect(transition).toContain('1 爻动');
    const time = [...container.querySelectorAll('.liuyao-chart-time dd')].map((node) => node.textContent);
    expect(time).toEqual(['己卯', '丙子', '戊午', '丁巳', '子丑']);
    expect(container.querySelector('.liuyao-chart-instant')!.textContent).toBe('起卦时间: 2000年1月1日 10:00');
  });

  it('draws the original view: najia, relatives, beasts from the 戊 day, the hidden 父母, moving mark and roles', () => {
    const { container } = show(tai());
    expect(rows(container)).toEqual([
      ['上爻', '朱雀', '癸酉', '子孙', '—', '', '—', '应'],
      ['五爻', '青龙', '癸亥', '妻财', '—', '', '—', '—'],
      ['四爻', '玄武', '癸丑', '兄弟', '—', '', '—', '—'],
      ['三爻', '白虎', '甲辰', '兄弟', '—', '', '○', '世'],
      ['二爻', '腾蛇', '甲寅', '官鬼', '父母 乙巳', '', '—', '—'],
      ['初爻', '勾陈', '甲子', '妻财', '—', '', '—', '—'],
    ]);
    const marks = [...container.querySelectorAll('tbody .liuyao-line-mark')].map((node) => node.getAttribute('data-line-kind'));
    expect(marks).toEqual(['youngYin', 'youngYin', 'youngYin', 'oldYang', 'youngYang', 'youngYang']);
  });

  it('the changed view shows 临 under the base palace, the changing line marked and no hidden spirits', () => {
    const { container } = show(tai());
    const group = screen.getByRole('group');
    fireEvent.click(within(group).getByRole('button', { name: '变卦' }));
    expect(within(group).getByRole('button', { name: '变卦' }).getAttribute('aria-pressed')).toBe('true');
    expect(container.querySelector('.liuyao-chart-name')!.textContent).toBe('地泽临');
    expect(container.querySelector('.liuyao-chart-palace')!.textContent).toBe('归宫: 坤宫 · 三世卦');
    expect(container.querySelector('.liuyao-chart-transition')).toBeNull();
    expect(rows(container)).toEqual([
      ['上爻', '朱雀', '癸酉', '子孙', '—', '', '—', '应'],
      ['五爻', '青龙', '癸亥', '妻财', '—', '', '—', '—'],
      ['四爻', '玄武', '癸丑', '兄弟', '—', '', '—', '—'],
      ['三爻', '白虎', '丁丑', '兄弟', '—', '◀', '—', '世'],
      ['二爻', '腾蛇', '丁卯', '官鬼', '—', '', '—', '—'],
      ['初爻', '勾陈', '丁巳', '父母', '—', '', '—', '—'],
    ]);
    expect(container.querySelectorAll('tbody tr.is-changing')).toHaveLength(1);
  });

  it('the palace view shows 坤为地 with the base generation’s shi and ying', () => {
    const { container } = show(tai());
    fireEvent.click(screen.getByRole('button', { name: '本宫卦' }));
    expect(container.querySelector('.liuyao-chart-name')!.textContent).toBe('坤为地');
    expect(rows(container).map((row) => [row[2], row[3], row[4], row[7]])).toEqual([
      ['癸酉', '子孙', '—', '应'],
      ['癸亥', '妻财', '—', '—'],
      ['癸丑', '兄弟', '—', '—'],
      ['乙卯', '官鬼', '—', '世'],
      ['乙巳', '父母', '—', '—'],
      ['乙未', '兄弟', '—', '—'],
    ]);
  });

  it('a new cast returns to the original view', () => {
    const { container, rerender } = show(tai());
    fireEvent.click(screen.getByRole('button', { name: '本宫卦' }));
    rerender(
      <I18nextProvider i18n={store}>
        <LiuyaoChartView cast={castLiuyaoByNumbers(1, 1, 1, 'zh-Hans', ICHING_LOOKUP)} dateTime={INSTANT} locale="zh-Hans" />
      </I18nextProvider>,
    );
    expect(container.querySelector('section')!.getAttribute('data-view')).toBe('original');
    expect(container.querySelector('.liuyao-chart-name')!.textContent).toBe('乾为天');
    expect(screen.getByRole('button', { name: '本卦' }).getAttribute('aria-pressed')).toBe('true');
  });
});

describe('LiuyaoChartView edge cases', () => {
  it('a cast without moving lines disables the changed view and shows no transition', () => {
    const still = castLiuyaoFromKinds(['youngYang', 'youngYang', 'youngYang', 'youngYin', 'youngYin', 'youngYin'], 'zh-Hans', ICHING_LOOKUP);
    const { container } = show(still);
    expect((screen.getByRole('button', { name: '变卦' }) as HTMLButtonElement).disabled).toBe(true);
    expect(container.querySelector('.liuyao-chart-transition')).toBeNull();
    expect(rows(container).map((row) => row[6])).toEqual(['—', '—', '—', '—', '—', '—']);
  });

  it('Korean shows the stem-branch pairs in Hangul', async () => {
    await store.changeLanguage('ko');
    const { container } = show(castLiuyaoByNumbers(1, 8, 3, 'ko', ICHING_LOOKUP), 'ko');
    expect(rows(container)[5]![2]).toBe('갑자');
  });
});
