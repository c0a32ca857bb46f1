// @vitest-environment jsdom
import { answerConfirms } from '../../base/dialogs/testing';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { callsNamed } from '../../base/commands/testing';
import { calls, handlers, notices, renderTool, settle, setUpToolTests, store } from '../shared/testing';
import { isCastNumber, liuyaoFormError, type LiuyaoFormInput } from './liuyaoForm';
import { LiuyaoTool } from './LiuyaoTool';

setUpToolTests({
  handlers: () => ({ get_desktop_preferences: () => ({ coinCode: 'CLASSIC', divinationTool: 'liuyao' }) }),
  afterEach: () => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  },
});

function preferReducedMotion(reduce: boolean) {
  vi.stubGlobal('matchMedia', (query: string) => ({ matches: reduce && query.includes('reduce'), media: query }));
}

const show = (hasSession = false) => renderTool(LiuyaoTool, hasSession);

function fillForm({ method = 'coin', numbers = ['1', '8', '3'], category = 'wealth', matter = 'Will the shop do well?' } = {}) {
  const methodNames: Record<string, string> = { coin: 'Auto', number: 'Number', manual: 'Manual' };
  fireEvent.click(screen.getByRole('button', { name: methodNames[method] }));
  fireEvent.change(screen.getByLabelText('Category'), { target: { value: category } });
  fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: matter } });
  fireEvent.change(screen.getByLabelText('Casting time'), { target: { value: '2024-05-01T09:30' } });
  if (method === 'number') {
    fireEvent.change(screen.getByLabelText('Lower Trigram Number'), { target: { value: numbers[0] } });
    fireEvent.change(screen.getByLabelText('Upper Trigram Number'), { target: { value: numbers[1] } });
    fireEvent.change(screen.getByLabelText('Moving Line Number'), { target: { value: numbers[2] } });
  }
}

const cast = () => fireEvent.click(screen.getByRole('button', { name: 'Start Divination' }));
const START_CHAT = 'Start follow-up';
const ceremonyShown = () => screen.queryByRole('button', { name: 'View now' }) !== null;

describe('the form checks before a cast', () => {
  const valid: LiuyaoFormInput = {
    method: 'number',
    category: 'wealth',
    matter: 'Shop',
    dateTime: '2024-05-01T09:30',
    numbers: ['1', '8', '3'],
  };
  it.each<[string, Partial<LiuyaoFormInput>, string | null]>([
    ['a valid number cast', {}, null],
    ['no category', { category: '' }, 'liuyao:basic.categoryEmpty'],
    ['a blank matter', { matter: '  \n ' }, 'workshop.validation.matter'],
    ['a cleared date-time', { dateTime: '' }, 'workshop.validation.dateTime'],
    ['a date that does not exist', { dateTime: '2024-02-30T10:00' }, 'workshop.validation.dateTime'],
    ['a year before the calendar', { dateTime: '1700-01-01T10:00' }, 'workshop.validation.dateRange'],
    ['a year after the calendar', { dateTime: '2300-06-01T10:00' }, 'workshop.validation.dateRange'],
    ['numbers 0, 5, 7', { numbers: ['0', '5', '7'] }, 'liuyao:basic.numberEmptyTip'],
    ['1000 in a field', { numbers: ['1', '1000', '7'] }, 'liuyao:basic.numberEmptyTip'],
    ['12.5 in a field', { numbers: ['1', '5', '12.5'] }, 'liuyao:basic.numberEmptyTip'],
    ['an empty field', { numbers: ['', '5', '7'] }, 'liuyao:basic.numberEmptyTip'],
    ['a negative number', { numbers: ['-3', '5', '7'] }, 'liuyao:basic.numberEmptyTip'],
    ['999, 999, 999', { numbers: ['999', '999', '999'] }, null],
    ['empty numbers with the coin method', { method: 'coin', numbers: ['', '', ''] }, null],
    ['no category comes before a blank matter', { category: '', matter: '' }, 'liuyao:basic.categoryEmpty'],
    ['a blank matter comes before the date', { matter: '', dateTime: '' }, 'workshop.validation.matter'],
    ['the date comes before the numbers', { dateTime: 'x', numbers: ['0', '0', '0'] }, 'workshop.validation.dateTime'],
  ])('%s', (_name, change, expected) => {
    expect(liuyaoFormError({ ...valid, ...change })).toBe(expected);
  });

  it.each([
    ['1', true],
    ['999', true],
    ['0', false],
    ['1000', false],
    ['12.5', false],
    ['', false],
    ['abc', false],
  ])('number text %j castable: %s', (text, expected) => {
    expect(isCastNumber(text)).toBe(expected);
  });

  it('a failed check notifies its text and shows no ceremony', async () => {
    preferReducedMotion(false);
    show();
    await settle();
    fillForm({ method: 'number', numbers: ['0', '5', '7'] });
    cast();
    expect(notices).toEqual(['Number must be integer between 1-999']);
    expect(ceremonyShown()).toBe(false);
    fireEvent.change(screen.getByLabelText('Casting time'), { target: { value: '' } });
    cast();
    expect(notices.at(-1)).toBe('Choose a valid casting time.');
    expect(ceremonyShown()).toBe(false);
  });
});

