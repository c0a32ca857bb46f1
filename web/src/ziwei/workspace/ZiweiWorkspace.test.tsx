// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter, type CommandArgs } from '../../base/commands';
import { initI18n, type I18nStore } from '../../base/i18n';
import { TestSession } from '../../base/session/testing';
import { toBaziChartRecord, type ChartRecord } from '../../base/records/chartRecord';
import { config } from '../../engine/ziwei';
import { STAR_READINGS } from '../readings';
import { forgetZiweiSession } from './sessionState';
import { ZiweiWorkspace } from './ZiweiWorkspace';

const exportElementToPng = vi.hoisted(() => vi.fn());
vi.mock('../../base/export/imageExport', () => ({ exportElementToPng }));

let store: I18nStore;
let toasts: string[];
let sent: [string, CommandArgs][];
let answer: (name: string, args: CommandArgs) => unknown;
const requireSignIn = vi.fn();
const expireSession = vi.fn();

// 1984-02-02 00:30 in Shanghai, male: 命宫 寅, 紫微 酉, 巨门 戌, 天机 and 太阴 申.
const WORKED = { id: 'w1', name: 'Worked', gender: 'male', birthTime: '1984-02-01T16:30:00Z', birthTimezone: 'Asia/Shanghai', serverId: 42 };

function record(fields: Record<string, unknown> = {}): ChartRecord {
  return toBaziChartRecord({ ...WORKED, ...fields });
}

function show(rec: ChartRecord = record(), hasSession = true) {
  return render(
    <I18nextProvider i18n={store as never}>
      <TestSession hasSession={hasSession} requireSignIn={requireSignIn} expireSession={expireSession}>
        <ZiweiWorkspace record={rec} onNotify={(text) => toasts.push(text)} />
      </TestSession>
    </I18nextProvider>,
  );
}

const $ = (css: string) => document.querySelector<HTMLElement>(css);
const selectedBranch = () => $('.ziwei-palace.selected')?.dataset.branch;
const setDate = (value: string) => fireEvent.change($('.ziwei-date input')!, { target: { value } });
const clickLayer = (layer: string) => fireEvent.click($(`.ziwei-controls button[data-layer="${layer}"]`)!);
const sentNames = () => sent.map(([name]) => name);

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
beforeEach(async () => {
  toasts = [];
  sent = [];
  answer = (name) => (name === 'get_desktop_preferences' ? { ziweiDayDivide: 'forward' } : undefined);
  requireSignIn.mockReset();
  expireSession.mockReset();
  setCommandAdapter(async (name, args) => {
    sent.push([name, args]);
    return answer(name, args);
  });
  await act(async () => store.changeLanguage('en'));
});
afterEach(() => {
  cleanup();
  setCommandAdapter(null);
  config({ dayDivide: 'forward' });
  forgetZiweiSession();
});

