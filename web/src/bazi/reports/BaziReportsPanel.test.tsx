// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { chartRecord as record, reportEntry as entry, reportPanelHarness } from '../../reports/testing';
import { setCommandAdapter } from '../../base/commands';
import { callsNamed } from '../../base/commands/testing';
import type { FortuneContext, FortuneContextPeriod } from '../navigatorModel';
import { BaziReportsPanel, type BaziReportsPanelProps } from './BaziReportsPanel';

// The worked chart of the snapshot tests (庚午 壬午 辛亥 癸巳, the shared chart
// record), with every luck period chosen, so that the cards do not depend on
// today's date.
function period(level: FortuneContextPeriod['level'], over: Partial<FortuneContextPeriod>): FortuneContextPeriod {
  return { dateTime: '', startDate: '', endDate: '', ganZhi: '', label: '', level, ...over };
}

const CONTEXT: FortuneContext = {
  recordId: 'r-1',
  periods: [
    period('dayun', { ganZhi: '乙酉', startDate: '2018-01-01', endDate: '2027-12-31' }),
    period('liunian', { ganZhi: '丙午', startDate: '2026-01-01', endDate: '2026-12-31' }),
    period('liuyue', { ganZhi: '壬辰', dateTime: '2026-04-05 03:40:00', startDate: '2026-04-05', label: '清明' }),
    period('liuri', { ganZhi: '丙申', startDate: '2026-4-7' }),
  ],
};

const DOCUMENT = JSON.stringify({
  basic: { type: 'basic', title: 'Overview', coreMessage: 'A **steady** chart.' },
  disclaimer: 'Sample only.',
});

const h = reportPanelHarness({
  timers: { toFake: ['setInterval', 'clearInterval'] },
  handlers: () => ({
    list_bazi_reports: () => [],
    get_bazi_report_progress: () => ({ status: 1, progressPercentage: 10 }),
    generate_bazi_report: () => ({ reportId: 77, estimatedEndTime: null }),
    generate_bazi_daily_report: () => ({ reportId: 78, estimatedEndTime: null }),
    get_bazi_report: (args) => ({ ...entry({ id: args.reportId as number, reportType: args.reportType as string }), answerContent: DOCUMENT }),
    create_report_chat_session: () => ({ reused: false, session: { id: 1, refId: 1, refType: 'bazi_analysis', title: null } }),
    list_report_chat_messages: () => ({ items: [], session: { id: 1, refId: 1, refType: 'bazi_analysis', title: null } }),
    print_webview: () => null,
  }),
});
const { calls, handlers, toasts } = h;

type Shown = Partial<BaziReportsPanelProps> & { hasSession?: boolean };

function panel({ hasSession = true, ...over }: Shown = {}) {
  const props: BaziReportsPanelProps = {
    fortuneContext: CONTEXT,
    ...h.host,
    record: record(),
    recordSource: 'server',
    ...over,
  };
  return h.framed(<BaziReportsPanel {...props} />, hasSession);
}

async function show(over: Shown = {}) {
  let view!: ReturnType<typeof render>;
  await act(async () => {
    view = render(panel(over));
  });
  const rerender = async (next: Shown) => act(async () => view.rerender(panel(next)));
  return { ...view, rerender };
}

const tick = (ms: number) => act(async () => vi.advanceTimersByTimeAsync(ms));
const card = (container: HTMLElement, layer: string) => {
  const found = container.querySelector<HTMLElement>(`article[data-layer="${layer}"]`);
  if (!found) throw new Error(`no ${layer} card`);
  return found;
};
const statusOf = (container: HTMLElement, layer: string) => card(container, layer).querySelector('.ziwei-report-status')?.textContent;
const barOf = (container: HTMLElement, layer: string) => {
  const bar = card(container, layer).querySelector('.ziwei-report-progress');
  return bar ? [bar.querySelector<HTMLElement>('span')!.style.width, bar.querySelector('small')!.textContent] : null;
};
/** Lets the print view take its two animation frames and call the shell. */
async function settlePrint(command: string) {
  for (let i = 0; i < 20 && callsNamed(calls, command).length === 0; i += 1) {
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
  }
  await act(async () => undefined);
}
const progressIds = () => callsNamed(calls, 'get_bazi_report_progress').map((a) => a.reportId);

