// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useLayoutEffect } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { BaziChartRecord } from '../../engine/calendar';
import { chartRecord, reportPanelHarness } from '../../reports/testing';
import type { ReportSummaryData, ZiweiReportPageData } from '../../base/commands';
import { callsNamed, type CommandHandler } from '../../base/commands/testing';
import { slotChart, ziweiEntry as entry } from './testFixtures';
import { POLL_INTERVAL_MS, ZiweiReportsPanel, type ZiweiReportsPanelProps } from './ZiweiReportsPanel';

const TYPES = ['ziwei_analysis', 'ziwei_dayun_analysis', 'ziwei_liunian_analysis', 'ziwei_liuyue_analysis'];
// The decadal period sits on 寅, whose decade starts at 26.
const CHART = slotChart('寅');

const record = (over: Partial<BaziChartRecord> = {}): BaziChartRecord =>
  chartRecord({ bazi: '', birthDate: '1984-02-02 00:30', birthPlace: 'Beijing', ...over });

const page = (items: ReportSummaryData[], at = 1, totalPages = 1): ZiweiReportPageData => ({
  items,
  limit: 50,
  page: at,
  total: items.length,
  totalPages,
});

/** Answers each type's list from `byType`, page 1 unless a page is asked for. */
function lists(byType: Record<string, ReportSummaryData[] | ((page: number) => ZiweiReportPageData)>): CommandHandler {
  return (args) => {
    const found = byType[args.reportType as string] ?? [];
    return typeof found === 'function' ? found(args.page as number) : page(found);
  };
}

const DOCUMENT = { title: '紫微命盘解读', summary: 'A natal reading written for the test.' };

const h = reportPanelHarness({
  timers: {
    toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'],
    now: new Date(2026, 1, 27, 12, 0),
  },
  handlers: () => ({
    list_ziwei_reports: lists({}),
    generate_ziwei_report: () => ({ reportId: 77, estimatedEndTime: '2026-02-27 12:01:00' }),
    get_ziwei_report_progress: () => ({ elapsedSeconds: 1, estimatedEndTime: null, progressPercentage: 40, remainingSeconds: 3, status: 1 }),
    get_ziwei_report: (args) => ({ ...entry(args.reportId as number), answerContent: DOCUMENT }),
    print_webview: () => null,
  }),
});
const { calls, handlers, toasts } = h;

type Shown = Partial<ZiweiReportsPanelProps> & { hasSession?: boolean };

function panel({ hasSession = true, ...props }: Shown = {}) {
  return h.framed(
    <ZiweiReportsPanel
      chart={CHART}
      dayDivide="forward"
      mode="reports"
      {...h.host}
      record={record()}
      targetDate="2025-03-10"
      {...props}
    />,
    hasSession,
  );
}

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function show(props: Shown = {}) {
  const view = render(panel(props));
  await settle();
  return view;
}

/** A text of the desktop table, or of the ziwei namespace with its prefix. */
const d = (key: string, options: Record<string, unknown> = {}) => h.store.t(key, { ns: 'desktop', ...options });
const YEAR = () => d('ziwei:controls.annual');
const MONTH = () => d('ziwei:controls.monthly');
const FAILED = () => d('ziweiDesktop.reportFailed');
const SESSION_EXPIRED = () => d('record.sessionExpired');

const card = (type: string) => document.querySelector<HTMLElement>(`.ziwei-report-card[data-type="${type}"]`)!;
const status = (type: string) => card(type).querySelector('.ziwei-report-status')!.textContent;
const click = async (el: Element) => {
  fireEvent.click(el);
  await settle();
};
const progressCalls = () => callsNamed(calls, 'get_ziwei_report_progress').map((a) => a.reportId);