describe('the board', () => {
  it('shows the worked birth with its stars on their palaces and the soul palace selected', async () => {
    show();
    await waitFor(() => expect(sentNames()).toContain('get_desktop_preferences'));
    for (const [star, branch] of [['紫微', '酉'], ['廉贞', '丑'], ['破军', '巳'], ['太阳', '午']]) {
      expect($(`.ziwei-palace[data-branch="${branch}"] [data-star="${star}"]`)).not.toBeNull();
    }
    expect(selectedBranch()).toBe('寅');
    expect(screen.getByRole('group', { name: 'Twelve-palace Zi Wei chart for Worked' })).toBeTruthy();
  });

  it('switches layers: the year 命宫 is selected, a click selects, a layer change clears the click', () => {
    show();
    expect(($('.ziwei-date input') as HTMLInputElement).disabled).toBe(true);
    clickLayer('yearly');
    setDate('2060-06-15');
    expect(selectedBranch()).toBe('辰');
    expect($('.ziwei-period-box')?.textContent).toContain('庚辰');
    expect($('.ziwei-palace[data-branch="辰"] [data-layer-badge="yearly"]')).not.toBeNull();
    fireEvent.click($('.ziwei-palace[data-branch="午"]')!);
    expect(selectedBranch()).toBe('午');
    clickLayer('decadal');
    expect(selectedBranch()).toBe('酉');
    clickLayer('natal');
    expect(selectedBranch()).toBe('寅');
    expect($('.ziwei-period-box')).toBeNull();
  });

  it('keeps the decade layer usable for a date without a decade', () => {
    show();
    clickLayer('decadal');
    setDate('1980-06-01');
    expect($('.ziwei-period-box')?.textContent).toContain('无大限');
    expect($('.ziwei-period-card')?.dataset.available).toBe('false');
    fireEvent.click($('.ziwei-palace[data-branch="戌"]')!);
    expect(selectedBranch()).toBe('戌');
    setDate('2060-06-15');
    expect($('.ziwei-period-card')?.dataset.available).toBe('true');
  });

  it('keeps only the trine of 子 bright with focus on', () => {
    show();
    fireEvent.click($('.ziwei-palace[data-branch="子"]')!);
    fireEvent.click($('.ziwei-controls button[data-mode="sanhe"]')!);
    const bright = [...document.querySelectorAll<HTMLElement>('.ziwei-palace.bright')].map((e) => e.dataset.branch).sort();
    expect(bright).toEqual(['午', '子', '申', '辰'].sort());
    expect(document.querySelectorAll('.ziwei-palace.dimmed')).toHaveLength(8);
    expect(document.querySelectorAll('.ziwei-relationship-lines.active line')).toHaveLength(4);
  });

  it.each([
    ['en', ['冠带 · capping', '青龙 · azure dragon', '华盖 · canopy', '官符']],
    ['zh-Hans', ['冠带', '青龙', '华盖', '官符']],
  ])('names the four cycles of a palace through the glossary in %s', async (language, expected) => {
    await act(async () => store.changeLanguage(language));
    show();
    fireEvent.click($('.ziwei-palace[data-branch="辰"]')!);
    expect([...document.querySelectorAll('.ziwei-cycles dd')].map((dd) => dd.textContent)).toEqual(expected);
  });

  it.each([
    ['1899-12-31T12:00:00Z', false, 'This profile has an invalid birth date or time for Zi Wei. Check the saved values.'],
    ['2100-01-01T12:00:00Z', false, 'This profile has an invalid birth date or time for Zi Wei. Check the saved values.'],
    ['1984-02-01T16:30:00Z', true, 'Zi Wei requires an exact birth hour. Add it to the chart profile before calculating.'],
  ])('shows the unavailable view for a birth at %s (hour unknown: %s)', (birthTime, isUnknownTime, reason) => {
    show(record({ birthTime, isUnknownTime }));
    expect($('.ziwei-board')).toBeNull();
    expect($('.ziwei-unavailable-reason')?.textContent).toBe(reason);
    expect($('.ziwei-unavailable-record')?.textContent).toContain('Worked');
  });
});