describe('gates', () => {
  it.each([
    ['signed out', { hasSession: false }, 'Sign in for Bazi readings', false],
    ['a chart the server does not hold', { recordSource: 'empty' }, 'Save this Bazi chart first', false],
    ['a saved chart without a server id', { record: record({ serverId: null }) }, 'Save this Bazi chart first', false],
    ['a chart of unknown hour', { record: record({ isUnknownTime: true }) }, 'Chart details are incomplete', true],
  ])('%s shows its gate and no cards', async (_name, over, title, lists) => {
    const { container } = await show(over as Shown);
    expect(container.querySelector('.ziwei-report-gate strong')?.textContent).toBe(title);
    expect(container.querySelectorAll('article')).toHaveLength(0);
    expect(callsNamed(calls, 'list_bazi_reports')).toHaveLength(lists ? 1 : 0);
  });

  it('the sign-in gate asks for sign-in and has no refresh button', async () => {
    const { container } = await show({ hasSession: false });
    fireEvent.click(screen.getByRole('button', { name: 'Sign in / Register' }));
    expect(h.authAsks).toBe(1);
    expect(container.querySelector('.ziwei-report-refresh')).toBeNull();
  });
});

describe('cards', () => {
  it.each([
    ['the default chart', { record: record({ isDefault: true, serverId: null }) }, 0, ['natal', 'dayun', 'liunian', 'liuyue', 'liuri']],
    ['another chart', {}, 42, ['natal', 'dayun', 'liunian', 'liuyue']],
  ])('%s lists with its bazi id and shows its cards', async (_name, over, baziId, layers) => {
    const { container } = await show(over);
    expect(callsNamed(calls, 'list_bazi_reports')).toEqual([{ baziId, locale: 'en' }]);
    expect([...container.querySelectorAll('article')].map((a) => a.getAttribute('data-layer'))).toEqual(layers);
  });

  it('labels each card by its layer and chosen period', async () => {
    const { container } = await show({ record: record({ isDefault: true }) });
    expect([...container.querySelectorAll('article > header strong')].map((s) => s.textContent)).toEqual([
      'Personal structure',
      'Decadal rhythm · 乙酉 · 2018–2027',
      'Yearly rhythm · 丙午 · 2026',
      'Monthly rhythm · 壬辰 · 2026-04-05',
      'Daily outlook · 丙申 · 2026-4-7',
    ]);
  });

  it.each([
    ['no report', [], 'Not generated', null, 'Generate report', false],
    ['a completed report', [entry({ id: 3 })], 'Completed', null, 'View report', false],
    ['a report at status 0', [entry({ id: 3, status: 0 })], 'Generating…', ['8%', '0%'], 'Generating…', true],
    ['a report being written', [entry({ id: 3, status: 1 })], 'Generating…', ['8%', '0%'], 'Generating…', true],
    ['a failed report', [entry({ id: 3, status: -1 })], 'Failed', null, 'Generate report', false],
    ['a report of status 3', [entry({ id: 3, status: 3 })], 'Not generated', null, 'Generate report', false],
    ['the larger id of two deciding', [entry({ id: 9, status: -1 }), entry({ id: 3, status: 2 })], 'Failed', null, 'Generate report', false],
  ])('%s', async (_name, list, status, bar, button, disabled) => {
    handlers.list_bazi_reports = () => list;
    handlers.get_bazi_report_progress = () => new Promise(() => undefined);
    const { container } = await show();
    expect(statusOf(container, 'natal')).toBe(status);
    expect(barOf(container, 'natal')).toEqual(bar);
    const buttons = [...card(container, 'natal').querySelectorAll<HTMLButtonElement>('footer button')];
    expect(buttons.at(-1)!.textContent).toBe(button);
    expect(buttons.at(-1)!.disabled).toBe(disabled);
  });

  it('a year listed under its stem-branch and a day listed with leading zeros answer their cards', async () => {
    handlers.list_bazi_reports = () => [
      entry({ id: 4, baziId: 0, reportType: 'liunian_analysis', reportIndex: '丙午' }),
      entry({ id: 5, baziId: 0, reportType: 'liuri_analysis', reportIndex: '2026-04-07' }),
    ];
    const { container } = await show({ record: record({ isDefault: true }) });
    expect(statusOf(container, 'liunian')).toBe('Completed');
    expect(statusOf(container, 'liuri')).toBe('Completed');
    expect(statusOf(container, 'liuyue')).toBe('Not generated');
  });
});

