// @vitest-environment jsdom
import { answerConfirms, stopAnsweringConfirms } from '../../base/dialogs/testing';
import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { callsNamed } from '../../base/commands/testing';
import { calls, handlers, notices, renderTool, settle, setUpToolTests, store } from '../shared/testing';
import { MeihuaTool } from './MeihuaTool';
import { isMeihuaNumber, meihuaFormError, type MeihuaForm } from './model';

setUpToolTests();

const show = (hasSession = true) => renderTool(MeihuaTool, hasSession);

interface Fill {
  numbers?: [string, string];
  category?: string;
  matter?: string;
  dateTime?: string;
  useTime?: boolean;
}

/** Fills the number method; the labels are those of the interface language. */
function fillNumbers({ numbers = ['1', '8'], category = 'career', matter = 'Is the new post right?', dateTime = '2024-05-01T09:30', useTime = false }: Fill = {}) {
  fireEvent.change(screen.getByLabelText('Category'), { target: { value: category } });
  fireEvent.click(screen.getByRole('button', { name: 'Number' }));
  fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: matter } });
  fireEvent.change(screen.getByLabelText('Casting time'), { target: { value: dateTime } });
  fireEvent.change(screen.getByLabelText('Number One'), { target: { value: numbers[0] } });
  fireEvent.change(screen.getByLabelText('Number Two'), { target: { value: numbers[1] } });
  if (useTime) fireEvent.click(screen.getByLabelText('Include hour for moving line'));
}

/** Casts and skips the ceremony, as the user may. */
function castNow() {
  fireEvent.click(screen.getByRole('button', { name: 'Start Divination' }));
  const skip = screen.queryByRole('button', { name: 'View now' });
  if (skip) fireEvent.click(skip);
}

const result = () => document.querySelector('.meihua-result');
const pressedTab = () => document.querySelector('.meihua-tab[aria-pressed="true"]')?.getAttribute('data-tab');

function savedRecord(over: Record<string, unknown> = {}) {
  return {
    id: 51,
    status: 0,
    matter: 'Is the new post right?',
    categoryKey: 'career',
    method: 2,
    number1: 1,
    number2: 8,
    useTimeForYao: false,
    upperGua: null,
    lowerGua: null,
    movingYao: null,
    qikeTime: '2024-05-01T01:30:00.000Z',
    result: '天地否 → 天山遁',
    createdAt: null,
    updatedAt: null,
    estimatedEndTime: null,
    ...over,
  };
}

function archive(items: unknown[]) {
  handlers.list_meihua_records = () => ({ items, total: items.length, hasMore: false, lastId: null, limit: 20 });
}