describe('the relationship lines', () => {
  // Where an element is painted within the board, after the CSS painting
  // order: the outermost ancestor (or the element) that opens a stacking
  // context sets its layer by its z-index; failing that, the outermost
  // positioned one paints it at layer 0 in document order; anything else is
  // painted before every positioned element.
  function paintPlace(board: HTMLElement, element: Element): { layer: number; at: Element } {
    const chain: Element[] = [];
    for (let node: Element | null = element; node && node !== board; node = node.parentElement) chain.unshift(node);
    let positioned: Element | null = null;
    for (const node of chain) {
      const style = getComputedStyle(node);
      const z = style.zIndex === '' || style.zIndex === 'auto' ? null : Number(style.zIndex);
      const isPositioned = style.position !== '' && style.position !== 'static';
      const parent = node.parentElement ? getComputedStyle(node.parentElement).display : '';
      const flexItem = /flex|grid/.test(parent);
      if (z !== null && (isPositioned || flexItem)) return { layer: z, at: node };
      if (style.opacity !== '' && Number(style.opacity) < 1) return { layer: 0, at: node };
      if (isPositioned) positioned ??= node;
    }
    return positioned ? { layer: 0, at: positioned } : { layer: -1, at: chain[0]! };
  }
  const paintedAfter = (board: HTMLElement, a: Element, b: Element): boolean => {
    const pa = paintPlace(board, a);
    const pb = paintPlace(board, b);
    if (pa.layer !== pb.layer) return pa.layer > pb.layer;
    return pa.at !== pb.at && (pb.at.compareDocumentPosition(pa.at) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  };

  it('run behind the star names and the centre text, in bright and dimmed palaces alike', () => {
    const sheet = document.createElement('style');
    sheet.textContent = readFileSync(join(process.cwd(), 'src/ziwei/workspace/ziwei-workspace.css'), 'utf8');
    document.head.appendChild(sheet);
    try {
      show();
      fireEvent.click($('.ziwei-palace[data-branch="子"]')!);
      fireEvent.click($('.ziwei-controls button[data-mode="sanhe"]')!);
      const board = $('.ziwei-board')!;
      const lines = [...board.querySelectorAll('.ziwei-relationship-lines line')];
      expect(lines).toHaveLength(4);
      const texts = [
        ...board.querySelectorAll('.ziwei-palace.bright .ziwei-star-name'),
        ...board.querySelectorAll('.ziwei-palace.dimmed .ziwei-star-name'),
        ...board.querySelectorAll('.ziwei-palace-name strong, .ziwei-minor-stars span, .ziwei-centre-title, .ziwei-centre-facts dd'),
      ];
      expect(board.querySelectorAll('.ziwei-palace.dimmed .ziwei-star-name').length).toBeGreaterThan(0);
      const over = texts.filter((text) => lines.some((line) => !paintedAfter(board, text, line)));
      expect(over.map((text) => text.textContent)).toEqual([]);
    } finally {
      sheet.remove();
    }
  });
});

describe('the inspector tabs', () => {
  it('host the reports panel in the reports and history tabs, and a palace click returns to the palace', async () => {
    show(record(), false);
    fireEvent.click($('.ziwei-side-tabs [data-tab="reports"]')!);
    await waitFor(() => expect(screen.getByText('Sign in for Zi Wei reports')).toBeTruthy());
    expect($('.ziwei-palace-detail')).toBeNull();
    fireEvent.click($('.ziwei-side-tabs [data-tab="history"]')!);
    await waitFor(() => expect(screen.getAllByText('Report history').length).toBeGreaterThan(0));
    fireEvent.click($('.ziwei-palace[data-branch="戌"]')!);
    expect($('.ziwei-palace-detail')?.dataset.branch).toBe('戌');
    expect($('.ziwei-side-tabs [data-tab="palace"]')?.getAttribute('aria-pressed')).toBe('true');
  });
});

describe('print and export', () => {
  it.each([
    ['the button', () => fireEvent.click($('.ziwei-print')!)],
    ['Ctrl+P', () => fireEvent.keyDown(window, { key: 'p', ctrlKey: true })],
  ])('prints the chart in landscape from %s', async (_label, trigger) => {
    show();
    trigger();
    await waitFor(() => expect(sent.find(([name]) => name === 'print_webview')?.[1]).toEqual({ orientation: 'landscape' }));
    expect(document.body.getAttribute('data-print-view')).toBe('ziwei-chart');
    cleanup();
    expect(document.body.hasAttribute('data-print-view')).toBe(false);
  });

  it('leaves Ctrl+P to whoever took it first', async () => {
    show();
    const taken = new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, cancelable: true });
    taken.preventDefault();
    window.dispatchEvent(taken);
    await act(async () => undefined);
    expect(sentNames()).not.toContain('print_webview');
  });

  it.each([
    ['PRINT_DIALOG_FAILED', 'Could not open the system print dialog. Try again.'],
    ['PRINT_UNAVAILABLE', 'Could not open the system print dialog. Try again. (printing is not available on this system)'],
  ])('says so when the print dialog cannot open (%s)', async (code, shown) => {
    answer = (name) => {
      if (name === 'print_webview') throw code;
      return { ziweiDayDivide: 'forward' };
    };
    show();
    fireEvent.click($('.ziwei-print')!);
    await waitFor(() => expect(toasts).toEqual([shown]));
  });

  it.each([
    ['a saved file', async () => ({ bytesWritten: 10, cancelled: false, fileName: 'chart.png' }), ['Chart image saved: chart.png'], ''],
    ['a save without a name', async () => ({ bytesWritten: 10, cancelled: false, fileName: null }), ['Chart image saved: Export image'], ''],
    ['a cancelled save', async () => ({ bytesWritten: 0, cancelled: true, fileName: null }), [], ''],
    ['a failure', async () => Promise.reject(new Error('PNG_EXPORT_RENDER_FAILED')), [], 'Could not export the chart image. Try again.'],
    [
      'a file that could not be written',
      async () => Promise.reject('PNG_EXPORT_WRITE_FAILED'),
      [],
      'Could not export the chart image. Try again. (the file could not be written on this computer)',
    ],
    ['a picture too large', async () => Promise.reject('PNG_EXPORT_TOO_LARGE'), [], 'Could not export the chart image. Try again. (it is too large)'],
  ])('exports the board to a PNG: %s', async (_label, outcome, expected, failure) => {
    exportElementToPng.mockReset();
    let marked: boolean | undefined;
    let plainLines: string[] = [];
    const plainColours = () => [...document.querySelectorAll<SVGGElement>('.ziwei-relationship-lines g[data-hua=""]')].map((g) => g.style.color);
    exportElementToPng.mockImplementation(async (element: HTMLElement) => {
      marked = element.dataset.exporting === 'true';
      plainLines = plainColours();
      return outcome();
    });
    show();
    clickLayer('yearly');
    setDate('2060-06-15');
    fireEvent.click($('.ziwei-export')!);
    await waitFor(() => expect(($('.ziwei-export') as HTMLButtonElement).disabled).toBe(false));
    expect(toasts).toEqual(expected);
    // A failure is told under the header's buttons, where the export was pressed.
    const said = $('.ziwei-export-error');
    expect(said?.textContent ?? '').toBe(failure);
    if (failure !== '') expect(said?.previousElementSibling?.classList.contains('ziwei-header')).toBe(true);
    const [element, name] = exportElementToPng.mock.calls[0]!;
    expect((element as HTMLElement).classList.contains('ziwei-board')).toBe(true);
    expect(name).toBe('Kestrane-Worked-yearly-2060-06-15.png');
    expect(marked).toBe(true);
    // The trine and opposite lines are drawn in the chart's violet for the
    // picture, and in the year's green mixed with it on screen.
    expect(plainLines).toEqual(Array(4).fill('rgb(118, 84, 160)'));
    expect(plainColours()).toEqual(Array(4).fill('rgb(85, 120, 107)'));
    // The board is still there, and no longer marked for the picture.
    const board = $('.ziwei-board');
    expect(board).not.toBeNull();
    expect(board!.dataset.exporting).toBeUndefined();
  });
});