describe('history', () => {
  it('lists the chart’s reports newest first; a failed one says so and cannot be opened', async () => {
    handlers.list_bazi_reports = () => [
      entry({ id: 2 }),
      entry({ id: 6, reportType: 'dayun_analysis', reportIndex: '乙酉', status: -1 }),
      entry({ id: 4, baziId: 7 }),
    ];
    const { container } = await show();
    const history = container.querySelector<HTMLElement>('.bazi-report-history')!;
    expect(history.querySelector('header span')?.textContent).toBe('2');
    const rows = [...history.querySelectorAll<HTMLButtonElement>('.ziwei-report-history-list button')];
    expect(rows.map((r) => r.querySelector('strong')?.textContent)).toEqual(['Decadal rhythm · 乙酉', 'Personal structure · 0']);
    expect(rows.map((r) => r.querySelector('small')?.textContent)).toEqual(['Mar 01, 2026 · Failed', 'Mar 01, 2026 · Completed']);
    expect(rows.map((r) => r.disabled)).toEqual([true, false]);
    expect(rows.map((r) => r.style.getPropertyValue('--report-tint'))).toEqual(['#a87928', '#b84936']);
    fireEvent.click(rows[0]!);
    expect(callsNamed(calls, 'get_bazi_report')).toEqual([]);
  });

  it('says when there is nothing yet', async () => {
    const { container } = await show();
    expect(container.querySelector('.ziwei-history-empty')?.textContent).toBe('No Bazi reports are complete or in progress yet.');
  });
});

describe('loading the list', () => {
  it('orders once for a double click', async () => {
    handlers.get_bazi_report_progress = () => new Promise(() => undefined);
    const { container } = await show();
    const button = within(card(container, 'natal')).getByRole<HTMLButtonElement>('button', { name: 'Generate report' });
    await act(async () => {
      fireEvent.click(button);
      fireEvent.click(button);
    });
    expect(callsNamed(calls, 'generate_bazi_report')).toHaveLength(1);
  });

  it.each([
    ['no desktop host', undefined, 'Could not load Bazi reports. Try again shortly. (available only in the desktop app)', 0],
    ['an expired session', 'AUTH_EXPIRED', 'Your session expired. Sign in again; no user data is shown until then.', 1],
    ['a changed session', 'AUTH_SESSION_CHANGED', 'Your sign-in session changed. Please retry the action.', 0],
    ['a server message', 'The service is resting.', 'The service is resting.', 0],
    ['a long message', 'z'.repeat(241), 'Could not load Bazi reports. Try again shortly.', 0],
    ['the shell\'s unavailable text', '八字报告列表暂不可用（503）', 'Could not load Bazi reports. Try again shortly. (server error 503)', 0],
  ])('%s shows its text with Retry in place of the cards', async (_name, failure, shown, expired) => {
    if (failure === undefined) setCommandAdapter(null);
    else
      handlers.list_bazi_reports = () => {
        throw failure;
      };
    const { container } = await show();
    expect(container.querySelector('.ziwei-report-failure[role=alert] .list-failure-line')?.textContent).toBe(shown);
    // Never a card that reads "not generated" for a list that was not read.
    expect(container.querySelector('.ziwei-report-card')).toBeNull();
    expect(h.expiries).toBe(expired);

    if (failure === undefined) h.installHost();
    handlers.list_bazi_reports = () => [entry({ id: 3 })];
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Retry' })));
    expect(statusOf(container, 'natal')).toBe('Completed');
  });

  it('a failed refresh keeps the cards and the history as read, and says so above them', async () => {
    handlers.list_bazi_reports = () => [entry({ id: 3 })];
    const { container } = await show();
    handlers.list_bazi_reports = () => {
      throw '八字报告列表暂不可用（503）';
    };
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Refresh reports' })));
    expect(statusOf(container, 'natal')).toBe('Completed');
    expect(container.querySelector('.ziwei-report-failure')?.textContent).toBe(
      'Could not load Bazi reports. Try again shortly. (server error 503) The list still shows what was loaded before.Retry',
    );
  });

  it('shows Loading… while the list is on its way and disables refresh', async () => {
    let release: (value: unknown) => void = () => undefined;
    handlers.list_bazi_reports = () => new Promise((resolve) => (release = resolve));
    const { container } = await show();
    expect(container.querySelector('.ziwei-panel-loading')?.textContent).toBe('Loading…');
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Refresh reports' }).disabled).toBe(true);
    await act(async () => release([]));
    expect(container.querySelector('.ziwei-panel-loading')).toBeNull();
  });
});

