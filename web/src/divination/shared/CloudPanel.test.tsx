// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { initI18n, type I18nStore } from '../../base/i18n';
import { TestSession } from '../../base/session/testing';
import { CloudPanel, openHistory, type CloudPanelProps } from './CloudPanel';
import type { DivinationRecordBase, DivinationView, RecordList, ReportGeneration } from './useRecordTool';

let store: I18nStore;
beforeAll(async () => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  await store.changeLanguage('en');
});
afterEach(cleanup);

const rec = (status: number): DivinationRecordBase => ({
  id: 8,
  status,
  matter: 'Will the trip go well?',
  answerContent: '## Verdict\n\nFavourable.',
});

function list(over: Partial<RecordList<DivinationRecordBase>> = {}): RecordList<DivinationRecordBase> {
  return {
    busyId: null, error: '', failed: false, failure: undefined, failedStep: null, failedSentence: 'Could not load the Meihua archive.',
    retry: vi.fn(async () => {}), deleteLine: null, hasMore: false, load: vi.fn(async () => {}), loaded: false, loading: false,
    records: [], remove: vi.fn(async () => {}), setError: vi.fn(), total: 0, upsert: vi.fn(), ...over,
  };
}
const report = (): ReportGeneration<DivinationRecordBase> => ({
  busy: '', openReport: vi.fn(async () => {}), prepareGeneration: vi.fn(async () => {}), printReport: vi.fn(),
});

function panel(view: DivinationView, over: Partial<CloudPanelProps<DivinationRecordBase>> = {}) {
  const props: CloudPanelProps<DivinationRecordBase> = {
    toolName: 'Meihua', icon: 'sparkles', view, setView: vi.fn(), onOpenHistory: vi.fn(),
    hasCast: true, record: null, list: list(), report: report(), toolBusy: '', onSave: vi.fn(), onOpenRecord: vi.fn(),
    getSubtitle: () => 'sub', getSymbol: () => '梅', getTitle: () => 'title', reportType: 'meihua', symbol: '梅',
    castingTime: 'Jun 1, 2024, 10:30 AM', children: <p>the chart</p>, ...over,
  };
  render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession>
        <CloudPanel {...props} />
      </TestSession>
    </I18nextProvider>,
  );
  return props;
}

const card = () => document.querySelector('.workshop-result-card')!;

describe('CloudPanel', () => {
  it('draws the chart, or the empty card before a cast', () => {
    panel('chart');
    expect(screen.getByText('the chart')).toBeTruthy();
    cleanup();
    panel('chart', { hasCast: false });
    expect(screen.getByText('Ready to cast')).toBeTruthy();
  });

  it('shows a finished report with its matter line, in report mode', () => {
    const props = panel('report', { record: rec(2) });
    expect(card().classList.contains('report-mode')).toBe(true);
    expect(screen.getByText('Will the trip go well? · Jun 1, 2024, 10:30 AM')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Verdict' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Print report' }));
    expect(props.report.printReport).toHaveBeenCalled();
  });

  it('stays on the chart in the report view while the report is not finished', () => {
    panel('report', { record: rec(1) });
    expect(card().classList.contains('report-mode')).toBe(false);
    expect(screen.getByText('the chart')).toBeTruthy();
    expect(screen.getByText('AI is reading the chart')).toBeTruthy();
  });

  it('marks in the archive the record the tool is opening', () => {
    panel('history', {
      list: list({ loaded: true, records: [rec(0), { ...rec(0), id: 5 }], total: 2 }),
      toolBusy: 'open-5',
    });
    const opens = [...document.querySelectorAll<HTMLButtonElement>('.workshop-history-open')];
    expect(opens.map((b) => b.disabled)).toEqual([false, true]);
  });

  it.each([
    [true, ['history'], 1, 0],
    [false, [], 0, 1],
  ])('opening the archive with a session %s', (hasSession, views, loads, signIns) => {
    const setView = vi.fn();
    const load = vi.fn(async () => {});
    const onRequireAuth = vi.fn();
    openHistory(hasSession, onRequireAuth, setView, load);
    expect(setView.mock.calls.map(([v]) => v)).toEqual(views);
    expect(load).toHaveBeenCalledTimes(loads);
    if (loads) expect(load).toHaveBeenCalledWith(false);
    expect(onRequireAuth).toHaveBeenCalledTimes(signIns);
  });
});
