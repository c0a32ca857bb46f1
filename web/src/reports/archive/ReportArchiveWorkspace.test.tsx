// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { CommandArgs } from '../../base/commands/bridge';
import { callsNamed } from '../../base/commands/testing';
import type { ReportArchiveWorkspaceProps } from '../../base/workspaceProps';
import { reportPanelHarness } from '../testing';
import { ARCHIVE_POLL_INTERVAL_MS, ReportArchiveWorkspace } from './ReportArchiveWorkspace';
import { reportArchiveTypes } from './model';
import { chartItem, idOf, lingjiRecord, listHandlers, liuyaoRecord } from './testFixtures';

const DOCUMENT = JSON.stringify({ summary: 'A calm and steady year.' });

const h = reportPanelHarness({
  timers: { toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] },
  handlers: () => ({
    ...listHandlers(),
    get_bazi_report: (args) => ({ ...chartItem(args.reportType as string), answerContent: DOCUMENT }),
    get_ziwei_report: (args) => ({ ...chartItem('ziwei_analysis'), id: args.reportId, answerContent: DOCUMENT }),
    get_hehun_report: () => ({ ...lingjiRecord('hehun', 2), answerContent: DOCUMENT }),
    get_liuyao_record: () => ({ ...liuyaoRecord(2), answerContent: DOCUMENT }),
    print_webview: () => null,
  }),
});
const { calls, handlers } = h;

const d = (key: string, options: Record<string, unknown> = {}) => h.store.t(key, { ns: 'desktop', ...options });

type Shown = Partial<ReportArchiveWorkspaceProps> & { hasSession?: boolean };

function workspace({ hasSession = true, ...props }: Shown = {}) {
  return h.framed(<ReportArchiveWorkspace initialTarget={null} {...props} />, hasSession);
}

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function show(props: Shown = {}) {
  const view = render(workspace(props));
  await settle();
  return view;
}

// The rows the filters let through that are in the list's view.
const articles = () => [...document.querySelectorAll<HTMLElement>('.report-archive-list [role=listitem] article')];
const types = () => articles().map((a) => a.dataset.reportType);
const article = (reportType: string) => document.querySelector<HTMLElement>(`.report-archive-list [role=listitem] article[data-report-type="${reportType}"]`)!;
const click = async (el: Element) => {
  fireEvent.click(el);
  await settle();
};
const familyButton = (key: string) => document.querySelector<HTMLElement>(`.report-archive-family button[data-family="${key}"]`)!;
const typeButton = (reportType: string) => document.querySelector<HTMLElement>(`.report-archive-type-list button[data-report-type="${reportType}"]`)!;
const statusButton = (value: string) => document.querySelector<HTMLElement>(`.report-archive-status button[data-status="${value}"]`)!;
const progressWidth = (reportType: string) =>
  article(reportType).querySelector<HTMLElement>('.report-archive-item-progress i')?.style.width ?? null;

// Only the rows in the list's view are in the page: jsdom lays nothing out, so the window is made tall enough for the
// few reports of these tests to be in view.
beforeAll(() => {
  Object.defineProperty(document.documentElement, 'clientHeight', { value: 4000, configurable: true });
});
// The page outlives this file in its worker: the next file's lists get the page's own height back.
afterAll(() => {
  Reflect.deleteProperty(document.documentElement, 'clientHeight');
});

describe('signed out', () => {
  it('shows the gate, asks nothing and offers sign-in', async () => {
    await show({ hasSession: false });
    expect(calls).toEqual([]);
    const gate = document.querySelector<HTMLElement>('.report-archive-gate')!;
    expect(gate.textContent).toContain(d('reportArchive.signInTitle'));
    await click(within(gate).getByRole('button', { name: d('auth.form.signIn') }));
    expect(h.authAsks).toBe(1);
  });
});