describe('polling', () => {
  it('polls the reports in progress together every 5 s; a finished one is announced and the list read again quietly', async () => {
    let list = [entry({ id: 5, status: 1 }), entry({ id: 6, reportType: 'dayun_analysis', reportIndex: '乙酉', status: 0 })];
    handlers.list_bazi_reports = () => list;
    const answers: Record<number, { status: number; progressPercentage: number }> = {
      5: { status: 1, progressPercentage: 30 },
      6: { status: 1, progressPercentage: 10 },
    };
    handlers.get_bazi_report_progress = (args) => answers[args.reportId as number];
    const { container } = await show();
    expect(progressIds().sort()).toEqual([5, 6]);
    expect(callsNamed(calls, 'get_bazi_report_progress')[0]).toEqual({ reportId: 5, reportType: 'bazi_analysis', locale: 'en' });
    expect(barOf(container, 'natal')).toEqual(['30%', '30%']);
    expect(barOf(container, 'dayun')).toEqual(['10%', '10%']);

    await tick(4999);
    expect(progressIds()).toHaveLength(2);
    answers[5] = { status: 2, progressPercentage: 100 };
    list = [entry({ id: 5, status: 2 }), list[1]!];
    await tick(1);
    // The second pass, then at once a pass for the one still in progress.
    expect(progressIds()).toEqual([5, 6, 5, 6, 6]);
    expect(toasts).toEqual(['Your Bazi report is ready.']);
    expect(callsNamed(calls, 'list_bazi_reports')).toHaveLength(2);
    expect(statusOf(container, 'natal')).toBe('Completed');
    expect(container.querySelector('.ziwei-panel-loading')).toBeNull();

    // From now on only the other report is asked about.
    const before = progressIds().length;
    await tick(5000);
    expect(progressIds().slice(before).every((id) => id === 6)).toBe(true);
    expect(progressIds().length).toBeGreaterThan(before);
  });

  it('one failing progress call leaves the other report’s answer standing', async () => {
    handlers.list_bazi_reports = () => [entry({ id: 5, status: 1 }), entry({ id: 6, reportType: 'dayun_analysis', reportIndex: '乙酉', status: 1 })];
    handlers.get_bazi_report_progress = (args) => {
      if (args.reportId === 5) throw 'REPORT_PROGRESS_NETWORK_ERROR';
      return { status: 1, progressPercentage: 40 };
    };
    const { container } = await show();
    expect(barOf(container, 'dayun')).toEqual(['40%', '40%']);
    expect(barOf(container, 'natal')).toEqual(['8%', '0%']);
    expect(toasts).toEqual([]);

    // The failing report is asked about again on the next pass.
    handlers.get_bazi_report_progress = (args) => ({ status: 1, progressPercentage: args.reportId === 5 ? 55 : 60 });
    await tick(5000);
    expect(barOf(container, 'natal')).toEqual(['55%', '55%']);
    expect(barOf(container, 'dayun')).toEqual(['60%', '60%']);
  });

  it('a report that fails while written is marked failed and no longer polled', async () => {
    handlers.list_bazi_reports = () => [entry({ id: 5, status: 1 })];
    handlers.get_bazi_report_progress = () => ({ status: -1, progressPercentage: 100 });
    const { container } = await show();
    expect(statusOf(container, 'natal')).toBe('Failed');
    expect(barOf(container, 'natal')).toBeNull();
    await tick(15000);
    expect(progressIds()).toEqual([5]);
    expect(toasts).toEqual([]);
  });

  it('no pass starts while the previous one is running, and none after the panel went away', async () => {
    handlers.list_bazi_reports = () => [entry({ id: 5, status: 1 })];
    const pending: Array<(value: unknown) => void> = [];
    handlers.get_bazi_report_progress = () => new Promise((resolve) => pending.push(resolve));
    const { container, unmount } = await show();
    await tick(12000);
    expect(progressIds()).toEqual([5]);
    await act(async () => pending[0]!({ status: 1, progressPercentage: 20 }));
    expect(barOf(container, 'natal')).toEqual(['20%', '20%']);
    await tick(5000);
    expect(progressIds()).toEqual([5, 5]);

    unmount();
    await act(async () => pending[1]!({ status: 2, progressPercentage: 100 }));
    await tick(20000);
    expect(progressIds()).toEqual([5, 5]);
    expect(toasts).toEqual([]);
  });

  it('a change of language asks again at once, in the new language', async () => {
    handlers.list_bazi_reports = () => [entry({ id: 5, status: 1 })];
    await show();
    await act(async () => h.store.changeLanguage('zh-Hans'));
    expect(callsNamed(calls, 'get_bazi_report_progress').map((a) => [a.reportId, a.locale])).toEqual([
      [5, 'en'],
      [5, 'zh-Hans'],
    ]);
  });

  it('nothing is polled while no report is in progress', async () => {
    handlers.list_bazi_reports = () => [entry({ id: 5, status: 2 }), entry({ id: 6, status: -1 })];
    await show();
    await tick(20000);
    expect(progressIds()).toEqual([]);
  });
});