describe('gates', () => {
  it('signed out, offers sign-in and lists nothing', async () => {
    await show({ hasSession: false });
    const gate = document.querySelector('.ziwei-report-gate[data-gate="sign-in"]')!;
    expect(gate.textContent).toContain(d('auth.form.signIn'));
    await click(within(gate as HTMLElement).getByRole('button'));
    expect(h.authAsks).toBe(1);
    expect(callsNamed(calls, 'list_ziwei_reports')).toEqual([]);
    expect(screen.queryByRole('button', { name: d('ziweiDesktop.refreshReports') })).toBeNull();
  });

  it('starts as loading, with no card or Generate button before the list has answered', () => {
    // What the first frame shows, before any effect of the panel has run.
    const first: string[] = [];
    function FirstFrame() {
      useLayoutEffect(() => {
        first.push(document.querySelector('.ziwei-reports-panel')!.textContent ?? '');
      }, []);
      return null;
    }
    render(
      <>
        {panel()}
        <FirstFrame />
      </>,
    );
    expect(first[0]).toContain(d('ziweiDesktop.loading'));
    expect(first[0]).not.toContain(d('ziwei:result.generate'));
    expect(document.querySelector('.ziwei-report-card')).toBeNull();
  });

  it('a record not saved to the server asks to save it first', async () => {
    await show({ record: record({ serverId: null }) });
    expect(document.querySelector('.ziwei-report-gate[data-gate="save"]')!.textContent).toContain(d('ziwei:result.saveToUnlockTitle'));
  });
});

describe('the list', () => {
  it('asks for the four report types at once, 50 to a page', async () => {
    await show();
    expect(callsNamed(calls, 'list_ziwei_reports')).toEqual(TYPES.map((reportType) => ({ limit: 50, locale: 'en', page: 1, reportType })));
  });

  it('shows a card per layer with the indices of the analysis date', async () => {
    await show();
    const cards = [...document.querySelectorAll<HTMLElement>('.ziwei-report-card')];
    expect(cards.map((c) => [c.dataset.type, c.dataset.index])).toEqual([
      ['ziwei_analysis', '0'],
      ['ziwei_dayun_analysis', '26'],
      ['ziwei_liunian_analysis', '2025'],
      ['ziwei_liuyue_analysis', '2025-3'],
    ]);
    expect(cards.map((c) => c.querySelector('strong')!.textContent)).toEqual([
      d('ziwei:controls.natal'),
      d('ziweiDesktop.decadalReportTitle', { type: d('ziwei:controls.decadal'), age: '26' }),
      `${YEAR()} · 2025`,
      `${MONTH()} · 2025-3`,
    ]);
    expect(status('ziwei_analysis')).toBe(d('ziwei:result.notGenerated'));
  });

  it('a natal card with a completed 12 and a failed 15 shows 15, failed, with the generate button', async () => {
    handlers.list_ziwei_reports = lists({ ziwei_analysis: [entry(12), entry(15, { status: -1 })] });
    await show();
    expect(status('ziwei_analysis')).toBe(FAILED());
    const buttons = within(card('ziwei_analysis')).getAllByRole('button');
    expect(buttons.map((b) => [b.textContent, (b as HTMLButtonElement).disabled])).toEqual([[d('ziwei:result.generate'), false]]);
  });

  it('a completed report offers to generate again or to read it', async () => {
    handlers.list_ziwei_reports = lists({ ziwei_liunian_analysis: [entry(3, { reportType: 'ziwei_liunian_analysis', reportIndex: '2025' })] });
    await show();
    expect(status('ziwei_liunian_analysis')).toBe(d('ziwei:status.completed'));
    expect(within(card('ziwei_liunian_analysis')).getAllByRole('button').map((b) => b.textContent)).toEqual([d('ziwei:result.regenerate'), d('ziwei:result.viewReport')]);
    // A report of another year does not count for this card.
    expect(status('ziwei_analysis')).toBe(d('ziwei:result.notGenerated'));
  });

  it.each([
    ['AUTH_REQUIRED', SESSION_EXPIRED, 1],
    ['AUTH_EXPIRED', SESSION_EXPIRED, 1],
    ['Reports are paused.', () => 'Reports are paused.', 0],
    ['x'.repeat(241), () => d('ziweiDesktop.reportLoadFailed'), 0],
    ['紫微报告列表暂不可用（503）', () => `${d('ziweiDesktop.reportLoadFailed')} (server error 503)`, 0],
  ])('a failed list (%j) shows its text and a retry in place of the cards', async (failure, shown, expired) => {
    handlers.list_ziwei_reports = (args) => {
      if (args.reportType === 'ziwei_liuyue_analysis') throw new Error(failure);
      return page([]);
    };
    await show();
    expect(screen.getByRole('alert').querySelector('.list-failure-line')!.textContent).toBe(shown());
    expect(document.querySelector('.ziwei-report-card')).toBeNull();
    expect(h.expiries).toBe(expired);
    expect(document.body.textContent).not.toContain('AUTH_REQUIRED');
    handlers.list_ziwei_reports = lists({});
    await click(screen.getByRole('button', { name: d('failureRule.retry') }));
    expect(document.querySelectorAll('.ziwei-report-card')).toHaveLength(4);
  });

  it('no answer outside the desktop shell says where the reports work', async () => {
    handlers.list_ziwei_reports = () => undefined;
    await show();
    expect(screen.getByRole('alert').querySelector('.list-failure-line')!.textContent).toBe(
      `${d('ziweiDesktop.reportLoadFailed')} (${d('failureRule.kind.desktopOnly')})`,
    );
  });

  it('loads again for another record, the sign-in state or the language, and on refresh', async () => {
    const view = await show();
    view.rerender(panel({ record: record({ id: 'r-2', serverId: 43 }) }));
    await settle();
    await act(async () => h.store.changeLanguage('ja'));
    await settle();
    await click(document.querySelector('.ziwei-report-refresh')!);
    expect(callsNamed(calls, 'list_ziwei_reports').map((a) => a.locale)).toEqual([...Array(8).fill('en'), ...Array(8).fill('ja')]);
  });

  it('signing out empties the panel without a call; signing in loads again', async () => {
    handlers.list_ziwei_reports = lists({ ziwei_analysis: [entry(12)] });
    const view = await show();
    expect(status('ziwei_analysis')).toBe(d('ziwei:status.completed'));
    view.rerender(panel({ hasSession: false }));
    await settle();
    expect(document.querySelector('.ziwei-report-gate[data-gate="sign-in"]')).not.toBeNull();
    expect(callsNamed(calls, 'list_ziwei_reports')).toHaveLength(4);
    handlers.list_ziwei_reports = lists({});
    view.rerender(panel({ hasSession: true }));
    await settle();
    expect(callsNamed(calls, 'list_ziwei_reports')).toHaveLength(8);
    expect(status('ziwei_analysis')).toBe(d('ziwei:result.notGenerated'));
  });
});