describe('an analysis date the calendar cannot take', () => {
  it('shows the unavailable view, blaming the date and not the record, with a way back to today', () => {
    show();
    clickLayer('yearly');
    setDate('2300-01-01');
    expect($('.ziwei-board')).toBeNull();
    expect($('.ziwei-unavailable')?.dataset.reason).toBe('dateOutOfRange');
    expect(screen.getByRole('status').textContent).toContain('The analysis date 2300-01-01 is outside the range');
    expect(document.body.textContent).not.toContain('invalid birth date');
    fireEvent.click(screen.getByRole('button', { name: 'Now' }));
    expect($('.ziwei-board')).not.toBeNull();
    expect(($('.ziwei-date input') as HTMLInputElement).dataset.value).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });

  it('keeps the last whole date while the input is cleared', () => {
    show();
    clickLayer('yearly');
    setDate('2060-06-15');
    setDate('');
    expect(($('.ziwei-date input') as HTMLInputElement).dataset.value).toBe('2060-06-15');
    expect($('.ziwei-board')).not.toBeNull();
  });
});

describe('the late-Zi setting', () => {
  it('starts from the stored preference', async () => {
    answer = (name) => (name === 'get_desktop_preferences' ? { ziweiDayDivide: 'current' } : undefined);
    show();
    await waitFor(() => expect(($('.ziwei-late-zi input') as HTMLInputElement).checked).toBe(true));
  });

  it('keeps the tab the user opened before the stored preference arrived', async () => {
    let arrive: (prefs: unknown) => void = () => undefined;
    answer = (name) => (name === 'get_desktop_preferences' ? new Promise((resolve) => (arrive = resolve)) : undefined);
    show();
    fireEvent.click($('.ziwei-side-tabs [data-tab="reports"]')!);
    await act(async () => arrive({ ziweiDayDivide: 'current' }));
    expect(($('.ziwei-late-zi input') as HTMLInputElement).checked).toBe(true);
    expect($('.ziwei-side-tabs [data-tab="reports"]')!.getAttribute('aria-pressed')).toBe('true');
  });

  it('stores a change and says so', async () => {
    answer = (name, args) =>
      name === 'set_desktop_ziwei_day_divide' ? { ziweiDayDivide: args.ziweiDayDivide } : { ziweiDayDivide: 'forward' };
    show();
    await waitFor(() => expect(sentNames()).toContain('get_desktop_preferences'));
    fireEvent.click($('.ziwei-late-zi input')!);
    await waitFor(() => expect(toasts).toEqual(['Late-Zi rule saved.']));
    expect(sent.find(([name]) => name === 'set_desktop_ziwei_day_divide')?.[1]).toEqual({ ziweiDayDivide: 'current' });
    expect(($('.ziwei-late-zi input') as HTMLInputElement).checked).toBe(true);
  });

  it('writes the setting once for a double click', async () => {
    answer = (name, args) =>
      name === 'set_desktop_ziwei_day_divide' ? { ziweiDayDivide: args.ziweiDayDivide } : { ziweiDayDivide: 'forward' };
    show();
    await waitFor(() => expect(sentNames()).toContain('get_desktop_preferences'));
    const box = $('.ziwei-late-zi input')!;
    act(() => {
      fireEvent.click(box);
      fireEvent.click(box);
    });
    await waitFor(() => expect(toasts).toEqual(['Late-Zi rule saved.']));
    expect(sent.filter(([name]) => name === 'set_desktop_ziwei_day_divide')).toHaveLength(1);
  });

  it('returns to the previous setting when the write fails', async () => {
    answer = (name) => {
      if (name === 'set_desktop_ziwei_day_divide') throw new Error('PREFERENCES_WRITE_FAILED');
      return { ziweiDayDivide: 'forward' };
    };
    show();
    await waitFor(() => expect(sentNames()).toContain('get_desktop_preferences'));
    fireEvent.click($('.ziwei-late-zi input')!);
    await waitFor(() =>
      expect(toasts).toEqual(['Could not save the desktop preference. (the file could not be written on this computer)']),
    );
    expect(($('.ziwei-late-zi input') as HTMLInputElement).checked).toBe(false);
  });
});

