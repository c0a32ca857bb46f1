// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { toBaziChartRecord, type ChartRecord } from '../base/records/chartRecord';
import { eightCharAt } from '../engine/calendar';
import { buildHaomaSaveInput, addNumberError, haomaPersonFromRecord } from './haoma/numbers';
import { HaomaView } from './haoma/HaomaView';
import { buildDreamInput } from './jiemeng/dream';
import { DreamView } from './jiemeng/DreamView';
import { buildKlineSaveInput, mergeKlineReport } from './kline/input';
import { KlineView } from './kline/KlineView';
import type { RecordToolViewProps } from './viewProps';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
const empty = () => ({ items: [], hasMore: false, lastId: null, limit: 30, total: 0 });
beforeEach(() => {
  calls = [];
  handlers = { list_dream_records: empty, list_haoma_records: empty, list_kline_records: empty };
  installFakeHost(
    () => handlers,
    () => calls,
  );
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});
const t = (key: string, options?: Record<string, unknown>) => store.t(key, options);

function person(id: string, wall: string, name: string, over: Record<string, unknown> = {}): ChartRecord {
  const e = eightCharAt(wall, false)!;
  return toBaziChartRecord({
    id,
    name,
    gender: 'female',
    birthTime: new Date(`${wall}:00+08:00`).toISOString(),
    birthTimezone: 'Asia/Shanghai',
    bazi: `${e.getYear()} ${e.getMonth()} ${e.getDay()} ${e.getTime()}`,
    serverId: Number(id),
    ...over,
  });
}
const ann = person('1', '1990-05-06T08:30', 'Ann');
const annPerson = haomaPersonFromRecord(ann)!;

describe('the lucky-number input', () => {
  it.each([
    ['no numbers', [], 'empty'],
    ['four numbers', ['13800138000', '13800138001', '13800138002', '13800138003'], 'maximum'],
    ['five digits', ['12345'], 'invalid'],
    ['sixteen digits', ['1234567890123456'], 'invalid'],
    ['a letter among the digits', ['1380013800a'], 'invalid'],
    ['41 characters with 15 digits', [`${'1'.repeat(15)}${' '.repeat(25)}-`], 'invalid'],
    ['two numbers equal after trimming', ['13800138000', ' 13800138000 '], 'duplicate'],
    ['a broken profile', ['13800138000'], 'invalidProfile', null],
    ['a profile with a bad id', ['13800138000'], 'invalidProfile', { ...annPerson, baziId: 1.5 }],
    ['a profile with an unreadable birth', ['13800138000'], 'invalidProfile', { ...annPerson, birthTime: 'soon' }],
    ['a profile born at a time without milliseconds', ['13800138000'], 'invalidProfile', { ...annPerson, birthTime: '1990-05-06T00:30:00Z' }],
  ] as const)('refuses %s', (_, numbers, error, given = undefined) => {
    expect(buildHaomaSaveInput(numbers, given)).toEqual({ error });
  });

  it('accepts spaced, bracketed and international numbers, trimmed, with the profile or without', () => {
    expect(buildHaomaSaveInput([' 138 0013 8000 ', '+86 (10) 6552-9988'], undefined)).toEqual({
      input: { phoneNumbers: ['138 0013 8000', '+86 (10) 6552-9988'] },
    });
    const withPerson = buildHaomaSaveInput(['13800138000'], annPerson);
    expect('input' in withPerson && withPerson.input.personInfo).toEqual({ ...annPerson, baziId: 1 });
  });

  it('refuses a chip past three, a bad number and a duplicate before adding it', () => {
    expect(addNumberError(['13800138000', '13800138001', '13800138002'], '13800138003')).toBe('maximum');
    expect(addNumberError([], '123')).toBe('invalid');
    expect(addNumberError(['13800138000'], '  13800138000')).toBe('duplicate');
    expect(addNumberError(['13800138000'], '13800138001')).toBeNull();
  });

  it('takes no person from a record with an unknown hour, broken pillars or no name', () => {
    expect(annPerson).toMatchObject({ gender: 'female', nickname: 'Ann', baziId: 1, birthTime: '1990-05-06T00:30:00.000Z' });
    expect(annPerson.bazi).toHaveLength(8);
    expect(haomaPersonFromRecord({ ...ann, isUnknownTime: true })).toBeNull();
    expect(haomaPersonFromRecord({ ...ann, bazi: '甲子乙丑丙寅' })).toBeNull();
    expect(haomaPersonFromRecord({ ...ann, name: ' \t ' })).toBeNull();
  });
});

