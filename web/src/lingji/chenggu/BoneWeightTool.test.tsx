// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { initI18n, type I18nStore } from '../../base/i18n';
import { TestSession } from '../../base/session/testing';
import { toBaziChartRecord, type ChartRecord } from '../../base/records/chartRecord';
import { BoneWeightTool, type BoneWeightToolProps } from './BoneWeightTool';
import { BONE_WEIGHT_VERSES } from './verses';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterEach(cleanup);

const t = (key: string, options?: Record<string, unknown>) => store.t(key, options);

function record(id: string, name: string, over: Partial<ChartRecord> = {}): ChartRecord {
  // Stored as 1990-01-27 04:00 UTC: 12:00 in Shanghai, 正月初一 of 庚午 at 午, 30 钱.
  return {
    ...toBaziChartRecord({ id, name, gender: 'male', birthTime: '1990-01-27T04:00:00.000Z', birthTimezone: 'Asia/Shanghai', birthLocation: 'Beijing' }),
    ...over,
  };
}

function show({ hasSession = false, ...props }: Partial<BoneWeightToolProps> & { hasSession?: boolean } = {}) {
  const onBack = vi.fn();
  const all: BoneWeightToolProps = { onBack, records: [], recordSource: 'empty', selectedRecord: null, ...props };
  const draw = (next: Partial<BoneWeightToolProps> = {}) => (
    <I18nextProvider i18n={store}>
      <TestSession hasSession={hasSession}>
        <BoneWeightTool {...all} {...next} />
      </TestSession>
    </I18nextProvider>
  );
  const view = render(draw());
  const rerender = (next: Partial<BoneWeightToolProps>) => view.rerender(draw(next));
  return { onBack, rerender, container: view.container };
}

const heroLine = () => document.querySelector('.chenggu-hero-line')?.textContent;
const grade = () => document.querySelector('.chenggu-result')?.getAttribute('data-grade') ?? null;

function typeBirth(date: string, time: string) {
  fireEvent.change(screen.getByLabelText(t('lingji.chenggu.birthDate')), { target: { value: date } });
  fireEvent.change(screen.getByLabelText(t('lingji.chenggu.birthTime')), { target: { value: time } });
}
const calculate = () => fireEvent.click(screen.getByRole('button', { name: t('lingji.chenggu.calculate') }));

