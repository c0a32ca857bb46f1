// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_BAZI_CHART_SETTINGS, type BaziChartSettings } from '../base/chartSettings';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { toBaziChartRecord, type ChartRecord } from '../base/records/chartRecord';
import { installFakeHost, callsNamed, type CommandCall } from '../base/commands/testing';
import { localizeGanZhi } from '../engine/bazi';
import { BaziWorkspace } from './BaziWorkspace';

const exportElementToPng = vi.hoisted(() => vi.fn());
vi.mock('../base/export/imageExport', () => ({ exportElementToPng }));

let store: I18nStore;
let toasts: string[];
let widths: [number, boolean][];
let changes: Partial<BaziChartSettings>[];

// 2001-05-15 12:30 in Shanghai: 辛巳 year, 癸巳 month, and a 戊寅 day by the
// count of days from 2000-01-01 (戊午, index 54): 500 days on, 554 ≡ 14. A 戊
// day's hours start at 壬子, so its 午 hour is 戊午; the next day is 己卯.
const RECORD = toBaziChartRecord({
  id: '7',
  name: 'Lin',
  gender: 'female',
  birthTime: '2001-05-15T04:30:00Z',
  birthTimezone: 'Asia/Shanghai',
  birthLocation: 'Shanghai',
});

function Harness(props: { initial?: Partial<BaziChartSettings>; record?: ChartRecord; hasSession?: boolean; deleteError?: string }) {
  const [settings, setSettings] = useState<BaziChartSettings>({ ...DEFAULT_BAZI_CHART_SETTINGS, ...props.initial });
  const [width, setWidth] = useState(326);
  const [collapsed, setCollapsed] = useState(false);
  return (
    <I18nextProvider i18n={store as never}>
      <TestSession hasSession={props.hasSession ?? false}>
        <BaziWorkspace
          record={props.record ?? RECORD}
          source="server"
          pending={false}
          settings={settings}
          onSettings={(change) => {
            changes.push(change);
            setSettings((s) => ({ ...s, ...change }));
          }}
          collapsed={collapsed}
          onCollapsed={setCollapsed}
          width={width}
          onWidth={(w, final) => {
            widths.push([w, final]);
            setWidth(w);
          }}
          onToast={(text) => toasts.push(text)}
          onEdit={() => undefined}
          onDelete={() => undefined}
          deleteError={props.deleteError}
        />
      </TestSession>
    </I18nextProvider>
  );
}

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
beforeEach(async () => {
  toasts = [];
  widths = [];
  changes = [];
  await act(async () => store.changeLanguage('en'));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('a failed delete', () => {
  it('is told under the chart’s buttons, where the delete was pressed', async () => {
    render(<Harness deleteError="Could not delete the record. (server error 503)" />);
    await act(async () => {});
    const said = screen.getByRole('alert');
    expect(said.textContent).toBe('Could not delete the record. (server error 503)');
    expect(said.previousElementSibling).toBe(document.querySelector('.bazi-chart-header'));
  });
});

describe('the chart export', () => {
  it('tells a failed export under the chart’s buttons, and a later saved one clears it', async () => {
    exportElementToPng.mockReset();
    exportElementToPng.mockRejectedValueOnce('PNG_EXPORT_WRITE_FAILED');
    exportElementToPng.mockResolvedValueOnce({ bytesWritten: 10, cancelled: false, fileName: 'Lin.png' });
    render(<Harness />);
    const button = () => screen.getByRole('button', { name: 'Export image' });
    await act(async () => fireEvent.click(button()));
    const said = await screen.findByRole('alert');
    expect(said.textContent).toBe('Could not export the image. Try again. (the file could not be written on this computer)');
    expect(said.previousElementSibling?.classList.contains('bazi-chart-header')).toBe(true);
    expect(toasts).toEqual([]);
    await act(async () => fireEvent.click(button()));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(toasts).toHaveLength(1);
  });
});

const table = () => screen.getByRole('table');
const row = (name: string) => table().querySelector(`tr[data-row="${name}"]`);
const cellTexts = (name: string) => [...row(name)!.querySelectorAll('td')].map((td) => td.textContent);

describe('the chart sheet', () => {
  it('shows the pillars of the birth moment', () => {
    render(<Harness />);
    expect(cellTexts('stem').map((t) => t![0])).toEqual(['辛', '癸', '戊', '戊']);
    expect(cellTexts('branch').map((t) => t![0])).toEqual(['巳', '巳', '寅', '午']);
    expect(cellTexts('tenGod')[2]).toBe('Day master');
  });

  it.each([
    [true, true],
    [false, false],
  ])('with shensha %s shows the shensha row and the relation notes: %s', (showShenSha, shown) => {
    render(<Harness initial={{ showShenSha }} />);
    expect(row('shensha') !== null).toBe(shown);
    expect(screen.queryAllByRole('button', { name: 'View relations' }).length).toBe(shown ? 2 : 0);
  });

  it('is one Tab stop, with the arrow keys, Home and End moving between its cells', () => {
    render(<Harness />);
    const table = document.querySelector('.bazi-table') as HTMLElement;
    const stops = () => [...table.querySelectorAll<HTMLElement>('button')].filter((b) => b.tabIndex === 0);
    expect(stops().map((b) => b.dataset.key)).toEqual(['god-0']);
    stops()[0]!.focus();
    const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
    const at = () => (document.activeElement as HTMLElement).dataset.key;
    press('ArrowRight');
    expect(at()).toBe('god-1');
    press('ArrowDown');
    expect(at()).toBe('stem-1');
    press('ArrowDown');
    expect(at()).toBe('branch-1');
    press('End');
    expect(at()).toMatch(/^branch-\d+$/);
    press('Home');
    expect(at()).toBe('branch-0');
    press('ArrowUp');
    press('ArrowUp');
    press('ArrowUp');
    expect(at()).toBe('god-0');
    press('ArrowDown');
    expect(stops().map((b) => b.dataset.key)).toEqual(['stem-0']);
  });

  it('moves between its view tabs with the arrow keys, one Tab stop for the set', () => {
    render(<Harness />);
    const tabs = within(document.querySelector('.bazi-tabs') as HTMLElement).getAllByRole('tab');
    expect(tabs.map((tab) => tab.tabIndex)).toEqual([0, -1]);
    tabs[0]!.focus();
    fireEvent.keyDown(tabs[0]!, { key: 'ArrowRight' });
    expect(document.activeElement).toBe(tabs[1]);
    expect(tabs[1]!.getAttribute('aria-selected')).toBe('true');
    expect(tabs.map((tab) => tab.tabIndex)).toEqual([-1, 0]);
    fireEvent.keyDown(tabs[1]!, { key: 'ArrowRight' });
    expect(document.activeElement).toBe(tabs[0]);
  });

  it('hands a clicked cell to the inspector, which reads it from the dictionary', async () => {
    render(<Harness />);
    fireEvent.click(screen.getByRole('button', { name: 'Inspect Day pillar · Stem 戊' }));
    expect(toasts).toContain('Opened Day pillar · Stem 戊 in the inspector.');
    expect(screen.getByRole('button', { name: 'Inspect Day pillar · Stem 戊' }).getAttribute('aria-pressed')).toBe('true');
    const inspector = screen.getByRole('complementary');
    expect(within(inspector).getByText('Stem meaning')).toBeTruthy();
    expect(await within(inspector).findByRole('heading', { name: /Wu Element/ })).toBeTruthy();
    // The day pillar's context card lists what the day stands for.
    expect(within(inspector).getByText('Spouse')).toBeTruthy();
  });

  it('shows only the relations card for a relation note', () => {
    render(<Harness />);
    fireEvent.click(screen.getAllByRole('button', { name: 'View relations' })[1]!);
    const inspector = screen.getByRole('complementary');
    expect(within(inspector).getByText('Stem and branch relations')).toBeTruthy();
    expect(inspector.querySelector('[data-card="context"]')).toBeNull();
    expect(inspector.querySelector('.bazi-facts')).toBeNull();
  });

  it('moves the day pillar of a late birth when the late-Zi sect is switched in the parameters', () => {
    const late = toBaziChartRecord({ id: '8', name: 'Late', gender: 'male', birthTime: '2001-05-15T15:30:00Z', birthTimezone: 'Asia/Shanghai' });
    function LateHarness() {
      const [settings, setSettings] = useState<BaziChartSettings>({ ...DEFAULT_BAZI_CHART_SETTINGS });
      return (
        <I18nextProvider i18n={store as never}>
          <TestSession>
            <BaziWorkspace
              record={late}
              source="server"
              pending={false}
              settings={settings}
              onSettings={(c) => setSettings((s) => ({ ...s, ...c }))}
              collapsed={false}
              onCollapsed={() => undefined}
              width={326}
              onWidth={() => undefined}
              onToast={() => undefined}
              onEdit={() => undefined}
              onDelete={() => undefined}
            />
          </TestSession>
        </I18nextProvider>
      );
    }
    render(<LateHarness />);
    expect(cellTexts('stem')[2]![0]).toBe('戊');
    expect(cellTexts('branch')[2]![0]).toBe('寅');
    fireEvent.click(screen.getByRole('tab', { name: 'Parameters' }));
    fireEvent.click(screen.getByRole('switch', { name: /Late Zi changes the day/ }));
    expect(cellTexts('stem')[2]![0]).toBe('己');
    expect(cellTexts('branch')[2]![0]).toBe('卯');
    expect(screen.getByText(/Day changes at late Zi/)).toBeTruthy();
  });
});

describe('what the inspector works on', () => {
  // 23:30 in Shanghai on 2001-05-15: a 戊寅 day, or 己卯 when late Zi starts the next day.
  const LATE = { id: '9', serverId: 9, name: 'Late', gender: 'male', birthTime: '2001-05-15T15:30:00Z', birthTimezone: 'Asia/Shanghai' };
  const facts = () => screen.getByRole('complementary').querySelector('.bazi-facts')!.textContent;

  it.each([
    ['stored pillars of the day before', { ...LATE, bazi: '辛巳癸巳戊寅壬子' }],
    ['no stored pillars', LATE],
  ])('reads the day pillar the sheet shows, with %s', (_, item) => {
    render(<Harness record={toBaziChartRecord(item)} initial={{ lateZiSect: true }} />);
    expect(cellTexts('stem')[2]![0]).toBe('己');
    expect(facts()).toContain(localizeGanZhi('己', 'en'));
    expect(facts()).toContain(localizeGanZhi('卯', 'en'));
  });

  it('shows the computed chart of an unknown hour saved without pillars', () => {
    render(<Harness record={toBaziChartRecord({ ...LATE, birthTime: '2001-05-15T04:30:00Z', isUnknownTime: true })} />);
    expect(cellTexts('stem').map((t) => t![0])).toEqual(['辛', '癸', '戊', '—']);
    expect(facts()).toContain(localizeGanZhi('戊', 'en'));
  });

  it('orders a report of the pillars the sheet shows', async () => {
    const calls: CommandCall[] = [];
    installFakeHost(
      () => ({
        list_bazi_reports: () => [],
        generate_bazi_report: () => ({ reportId: 5, estimatedEndTime: null }),
        get_bazi_report_progress: () => ({ status: 1, progressPercentage: 0 }),
      }),
      () => calls,
    );
    render(<Harness record={toBaziChartRecord({ ...LATE, bazi: '辛巳癸巳戊寅壬子' })} initial={{ lateZiSect: true }} hasSession />);
    fireEvent.click(screen.getByRole('tab', { name: 'Reports' }));
    const generate = await screen.findAllByRole('button', { name: /Generate report/ }, { timeout: 10_000 });
    await act(async () => fireEvent.click(generate[0]!));
    const input = callsNamed(calls, 'generate_bazi_report')[0]?.input as { user: { bazi: string } } | undefined;
    expect(input?.user.bazi.slice(4, 6)).toBe('己卯');
  });
});

describe('the navigator', () => {
  it('steps from a decade to a year, a month and a day, adding a luck column for each', () => {
    render(<Harness />);
    fireEvent.click(screen.getByRole('tab', { name: 'Professional chart' }));
    const labels = () => [...table().querySelectorAll('thead .bazi-column-label')].map((e) => e.textContent);
    expect(labels()).toEqual(['Year pillar', 'Month pillar', 'Day pillar', 'Hour pillar', 'Decade', 'Annual', 'Month luck', 'Day luck']);

    const select = (level: string) => document.querySelector<HTMLSelectElement>(`select[data-level="${level}"]`)!;
    fireEvent.change(select('decade'), { target: { value: '2' } });
    expect(toasts.at(-1)).toMatch(/^Decade .+ selected\.$/);
    expect(select('year').value).toBe('0');
    fireEvent.change(select('year'), { target: { value: '3' } });
    expect(toasts.at(-1)).toMatch(/^Year \d{4} \(.+\) selected\.$/);
    fireEvent.change(select('month'), { target: { value: '5' } });
    fireEvent.change(select('day'), { target: { value: '4' } });
    expect(select('decade').value).toBe('2');
    expect(select('year').value).toBe('3');
    expect(select('month').value).toBe('5');
    expect(select('day').value).toBe('4');
    const path = screen.getByRole('list', { name: 'Current fortune path' });
    expect(within(path).getAllByRole('listitem')).toHaveLength(5);
  });

  it('adds the hour level and column with hour luck on', () => {
    render(<Harness initial={{ showLiuShi: true }} />);
    fireEvent.click(screen.getByRole('tab', { name: 'Professional chart' }));
    expect(document.querySelector('select[data-level="hour"]')).not.toBeNull();
    expect(table().querySelectorAll('thead th').length).toBe(1 + 4 + 5);
  });
});

describe('the inspector frame', () => {
  it('follows a drag, stores only on release, and clamps to its limits', () => {
    render(<Harness />);
    const handle = screen.getByRole('separator', { name: 'Resize inspector' });
    fireEvent.pointerDown(handle, { clientX: 1000, pointerId: 1 });
    fireEvent.pointerMove(handle, { clientX: 900, pointerId: 1 });
    fireEvent.pointerMove(handle, { clientX: 500, pointerId: 1 });
    expect(widths).toEqual([
      [426, false],
      [520, false],
    ]);
    fireEvent.pointerUp(handle, { clientX: 500, pointerId: 1 });
    expect(widths.at(-1)).toEqual([520, true]);
    fireEvent.pointerDown(handle, { clientX: 500, pointerId: 1 });
    fireEvent.pointerMove(handle, { clientX: 1500, pointerId: 1 });
    fireEvent.pointerUp(handle, { clientX: 1500, pointerId: 1 });
    expect(widths.at(-1)).toEqual([260, true]);
    fireEvent.doubleClick(handle);
    expect(widths.at(-1)).toEqual([326, true]);
  });

  it('switches settings through the parameters tab', () => {
    render(<Harness />);
    fireEvent.click(screen.getByRole('tab', { name: 'Parameters' }));
    fireEvent.click(screen.getByRole('switch', { name: /Reverse pillar order/ }));
    expect(changes).toEqual([{ reverseZhuOrder: true }]);
  });
});