describe('the manual lines', () => {
  it.each([
    ['en', ['1st', '2nd', '3rd', '4th', '5th', '6th'], ['Young Yang · static', 'Young Yin · static', 'Old Yang · moving', 'Old Yin · moving']],
    ['zh-Hans', ['初爻', '二爻', '三爻', '四爻', '五爻', '上爻'], ['少阳 · 静', '少阴 · 静', '老阳 · 动', '老阴 · 动']],
  ])('in %s, six selects from the first line up each offer the four kinds', async (language, lines, kinds) => {
    await store.changeLanguage(language);
    show();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: language === 'en' ? 'Manual' : '手工起卦' }));
    for (const line of lines) {
      const select = screen.getByLabelText(line) as HTMLSelectElement;
      expect([...select.options].map((option) => option.textContent)).toEqual(kinds);
      expect(select.value).toBe('youngYang');
    }
  });
});

describe('the casting ceremony', () => {
  it.each([
    ['coin', false, 1900],
    ['number', false, 650],
    ['manual', false, 650],
    ['coin', true, 80],
    ['number', true, 80],
  ])('the %s method (reduced motion %s) reveals the cast after %i ms', async (method, reduced, delay) => {
    preferReducedMotion(reduced);
    show();
    await settle();
    vi.useFakeTimers();
    fillForm({ method });
    cast();
    expect(ceremonyShown()).toBe(true);
    expect(screen.getByRole('button', { name: 'Casting…' })).toHaveProperty('disabled', true);
    act(() => vi.advanceTimersByTime(delay - 1));
    expect(ceremonyShown()).toBe(true);
    expect(notices).toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    expect(ceremonyShown()).toBe(false);
    expect(screen.getByRole('table')).toBeTruthy();
    expect(notices).toEqual(['Chart calculated; the result is updated on the right.']);
  });

  it('skipping shows the cast at once and still notifies', async () => {
    preferReducedMotion(false);
    show();
    await settle();
    vi.useFakeTimers();
    fillForm();
    cast();
    fireEvent.click(screen.getByRole('button', { name: 'View now' }));
    expect(screen.getByRole('table')).toBeTruthy();
    expect(notices).toEqual(['Chart calculated; the result is updated on the right.']);
    act(() => vi.advanceTimersByTime(5000));
    expect(notices).toHaveLength(1);
  });

  it('an edit during the ceremony cancels it and the cast is never shown', async () => {
    preferReducedMotion(false);
    show();
    await settle();
    vi.useFakeTimers();
    fillForm();
    cast();
    fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: 'Another question' } });
    expect(ceremonyShown()).toBe(false);
    act(() => vi.advanceTimersByTime(5000));
    expect(screen.queryByRole('table')).toBeNull();
    expect(notices).toEqual([]);
  });
});