describe('the dream input', () => {
  it.each([
    ['nine letters in blanks', '   abcdefghi   ', { error: 'short' }],
    ['801 characters', 'a'.repeat(801), { error: 'long' }],
    ['a vertical tab', 'a dream of\u000bthe sea', { error: 'invalid' }],
    ['ten letters, trimmed', '  abcdefghij\n', { input: { dreamContent: 'abcdefghij', dreamDate: '2026-02-03T15:30:00.000Z' } }],
    ['tabs and line breaks', 'the sea\tand\r\nthe sky', { input: { dreamContent: 'the sea\tand\r\nthe sky', dreamDate: '2026-02-03T15:30:00.000Z' } }],
  ])('%s', (_, text, expected) => {
    expect(buildDreamInput(text, new Date('2026-02-03T15:30:00.000Z'))).toEqual(expected);
  });
});

describe('the life k-line input', () => {
  it('takes the ten luck periods of the peach-blossom layout and no unusable record', () => {
    const built = buildKlineSaveInput(ann);
    expect('input' in built && built.input.dayunList).toHaveLength(10);
    expect('input' in built && built.input.personInfo).toMatchObject({ nickname: 'Ann', baziId: 1, gender: 'female' });
    expect(buildKlineSaveInput({ ...ann, isUnknownTime: true })).toEqual({ error: 'invalidProfile' });
  });

  it('merges a report answer into its record, keeping what the answer leaves out', () => {
    const built = buildKlineSaveInput(ann);
    if (!('input' in built)) throw new Error('no input');
    const record = {
      id: 4, baziId: 1, createdAt: '2026-01-01T00:00:00Z', dayunList: built.input.dayunList, estimatedEndTime: '2026-01-01T00:02:00Z',
      personBazi: [...built.input.personInfo.bazi], personBirthTime: '', personGender: 'female', personMingGong: null,
      personName: 'Ann', status: 1, updatedAt: null,
    };
    expect(mergeKlineReport(record, { recordId: 4, status: 2, estimatedEndTime: null, answerContent: '{}' })).toMatchObject({
      status: 2, answerContent: '{}', estimatedEndTime: '2026-01-01T00:02:00Z',
    });
  });
});

async function show(View: (p: RecordToolViewProps) => React.ReactNode, records: ChartRecord[] = [ann]) {
  const props: RecordToolViewProps = {
    onBack: vi.fn(),
    onNotify: vi.fn(),
    records,
    recordSource: 'server',
    selectedRecord: records[0] ?? null,
  };
  const view = render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession>
        <View {...props} />
      </TestSession>
    </I18nextProvider>,
  );
  await settle();
  return { props, container: view.container };
}

async function settle(ms = 0) {
  await act(async () => {
    if (vi.isFakeTimers()) await vi.advanceTimersByTimeAsync(ms);
    else await new Promise((r) => setTimeout(r, ms));
  });
}

const click = async (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
};