describe('the form checks before a cast', () => {
  const valid: MeihuaForm = {
    category: 'career',
    matter: 'Post',
    dateTime: '2024-05-01T09:30',
    method: 'number',
    numbers: ['1', '8'],
    useTimeForYao: false,
    upperGua: 'qian',
    lowerGua: 'kun',
    movingYao: 1,
  };
  it.each<[string, Partial<MeihuaForm>, string | null]>([
    ['a valid number cast', {}, null],
    ['a time cast ignores the numbers', { method: 'time', numbers: ['', ''] }, null],
    ['a manual cast ignores the numbers', { method: 'manual', numbers: ['0', '0'] }, null],
    ['no category', { category: '' }, 'meihua:basic.categoryEmpty'],
    ['a blank matter', { matter: '   ' }, 'workshop.validation.matter'],
    ['a cleared date-time', { dateTime: '' }, 'workshop.validation.dateTime'],
    ['a date that does not exist', { dateTime: '2023-02-29T10:00' }, 'workshop.validation.dateTime'],
    ['a year before the calendar', { dateTime: '1700-01-01T10:00' }, 'workshop.validation.dateRange'],
    ['a year after the calendar', { dateTime: '2300-06-01T10:00' }, 'workshop.validation.dateRange'],
    ['0 in a field', { numbers: ['0', '8'] }, 'meihua:basic.numberEmptyTip'],
    ['1000 in a field', { numbers: ['1', '1000'] }, 'meihua:basic.numberEmptyTip'],
    ['2.5 in a field', { numbers: ['2.5', '8'] }, 'meihua:basic.numberEmptyTip'],
    ['an empty field', { numbers: ['1', ''] }, 'meihua:basic.numberEmptyTip'],
    ['999 and 999', { numbers: ['999', '999'] }, null],
    ['no category comes before a blank matter', { category: '', matter: '' }, 'meihua:basic.categoryEmpty'],
    ['the date comes before the numbers', { dateTime: 'x', numbers: ['0', '0'] }, 'workshop.validation.dateTime'],
  ])('%s', (_name, change, expected) => {
    expect(meihuaFormError({ ...valid, ...change })).toBe(expected);
  });

  it.each([
    ['1', true],
    ['999', true],
    ['0', false],
    ['1000', false],
    ['2.5', false],
    ['', false],
    ['-4', false],
  ])('number text %j castable: %s', (text, expected) => {
    expect(isMeihuaNumber(text)).toBe(expected);
  });

  it.each([
    ['0', '8'],
    ['1000', '8'],
    ['2.5', '8'],
    ['', '8'],
  ])('the numbers %j and %j notify the range text and cast nothing', (first, second) => {
    show();
    fillNumbers({ numbers: [first, second] });
    castNow();
    expect(notices).toEqual(['Number must be an integer between 1-999']);
    expect(result()).toBeNull();
  });

  it('refuses a casting time outside the calendar with a note, not an engine error', () => {
    show();
    fillNumbers({ dateTime: '2301-01-01T00:30', useTime: true });
    expect(() => castNow()).not.toThrow();
    expect(notices).toEqual(['Choose a casting time from 1800-01-01 08:06 to 2200-12-31 23:59.']);
    expect(result()).toBeNull();
  });
});