describe('the merged list', () => {
  it('lists the first page of all nineteen types newest first, with the metrics and type totals', async () => {
    await show();
    expect(types()).toEqual(reportArchiveTypes.map((row) => row.reportType).reverse());
    const metrics = [...document.querySelectorAll('.report-archive-metrics dd')].map((el) => el.textContent);
    expect(metrics).toEqual(['19', '19', '0']);
    expect(document.querySelector('.report-archive-result-heading')!.textContent).toContain(d('reportArchive.loaded', { count: 19, total: 19 }));
    // A report index of "0" is hidden; a real one shows.
    expect(article('bazi_analysis').querySelector('em')).toBeNull();
    expect(article('liunian_analysis').querySelector('em')!.textContent).toBe('2026');
    // Subjects: my chart for a report without a record, the type for the lingji tools, the question for liuyao.
    expect(article('bazi_analysis').textContent).toContain(d('reportArchive.self'));
    expect(article('hehuo').textContent).toContain('Studio · 83/100');
    expect(article('najia_liuyao').textContent).toContain('Should I change jobs?');
    expect(document.querySelector('.report-archive-pagination')!.textContent).toContain(d('reportArchive.allLoaded'));
  });

  it('filters by family, type, status and text, and clears the text and status filters', async () => {
    await show();
    await click(familyButton('lingji'));
    expect(types()).toHaveLength(9);
    expect(familyButton('lingji').getAttribute('aria-pressed')).toBe('true');
    await click(typeButton('hehun'));
    expect(types()).toEqual(['hehun']);
    expect(document.querySelector('.report-archive-result-heading h2')!.textContent).toBe(h.store.t('hehun:title'));
    // A family that does not hold the chosen type puts the type filter back to all.
    await click(familyButton('ziwei'));
    expect(types()).toEqual(['ziwei_liuyue_analysis', 'ziwei_liunian_analysis', 'ziwei_dayun_analysis', 'ziwei_analysis']);
    await click(familyButton('all'));
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'lanterns' } });
    await settle();
    expect(types()).toEqual(['jiemeng']);
    await click(statusButton('generating'));
    expect(document.querySelector('.report-archive-empty')!.textContent).toContain(d('reportArchive.noMatches'));
    await click(statusButton('all'));
    await click(screen.getByRole('button', { name: d('reportArchive.clear') }));
    expect(types()).toHaveLength(19);
  });

  it('keeps the other types when one fails, says so with its kind and a retry, and does not ask the failed one for older pages', async () => {
    handlers.list_bazi_reports_by_type = (args) => {
      if (args.reportType === 'dayun_analysis') throw 'BAZI_REPORT_LIST_NETWORK_ERROR';
      return { items: [chartItem(args.reportType as string)], limit: 30, page: 1, total: 3, totalPages: args.page === 1 ? 2 : 2 };
    };
    await show();
    expect(types()).toHaveLength(18);
    expect(screen.getByRole('alert').textContent).toBe(
      `${d('failureRule.compose', { action: d('reportArchive.partial', { count: 1 }), detail: d('failureRule.kind.network') })}${d('reportArchive.retry')}`,
    );
    calls.length = 0;
    await click(screen.getByRole('button', { name: d('reportArchive.loadMore') }));
    const asked = callsNamed(calls, 'list_bazi_reports_by_type').map((a: CommandArgs) => [a.reportType, a.page]);
    expect(asked).toEqual([
      ['bazi_analysis', 2],
      ['liunian_analysis', 2],
      ['liuyue_analysis', 2],
      ['liuri_analysis', 2],
    ]);
  });

  it('shows the failure with a retry in place of the list when every type fails, and signs out on an expired session', async () => {
    for (const name of Object.keys(handlers)) if (name.startsWith('list_')) handlers[name] = () => Promise.reject('LOAD_FAILED_SOMEWHERE');
    await show();
    expect(screen.getByRole('alert').textContent).toBe(`${d('reportArchive.loadFailed')}${d('reportArchive.retry')}`);
    expect(document.querySelector('.report-archive-empty')).toBeNull();
    handlers.list_kline_records = () => Promise.reject('AUTH_EXPIRED');
    await click(screen.getByRole('button', { name: d('reportArchive.retry') }));
    expect(h.expiries).toBe(1);
  });

  it('a failed reload keeps what was listed and counted, and says so with its kind', async () => {
    await show();
    const counted = document.querySelector('.report-archive-count')!.textContent;
    expect(types()).toHaveLength(19);
    for (const name of Object.keys(handlers)) if (name.startsWith('list_')) handlers[name] = () => Promise.reject('档案报告列表暂不可用（503）');
    await click(screen.getByRole('button', { name: d('reportArchive.refresh') }));
    expect(types()).toHaveLength(19);
    expect(document.querySelector('.report-archive-count')!.textContent).toBe(counted);
    expect(screen.getByRole('alert').textContent).toBe(
      `${d('reportArchive.loadFailed')} (server error 503) ${d('failureRule.listKept')}${d('reportArchive.retry')}`,
    );
  });

  it('a failed older page keeps the list and says so at its foot; the retry asks the failed types again', async () => {
    handlers.list_bazi_reports_by_type = (args) => {
      if (args.page === 2 && args.reportType === 'dayun_analysis') throw 'BAZI_REPORT_LIST_NETWORK_ERROR';
      return { items: [chartItem(args.reportType as string)], limit: 30, page: args.page, total: 3, totalPages: 2 };
    };
    await show();
    await click(screen.getByRole('button', { name: d('reportArchive.loadMore') }));
    const failed = screen.getByRole('alert');
    expect(failed.textContent).toContain(d('failureRule.kind.network'));
    expect(document.querySelector('.report-archive-main')!.lastElementChild).toBe(failed);
    calls.length = 0;
    handlers.list_bazi_reports_by_type = (args) => ({ items: [], limit: 30, page: args.page, total: 3, totalPages: 2 });
    await click(within(failed).getByRole('button', { name: d('reportArchive.retry') }));
    expect(callsNamed(calls, 'list_bazi_reports_by_type').map((a: CommandArgs) => [a.reportType, a.page])).toEqual([['dayun_analysis', 2]]);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

const LIST_OF: Record<string, string> = {
  dayun_analysis: 'list_bazi_reports_by_type',
  ziwei_analysis: 'list_ziwei_reports',
  najia_liuyao: 'list_liuyao_records',
  jiemeng: 'list_dream_records',
  kline: 'list_kline_records',
  palmistry: 'list_biometric_records',
};

describe('reports being written', () => {
  it.each([
    ['bazi', 'dayun_analysis', 'get_bazi_report_progress', { status: 1, progressPercentage: 45 }, '45%'],
    ['ziwei', 'ziwei_analysis', 'get_ziwei_report_progress', { status: 1, progressPercentage: 45 }, '45%'],
    ['divination', 'najia_liuyao', 'get_liuyao_record', liuyaoRecord(1), '68%'],
    ['lingji', 'jiemeng', 'get_dream_report', lingjiRecord('jiemeng', 1), '32%'],
    ['lingji (k-line)', 'kline', 'get_kline_report', { recordId: 1, status: 1, estimatedEndTime: null }, '32%'],
    ['lingji (palm)', 'palmistry', 'get_biometric_progress', { recordId: 1, status: 1, progress: 57, estimatedEndTime: null }, '57%'],
  ])('%s: polls at once and every 6 s until done, then stops', async (_family, reportType, command, generating, width) => {
    const base = listHandlers();
    const listName = LIST_OF[reportType]!;
    // The list gives this type's report as being written.
    handlers[listName] = (args) => {
      const answer = base[listName]!(args) as { items: Array<{ id: number; status: number }> };
      return { ...answer, items: answer.items.map((item) => (item.id === idOf(reportType) ? { ...item, status: 1 } : item)) };
    };
    let answer: unknown = generating;
    handlers[command] = () => answer;
    await show();
    expect(article(reportType).querySelector('.report-archive-item-status')!.className).toContain('generating');
    expect(callsNamed(calls, command)).toHaveLength(1);
    expect(progressWidth(reportType)).toBe(width);

    // A failed poll leaves the bar as it was.
    handlers[command] = () => Promise.reject('PROGRESS_NETWORK_ERROR');
    await settle(ARCHIVE_POLL_INTERVAL_MS);
    expect(progressWidth(reportType)).toBe(width);

    handlers[command] = () => answer;
    answer =
      command === 'get_liuyao_record'
        ? liuyaoRecord(2)
        : command === 'get_dream_report'
          ? lingjiRecord('jiemeng', 2)
          : { ...(generating as object), status: 2, progressPercentage: 100, progress: 100 };
    await settle(ARCHIVE_POLL_INTERVAL_MS);
    expect(article(reportType).querySelector('.report-archive-item-status')!.className).toContain('completed');
    const asked = callsNamed(calls, command).length;
    await settle(ARCHIVE_POLL_INTERVAL_MS * 3);
    expect(callsNamed(calls, command)).toHaveLength(asked);
  });

  it('drops a poll answered after the workspace was left', async () => {
    const base = listHandlers();
    handlers.list_ziwei_reports = (args) => ({ ...(base.list_ziwei_reports!(args) as object), items: [{ ...chartItem(args.reportType as string), status: 1 }] });
    const releases: ((value: unknown) => void)[] = [];
    handlers.get_ziwei_report_progress = () => new Promise((resolve) => releases.push(resolve));
    const view = await show();
    expect(releases).toHaveLength(4);
    view.unmount();
    // Every answer of the pass comes back after leaving: none of them starts another pass.
    await act(async () => {
      for (const release of releases) release({ status: 1, progressPercentage: 50 });
    });
    await settle(ARCHIVE_POLL_INTERVAL_MS * 2);
    expect(callsNamed(calls, 'get_ziwei_report_progress')).toHaveLength(4);
  });
});

describe('reading a report', () => {
  it('opens a message target of a lingji report with its filters chosen and no chat', async () => {
    await show({ initialTarget: { id: idOf('hehun'), reportType: 'hehun', nonce: 1 } });
    const reader = document.querySelector('.report-archive-reading')!;
    expect(reader.querySelector('h1')!.textContent).toBe(h.store.t('hehun:title'));
    expect(reader.querySelector('.ziwei-report-document')).not.toBeNull();
    await settle();
    expect(reader.querySelector('.ziwei-report-chat')).toBeNull();
    await click(screen.getByRole('button', { name: d('reportArchive.back') }));
    expect(familyButton('lingji').getAttribute('aria-pressed')).toBe('true');
    expect(typeButton('hehun').getAttribute('aria-pressed')).toBe('true');
    expect(article('hehun').dataset.messageTarget).toBe('true');
  });

  it('a bazi report shows the chat under the document and prints the archive view with Ctrl+P', async () => {
    await show({ initialTarget: { id: idOf('dayun_analysis'), reportType: 'dayun_analysis', nonce: 2 } });
    expect(callsNamed(calls, 'get_bazi_report')).toEqual([expect.objectContaining({ baziId: 3, reportId: idOf('dayun_analysis'), reportType: 'dayun_analysis' })]);
    // The chat is a chunk of its own.
    for (let i = 0; i < 50 && !document.querySelector('.ziwei-report-chat'); i += 1) {
      await act(async () => {
        await vi.dynamicImportSettled();
      });
      await settle(10);
    }
    expect(screen.getByRole('button', { name: d('ziweiDesktop.startFollowUp') })).not.toBeNull();
    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    await settle(50);
    expect(document.body.getAttribute('data-print-view')).toBe('archive-report');
    expect(callsNamed(calls, 'print_webview')).toEqual([{ orientation: 'portrait' }]);
  });

  it('a print that cannot start says why under the reader’s print button', async () => {
    handlers.print_webview = () => Promise.reject('PRINT_UNAVAILABLE');
    await show({ initialTarget: { id: idOf('dayun_analysis'), reportType: 'dayun_analysis', nonce: 3 } });
    await click(screen.getByRole('button', { name: d('ziweiDesktop.printReport') }));
    await settle(50);
    const reader = document.querySelector('.report-archive-reading')!;
    expect(within(reader as HTMLElement).getByRole('alert').textContent).toBe(
      d('failureRule.compose', { action: d('canvas.printFailed'), detail: d('failureRule.kind.printUnavailable') }),
    );
    // A print that then starts by Ctrl+P clears the line.
    handlers.print_webview = () => null;
    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    await settle(50);
    expect(within(reader as HTMLElement).queryByRole('alert')).toBeNull();
  });

  it('opens one report at a time: a second row pressed while the first opens opens nothing', async () => {
    let answer: (record: unknown) => void = () => undefined;
    handlers.get_liuyao_record = () => new Promise((resolve) => (answer = resolve));
    await show();
    await click(article('najia_liuyao').querySelector('button')!);
    expect(document.querySelector('.report-archive-rows')!.getAttribute('aria-busy')).toBe('true');
    expect(article('najia_liuyao').textContent).toContain(d('reportArchive.opening'));
    await click(article('jiemeng').querySelector('button')!);
    expect(callsNamed(calls, 'get_dream_report')).toEqual([]);
    await act(async () => answer({ ...liuyaoRecord(2), answerContent: DOCUMENT }));
    await settle();
    expect(document.querySelector('.report-archive-reading')).not.toBeNull();
    expect(callsNamed(calls, 'get_dream_report')).toEqual([]);
  });

  it('a failed opening keeps the list and shows the detail error', async () => {
    handlers.get_liuyao_record = () => Promise.reject('LIUYAO_RECORD_LOAD_FAILED');
    await show();
    await click(article('najia_liuyao').querySelector('button')!);
    expect(document.querySelector('.report-archive-reading')).toBeNull();
    expect(document.querySelector('.report-archive-detail-error')!.textContent).toContain(d('reportArchive.detailFailed'));
  });
});