describe('ordering', () => {
  it('orders a card with the snapshot, adds the report at 0 % and starts polling it', async () => {
    handlers.get_bazi_report_progress = () => new Promise(() => undefined);
    const { container } = await show();
    await act(async () => fireEvent.click(within(card(container, 'liunian')).getByRole('button', { name: 'Generate report' })));

    const sent = callsNamed(calls, 'generate_bazi_report');
    expect(sent).toHaveLength(1);
    const input = sent[0]!.input as { baziId: number; reportIndex: string; reportType: string; user: Record<string, unknown> };
    expect([input.baziId, input.reportIndex, input.reportType, sent[0]!.locale]).toEqual([42, '2026', 'liunian_analysis', 'en']);
    expect(input.user.bazi).toBe('庚午壬午辛亥癸巳');
    expect(input.user.nickName).toBe('Lin');
    expect(input.user.currentLiuNian).toEqual({ ganZhi: '丙午', year: 2026 });
    expect(toasts).toEqual(['The report is queued and will update automatically.']);
    expect(statusOf(container, 'liunian')).toBe('Generating…');
    expect(barOf(container, 'liunian')).toEqual(['0%', '0%']);
    expect(callsNamed(calls, 'get_bazi_report_progress')).toEqual([{ reportId: 77, reportType: 'liunian_analysis', locale: 'en' }]);
    const row = container.querySelector('.ziwei-report-history-list button');
    expect(row?.getAttribute('data-report-id')).toBe('77');
  });

  it('orders the daily report of the default chart with its pillar and date', async () => {
    handlers.get_bazi_report_progress = () => new Promise(() => undefined);
    const { container } = await show({ record: record({ isDefault: true }) });
    await act(async () => fireEvent.click(within(card(container, 'liuri')).getByRole('button', { name: 'Generate report' })));
    const sent = callsNamed(calls, 'generate_bazi_daily_report');
    expect(sent).toHaveLength(1);
    const input = sent[0]!.input as { ganZhi: string; reportDate: string };
    expect([input.ganZhi, input.reportDate]).toEqual(['丙申', '2026-4-7']);
    expect(callsNamed(calls, 'generate_bazi_report')).toEqual([]);
  });

  it('keeps the card’s button disabled while its order is being sent', async () => {
    let release: (value: unknown) => void = () => undefined;
    handlers.generate_bazi_report = () => new Promise((resolve) => (release = resolve));
    handlers.get_bazi_report_progress = () => new Promise(() => undefined);
    const { container } = await show();
    const button = within(card(container, 'natal')).getByRole<HTMLButtonElement>('button', { name: 'Generate report' });
    await act(async () => fireEvent.click(button));
    expect(button.disabled).toBe(true);
    expect(within(card(container, 'dayun')).getByRole<HTMLButtonElement>('button', { name: 'Generate report' }).disabled).toBe(false);
    await act(async () => release({ reportId: 80, estimatedEndTime: null }));
    expect(statusOf(container, 'natal')).toBe('Generating…');
  });

  it.each([
    ['no desktop host', undefined, 'Could not submit the report. Try again shortly. (available only in the desktop app)', 0],
    ['a check code', 'INVALID_BAZI_REPORT_INDEX', 'Could not submit the report. Try again shortly. (the input was refused)', 0],
    ['an expired session', 'AUTH_EXPIRED', 'Your session expired. Sign in again; no user data is shown until then.', 1],
    ['an unreadable failure', {}, 'Could not submit the report. Try again shortly.', 0],
  ])('%s is told on the card it was ordered from and nothing is added', async (_name, failure, shown, expired) => {
    handlers.generate_bazi_report = () => {
      if (failure === undefined) return undefined;
      throw failure;
    };
    const { container } = await show();
    const button = within(card(container, 'natal')).getByRole<HTMLButtonElement>('button', { name: 'Generate report' });
    await act(async () => fireEvent.click(button));
    expect(within(card(container, 'natal')).getByRole('alert').textContent).toBe(shown);
    expect(within(card(container, 'dayun')).queryByRole('alert')).toBeNull();
    expect(toasts).toEqual([]);
    expect(h.expiries).toBe(expired);
    expect(statusOf(container, 'natal')).toBe('Not generated');
    expect(button.disabled).toBe(false);
  });

  it('a completed card can be ordered again', async () => {
    handlers.list_bazi_reports = () => [entry({ id: 3 })];
    handlers.get_bazi_report_progress = () => new Promise(() => undefined);
    const { container } = await show();
    await act(async () => fireEvent.click(within(card(container, 'natal')).getByRole('button', { name: 'Regenerate' })));
    expect(callsNamed(calls, 'generate_bazi_report')).toHaveLength(1);
    expect(statusOf(container, 'natal')).toBe('Generating…');
  });
});