describe('ordering', () => {
  const generate = async (type: string) => {
    await click(within(card(type)).getByRole('button', { name: d('ziwei:result.generate') }));
  };

  it('asks first, then orders with the record, its birth and the slot, and lists the report as generating', async () => {
    await show();
    await generate('ziwei_dayun_analysis');
    const dialog = screen.getByRole('dialog');
    expect(dialog.textContent).toContain('Decade · from age 26');
    expect(callsNamed(calls, 'generate_ziwei_report')).toEqual([]);
    handlers.get_ziwei_report_progress = () => new Promise(() => undefined);
    await click(within(dialog).getByRole('button', { name: d('ziweiDesktop.confirmGenerate') }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(callsNamed(calls, 'generate_ziwei_report')).toEqual([
      {
        input: {
          baziId: 42,
          birthInfo: { year: 1984, month: 2, day: 2, hour: 0, dayDivide: 'forward', gender: 'male', isUnknownTime: false, longitude: 116.4, name: 'Lin' },
          dayDivide: 'forward',
          reportIndex: '26',
          reportType: 'ziwei_dayun_analysis',
        },
        locale: 'en',
      },
    ]);
    expect(status('ziwei_dayun_analysis')).toBe(d('ziwei:result.generating'));
    expect(card('ziwei_dayun_analysis').querySelector('.ziwei-report-progress small')!.textContent).toBe('0%');
    expect(card('ziwei_dayun_analysis').querySelector<HTMLElement>('.ziwei-report-progress-track span')!.style.width).toBe('8%');
    const busy = within(card('ziwei_dayun_analysis')).getByRole('button', { name: d('ziwei:result.generating') }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect(toasts).toEqual([d('ziweiDesktop.reportQueued')]);
  });

  it('orders once for a double click on the confirmation', async () => {
    await show();
    await generate('ziwei_analysis');
    handlers.get_ziwei_report_progress = () => new Promise(() => undefined);
    const button = within(screen.getByRole('dialog')).getByRole('button', { name: d('ziweiDesktop.confirmGenerate') });
    await act(async () => {
      fireEvent.click(button);
      fireEvent.click(button);
    });
    await settle();
    expect(callsNamed(calls, 'generate_ziwei_report')).toHaveLength(1);
  });

  it('the confirmation holds focus, keeps Tab inside, and Escape cancels it', async () => {
    await show();
    await generate('ziwei_analysis');
    const dialog = screen.getByRole('dialog');
    const [cancel, accept] = within(dialog).getAllByRole('button') as [HTMLButtonElement, HTMLButtonElement];
    expect(document.activeElement).toBe(cancel);
    accept.focus();
    fireEvent.keyDown(window, { key: 'Tab' });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(window, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(accept);
    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(callsNamed(calls, 'generate_ziwei_report')).toEqual([]);
  });

  it('cancelling the confirmation orders nothing', async () => {
    await show();
    await generate('ziwei_analysis');
    await click(within(screen.getByRole('dialog')).getByRole('button', { name: d('ziweiDesktop.cancel') }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(callsNamed(calls, 'generate_ziwei_report')).toEqual([]);
  });

  it.each([
    ['the account holder without a birth hour', record({ isDefault: true, serverId: null, isUnknownTime: true }), 'ziweiDesktop.invalidReportBirth'],
  ])('%s is told why, without a confirmation', async (_, rec, key) => {
    await show({ record: rec });
    await generate('ziwei_analysis');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(toasts).toEqual([d(key)]);
  });

  it('the account holder orders with bazi id 0', async () => {
    await show({ record: record({ isDefault: true, serverId: null }), dayDivide: 'current' });
    await generate('ziwei_analysis');
    await click(within(screen.getByRole('dialog')).getAllByRole('button')[1]!);
    const input = callsNamed(calls, 'generate_ziwei_report')[0]!.input as Record<string, unknown>;
    expect([input.baziId, input.dayDivide, (input.birthInfo as Record<string, unknown>).dayDivide]).toEqual([0, 'current', 'current']);
  });

  it.each([
    ['AUTH_REQUIRED', SESSION_EXPIRED, 1],
    ['Too many reports today.', () => 'Too many reports today.', 0],
    ['', () => d('ziwei:result.generateFailed'), 0],
  ])('a refused order (%j) is told on its card and leaves the card as it was', async (failure, shown, expired) => {
    handlers.generate_ziwei_report = () => {
      throw new Error(failure);
    };
    await show();
    await generate('ziwei_analysis');
    await click(within(screen.getByRole('dialog')).getAllByRole('button')[1]!);
    expect(within(card('ziwei_analysis')).getByRole('alert').textContent).toBe(shown());
    expect(toasts).toEqual([]);
    expect(h.expiries).toBe(expired);
    expect(status('ziwei_analysis')).toBe(d('ziwei:result.notGenerated'));
    expect((within(card('ziwei_analysis')).getByRole('button') as HTMLButtonElement).disabled).toBe(false);
  });

  it('a failed refresh keeps the cards as read and says so above them', async () => {
    handlers.list_ziwei_reports = lists({ ziwei_analysis: [entry(12)] });
    await show();
    handlers.list_ziwei_reports = () => {
      throw new Error('紫微报告列表暂不可用（502）');
    };
    await click(document.querySelector('.ziwei-report-refresh')!);
    expect(status('ziwei_analysis')).toBe(d('ziwei:status.completed'));
    expect(screen.getByRole('alert').textContent).toContain(`(server error 502) ${d('failureRule.listKept')}`);
  });

  it('a report id already listed is replaced, not repeated', async () => {
    handlers.list_ziwei_reports = lists({ ziwei_analysis: [entry(80), entry(77, { status: -1 })] });
    handlers.get_ziwei_report_progress = () => new Promise(() => undefined);
    const view = await show();
    await click(within(card('ziwei_analysis')).getByRole('button', { name: d('ziwei:result.regenerate') }));
    await click(within(screen.getByRole('dialog')).getAllByRole('button')[1]!);
    view.rerender(panel({ mode: 'history' }));
    await settle();
    const rows = [...document.querySelectorAll<HTMLElement>('.ziwei-report-history-list button')];
    expect(rows.map((r) => [r.dataset.reportId, r.dataset.status])).toEqual([
      ['80', '2'],
      ['77', '1'],
    ]);
  });
});

describe('progress', () => {
  it('polls every 5 s, shows the percentage, and on completion says so once and stops', async () => {
    let answers = [
      { progressPercentage: 40, status: 1 },
      { progressPercentage: 70, status: 1 },
      { progressPercentage: 100, status: 2 },
    ];
    handlers.get_ziwei_report_progress = () => ({ elapsedSeconds: 1, estimatedEndTime: null, remainingSeconds: 1, ...answers.shift()! });
    handlers.list_ziwei_reports = lists({ ziwei_analysis: [entry(5, { status: 1 })] });
    await show();
    expect(progressCalls()).toEqual([5]);
    expect(card('ziwei_analysis').querySelector('.ziwei-report-progress small')!.textContent).toBe('40%');
    expect(card('ziwei_analysis').querySelector<HTMLElement>('.ziwei-report-progress-track span')!.style.width).toBe('40%');
    await settle(POLL_INTERVAL_MS);
    expect(card('ziwei_analysis').querySelector('.ziwei-report-progress small')!.textContent).toBe('70%');
    await settle(POLL_INTERVAL_MS);
    expect(status('ziwei_analysis')).toBe(d('ziwei:status.completed'));
    expect(toasts).toEqual([d('ziweiDesktop.reportReady')]);
    answers = [];
    await settle(3 * POLL_INTERVAL_MS);
    expect(progressCalls()).toEqual([5, 5, 5]);
  });

  it('shows 8 % of bar and 0 % before the first answer, and skips a poll while one is running', async () => {
    let release: (value: unknown) => void = () => undefined;
    handlers.get_ziwei_report_progress = () => new Promise((resolve) => (release = resolve));
    handlers.list_ziwei_reports = lists({ ziwei_analysis: [entry(5, { status: 1 })] });
    await show();
    expect(card('ziwei_analysis').querySelector<HTMLElement>('.ziwei-report-progress-track span')!.style.width).toBe('8%');
    expect(card('ziwei_analysis').querySelector('.ziwei-report-progress small')!.textContent).toBe('0%');
    await settle(2 * POLL_INTERVAL_MS);
    expect(progressCalls()).toEqual([5]);
    release({ elapsedSeconds: 1, estimatedEndTime: null, remainingSeconds: 1, progressPercentage: 10, status: 1 });
    await settle(POLL_INTERVAL_MS);
    expect(progressCalls()).toEqual([5, 5]);
  });

  it('applies each answer to its own report: one failing call leaves the others standing, and a failure is written', async () => {
    handlers.list_ziwei_reports = lists({
      ziwei_analysis: [entry(5, { status: 1 })],
      ziwei_liunian_analysis: [entry(6, { status: 1, reportType: 'ziwei_liunian_analysis', reportIndex: '2025' })],
      ziwei_liuyue_analysis: [entry(7, { status: 1, reportType: 'ziwei_liuyue_analysis', reportIndex: '2025-3' })],
    });
    handlers.get_ziwei_report_progress = (args) => {
      if (args.reportId === 5) throw new Error('REPORT_PROGRESS_NETWORK_ERROR');
      if (args.reportId === 6) return { elapsedSeconds: 1, estimatedEndTime: null, remainingSeconds: 1, progressPercentage: 55, status: 1 };
      return { elapsedSeconds: 1, estimatedEndTime: null, remainingSeconds: 0, progressPercentage: 100, status: -1 };
    };
    await show();
    // 7 failing changes the set being written: polling restarts at once with 5 and 6.
    expect(progressCalls()).toEqual([5, 6, 7, 5, 6]);
    expect(card('ziwei_liunian_analysis').querySelector('.ziwei-report-progress small')!.textContent).toBe('55%');
    expect(status('ziwei_liuyue_analysis')).toBe(FAILED());
    expect(status('ziwei_analysis')).toBe(d('ziwei:result.generating'));
    expect(toasts).toEqual([]);
    await settle(POLL_INTERVAL_MS);
    expect(progressCalls()).toEqual([5, 6, 7, 5, 6, 5, 6]);
  });

  it('stops polling when the panel goes away', async () => {
    handlers.list_ziwei_reports = lists({ ziwei_analysis: [entry(5, { status: 1 })] });
    const view = await show();
    view.unmount();
    await settle(3 * POLL_INTERVAL_MS);
    expect(progressCalls()).toEqual([5]);
  });
});

describe('history', () => {
  it('lists the record’s started reports, newest first; only completed ones open', async () => {
    handlers.list_ziwei_reports = lists({
      ziwei_analysis: [entry(3, { createdAt: null }), entry(9, { status: 0 }), entry(8, { baziId: 5 }), entry(4, { title: 'My natal reading' })],
      ziwei_liunian_analysis: [entry(6, { status: -1, reportType: 'ziwei_liunian_analysis', reportIndex: '2024' })],
      ziwei_dayun_analysis: [entry(7, { status: 1, reportType: 'ziwei_dayun_analysis', reportIndex: '36' })],
    });
    handlers.get_ziwei_report_progress = () => new Promise(() => undefined);
    await show({ mode: 'history' });
    const rows = [...document.querySelectorAll<HTMLButtonElement>('.ziwei-report-history-list button')];
    expect(rows.map((r) => [r.dataset.reportId, r.disabled, r.querySelector('strong')!.textContent, r.querySelector('small')!.textContent])).toEqual([
      ['7', true, d('ziweiDesktop.decadalReportTitle', { type: d('ziwei:controls.decadal'), age: '36' }), `Mar 10, 2025 · ${d('ziwei:result.generating')}`],
      ['6', true, `${YEAR()} · 2024`, `Mar 10, 2025 · ${FAILED()}`],
      ['4', false, 'My natal reading', `Mar 10, 2025 · ${d('ziwei:status.completed')}`],
      ['3', false, d('ziwei:controls.natal'), d('ziwei:status.completed')],
    ]);
    // Each row's icon takes the colour of its report's chart layer.
    expect(rows.map((r) => r.style.getPropertyValue('--report-tint'))).toEqual(['#a87928', '#4d815e', '#7654a0', '#7654a0']);
    expect(document.querySelector('.ziwei-report-cards')).toBeNull();
  });

  it('says when there is nothing yet', async () => {
    await show({ mode: 'history' });
    expect(document.querySelector('.ziwei-history-empty')!.textContent).toBe(d('ziwei:history.empty'));
  });

  it('loads the next page of the types that have one and merges by id', async () => {
    handlers.list_ziwei_reports = lists({
      ziwei_analysis: (at) => (at === 1 ? page([entry(9), entry(8)], 1, 2) : page([entry(8, { title: 'Renamed' }), entry(2)], 2, 2)),
      ziwei_liunian_analysis: [entry(5, { reportType: 'ziwei_liunian_analysis', reportIndex: '2025' })],
    });
    await show({ mode: 'history' });
    const more = screen.getByRole('button', { name: d('record.loadMore') });
    fireEvent.click(more);
    fireEvent.click(more);
    await settle();
    const listed = callsNamed(calls, 'list_ziwei_reports');
    expect(listed.slice(4)).toEqual([{ limit: 50, locale: 'en', page: 2, reportType: 'ziwei_analysis' }]);
    const rows = [...document.querySelectorAll<HTMLButtonElement>('.ziwei-report-history-list button')];
    expect(rows.map((r) => [r.dataset.reportId, r.querySelector('strong')!.textContent])).toEqual([
      ['9', d('ziwei:controls.natal')],
      ['8', 'Renamed'],
      ['5', `${YEAR()} · 2025`],
      ['2', d('ziwei:controls.natal')],
    ]);
    expect(screen.queryByRole('button', { name: d('record.loadMore') })).toBeNull();
  });

  it('a failed further page says so under the list and keeps what is shown', async () => {
    handlers.list_ziwei_reports = lists({
      ziwei_analysis: (at) => {
        if (at === 2) throw new Error('');
        return page([entry(9)], 1, 2);
      },
    });
    await show({ mode: 'history' });
    await click(screen.getByRole('button', { name: d('record.loadMore') }));
    expect(screen.getByRole('alert').textContent).toBe(`${d('ziweiDesktop.historyLoadMoreFailed')} ${d('failureRule.listKept')}${d('failureRule.retry')}`);
    expect(document.querySelectorAll('.ziwei-report-history-list button')).toHaveLength(1);
    expect(screen.queryByRole('button', { name: d('record.loadMore') })).toBeNull();
    await click(screen.getByRole('button', { name: d('failureRule.retry') }));
    expect(callsNamed(calls, 'list_ziwei_reports').filter((a) => a.page === 2)).toHaveLength(2);
  });
});

describe('the reader', () => {
  const openNatal = async () => {
    handlers.list_ziwei_reports = lists({ ziwei_analysis: [entry(12)] });
    await show();
    await click(within(card('ziwei_analysis')).getByRole('button', { name: d('ziwei:result.viewReport') }));
  };

  it('opens the report in the document renderer, with the chat below', async () => {
    await openNatal();
    expect(callsNamed(calls, 'get_ziwei_report')).toEqual([{ reportId: 12, locale: 'en' }]);
    const reader = document.querySelector('.ziwei-report-reader')!;
    expect(reader.querySelector('h3')!.textContent).toBe('Lin');
    expect(reader.querySelector('.ziwei-report-reader-meta')!.textContent).toBe('Mar 10, 2025');
    expect(reader.textContent).toContain('A natal reading written for the test.');
    // The chat is a chunk of its own; once it is at hand it shows below the document.
    await act(async () => {
      await import('../../reports/ReportChatPanel');
    });
    await settle();
    expect(reader.querySelector('.ziwei-report-chat')).not.toBeNull();
    await click(screen.getByRole('button', { name: d('ziweiDesktop.backToReports') }));
    expect(document.querySelector('.ziwei-report-reader')).toBeNull();
    expect(document.querySelectorAll('.ziwei-report-card')).toHaveLength(4);
  });

  it('a chat that finds no session signs out like every other ziwei view, never showing the code', async () => {
    handlers.create_report_chat_session = () => {
      throw new Error('AUTH_REQUIRED');
    };
    await openNatal();
    await act(async () => {
      await import('../../reports/ReportChatPanel');
    });
    await settle();
    const chat = document.querySelector<HTMLElement>('.ziwei-report-chat')!;
    await click(chat.querySelector<HTMLButtonElement>('.ziwei-chat-open')!);
    expect(chat.textContent).toContain(SESSION_EXPIRED());
    expect(chat.textContent).not.toContain('AUTH_REQUIRED');
    expect(h.expiries).toBe(1);
  });

  it('prints the open report as a portrait report view, also with Ctrl+P', async () => {
    await openNatal();
    fireEvent.click(screen.getByRole('button', { name: d('ziweiDesktop.printReport') }));
    await settle(50);
    expect(document.body.getAttribute('data-print-view')).toBe('ziwei-report');
    expect(callsNamed(calls, 'print_webview')).toEqual([{ orientation: 'portrait' }]);
    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    await settle(50);
    expect(callsNamed(calls, 'print_webview')).toHaveLength(2);
  });

  it('a failed print says so, with its kind', async () => {
    handlers.print_webview = () => {
      throw new Error('PRINT_UNAVAILABLE');
    };
    await openNatal();
    fireEvent.click(screen.getByRole('button', { name: d('ziweiDesktop.printReport') }));
    await settle(50);
    expect(toasts).toEqual([d('failureRule.compose', { action: d('canvas.printFailed'), detail: d('failureRule.kind.printUnavailable') })]);
  });

  it.each([
    ['AUTH_REQUIRED', SESSION_EXPIRED, 1],
    ['REPORT_NOT_FOUND', () => d('ziweiDesktop.reportLoadFailed'), 0],
  ])('a failed opening (%j) is told under the list', async (failure, shown, expired) => {
    handlers.get_ziwei_report = () => {
      throw new Error(failure);
    };
    await openNatal();
    expect(document.querySelector('.ziwei-report-reader')).toBeNull();
    expect(document.querySelector('.ziwei-inline-error')!.textContent).toBe(shown());
    expect(h.expiries).toBe(expired);
  });

  it('another record closes the open report and loads its own list', async () => {
    handlers.list_ziwei_reports = lists({ ziwei_analysis: [entry(12)] });
    const view = await show();
    await click(within(card('ziwei_analysis')).getByRole('button', { name: d('ziwei:result.viewReport') }));
    expect(document.querySelector('.ziwei-report-reader')).not.toBeNull();
    view.rerender(panel({ record: record({ id: 'r-2', serverId: 43 }) }));
    await settle();
    expect(document.querySelector('.ziwei-report-reader')).toBeNull();
    expect(status('ziwei_analysis')).toBe(d('ziwei:result.notGenerated'));
  });
});