describe('a cast by the numbers 1 and 8', () => {
  it('shows the five hexagrams, the body-use relation and the readings', () => {
    show();
    fillNumbers();
    castNow();
    expect(notices).toEqual(['Chart calculated; the result is updated on the right.']);
    expect(screen.getByRole('heading', { level: 2, name: 'Pi - Stagnation' })).toBeTruthy();

    const tabs = [...document.querySelectorAll<HTMLButtonElement>('.meihua-tab')];
    expect(tabs.map((tab) => [tab.dataset.tab, tab.querySelector('strong')!.textContent])).toEqual([
      ['benGua', 'Pi - Stagnation'],
      ['huGua', 'Jian - Gradual Advance'],
      ['bianGua', 'Dun - Retreat'],
      ['zongGua', 'Tai - Peace'],
      ['cuoGua', 'Tai - Peace'],
    ]);
    expect(tabs[0]!.querySelector('em')!.textContent).toBe('Body Qian · Function Kun');
    const bars = [...tabs[0]!.querySelectorAll('.meihua-mini-lines > span')].map((bar) => bar.className);
    expect(bars).toEqual(['is-yang', 'is-yang', 'is-yang', 'is-yin', 'is-yin', 'is-yin']);
    expect(pressedTab()).toBe('benGua');

    const relations = document.querySelector('.meihua-relations')!;
    expect([...relations.querySelectorAll('.meihua-base-trigrams p')].map((p) => p.textContent)).toEqual([
      'Upper Trigram: Qian (Metal) [Body]',
      'Lower Trigram: Kun (Earth) [Function]',
    ]);
    // Mutual 风山渐: xun (Wood) above, gen (Earth) below; changed 天山遁: qian above, gen below.
    expect([...relations.querySelectorAll('.meihua-derived')].map((d) => d.textContent)).toEqual([
      'With Mutual Hexagram (Jian - Gradual Advance):Body Trigram Relation: Metal → Wood ' +
        store.t('workshop.meihua.relation.controls') +
        'Function Trigram Relation: Earth → Earth ' +
        store.t('workshop.meihua.relation.peer'),
      'With Changed Hexagram (Dun - Retreat):Body Trigram Relation: Metal → Metal ' +
        store.t('workshop.meihua.relation.peer') +
        'Function Trigram Relation: Earth → Earth ' +
        store.t('workshop.meihua.relation.peer'),
    ]);
    expect(relations.querySelector('.meihua-body-use strong')!.textContent).toBe(
      store.t('workshop.meihua.relation.generatedBy'),
    );

    const summary = document.querySelector('.meihua-summary')!;
    expect([...summary.querySelectorAll('dd')].map((dd) => dd.textContent)).toEqual(['☰ Qian', '☷ Kun', '3rd']);

    const reading = document.querySelector('.meihua-reading')!;
    expect(reading.querySelector('[data-reading="five-elements"]')!.textContent).toMatch(
      /^Function trigram generates body trigram/,
    );
    expect(reading.querySelector('[data-reading="judgement"]')!.textContent).toMatch(/^Stagnation caused by the wrong people/);
    expect(reading.querySelector('[data-reading="moving-line"]')!.textContent).toBe(
      'Line 3 Text: Third Line: They bear their shame.',
    );

    fireEvent.click(tabs[2]!);
    expect(pressedTab()).toBe('bianGua');
    expect(reading.querySelector('h3:nth-of-type(2)')!.textContent).toBe('Changed Hexagram · Hexagram Text:');
    expect(reading.querySelector('[data-reading="moving-line"]')).toBeNull();
  });

  it.each([
    ['23:30', '2024-05-01T23:30', '4th'],
    ['00:30', '2024-05-01T00:30', '4th'],
    ['01:00', '2024-05-01T01:00', '5th'],
  ])('with the hour counted, a casting time of %s moves line %s', (_name, dateTime, moving) => {
    show();
    fillNumbers({ dateTime, useTime: true });
    castNow();
    expect([...document.querySelectorAll('.meihua-summary dd')][2]!.textContent).toBe(moving);
  });

  it('reveals the cast 700 ms after the button, behind a ceremony that can be skipped', () => {
    vi.useFakeTimers();
    try {
      show();
      fillNumbers();
      fireEvent.click(screen.getByRole('button', { name: 'Start Divination' }));
      const button = screen.getByRole('button', { name: 'Casting…' }) as HTMLButtonElement;
      expect(button.disabled).toBe(true);
      expect(screen.getByRole('button', { name: 'View now' })).toBeTruthy();
      act(() => vi.advanceTimersByTime(699));
      expect(result()).toBeNull();
      expect(notices).toEqual([]);
      act(() => vi.advanceTimersByTime(1));
      expect(result()).not.toBeNull();
      expect(screen.queryByRole('button', { name: 'View now' })).toBeNull();
      expect(notices).toEqual(['Chart calculated; the result is updated on the right.']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('shows the cast in the new language after a language switch', async () => {
    show();
    fillNumbers();
    castNow();
    await act(async () => {
      await store.changeLanguage('zh-Hans');
    });
    expect(screen.getByRole('heading', { level: 2, name: '天地否' })).toBeTruthy();
    expect(document.querySelector('.meihua-tab.is-primary em')!.textContent).toBe('体 乾 · 用 坤');
  });

  it('returns to the first tab on a new cast', () => {
    show();
    fillNumbers();
    castNow();
    fireEvent.click(document.querySelector<HTMLButtonElement>('.meihua-tab[data-tab="cuoGua"]')!);
    fillNumbers({ numbers: ['3', '5'] });
    castNow();
    expect(pressedTab()).toBe('benGua');
    expect(screen.getByRole('heading', { level: 2, name: 'Ding - The Cauldron' })).toBeTruthy();
  });
});

describe('the form around a saved cast', () => {
  /** Fills the manual method with its default trigrams and moving line. */
  function fillManual() {
    fireEvent.change(screen.getByLabelText('Category'), { target: { value: 'career' } });
    fireEvent.click(screen.getByRole('button', { name: 'Manual' }));
    fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: 'Is the new post right?' } });
  }
  const change = (label: string | RegExp, value: string) => () =>
    fireEvent.change(screen.getByLabelText(label), { target: { value } });

  it.each<[string, 'number' | 'manual', boolean, () => void]>([
    ['choosing a category', 'number', true, change('Category', 'wealth')],
    ['editing the matter', 'number', true, change(/^Question/, 'A later question')],
    ['switching the method', 'number', false, () => fireEvent.click(screen.getByRole('button', { name: 'Time' }))],
    ['editing the casting time', 'number', false, change('Casting time', '2024-05-02T09:30')],
    ['editing the first number', 'number', false, change('Number One', '2')],
    ['editing the second number', 'number', false, change('Number Two', '9')],
    ['turning on the hour', 'number', false, () => fireEvent.click(screen.getByLabelText('Include hour for moving line'))],
    ['choosing the upper trigram', 'manual', false, change('Upper Trigram', 'li')],
    ['choosing the lower trigram', 'manual', false, change('Lower Trigram', 'kan')],
    ['choosing the moving line', 'manual', false, change('Moving Line', '4')],
  ])('%s after a save (%s method) detaches the record; the cast stays: %s', async (_name, method, keepsCast, edit) => {
    handlers.save_meihua_record = () => savedRecord();
    show();
    if (method === 'number') fillNumbers();
    else fillManual();
    castNow();
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await settle();
    expect(screen.queryByRole('button', { name: 'Save chart' })).toBeNull();
    edit();
    expect(result() !== null).toBe(keepsCast);
    expect(screen.getByRole('button', { name: 'Save chart' })).toBeTruthy();
    expect(screen.queryByText('Saved', { selector: '.workshop-status' })).toBeNull();
  });

  it('keeps the cast but not the link when the record on screen is deleted from the archive', async () => {
    handlers.save_meihua_record = () => savedRecord();
    handlers.delete_meihua_record = () => ({ archived: [], deleted: [51], notFound: [], skipped: [] });
    archive([savedRecord()]);
    answerConfirms(true);
    try {
      show();
      fillNumbers();
      castNow();
      fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
      await settle();
      fireEvent.click(screen.getByRole('button', { name: 'Meihua Yishu archive' }));
      await settle();
      fireEvent.click(screen.getByRole('button', { name: 'Delete record' }));
      await settle();
    } finally {
      stopAnsweringConfirms();
    }
    expect(callsNamed(calls, 'delete_meihua_record')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Back to chart' }));
    expect(screen.getByRole('heading', { level: 2, name: 'Pi - Stagnation' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Save chart' })).toBeTruthy();
  });
});

describe('saving and opening', () => {
  it('saves the number cast with its numbers and no trigram fields', async () => {
    handlers.save_meihua_record = () => savedRecord();
    show();
    fillNumbers({ matter: ' Is the new post right? ' });
    castNow();
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await settle();
    expect(callsNamed(calls, 'save_meihua_record')).toEqual([
      {
        input: {
          categoryKey: 'career',
          lowerGua: null,
          matter: 'Is the new post right?',
          method: 2,
          movingYao: null,
          number1: 1,
          number2: 8,
          // 09:30 as a wall clock of China, wherever the computer is.
          qikeTime: '2024-05-01T01:30:00.000Z',
          result: 'Pi - Stagnation → Dun - Retreat',
          upperGua: null,
          useTimeForYao: false,
        },
        locale: 'en',
      },
    ]);
    expect(notices).toContain('The Meihua Yishu chart is synced.');
  });

  it('saves the names of a Chinese interface as the result', async () => {
    await store.changeLanguage('zh-Hans');
    handlers.save_meihua_record = () => savedRecord();
    show();
    fireEvent.change(screen.getByLabelText('分类'), { target: { value: 'career' } });
    fireEvent.click(screen.getByRole('button', { name: '数字起卦' }));
    fireEvent.change(screen.getByLabelText(/^所问何事/), { target: { value: '新职位' } });
    fireEvent.change(screen.getByLabelText('数字一'), { target: { value: '1' } });
    fireEvent.change(screen.getByLabelText('数字二'), { target: { value: '8' } });
    fireEvent.click(screen.getByRole('button', { name: '开始起卦' }));
    fireEvent.click(screen.getByRole('button', { name: store.t('workshop.ceremony.skip') }));
    fireEvent.click(screen.getByRole('button', { name: '保存卦象' }));
    await settle();
    expect(callsNamed(calls, 'save_meihua_record')[0]).toMatchObject({
      input: { result: '天地否 → 天山遁' },
      locale: 'zh-Hans',
    });
  });

  it('saves a new matter with the earlier cast, and asks for a cast after the time changed', async () => {
    handlers.save_meihua_record = () => savedRecord();
    show();
    fillNumbers();
    castNow();
    fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: 'A later question' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await settle();
    expect(callsNamed(calls, 'save_meihua_record')[0]).toMatchObject({ input: { matter: 'A later question' } });

    fireEvent.change(screen.getByLabelText('Casting time'), { target: { value: '2024-05-02T09:30' } });
    expect(result()).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await settle();
    expect(notices).toContain('Cast a chart before saving or generating a report.');
    expect(callsNamed(calls, 'save_meihua_record')).toHaveLength(1);
  });

  it('opens a manual record from the archive, restores the form and selects "other" without a category', async () => {
    const manual = savedRecord({
      id: 12,
      method: 3,
      categoryKey: null,
      number1: null,
      number2: null,
      upperGua: 'li',
      lowerGua: 'xun',
      movingYao: 2,
      matter: 'Old question',
    });
    archive([manual]);
    handlers.get_meihua_record = () => manual;
    show();
    fireEvent.click(screen.getByRole('button', { name: /Meihua Yishu archive.*Open to load/ }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: /Ding - The Cauldron/ }));
    await settle();
    expect(callsNamed(calls, 'get_meihua_record')).toEqual([{ recordId: 12, locale: 'en' }]);
    expect((screen.getByLabelText('Category') as HTMLSelectElement).value).toBe('other');
    expect((screen.getByLabelText('Upper Trigram') as HTMLSelectElement).value).toBe('li');
    expect((screen.getByLabelText('Lower Trigram') as HTMLSelectElement).value).toBe('xun');
    expect((screen.getByLabelText('Moving Line') as HTMLSelectElement).value).toBe('2');
    expect(screen.getByRole('heading', { level: 2, name: 'Ding - The Cauldron' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'View now' })).toBeNull();
    expect(screen.getByText('Saved', { selector: '.workshop-status' })).toBeTruthy();
  });

  it.each([
    ['a number record without its second number', { method: 2, number2: null }],
    ['a manual record without its moving line', { method: 3, upperGua: 'qian', lowerGua: 'kun', movingYao: null }],
  ])('refuses %s and titles its row by the stored result', async (_name, over) => {
    const legacy = savedRecord({ id: 14, result: '旧卦 → 旧变', matter: 'Legacy', ...over });
    archive([legacy]);
    handlers.get_meihua_record = () => legacy;
    show();
    fillNumbers({ numbers: ['3', '5'] });
    fireEvent.click(screen.getByRole('button', { name: /Meihua Yishu archive.*Open to load/ }));
    await settle();
    const row = screen.getByRole('button', { name: /旧卦 → 旧变/ });
    expect(row.querySelector('.workshop-history-symbol')!.textContent).toBe('梅');
    fireEvent.click(row);
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(
      'This legacy record lacks the six-line facts needed to restore its chart.',
    );
    expect((screen.getByLabelText('Number One') as HTMLInputElement).value).toBe('3');
  });
});
