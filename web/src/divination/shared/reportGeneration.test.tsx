// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { RecordReportGenerationData } from '../../base/commands';
import { initI18n, type I18nStore } from '../../base/i18n';
import { sessionWrapper } from '../../base/session/testing';
import { deferred } from '../../base/commands/testing';
import { useRecordTool, type DivinationRecordBase } from './useRecordTool';

type Rec = DivinationRecordBase;

let store: I18nStore;
beforeAll(async () => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  await store.changeLanguage('en');
});
afterEach(() => {
  vi.useRealTimers();
});

const rec = (id: number, status: number, answerContent?: unknown): Rec => ({
  id,
  status,
  matter: `matter ${id}`,
  estimatedEndTime: null,
  answerContent,
});
const generation = (recordId: number, status: number): RecordReportGenerationData => ({
  recordId,
  status,
  estimatedEndTime: status === 1 ? '2026-12-16T15:00:00Z' : null,
});

interface Setup {
  record?: Rec | null;
  hasSession?: boolean;
  fetchReport?: (id: number, locale: string) => Promise<Rec | undefined>;
  generateReport?: (id: number, locale: string) => Promise<RecordReportGenerationData | undefined>;
  /** Saves the cast on screen; null when there is none to save. */
  persistCurrent?: (() => Promise<Rec | undefined>) | null;
}

// The report side of a tool's record tool: ordering, following and opening its report.
function setup(s: Setup = {}) {
  const spies = {
    fetchReport: vi.fn(s.fetchReport ?? (async (id: number) => rec(id, 2, 'report'))),
    generateReport: vi.fn(s.generateReport ?? (async (id: number) => generation(id, 1))),
    persistCurrent: vi.fn(s.persistCurrent === null ? () => null : (s.persistCurrent ?? (async () => rec(7, 0)))),
    onNotify: vi.fn(),
    requireSignIn: vi.fn(),
  };
  const session = { i18n: store, hasSession: s.hasSession ?? true, requireSignIn: spies.requireSignIn };
  const wrapper = sessionWrapper(session);
  const hook = renderHook(
    () =>
      useRecordTool<Rec>({
        commands: {
          listRecords: vi.fn(),
          deleteRecord: vi.fn(),
          getRecord: vi.fn(),
          getReport: spies.fetchReport,
          generateReport: spies.generateReport,
        },
        locale: 'en',
        onNotify: spies.onNotify,
        toolName: 'Qimen',
        readyToSave: () => true,
        saveCurrent: spies.persistCurrent,
        showRecord: () => undefined,
      }),
    { wrapper },
  );
  if (s.record) act(() => hook.result.current.setRecord(s.record!));
  const now = () => {
    const tool = hook.result.current;
    return { ...tool.report, record: tool.record, setRecord: tool.setRecord, view: tool.view, error: tool.list.error, listed: tool.list.records };
  };
  return { ...spies, hook, session, now };
}

describe('report polling', () => {
  it('reads a generating record every 5 s, the first time 5 s after, until it is done', async () => {
    vi.useFakeTimers();
    const answers = [rec(4, 1), rec(4, 2, 'report')];
    const { fetchReport, onNotify, now } = setup({
      record: rec(4, 1),
      fetchReport: async () => answers.shift(),
    });
    await act(() => vi.advanceTimersByTimeAsync(4_999));
    expect(fetchReport).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(fetchReport).toHaveBeenCalledTimes(1);
    expect(fetchReport).toHaveBeenLastCalledWith(4, 'en');
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(fetchReport).toHaveBeenCalledTimes(2);
    expect(now().record?.status).toBe(2);
    expect(now().listed).toEqual([rec(4, 2, 'report')]);
    expect(onNotify).toHaveBeenCalledWith('The Qimen report is ready.');
    expect(now().view).toBe('chart');
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(fetchReport).toHaveBeenCalledTimes(2);
  });

  it('goes on after a failed round and shows that on the error line', async () => {
    vi.useFakeTimers();
    const { fetchReport, now } = setup({
      record: rec(4, 1),
      fetchReport: () => Promise.reject('QIMEN_REPORT_NETWORK_ERROR'),
    });
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(now().error).toBe('Status refresh failed; retrying. (no connection to the server; check the network)');
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(fetchReport).toHaveBeenCalledTimes(2);
  });

  it.each([
    [0, 'saved'],
    [2, 'completed'],
    [-1, 'failed'],
  ])('does not poll a record of status %i (%s)', async (status) => {
    vi.useFakeTimers();
    const { fetchReport } = setup({ record: rec(4, status) });
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(fetchReport).not.toHaveBeenCalled();
  });

  it('stops when the session ends and drops the answer of a round already sent', async () => {
    vi.useFakeTimers();
    const answer = deferred<Rec>();
    const { fetchReport, hook, session, now } = setup({ record: rec(4, 1), fetchReport: () => answer.promise });
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(fetchReport).toHaveBeenCalledTimes(1);
    session.hasSession = false;
    hook.rerender();
    await act(async () => answer.resolve(rec(4, 2)));
    expect(now().record?.status).toBe(1);
    expect(now().listed).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(fetchReport).toHaveBeenCalledTimes(1);
  });

  it('follows the new record when the current one changes, and stops when the tool is left', async () => {
    vi.useFakeTimers();
    const { fetchReport, hook, now } = setup({ record: rec(4, 1), fetchReport: async (id) => rec(id, 1) });
    await act(() => vi.advanceTimersByTimeAsync(2_500));
    act(() => now().setRecord(rec(6, 1)));
    await act(() => vi.advanceTimersByTimeAsync(2_500));
    expect(fetchReport).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(2_500));
    expect(fetchReport).toHaveBeenCalledWith(6, 'en');
    hook.unmount();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(fetchReport).toHaveBeenCalledTimes(1);
  });
});