describe('the guest form', () => {
  it('starts empty and weighs a typed birth only when the button is pressed', () => {
    show();
    expect(screen.getByRole('heading', { name: t('lingji.chenggu.guestTitle') })).toBeTruthy();
    expect(screen.getByText(t('lingji.chenggu.emptyGuest'))).toBeTruthy();
    expect((screen.getByLabelText(t('lingji.chenggu.birthTime')) as HTMLInputElement).dataset.value).toBe('12:00');
    const date = screen.getByLabelText(t('lingji.chenggu.birthDate'));
    expect([date.dataset.min, date.dataset.max]).toEqual(['1800-01-01', '2050-12-31']);

    typeBirth('1990-01-27', '12:00');
    expect(grade()).toBeNull();
    calculate();
    expect(grade()).toBe('medium');
    expect(heroLine()).toBe(`${t('lingji.chenggu.guestSubject')} · 一九九〇年正月初一 · 午时`);
    expect(screen.getByText(t('lingji.chenggu.weightFormat', { liang: 3, qian: 0 }))).toBeTruthy();

    // Changing the inputs shows nothing new until the next press.
    typeBirth('1999-05-03', '10:00');
    expect(grade()).toBe('medium');
    calculate();
    expect(grade()).toBe('rich');
  });

  it('shows the woman’s verse, or the classic heading when her title is empty', () => {
    show();
    typeBirth('1990-01-27', '12:00');
    fireEvent.click(screen.getByRole('button', { name: t('lingji.chenggu.female') }));
    expect(screen.getByRole('button', { name: t('lingji.chenggu.female') }).getAttribute('aria-pressed')).toBe('true');
    calculate();
    const classic = document.querySelector('.chenggu-classic') as HTMLElement;
    expect(within(classic).getByRole('heading', { name: t('lingji.chenggu.classicTitle') })).toBeTruthy();
    const row = BONE_WEIGHT_VERSES['三两']!;
    expect([...classic.querySelectorAll('.chenggu-verse span')].map((s) => s.textContent)).toEqual(row.woman.split('\n'));
    expect(classic.querySelector('.chenggu-notes')?.textContent).toBe(row.notesWoman);

    // 二两一钱 has no commentary for a woman: no paragraph stands for it.
    typeBirth('1989-06-04', '01:30');
    calculate();
    expect(document.querySelector('.chenggu-classic .chenggu-verse')?.textContent).toBe(BONE_WEIGHT_VERSES['二两一钱']!.woman.replace('\n', ''));
    expect(document.querySelector('.chenggu-notes')).toBeNull();
  });

  it.each([
    ['an empty date', '', '12:00'],
    ['a year before 1800', '1799-12-31', '23:59'],
    ['a year after 2050', '2051-01-01', '00:00'],
    ['a time with seconds', '1990-01-27', '12:00:30'],
  ])('refuses %s and clears the last result', (_, date, time) => {
    show();
    typeBirth('1990-01-27', '12:00');
    calculate();
    expect(grade()).toBe('medium');
    typeBirth(date, time);
    calculate();
    expect(grade()).toBeNull();
    expect(screen.getByRole('alert').textContent).toBe(t('lingji.chenggu.invalidDate'));
    expect(screen.getByText(t('lingji.chenggu.emptyGuest'))).toBeTruthy();
  });

  it('gives a signed-in user without records the form, with the profile empty text', () => {
    show({ hasSession: true });
    expect(screen.getByRole('heading', { name: t('lingji.chenggu.guestTitle') })).toBeTruthy();
    expect(screen.getByText(t('lingji.chenggu.emptyProfile'))).toBeTruthy();
  });

  it('goes back to the catalogue', () => {
    const { onBack } = show();
    fireEvent.click(screen.getByRole('button', { name: t('lingji.backToCatalog') }));
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});

describe('the profile mode', () => {
  const zhang = record('r1', 'Zhang');
  const li = record('r2', 'Li', { birthDate: '1999-05-03 10:00', gender: '女' });

  it('weighs the selected record at once and follows the list box', () => {
    show({ hasSession: true, records: [zhang, li], recordSource: 'server', selectedRecord: li });
    expect(screen.getByRole('heading', { name: t('lingji.chenggu.profileTitle') })).toBeTruthy();
    expect(grade()).toBe('rich');
    expect(heroLine()).toBe('Li · 一九九九年三月十八 · 巳时');
    expect(screen.queryByText(t('lingji.chenggu.sampleProfile'))).toBeNull();
    const box = screen.getByLabelText(t('chenggu:selectArchive')) as HTMLSelectElement;
    expect([...box.options].map((o) => o.textContent)).toEqual(['Zhang · 1990-01-27 12:00', 'Li · 1999-05-03 10:00']);
    fireEvent.change(box, { target: { value: 'r1' } });
    expect(grade()).toBe('medium');
    expect(heroLine()).toBe('Zhang · 一九九〇年正月初一 · 午时');
  });

  it('labels the four pillars and marks the day master', () => {
    show({ hasSession: true, records: [zhang], recordSource: 'server', selectedRecord: zhang });
    const card = document.querySelector('.chenggu-bazi') as HTMLElement;
    const columns = [...card.querySelectorAll('.chenggu-pillar')];
    expect(columns.map((c) => c.querySelector('small')?.textContent)).toEqual(
      ['chenggu:yearPillar', 'chenggu:monthPillar', 'chenggu:dayPillar', 'chenggu:timePillar'].map((k) => t(k)),
    );
    expect(columns.map((c) => [...c.querySelectorAll('strong')].map((s) => s.textContent).join(''))).toEqual(['己巳', '丁丑', '壬辰', '丙午']);
    expect(columns.map((c) => c.hasAttribute('data-day-master'))).toEqual([false, false, true, false]);
    const terms = [...document.querySelectorAll('.chenggu-formula .chenggu-term')].map((term) => term.textContent);
    expect(terms).toEqual([
      `${t('chenggu:yearPillar')}庚午${t('lingji.chenggu.qian', { count: 9 })}`,
      `${t('chenggu:monthPillar')}正月${t('lingji.chenggu.qian', { count: 6 })}`,
      `${t('chenggu:dayPillar')}初一${t('lingji.chenggu.qian', { count: 5 })}`,
      `${t('chenggu:timePillar')}午时${t('lingji.chenggu.qian', { count: 10 })}`,
      `${t('lingji.chenggu.total')}三两30 ${t('lingji.chenggu.qianUnit')}`,
    ]);
  });

  it('says why a record cannot be weighed and notes a record not from the server', () => {
    const unknown = record('r3', 'Wang', { isUnknownTime: true });
    const broken = record('r4', 'Zhao', { birthDate: '—' });
    const { rerender } = show({ hasSession: true, records: [unknown, broken], recordSource: 'empty', selectedRecord: unknown });
    expect(screen.getByRole('alert').textContent).toBe(t('lingji.chenggu.unknownHour'));
    expect(screen.getByText(t('lingji.chenggu.sampleProfile'))).toBeTruthy();
    expect(screen.getByText(t('lingji.chenggu.emptyProfile'))).toBeTruthy();
    rerender({ selectedRecord: broken });
    fireEvent.change(screen.getByLabelText(t('chenggu:selectArchive')), { target: { value: 'r4' } });
    expect(screen.getByRole('alert').textContent).toBe(t('lingji.chenggu.invalidProfile'));
  });

  it('weighs the handed-in record, then the first, until the user chooses one', () => {
    const wang = record('r3', 'Wang');
    const { rerender } = show({ hasSession: true, records: [zhang, li, wang], recordSource: 'server', selectedRecord: li });
    expect(heroLine()).toMatch(/^Li/);
    rerender({ records: [zhang, wang], selectedRecord: wang });
    expect(heroLine()).toMatch(/^Wang/);
    rerender({ records: [zhang], selectedRecord: null });
    expect(heroLine()).toMatch(/^Zhang/);
  });

  it('shows the leap note for a leap month', () => {
    const leap = record('r5', 'Sun', { birthDate: '2020-06-07 12:00' });
    const { rerender } = show({ hasSession: true, records: [leap], recordSource: 'server', selectedRecord: leap });
    expect(document.querySelector('.chenggu-leap-note')?.textContent).toBe(t('lingji.chenggu.leapShifted'));
    const early = record('r5', 'Sun', { birthDate: '2020-06-06 12:00' });
    rerender({ records: [early], selectedRecord: early });
    expect(document.querySelector('.chenggu-leap-note')?.textContent).toBe(t('lingji.chenggu.leapKept'));
    // The twelfth month has no month after it: its second half keeps its own weight, and the note says why.
    const lastLeap = record('r5', 'Sun', { birthDate: '1890-02-05 12:00' });
    rerender({ records: [lastLeap], selectedRecord: lastLeap });
    expect(document.querySelector('.chenggu-leap-note')?.textContent).toBe(t('lingji.chenggu.leapLastMonth'));
    const plain = record('r5', 'Sun');
    rerender({ records: [plain], selectedRecord: plain });
    expect(document.querySelector('.chenggu-leap-note')).toBeNull();
  });

  it('uses the form when signed out, even with records', () => {
    show({ hasSession: false, records: [zhang], recordSource: 'server', selectedRecord: zhang });
    expect(screen.getByRole('heading', { name: t('lingji.chenggu.guestTitle') })).toBeTruthy();
    expect(grade()).toBeNull();
  });
});