describe('returning to a record', () => {
  it('finds its layer, date, overlay, palace and readings as it left them, also a reading that arrived meanwhile', async () => {
    let deliver: (value: unknown) => void = () => undefined;
    answer = (name) =>
      name === 'get_ziwei_palace_reading' ? new Promise((resolve) => (deliver = resolve)) : { ziweiDayDivide: 'forward' };
    const first = show();
    clickLayer('yearly');
    setDate('2060-06-15');
    fireEvent.click($('.ziwei-controls button[data-mode="sihua"]')!);
    fireEvent.click($('.ziwei-palace[data-branch="子"]')!);
    await act(async () => {
      fireEvent.click($('.ziwei-read-palace')!);
    });
    // Away to another record while the reading is still being written.
    first.unmount();
    const other = show(record({ id: 'w2', serverId: 43 }));
    expect($('.ziwei-controls button[data-layer="natal"]')?.getAttribute('aria-pressed')).toBe('true');
    await act(async () => deliver({ content: 'The year of 2060.' }));
    other.unmount();

    show();
    expect($('.ziwei-controls button[data-layer="yearly"]')?.getAttribute('aria-pressed')).toBe('true');
    expect(($('.ziwei-date input') as HTMLInputElement).dataset.value).toBe('2060-06-15');
    expect($('.ziwei-controls button[data-mode="sihua"]')?.getAttribute('aria-pressed')).toBe('true');
    expect(selectedBranch()).toBe('子');
    expect($('.ziwei-reading-text[data-source="server"]')?.textContent).toContain('The year of 2060.');
    expect(sent.filter(([name]) => name === 'get_ziwei_palace_reading')).toHaveLength(1);
  });

  it('forgets the views and readings when the user signs out', () => {
    const first = show();
    clickLayer('yearly');
    first.unmount();
    show(record(), false);
    cleanup();
    show();
    expect($('.ziwei-controls button[data-layer="natal"]')?.getAttribute('aria-pressed')).toBe('true');
  });
});