describe('prepareGeneration', () => {
  it('asks without a session for a sign-in and sends nothing', async () => {
    const { now, requireSignIn, persistCurrent, generateReport } = setup({ hasSession: false });
    await act(() => now().prepareGeneration());
    expect(requireSignIn).toHaveBeenCalledTimes(1);
    expect(persistCurrent).not.toHaveBeenCalled();
    expect(generateReport).not.toHaveBeenCalled();
  });

  it('saves an unsaved cast first, then submits it and waits for the report', async () => {
    const { now, persistCurrent, generateReport, onNotify } = setup();
    await act(() => now().prepareGeneration());
    expect(persistCurrent).toHaveBeenCalledTimes(1);
    expect(generateReport).toHaveBeenCalledWith(7, 'en');
    expect(now().record).toMatchObject({ id: 7, status: 1, estimatedEndTime: '2026-12-16T15:00:00Z' });
    expect(now().listed).toEqual([now().record]);
    expect(onNotify).toHaveBeenCalledWith('The Qimen report is queued and will update automatically.');
    expect(now().view).toBe('chart');
    expect(now().busy).toBe('');
  });

  it('submits nothing and shows no error when there is no cast to save', async () => {
    const { now, generateReport } = setup({ persistCurrent: null });
    await act(() => now().prepareGeneration());
    expect(generateReport).not.toHaveBeenCalled();
    expect(now().error).toBe('');
    expect(now().busy).toBe('');
  });

  it('opens the report at once when it is ready on submission', async () => {
    const { now, fetchReport, onNotify } = setup({
      record: rec(3, -1),
      generateReport: async (id) => generation(id, 2),
    });
    await act(() => now().prepareGeneration());
    expect(fetchReport).toHaveBeenCalledWith(3, 'en');
    expect(now().record).toEqual(rec(3, 2, 'report'));
    expect(now().view).toBe('report');
    expect(onNotify).toHaveBeenCalledWith('The Qimen report is ready.');
  });

  it('marks each step busy and ignores a second request meanwhile', async () => {
    const saved = deferred<Rec>();
    const submitted = deferred<RecordReportGenerationData>();
    const { now, persistCurrent, generateReport } = setup({
      persistCurrent: () => saved.promise,
      generateReport: () => submitted.promise,
    });
    let running!: Promise<void>;
    act(() => {
      running = now().prepareGeneration();
    });
    expect(now().busy).toBe('prepare');
    await act(() => now().prepareGeneration());
    await act(() => now().openReport(rec(1, 2)));
    expect(persistCurrent).toHaveBeenCalledTimes(1);
    await act(async () => saved.resolve(rec(7, 0)));
    expect(now().busy).toBe('generate');
    await act(async () => {
      submitted.resolve(generation(7, 1));
      await running;
    });
    expect(generateReport).toHaveBeenCalledTimes(1);
    expect(now().busy).toBe('');
  });

  it.each([
    ['the save fails', { persistCurrent: () => Promise.reject(new Error('')) }, 'Could not prepare this report.'],
    ['the submission fails', { generateReport: () => Promise.reject('QIMEN_GENERATE_FAILED') }, 'Could not submit the Qimen report.'],
    ['the submission fails without text', { generateReport: () => Promise.reject({}) }, 'Could not submit the Qimen report.'],
    ['the submission gets no answer', { generateReport: async () => undefined }, 'Could not submit the Qimen report. (available only in the desktop app)'],
  ] as [string, Setup, string][])('shows the error when %s', async (_, s, expected) => {
    const { now } = setup(s);
    await act(() => now().prepareGeneration());
    expect(now().error).toBe(expected);
    expect(now().busy).toBe('');
  });
});

describe('openReport', () => {
  it('opens a finished report', async () => {
    const { now } = setup();
    await act(() => now().openReport(rec(5, 2)));
    expect(now().view).toBe('report');
    expect(now().record).toEqual(rec(5, 2, 'report'));
    expect(now().listed).toEqual([rec(5, 2, 'report')]);
  });

  it('is busy with the record while it is read', async () => {
    const answer = deferred<Rec>();
    const { now } = setup({ fetchReport: () => answer.promise });
    let opening!: Promise<void>;
    act(() => {
      opening = now().openReport(rec(5, 2));
    });
    expect(now().busy).toBe('report-5');
    await act(async () => {
      answer.resolve(rec(5, 2));
      await opening;
    });
    expect(now().busy).toBe('');
  });

  it.each([
    ['not ready yet', async (id: number) => rec(id, 1), 'The Qimen report is not ready yet.'],
    ['failing', () => Promise.reject(new Error('')), 'Could not open this Qimen record.'],
    ['answered by nothing', async () => undefined, 'Could not open this Qimen record. (available only in the desktop app)'],
  ] as [string, Setup['fetchReport'], string][])('stays on the chart for a report %s', async (_, fetchReport, expected) => {
    const { now } = setup({ fetchReport });
    await act(() => now().openReport(rec(5, 2)));
    expect(now().view).toBe('chart');
    expect(now().error).toBe(expected);
  });
});