describe('the reader', () => {
  async function openNatal() {
    handlers.list_bazi_reports = () => [entry({ id: 3 })];
    const view = await show();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'View report' })));
    return view;
  }

  it('opens a completed report with its title, document and the chat under it', async () => {
    const { container } = await openNatal();
    expect(callsNamed(calls, 'get_bazi_report')).toEqual([{ baziId: 42, reportId: 3, reportType: 'bazi_analysis', locale: 'en' }]);
    const reader = container.querySelector('.ziwei-report-reader')!;
    expect(reader.querySelector('h3')?.textContent).toBe('Personal structure');
    expect(reader.querySelector('.ziwei-report-reader-meta')?.textContent).toBe('Lin · Mar 01, 2026');
    expect(reader.querySelector('.ziwei-report-document strong')?.textContent).toBe('steady');
    await screen.findByRole('button', { name: 'Start follow-up' });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Start follow-up' })));
    expect(callsNamed(calls, 'create_report_chat_session')[0]!.input).toEqual({
      refId: 3,
      refType: 'bazi_analysis',
      title: 'Lin · Personal structure',
    });
  });

  it('goes back to the list without reading it again', async () => {
    const { container } = await openNatal();
    fireEvent.click(screen.getByRole('button', { name: 'Back to reports' }));
    expect(container.querySelector('.ziwei-reports-panel')).not.toBeNull();
    expect(callsNamed(calls, 'list_bazi_reports')).toHaveLength(1);
  });

  it('a report without content shows the empty-report text', async () => {
    handlers.get_bazi_report = () => ({ ...entry({ id: 3 }), answerContent: null });
    const { container } = await openNatal();
    expect(container.querySelector('.ziwei-report-empty')).not.toBeNull();
  });

  it.each([
    ['no desktop host', undefined, 'Use the desktop app for connected report features.'],
    ['a bare code', 'REPORT_NOT_FOUND', 'Could not load Bazi reports. Try again shortly.'],
    ['a server message', 'This report was removed.', 'This report was removed.'],
    ['the shell\'s unavailable text', '八字报告暂不可用（500）', 'Could not load Bazi reports. Try again shortly. (server error 500)'],
    ['an unreadable failure', '[object Object]', 'Could not load Bazi reports. Try again shortly.'],
  ])('opening with %s stays on the list with an inline text', async (_name, failure, shown) => {
    handlers.get_bazi_report = () => {
      if (failure === undefined) return undefined;
      throw failure;
    };
    const { container } = await openNatal();
    expect(container.querySelector('.ziwei-report-reader')).toBeNull();
    expect(container.querySelector('.ziwei-inline-error')?.textContent).toBe(shown);
  });

  it('prints through the report print view in portrait', async () => {
    await openNatal();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Print report' })));
    await settlePrint('print_webview');
    expect(callsNamed(calls, 'print_webview')).toEqual([{ orientation: 'portrait' }]);
    expect(document.body.getAttribute('data-print-view')).toBe('bazi-report');
  });

  it('Ctrl+P prints the open report; a print that cannot start says so', async () => {
    handlers.print_webview = () => {
      throw 'PRINT_FAILED';
    };
    await openNatal();
    await act(async () => fireEvent.keyDown(window, { key: 'p', ctrlKey: true }));
    await settlePrint('print_webview');
    expect(callsNamed(calls, 'print_webview')).toHaveLength(1);
    expect(toasts).toEqual(['Could not open the system print dialog. Try again.']);
    expect(document.body.hasAttribute('data-print-view')).toBe(false);
  });

  it('a change of language closes the reader and reads the list again', async () => {
    const { container } = await openNatal();
    await act(async () => h.store.changeLanguage('zh-Hans'));
    expect(container.querySelector('.ziwei-report-reader')).toBeNull();
    expect(callsNamed(calls, 'list_bazi_reports').map((a) => a.locale)).toEqual(['en', 'zh-Hans']);
  });

  it('another record closes the reader and reads its own list', async () => {
    const { container, rerender } = await openNatal();
    await rerender({ record: record({ id: 'r-2', serverId: 43, name: 'Wu' }) });
    expect(container.querySelector('.ziwei-report-reader')).toBeNull();
    expect(callsNamed(calls, 'list_bazi_reports').map((a) => a.baziId)).toEqual([42, 43]);
  });
});

describe('the card asked for', () => {
  it('is marked and scrolled into view once the list is there', async () => {
    const scrolled: [string, unknown][] = [];
    // The test DOM has no scrolling; the panel's call is recorded instead.
    Object.defineProperty(HTMLElement.prototype, 'scrollIntoView', {
      configurable: true,
      value(this: HTMLElement, options: unknown) {
        scrolled.push([this.getAttribute('data-layer') ?? '', options]);
      },
    });
    const { container } = await show({ initialReportType: 'liunian_analysis' });
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect([...container.querySelectorAll('[data-lingji-target]')].map((a) => a.getAttribute('data-layer'))).toEqual(['liunian']);
    expect(scrolled).toEqual([['liunian', { block: 'nearest' }]]);
    delete (HTMLElement.prototype as { scrollIntoView?: unknown }).scrollIntoView;
  });
});