describe('the palace reading', () => {
  const readingCalls = () => sent.filter(([name]) => name === 'get_ziwei_palace_reading');
  const read = async (branch: string) => {
    fireEvent.click($(`.ziwei-palace[data-branch="${branch}"]`)!);
    await act(async () => {
      fireEvent.click($('.ziwei-read-palace')!);
    });
  };

  it('asks for sign-in without a session', async () => {
    show(record(), false);
    await read('戌');
    expect(requireSignIn).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual(['Sign in to use palace readings.']);
    expect(readingCalls()).toEqual([]);
  });

  it('asks to save an unsaved record first and sends nothing', async () => {
    show(record({ serverId: null }));
    await read('戌');
    expect(toasts).toEqual(['Save this chart before requesting a palace reading.']);
    expect(readingCalls()).toEqual([]);
  });

  it('sends the account record as bazi id 0 with its birth and shows the answer', async () => {
    answer = (name) => (name === 'get_ziwei_palace_reading' ? { content: '## Wealth\n\nA steady year.' } : { ziweiDayDivide: 'forward' });
    show(record({ isDefault: true, serverId: null }));
    await read('戌');
    await waitFor(() => expect($('.ziwei-reading-text[data-source="server"]')?.textContent).toContain('A steady year.'));
    expect(readingCalls()[0]?.[1]).toEqual({
      input: {
        baziId: 0,
        birthInfo: { year: 1984, month: 2, day: 2, hour: 0, dayDivide: 'forward', gender: 'male', isUnknownTime: false, name: 'Worked' },
        palace: '财帛',
      },
      locale: 'en',
    });
    expect($('.ziwei-read-palace')?.textContent).toBe('Refresh reading');
  });

  it.each(['AUTH_EXPIRED', 'AUTH_REQUIRED', 'AUTH_REQUIRED: signed out'])('hands %s to the session handling', async (code) => {
    answer = (name) => {
      if (name === 'get_ziwei_palace_reading') throw new Error(code);
      return { ziweiDayDivide: 'forward' };
    };
    show();
    await read('戌');
    await waitFor(() => expect(expireSession).toHaveBeenCalledTimes(1));
    expect($('.ziwei-reading-error')).toBeNull();
    expect(document.body.textContent).not.toContain('AUTH_');
  });

  it.each([
    ['en', 'ZIWEI_PALACE_READING_FAILED', 'Could not load the palace reading. Try again shortly.'],
    ['en', '紫微宫位解读暂不可用（500）', 'Could not load the palace reading. Try again shortly. (server error 500)'],
    ['ja', 'ZIWEI_PALACE_READING_NETWORK_ERROR', '宮の解読を読み込めませんでした。しばらくしてから再度お試しください。（サーバーに接続できません。ネットワークを確認してください）'],
    ['en', 'x'.repeat(241), 'Could not load the palace reading. Try again shortly.'],
    ['en', 'AUTH_SESSION_CHANGED', 'Your sign-in session changed. Please retry the action.'],
  ])('in %s shows the failure %j as %j', async (lang, failure, shown) => {
    await act(async () => store.changeLanguage(lang));
    answer = (name) => {
      if (name === 'get_ziwei_palace_reading') throw new Error(failure);
      return { ziweiDayDivide: 'forward' };
    };
    show();
    await read('戌');
    await waitFor(() => expect($('.ziwei-reading-error')?.textContent).toBe(shown));
  });

  it('falls back in simplified Chinese to the local reading of the palace in the active layer', async () => {
    await act(async () => store.changeLanguage('zh-Hans'));
    answer = (name) => {
      if (name === 'get_ziwei_palace_reading') throw new Error('ZIWEI_PALACE_READING_NETWORK_ERROR');
      return { ziweiDayDivide: 'forward' };
    };
    show();
    // The natal 财帛 palace on 戌 holds 巨门.
    await read('戌');
    await waitFor(() => expect($('.ziwei-reading-text[data-source="local"]')).not.toBeNull());
    const text = $('.ziwei-reading-text')!.textContent!;
    expect(text).toContain('网络解读不可用，已显示本地星曜参考');
    expect(text).toContain(STAR_READINGS.巨门.wealth);
    expect($('.ziwei-reading-error')).toBeNull();
    // In 2060 the natal 夫妻 palace on 子 (天梁) is the year's 财帛.
    clickLayer('yearly');
    setDate('2060-06-15');
    await read('子');
    await waitFor(() => expect($('.ziwei-reading-text')?.textContent).toContain(STAR_READINGS.天梁.wealth));
  });
});