describe('the lucky-number view', () => {
  it('shows each number rule, hides the field at three chips and saves the trimmed numbers with the default profile once', async () => {
    handlers.save_haoma_record = (args) => ({ id: 9, status: 0, createdAt: '', baziId: 1, nickname: 'Ann', ...(args.input as object) });
    await show(HaomaView);
    await click(t('haoma:save'));
    expect(screen.getByText(t('haoma:emptyPhoneNumber'))).toBeTruthy();
    const field = () => screen.getByRole('textbox', { name: t('haoma:phoneNumber') });
    for (const [typed, shown] of [
      ['12345', t('haoma:phoneNumberInvalid')],
      ['138 0013 8000', null],
      [' 13800138000 ', null],
      ['13800138000', t('haoma:phoneDuplicate')],
      ['+86 (10) 6552-9988', null],
    ] as const) {
      fireEvent.change(field(), { target: { value: typed } });
      fireEvent.keyDown(field(), { key: 'Enter' });
      await settle();
      if (shown !== null) expect(screen.getByRole('alert').textContent).toBe(shown);
      else expect(screen.queryByRole('alert')).toBeNull();
    }
    expect(screen.queryByRole('textbox', { name: t('haoma:phoneNumber') })).toBeNull();
    await click(t('haoma:save'));
    await click(t('lingji.dream.backToCompose'));
    await click(t('haoma:save'));
    const saves = callsNamed(calls, 'save_haoma_record');
    expect(saves).toHaveLength(1);
    expect(saves[0]!.input).toEqual({ personInfo: { ...annPerson }, phoneNumbers: ['138 0013 8000', '13800138000', '+86 (10) 6552-9988'] });
  });

  it('polls a generating reading and draws the analysis and report when it completes', async () => {
    vi.useFakeTimers();
    let answers = 0;
    handlers.save_haoma_record = (args) => ({ id: 9, status: 0, createdAt: '2026-01-01T00:00:00Z', baziId: null, ...(args.input as object) });
    handlers.generate_haoma_report = () => ({ recordId: 9, status: 0, estimatedEndTime: null });
    handlers.get_haoma_report = () => {
      answers += 1;
      if (answers === 1) throw new Error('HAOMA_NETWORK_ERROR');
      return {
        id: 9, status: answers < 3 ? 1 : 2, createdAt: '2026-01-01T00:00:00Z', baziId: null, baziInfo: null, phoneNumbers: ['13800138000'],
        analysisResult: answers < 3 ? undefined : { phoneNumbersAnalysis: [{ phoneNumber: '13800138000', totalScore: 80, shuli: { score: 70 } }] },
        answerContent: answers < 3 ? undefined : '## Numbers\n\nA fine number.',
      };
    };
    await show(HaomaView, []);
    fireEvent.change(screen.getByRole('textbox', { name: t('haoma:phoneNumber') }), { target: { value: '13800138000' } });
    await click(t('haoma:addPhoneNumber'));
    await click(t('haoma:generate'));
    expect(callsNamed(calls, 'generate_haoma_report')).toHaveLength(1);
    expect(document.querySelector('.lingji-result')!.getAttribute('data-status')).toBe('generating');
    const gets = () => callsNamed(calls, 'get_haoma_report').length;
    await settle(1199);
    expect(gets()).toBe(0);
    await settle(1);
    expect(gets()).toBe(1);
    await settle(7000);
    expect(gets()).toBe(2);
    await settle(4000);
    expect(gets()).toBe(3);
    expect(document.querySelector('.lingji-result')!.getAttribute('data-status')).toBe('completed');
    expect(screen.getByRole('img', { name: t('haoma:sevenDimensions') })).toBeTruthy();
    expect(screen.getByText('A fine number.')).toBeTruthy();
    expect(screen.getByRole('button', { name: t('ziweiDesktop.printReport') })).toBeTruthy();
    await settle(10000);
    expect(gets()).toBe(3);
  });
  it('opens a history reading into the chips, saves it unchanged without a new record and fetches nothing for a failed one', async () => {
    const item = (id: number, status: number, phoneNumbers: string[]) => ({
      id, status, phoneNumbers, createdAt: '2026-01-01T00:00:00Z', baziId: null, baziInfo: null, nickname: null, estimatedEndTime: null,
    });
    handlers.list_haoma_records = () => ({
      items: [item(8, -1, ['13800138000', '13900139000']), item(7, 0, ['13700137000'])], hasMore: false, lastId: 7, limit: 30, total: 2,
    });
    handlers.save_haoma_record = (args) => ({ ...item(10, 0, []), ...(args.input as object) });
    await show(HaomaView, []);
    fireEvent.click(screen.getByRole('button', { name: /13800138000 · 13900139000/ }));
    await settle();
    expect(callsNamed(calls, 'get_haoma_report')).toHaveLength(0);
    expect(screen.getByRole('heading', { name: t('haoma:generateFailed') })).toBeTruthy();
    await click(t('lingji.dream.backToCompose'));
    expect([...document.querySelectorAll('.lingji-chips li > span')].map((s) => s.textContent)).toEqual(['13800138000', '13900139000']);
    await click(t('haoma:save'));
    expect(callsNamed(calls, 'save_haoma_record')).toHaveLength(0);
    expect(document.querySelector('.lingji-result')!.getAttribute('data-status')).toBe('failed');
  });
});