describe('the cast 1, 8, 3', () => {
  async function castTai() {
    preferReducedMotion(true);
    show();
    await settle();
    vi.useFakeTimers();
    fillForm({ method: 'number' });
    cast();
    act(() => vi.advanceTimersByTime(80));
  }

  it('shows 泰 changing to 临 with its najia chart, summary and line text', async () => {
    await castTai();
    const chart = screen.getByRole('region', { name: 'Primary Hexagram' });
    expect(within(chart).getByText(/Tai/, { selector: '.liuyao-chart-name' })).toBeTruthy();
    expect(chart.querySelector('.liuyao-chart-transition')!.textContent).toMatch(/Tai.*→.*Lin/);
    const roles = [...chart.querySelectorAll('tbody tr')].map((row) => row.lastElementChild!.textContent);
    expect(roles).toEqual(['Ying', '—', '—', 'Shi', '—', '—']);
    const moving = [...chart.querySelectorAll('tbody tr')].map((row) => row.children[6]!.textContent);
    expect(moving).toEqual(['—', '—', '—', '○', '—', '—']);
    expect(screen.getByText('Moving Line').nextElementSibling!.textContent).toBe('3');
    expect(screen.getByText('Line 3 Text:')).toBeTruthy();
  });

  it('a change of the interface language shows the same cast in the new language', async () => {
    await castTai();
    await act(async () => {
      await store.changeLanguage('zh-Hans');
    });
    const chart = screen.getByRole('region', { name: '本卦' });
    expect(chart.querySelector('.liuyao-chart-name')!.textContent).toBe('地天泰');
    expect(chart.querySelector('.liuyao-chart-transition')!.textContent).toContain('地泽临');
  });

  it('choosing another category keeps the cast; choosing the manual method clears it', async () => {
    await castTai();
    fireEvent.change(screen.getByLabelText('Category'), { target: { value: 'career' } });
    expect(screen.getByRole('table')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Manual' }));
    expect(screen.queryByRole('table')).toBeNull();
    expect(screen.getByText('Ready to cast')).toBeTruthy();
  });

  it.each([
    ['the casting time', () => fireEvent.change(screen.getByLabelText('Casting time'), { target: { value: '2024-05-02T09:30' } }), false],
    ['a number', () => fireEvent.change(screen.getByLabelText('Moving Line Number'), { target: { value: '4' } }), false],
    ['the coin method', () => fireEvent.click(screen.getByRole('button', { name: 'Auto' })), false],
    ['the question', () => fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: 'Other' } }), true],
    ['the empty category', () => fireEvent.change(screen.getByLabelText('Category'), { target: { value: '' } }), true],
  ])('changing %s after a cast keeps the cast: %s', async (_name, edit, kept) => {
    await castTai();
    edit();
    expect(screen.queryByRole('table') !== null).toBe(kept);
    expect(screen.queryByText('Ready to cast') !== null).toBe(!kept);
  });

  it('a cast without moving lines says so and shows only the judgement', async () => {
    preferReducedMotion(true);
    show();
    await settle();
    vi.useFakeTimers();
    fillForm({ method: 'manual' });
    cast();
    act(() => vi.advanceTimersByTime(80));
    expect(screen.getByText('Moving Line').nextElementSibling!.textContent).toBe('Static hexagram');
    const reading = screen.getByText('Hexagram Text:').parentElement!;
    expect(reading.querySelectorAll('p')).toHaveLength(1);
    expect(within(reading).queryByText(/^Line \d Text:$/)).toBeNull();
  });

  it('signed out, the save action asks to sign in', async () => {
    await castTai();
    fireEvent.click(screen.getByRole('button', { name: 'Sign in & save' }));
    expect(screen.queryByRole('button', { name: 'Save chart' })).toBeNull();
  });
});