describe('the dream view', () => {
  it('shows the length rules, saves a changed dream anew and shows a code failure in the window language', async () => {
    let saved = 0;
    handlers.save_dream_record = (args) => {
      saved += 1;
      if (saved === 3) throw new Error('DREAM_SAVE_NETWORK_ERROR');
      return { id: saved, status: 0, createdAt: '2026-01-01T00:00:00Z', ...(args.input as object) };
    };
    await show(DreamView, []);
    const box = () => screen.getByRole('textbox', { name: t('jiemeng:dreamContent') });
    fireEvent.change(box(), { target: { value: '   abcdefghi   ' } });
    await click(t('jiemeng:save'));
    expect(screen.getByRole('alert').textContent).toBe(t('jiemeng:emptyDream'));
    expect(callsNamed(calls, 'save_dream_record')).toHaveLength(0);
    expect(box().getAttribute('maxLength')).toBe('800');
    fireEvent.change(box(), { target: { value: 'a river of lanterns' } });
    await click(t('jiemeng:save'));
    await click(t('lingji.dream.backToCompose'));
    await click(t('jiemeng:save'));
    expect(callsNamed(calls, 'save_dream_record')).toHaveLength(1);
    // The shell takes the date only as a full UTC instant.
    expect((callsNamed(calls, 'save_dream_record')[0]!.input as { dreamDate: string }).dreamDate).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    await click(t('lingji.dream.backToCompose'));
    fireEvent.change(box(), { target: { value: 'a river of lanterns!' } });
    await click(t('jiemeng:save'));
    expect(callsNamed(calls, 'save_dream_record')).toHaveLength(2);
    await click(t('lingji.dream.backToCompose'));
    fireEvent.change(box(), { target: { value: 'a river of paper lanterns' } });
    await click(t('jiemeng:save'));
    expect(screen.getByRole('alert').textContent).toBe(`${t('jiemeng:saveFailed')} (no connection to the server; check the network)`);
    expect((box() as HTMLTextAreaElement).value).toBe('a river of paper lanterns');
  });
});

describe('the life k-line view', () => {
  it('saves the default profile, polls the report and draws its candles', async () => {
    vi.useFakeTimers();
    handlers.save_kline_record = (args) => {
      const input = args.input as { personInfo: Record<string, unknown>; dayunList: unknown[] };
      return {
        id: 3, status: 0, createdAt: '2026-01-01T00:00:00Z', baziId: 1, dayunList: input.dayunList, estimatedEndTime: null,
        personBazi: [...String(input.personInfo.bazi)], personBirthTime: input.personInfo.birthTime, personGender: 'female',
        personMingGong: input.personInfo.mingGong, personName: input.personInfo.nickname, updatedAt: null,
      };
    };
    handlers.generate_kline_report = () => ({ recordId: 3, status: 1, estimatedEndTime: '2026-01-01T00:02:00Z' });
    let polls = 0;
    handlers.get_kline_report = () => {
      polls += 1;
      if (polls === 1) return { recordId: 3, status: 1, estimatedEndTime: '2026-01-01T00:02:00Z' };
      return {
        recordId: 3, status: 2, estimatedEndTime: null,
        answerContent: { dayunList: [{ startYear: 2000, endYear: 2009, ganZhi: '甲子', kline: { open: 40, close: 60, high: 70, low: 35 } }] },
      };
    };
    await show(KlineView);
    expect(screen.getAllByRole('listitem').length).toBeGreaterThanOrEqual(10);
    await click(t('kline:startAnalysis'));
    const saves = callsNamed(calls, 'save_kline_record');
    expect(saves).toHaveLength(1);
    expect((saves[0]!.input as { dayunList: unknown[] }).dayunList).toHaveLength(10);
    await settle(1200);
    await settle(4000);
    expect(callsNamed(calls, 'get_kline_report')).toHaveLength(2);
    expect(document.querySelector('.lingji-result')!.getAttribute('data-status')).toBe('completed');
    expect(document.querySelector('[data-report-type="kline"]')).not.toBeNull();
    // The source card keeps the record's own fields after the merge.
    expect(screen.getByRole('heading', { level: 3, name: 'Ann' })).toBeTruthy();
  });

  it('gives the empty entry way to the default profile at once, and keeps it empty when there is none', async () => {
    const bo = person('2', '1992-11-20T21:10', 'Bo');
    const box = () => screen.getByLabelText<HTMLSelectElement>(t('kline:profile.selectProfile'));
    for (const [records, after] of [
      [[ann, bo], '1'],
      [[{ ...ann, isUnknownTime: true }, bo], ''],
    ] as const) {
      await show(KlineView, [...records]);
      fireEvent.change(box(), { target: { value: '2' } });
      fireEvent.change(box(), { target: { value: '' } });
      await settle();
      expect(box().value).toBe(after);
      cleanup();
    }
  });

  it('offers no profile before the account records arrive and keeps Save disabled', async () => {
    const props = await show(KlineView);
    cleanup();
    render(
      <I18nextProvider i18n={store}>
        <TestSession hasSession>
          <KlineView {...props.props} recordSource="empty" />
        </TestSession>
      </I18nextProvider>,
    );
    await settle();
    expect(screen.getByText(t('lingji.kline.profileSourceRequired'))).toBeTruthy();
    expect((screen.getByRole('button', { name: t('kline:save') }) as HTMLButtonElement).disabled).toBe(true);
  });
});