describe('the cloud side', () => {
  const savedRecord = (overrides: Record<string, unknown> = {}) => ({
    id: 41,
    status: 0,
    matter: 'Will the shop do well?',
    qikeTime: '2024-05-01T01:30:00.000Z',
    method: 2,
    categoryKey: 'wealth',
    categoryName: 'Wealth',
    numbers: [1, 8, 3],
    lines: [
      { kind: 'youngYang', moving: false, value: 1 },
      { kind: 'youngYang', moving: false, value: 1 },
      { kind: 'oldYang', moving: true, value: 1 },
      { kind: 'youngYin', moving: false, value: 0 },
      { kind: 'youngYin', moving: false, value: 0 },
      { kind: 'youngYin', moving: false, value: 0 },
    ],
    answerContent: null,
    estimatedEndTime: null,
    createdAt: null,
    updatedAt: null,
    ...overrides,
  });

  async function castSignedIn() {
    preferReducedMotion(true);
    const extra = show(true);
    await settle();
    vi.useFakeTimers();
    fillForm({ method: 'number' });
    cast();
    act(() => vi.advanceTimersByTime(80));
    return extra;
  }

  it('saves the cast with its category name and shows the saved badge; a matter edit unlinks it', async () => {
    handlers.save_liuyao_record = () => savedRecord();
    await castSignedIn();
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await settle();
    const [args] = callsNamed(calls, 'save_liuyao_record');
    const input = args!.input as Record<string, unknown>;
    expect([input.baseName, input.changedName, input.categoryKey, input.categoryName, input.method]).toEqual([
      '地天泰',
      '地泽临',
      'wealth',
      'Wealth',
      2,
    ]);
    expect(input.numbers).toEqual([1, 8, 3]);
    expect(args!.locale).toBe('en');
    expect(notices.at(-1)).toBe('The Liuyao chart is synced.');
    expect(screen.getByText('Saved', { selector: '.liuyao-badge' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Save chart' })).toBeNull();
    fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: 'Another question' } });
    expect(screen.queryByText('Saved', { selector: '.liuyao-badge' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Save chart' })).toBeTruthy();
  });

  it('orders a report, polls every 5 s until it is ready, then offers to read it', async () => {
    let status = 1;
    handlers.save_liuyao_record = () => savedRecord();
    handlers.generate_liuyao_report = () => ({ recordId: 41, status: 1, estimatedEndTime: null });
    handlers.get_liuyao_record = () => savedRecord({ status, answerContent: status === 2 ? '## Verdict\n\nGood.' : null });
    await castSignedIn();
    fireEvent.click(screen.getByRole('button', { name: 'AI deep reading' }));
    await settle();
    await settle();
    expect(callsNamed(calls, 'generate_liuyao_report')).toEqual([{ recordId: 41, locale: 'en' }]);
    expect(notices.at(-1)).toBe('The report is queued and will update automatically.');
    expect(screen.getByText('AI is reading the chart')).toBeTruthy();
    await act(async () => {
      vi.advanceTimersByTime(4999);
    });
    expect(callsNamed(calls, 'get_liuyao_record')).toHaveLength(0);
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(callsNamed(calls, 'get_liuyao_record')).toHaveLength(1);
    status = 2;
    await act(async () => {
      vi.advanceTimersByTime(5000);
    });
    expect(notices.at(-1)).toBe('The Liuyao report is ready.');
    await act(async () => {
      vi.advanceTimersByTime(20000);
    });
    expect(callsNamed(calls, 'get_liuyao_record')).toHaveLength(2);
    fireEvent.click(screen.getByRole('button', { name: 'Read report' }));
    await settle();
    expect(screen.getByRole('heading', { name: 'Verdict' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Print report' })).toBeTruthy();
  });

  it('a failed status read says so and polling goes on', async () => {
    let fail = true;
    handlers.save_liuyao_record = () => savedRecord();
    handlers.generate_liuyao_report = () => ({ recordId: 41, status: 1, estimatedEndTime: '2024-05-01T02:00:00.000Z' });
    handlers.get_liuyao_record = () => {
      if (fail) throw 'LIUYAO_RECORD_NETWORK_ERROR';
      return savedRecord({ status: 1 });
    };
    await castSignedIn();
    fireEvent.click(screen.getByRole('button', { name: 'AI deep reading' }));
    await settle();
    await settle();
    expect(screen.getByText(/^Estimated around /)).toBeTruthy();
    await act(async () => {
      vi.advanceTimersByTime(5000);
    });
    expect(screen.getByRole('alert').textContent).toBe('Status refresh failed; retrying. (no connection to the server; check the network)');
    fail = false;
    await act(async () => {
      vi.advanceTimersByTime(5000);
    });
    expect(callsNamed(calls, 'get_liuyao_record')).toHaveLength(2);
  });

  it('a generation answered with status 2 opens the report view at once', async () => {
    handlers.save_liuyao_record = () => savedRecord();
    handlers.generate_liuyao_report = () => ({ recordId: 41, status: 2, estimatedEndTime: null });
    handlers.get_liuyao_record = () => savedRecord({ status: 2, answerContent: '' });
    await castSignedIn();
    fireEvent.click(screen.getByRole('button', { name: 'AI deep reading' }));
    for (let i = 0; i < 4; i += 1) await settle();
    expect(screen.getByText('The report is complete, but its content is not available yet.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Back to chart' })).toBeTruthy();
  });

  it('the empty category after a cast keeps it, and saving then asks for a cast first', async () => {
    handlers.save_liuyao_record = () => savedRecord();
    await castSignedIn();
    fireEvent.change(screen.getByLabelText('Category'), { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await settle();
    expect(screen.getByRole('table')).toBeTruthy();
    expect(notices.at(-1)).toBe('Cast a chart before saving or generating a report.');
    expect(callsNamed(calls, 'save_liuyao_record')).toHaveLength(0);
  });

  it('outside the desktop host, saving shows the desktop-app line', async () => {
    handlers.save_liuyao_record = () => undefined;
    await castSignedIn();
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await settle();
    expect(screen.getByRole('alert').textContent).toMatch(/available only in the desktop app/);
  });

  it('an expired session ends the session and says so', async () => {
    handlers.save_liuyao_record = () => {
      throw 'AUTH_EXPIRED';
    };
    const { expireSession } = await castSignedIn();
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await settle();
    expect(expireSession).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('alert').textContent).toBe(
      'Your session expired. Sign in again; no user data is shown until then.',
    );
  });

  describe('the archive', () => {
    async function openArchive(records: unknown[]) {
      handlers.list_liuyao_records = () => ({ items: records, hasMore: false, lastId: null, total: 1 });
      preferReducedMotion(true);
      show(true);
      await settle();
      fireEvent.click(screen.getByRole('button', { name: /Liuyao archive/ }));
      await settle();
    }

    it('lists records, opens one into the form and the chart without a ceremony', async () => {
      handlers.get_liuyao_record = () => savedRecord({ categoryKey: null });
      await openArchive([savedRecord(), savedRecord({ id: 40, matter: 'Second' })]);
      expect(screen.getByText('2 cloud records, ordered by casting time.')).toBeTruthy();
      const rows = screen.getAllByRole('listitem');
      expect(rows.map((row) => row.getAttribute('data-record-id'))).toEqual(['41', '40']);
      fireEvent.click(within(rows[0]!).getByText('Will the shop do well?'));
      await settle();
      expect(callsNamed(calls, 'get_liuyao_record')).toEqual([{ recordId: 41, locale: 'en' }]);
      expect(ceremonyShown()).toBe(false);
      expect(screen.getByRole('table')).toBeTruthy();
      expect((screen.getByLabelText('Category') as HTMLSelectElement).value).toBe('other');
      expect((screen.getByLabelText('Lower Trigram Number') as HTMLInputElement).value).toBe('1');
    });

    it.each([
      ['no date', 'soon'],
      ['a year past the calendar', '2250-05-01T01:30:00.000Z'],
    ])('a record whose casting time is %s cannot be restored', async (_name, qikeTime) => {
      handlers.get_liuyao_record = () => savedRecord({ qikeTime });
      await openArchive([savedRecord({ qikeTime })]);
      fireEvent.click(screen.getByText('Will the shop do well?'));
      await settle();
      expect(screen.getByRole('alert').textContent).toBe('Choose a valid casting time.');
      expect(screen.getByText('Cloud sync')).toBeTruthy();
      fireEvent.click(screen.getByRole('button', { name: 'Back to chart' }));
      expect(screen.getByText('Ready to cast')).toBeTruthy();
      expect(screen.queryByText('Saved', { selector: '.liuyao-badge' })).toBeNull();
    });

    it('a record without lines shows as a legacy record and cannot be restored', async () => {
      handlers.get_liuyao_record = () => savedRecord({ lines: null });
      await openArchive([savedRecord({ lines: null })]);
      const row = screen.getByRole('listitem');
      expect(within(row).getByText('卦')).toBeTruthy();
      expect(within(row).getByText('Legacy Liuyao record')).toBeTruthy();
      fireEvent.click(within(row).getByText('Legacy Liuyao record'));
      await settle();
      expect(screen.getByRole('alert').textContent).toBe(
        'This legacy record lacks the six-line facts needed to restore its chart.',
      );
      expect(screen.getByText('Cloud sync')).toBeTruthy();
    });

    it.each([
      ['the user confirms', true, { archived: [], deleted: [41], notFound: [], skipped: [] }, 0, 'Liuyao record deleted.'],
      ['the server skips it', true, { archived: [], deleted: [], notFound: [], skipped: [41] }, 1, null],
      ['the user refuses', false, null, 1, null],
    ])('deleting when %s', async (_name, confirmed, answer, left, notice) => {
      const asked = answerConfirms(confirmed);
      handlers.delete_liuyao_record = () => answer;
      await openArchive([savedRecord()]);
      fireEvent.click(screen.getByRole('button', { name: 'Delete record' }));
      await settle();
      expect(asked).toHaveBeenCalledWith('Delete the Liuyao record “Will the shop do well?”? This cannot be undone.');
      expect(callsNamed(calls, 'delete_liuyao_record')).toHaveLength(confirmed ? 1 : 0);
      expect(screen.queryAllByRole('listitem')).toHaveLength(left);
      if (notice) expect(notices.at(-1)).toBe(notice);
      if (answer?.skipped.length) {
        expect(screen.getByRole('alert').textContent).toBe('A generating report cannot be deleted.');
      }
    });

    it('loads further pages by cursor, one entry per id, highest id first', async () => {
      const pages: Record<string, unknown> = {
        first: { items: [savedRecord({ id: 50 }), savedRecord({ id: 48 })], hasMore: true, lastId: 48, total: 1 },
        more: { items: [savedRecord({ id: 48, matter: 'Listed again' }), savedRecord({ id: 47 })], hasMore: false, lastId: null, total: 3 },
      };
      handlers.list_liuyao_records = (args) => (args.lastId ? pages.more : pages.first);
      preferReducedMotion(true);
      show(true);
      await settle();
      fireEvent.click(screen.getByRole('button', { name: /Liuyao archive/ }));
      await settle();
      expect(screen.getByText('2 cloud records, ordered by casting time.')).toBeTruthy();
      fireEvent.click(screen.getByRole('button', { name: 'Load more' }));
      await settle();
      expect(callsNamed(calls, 'list_liuyao_records')).toEqual([
        { lastId: undefined, limit: 20, locale: 'en', status: undefined },
        { lastId: 48, limit: 20, locale: 'en', status: undefined },
      ]);
      const rows = screen.getAllByRole('listitem');
      expect(rows.map((row) => row.getAttribute('data-record-id'))).toEqual(['50', '48', '47']);
      expect(within(rows[1]!).getByText('Listed again')).toBeTruthy();
      expect(screen.queryByRole('button', { name: 'Load more' })).toBeNull();
    });

    it('deleting the record on screen unlinks it and stays in the archive', async () => {
      answerConfirms(true);
      handlers.get_liuyao_record = () => savedRecord();
      handlers.delete_liuyao_record = () => ({ archived: [], deleted: [41], notFound: [], skipped: [] });
      await openArchive([savedRecord()]);
      fireEvent.click(screen.getByText('Will the shop do well?'));
      await settle();
      expect(screen.getByText('Saved', { selector: '.liuyao-badge' })).toBeTruthy();
      fireEvent.click(screen.getByRole('button', { name: 'Liuyao archive' }));
      await settle();
      fireEvent.click(screen.getByRole('button', { name: 'Delete record' }));
      await settle();
      expect(screen.getByText('Cloud sync')).toBeTruthy();
      fireEvent.click(screen.getByRole('button', { name: 'Back to chart' }));
      expect(screen.getByRole('table')).toBeTruthy();
      expect(screen.queryByText('Saved', { selector: '.liuyao-badge' })).toBeNull();
      expect(screen.getByRole('button', { name: 'Save chart' })).toBeTruthy();
    });

    it('reads a finished report from the archive, with its chat below the empty document', async () => {
      handlers.get_liuyao_record = () => savedRecord({ status: 2, answerContent: '   ' });
      const session = { id: 9, refId: 41, refType: 'najia_liuyao', title: 'Tai - Peace · Will the shop do well?' };
      handlers.create_report_chat_session = () => ({ reused: false, session });
      handlers.list_report_chat_messages = () => ({ session, items: [] });
      await openArchive([savedRecord({ status: 2 })]);
      fireEvent.click(screen.getByRole('button', { name: 'Read report' }));
      await settle();
      const empty = screen.getByText('The report is complete, but its content is not available yet.');
      expect(screen.getByRole('heading', { name: 'Tai - Peace' })).toBeTruthy();
      expect(screen.getByText(/^Will the shop do well\? · /)).toBeTruthy();
      const start = await screen.findByRole('button', { name: START_CHAT });
      expect(empty.compareDocumentPosition(start) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
      fireEvent.click(start);
      await waitFor(() => expect(callsNamed(calls, 'create_report_chat_session')).toHaveLength(1));
      const [chat] = callsNamed(calls, 'create_report_chat_session');
      expect(chat!.input).toEqual({ refId: 41, refType: 'najia_liuyao', title: 'Tai - Peace · Will the shop do well?' });
    });

    it('a record whose report is generating cannot be deleted', async () => {
      await openArchive([savedRecord({ status: 1 })]);
      expect(screen.getByRole('button', { name: 'Delete record' })).toHaveProperty('disabled', true);
    });
  });
});
