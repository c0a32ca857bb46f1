// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter, type CommandArgs, type DesktopDailyHexagramState } from '../../base/commands';
import { initI18n, type I18nStore } from '../../base/i18n';
import { TestSession } from '../../base/session/testing';
import { localDateKey } from './daily';
import { YijingWorkspace } from './YijingWorkspace';

let store: I18nStore;
let calls: { name: string; args: CommandArgs }[];
let handlers: Record<string, (args: CommandArgs) => unknown>;

const TAI_LINES = ['yang', 'yang', 'yang', 'yin', 'yin', 'yin'];
const PICTURE = 'data:image/webp;base64,UklGRgAAAABXRUJQ';

function todayState(overrides: Partial<DesktopDailyHexagramState> = {}): DesktopDailyHexagramState {
  return {
    accountAnalysis: null,
    accountInterpretation: null,
    accountLocale: null,
    accountName: null,
    dateKey: localDateKey(),
    lines: TAI_LINES,
    startTime: new Date().toISOString(),
    version: 1,
    ...overrides,
  };
}

const aspects = (values: Record<string, string>) => ({
  career: null, fortune: null, health: null, ji: null, position: null, relationship: null, summary: null, wealth: null,
  ...values,
});

function remoteContent(number: number, overrides: Record<string, unknown> = {}) {
  return {
    baihua: null, fallback: false, imageFolk: null, imageGuaxiang: null, jiexi: null, name: 'x', number,
    quanjie: null, requestedLang: null, source: 'remote', yunshi: `remote reading ${number}`, zhanduan: null,
    zhanduanData: null, ...overrides,
  };
}

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterAll(() => setCommandAdapter(null));
beforeEach(async () => {
  await store.changeLanguage('en');
  calls = [];
  handlers = {
    get_daily_hexagram_state: () => null,
    save_daily_hexagram_state: (args) => args.input,
    get_hexagram_content: () => {
      throw 'HEXAGRAM_CONTENT_NETWORK_ERROR';
    },
    get_hexagram_image: () => {
      throw 'HEXAGRAM_IMAGE_LOAD_FAILED_404';
    },
  };
  setCommandAdapter(async (name, args) => {
    calls.push({ name, args });
    const handler = handlers[name];
    if (!handler) throw `Command ${name} not found`;
    return handler(args);
  });
});
afterEach(cleanup);

const named = (name: string) => calls.filter((c) => c.name === name).map((c) => c.args);

function show(hasSession = false) {
  const props = { onNotify: vi.fn() };
  const expireSession = vi.fn();
  const draw = (signedIn: boolean) => (
    <I18nextProvider i18n={store}>
      <TestSession hasSession={signedIn} expireSession={expireSession}>
        <YijingWorkspace {...props} />
      </TestSession>
    </I18nextProvider>
  );
  const view = render(draw(hasSession));
  const rerender = (next: { hasSession: boolean }) => view.rerender(draw(next.hasSession));
  return { ...props, expireSession, view, rerender };
}

async function openLibrary() {
  fireEvent.click(screen.getByRole('button', { name: '64-hexagram library' }));
  await screen.findByRole('heading', { name: 'The 64 hexagrams' });
}

describe('daily hexagram', () => {
  it('draws once, saves the draw and shows it', async () => {
    show();
    const draw = await screen.findByRole('button', { name: 'Draw today’s card' });
    fireEvent.click(draw);
    const drawing = screen.getByRole('button', { name: 'Shuffling—the hexagram is taking shape…' });
    expect((drawing as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(drawing);
    await screen.findByText('Today’s reading is saved', {}, { timeout: 5000 });
    await waitFor(() => expect(document.querySelector('.yijing-daily--result')).not.toBeNull());
    const saved = named('save_daily_hexagram_state');
    expect(saved).toHaveLength(1);
    const input = saved[0]!.input as DesktopDailyHexagramState;
    expect(input.dateKey).toBe(localDateKey());
    expect(input.lines).toHaveLength(6);
    expect(input.lines.every((line) => line === 'yin' || line === 'yang')).toBe(true);
    expect(input.startTime).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(screen.queryByRole('button', { name: 'Draw today’s card' })).toBeNull();
  });

  it('offers a new draw when the kept draw is of another day', async () => {
    handlers.get_daily_hexagram_state = () => todayState({ dateKey: '2001-01-01' });
    show();
    expect((await screen.findByRole('button', { name: 'Draw today’s card' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('keeps a draw whose save failed and says so', async () => {
    handlers.save_daily_hexagram_state = () => {
      throw 'DAILY_HEXAGRAM_STATE_WRITE_FAILED';
    };
    const { onNotify } = show();
    fireEvent.click(await screen.findByRole('button', { name: 'Draw today’s card' }));
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('Today’s reading could not be saved on this device. (the file could not be written on this computer)'), {
      timeout: 5000,
    });
    expect(document.querySelector('.yijing-daily--result')).not.toBeNull();
  });

  it('reports a state that could not be read and offers the draw', async () => {
    handlers.get_daily_hexagram_state = () => {
      throw 'DAILY_HEXAGRAM_STATE_READ_FAILED';
    };
    const { onNotify } = show();
    await screen.findByRole('button', { name: 'Draw today’s card' });
    expect(onNotify).toHaveBeenCalledWith('The saved reading could not be loaded; the draw page is ready. (the file on this computer could not be read)');
  });

  it('shows today’s kept hexagram and asks nothing of the account when signed out', async () => {
    handlers.get_daily_hexagram_state = () => todayState();
    show(false);
    expect(await screen.findByRole('heading', { name: 'Tai - Peace' })).toBeTruthy();
    await waitFor(() => expect(named('get_hexagram_content')).toHaveLength(1));
    expect(named('get_daily_hexagram_analysis')).toHaveLength(0);
    // No line picker in the daily reading.
    fireEvent.click(screen.getByRole('tab', { name: 'Prognosis' }));
    expect(screen.queryByRole('group', { name: 'Select a line for its text and guidance' })).toBeNull();
  });

  it('adds the account reading of the signed-in user once', async () => {
    handlers.get_daily_hexagram_state = () => todayState();
    handlers.get_daily_hexagram_analysis = () => ({
      analysis: '', answerContent: '**Account** reading', fullName: 'Tai', hexagramNumber: 11, id: '1',
    });
    show(true);
    expect(await screen.findByText('Account', {}, { timeout: 5000 })).toBeTruthy();
    expect(named('get_daily_hexagram_analysis')).toEqual([{ locale: 'en', yinYangString: '111000' }]);
    const saved = named('save_daily_hexagram_state').map((a) => a.input as DesktopDailyHexagramState);
    expect(saved).toHaveLength(1);
    expect(saved[0]).toMatchObject({ accountAnalysis: null, accountInterpretation: '**Account** reading', accountLocale: 'en', accountName: 'Tai' });
    expect(screen.getAllByText('Account reading synced').length).toBeGreaterThan(0);
  });

  it('ignores an account reading of another hexagram and does not ask again', async () => {
    handlers.get_daily_hexagram_state = () => todayState();
    handlers.get_daily_hexagram_analysis = () => ({ analysis: '', answerContent: 'x', fullName: '', hexagramNumber: 12, id: '' });
    const { rerender } = show(true);
    await waitFor(() => expect(named('get_daily_hexagram_analysis')).toHaveLength(1));
    rerender({ hasSession: true });
    await screen.findByRole('heading', { name: 'Tai - Peace' });
    expect(named('save_daily_hexagram_state')).toHaveLength(0);
    expect(named('get_daily_hexagram_analysis')).toHaveLength(1);
    expect(screen.queryByText('Account reading synced')).toBeNull();
  });

  it('replaces the reading of one language by the reading of another', async () => {
    let kept = todayState({ accountInterpretation: '中文解读', accountLocale: 'zh-Hans', accountName: '泰' });
    handlers.get_daily_hexagram_state = () => kept;
    handlers.save_daily_hexagram_state = (args) => (kept = args.input as DesktopDailyHexagramState);
    handlers.get_daily_hexagram_analysis = () => ({
      analysis: 'more', answerContent: 'English reading', fullName: 'Tai', hexagramNumber: 11, id: '',
    });
    await act(() => store.changeLanguage('zh-Hans'));
    show(true);
    expect((await screen.findAllByText('账户解析已同步')).length).toBeGreaterThan(0);
    expect(named('get_daily_hexagram_analysis')).toHaveLength(0);

    await act(() => store.changeLanguage('en'));
    await waitFor(() => expect(named('get_daily_hexagram_analysis')).toEqual([{ locale: 'en', yinYangString: '111000' }]));
    await screen.findByText('English reading');
    expect(kept).toMatchObject({ accountInterpretation: 'English reading', accountLocale: 'en', accountAnalysis: 'more' });
    expect(JSON.stringify(kept)).not.toContain('中文解读');
  });

  it('hands an expired session to the frame', async () => {
    handlers.get_daily_hexagram_state = () => todayState();
    handlers.get_daily_hexagram_analysis = () => {
      throw 'AUTH_EXPIRED';
    };
    const { expireSession } = show(true);
    await waitFor(() => expect(expireSession).toHaveBeenCalledTimes(1));
  });

  it('titles the result with the stem-branch text in Chinese', async () => {
    await act(() => store.changeLanguage('zh-Hant'));
    handlers.get_daily_hexagram_state = () => todayState({ startTime: '2024-02-10T04:00:00.000Z' });
    show();
    const title = await screen.findByRole('heading', { level: 2, name: /年 .+月 .+日 .+時$/ });
    expect(title.textContent).toMatch(/^甲辰年 /);
  });

  it('titles an unreadable draw instant with its date key outside Chinese', async () => {
    handlers.get_daily_hexagram_state = () => todayState({ startTime: 'not a time' });
    show();
    expect(await screen.findByRole('heading', { level: 2, name: localDateKey() })).toBeTruthy();
  });
});

describe('reading', () => {
  it('shows the server picture and reading, and the sign when the picture fails', async () => {
    handlers.get_hexagram_content = (args) => remoteContent(args.number as number);
    handlers.get_hexagram_image = (args) => {
      if (args.number === 1) return { dataUrl: PICTURE };
      throw 'HEXAGRAM_IMAGE_LOAD_FAILED_404';
    };
    show();
    await openLibrary();
    await screen.findByText('remote reading 1');
    const hero = document.querySelector('.yijing-hero__picture')!;
    expect(hero.querySelector('img')!.getAttribute('src')).toBe(PICTURE);
    expect(screen.getByText('Online five-layer reading')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Next/ }));
    await screen.findByText('remote reading 2');
    expect(document.querySelector('.yijing-hero__picture img')).toBeNull();
    expect(document.querySelector('.yijing-hero__symbol')!.textContent).toBe('䷁');
    expect(named('get_hexagram_image').at(-1)).toEqual({ kind: 'guaxiang', number: 2 });
  });

  it('keeps the local text and name when the server answers nothing usable', async () => {
    handlers.get_hexagram_content = () => remoteContent(1, { fallback: true, yunshi: 'fallback text' });
    show();
    await openLibrary();
    await waitFor(() => expect(named('get_hexagram_image')).toHaveLength(1));
    expect(screen.queryByText('fallback text')).toBeNull();
    expect(screen.getByText('Local seven-language text')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Qian - The Creative' })).toBeTruthy();
  });

  it('never shows the reading of a hexagram no longer on screen', async () => {
    const pending: ((value: unknown) => void)[] = [];
    handlers.get_hexagram_content = (args) =>
      args.number === 1 ? new Promise((resolve) => pending.push(() => resolve(remoteContent(1)))) : remoteContent(2);
    show();
    await openLibrary();
    await waitFor(() => expect(pending).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: /Next/ }));
    await screen.findByText('remote reading 2');
    await act(async () => pending[0]!(undefined));
    expect(screen.queryByText('remote reading 1')).toBeNull();
  });

  it('lists the plain tab only in Chinese', async () => {
    show();
    await openLibrary();
    const tabs = () => screen.getAllByRole('tab').map((tab) => tab.textContent);
    expect(tabs()).toEqual(['Fortune', 'Classic', 'Folk', 'Prognosis']);
    await act(() => store.changeLanguage('zh-Hant'));
    expect(tabs()).toEqual(['運勢', '白話', '經解', '圖解', '占斷']);
  });

  it('shows verdicts and falls back to the line text where the server has no entry', async () => {
    const yao = [1, 2, 3, 4].map((i) => aspects({ summary: `line ${i} card`, ji: '吉凶参半' }));
    handlers.get_hexagram_content = () =>
      remoteContent(1, { zhanduan: 'prognosis text', zhanduanData: { gua: aspects({ summary: 'whole card', ji: '大吉', wealth: 'rich' }), yao } });
    show();
    await openLibrary();
    await screen.findByText('remote reading 1');
    fireEvent.click(screen.getByRole('tab', { name: 'Prognosis' }));
    expect(screen.getByText('Very Auspicious').getAttribute('data-tone')).toBe('favorable');
    expect(screen.getByText('whole card')).toBeTruthy();
    expect(screen.getByText('Wealth')).toBeTruthy();

    const picker = screen.getByRole('group', { name: 'Select a line for its text and guidance' });
    fireEvent.click(within(picker).getByRole('button', { name: '2nd' }));
    expect(screen.getByText('line 2 card')).toBeTruthy();
    const verdict = screen.getByText('吉凶参半');
    expect(verdict.getAttribute('data-tone')).toBe('unfavorable');

    fireEvent.click(within(picker).getByRole('button', { name: '5th' }));
    expect(screen.queryByText(/line \d card/)).toBeNull();
    expect(screen.getByText('prognosis text')).toBeTruthy();
    // A second click on the selected line shows the whole hexagram again.
    fireEvent.click(within(picker).getByRole('button', { name: '5th' }));
    expect(screen.getByText('whole card')).toBeTruthy();
  });
});

describe('library', () => {
  it('searches by name and number and filters by upper trigram', async () => {
    show();
    await openLibrary();
    const search = screen.getByRole('searchbox');
    fireEvent.change(search, { target: { value: 'peace' } });
    const names = () => Array.from(document.querySelectorAll('.yijing-result__name')).map((n) => n.textContent);
    expect(names()).toEqual(['Tai - Peace']);
    fireEvent.change(search, { target: { value: '1' } });
    expect(screen.getByText('16 hexagrams')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Kun' }));
    expect((search as HTMLInputElement).value).toBe('');
    expect(Array.from(document.querySelectorAll<HTMLElement>('.yijing-result')).map((b) => Number(b.dataset.number))).toEqual([
      2, 7, 11, 15, 19, 24, 36, 46,
    ]);
    expect(screen.getByRole('button', { name: 'Kun' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.change(search, { target: { value: 'x' } });
    expect(screen.getByRole('button', { name: 'Kun' }).getAttribute('aria-pressed')).toBe('false');

    fireEvent.change(search, { target: { value: 'zzzz' } });
    expect(screen.getByText('No matching hexagram. Try another search.')).toBeTruthy();
  });

  it('finds 泰 in simplified Chinese and steps within 1..64', async () => {
    await act(() => store.changeLanguage('zh-Hans'));
    show();
    fireEvent.click(screen.getByRole('button', { name: '六十四卦库' }));
    fireEvent.change(await screen.findByRole('searchbox'), { target: { value: '泰' } });
    const result = screen.getByRole('button', { name: /地天泰/ });
    fireEvent.click(result);
    expect(result.getAttribute('aria-current')).toBe('true');
    expect(screen.getByRole('heading', { level: 2, name: '地天泰' })).toBeTruthy();

    const previous = screen.getByRole('button', { name: '上一卦' });
    const next = screen.getByRole('button', { name: '下一卦' });
    fireEvent.click(previous);
    expect(screen.getByRole('heading', { level: 2, name: '天泽履' })).toBeTruthy();
    for (let i = 0; i < 9; i++) fireEvent.click(previous);
    expect((previous as HTMLButtonElement).disabled).toBe(true);
    for (let i = 0; i < 63; i++) fireEvent.click(next);
    expect((next as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('heading', { level: 2, name: '火水未济' })).toBeTruthy();
  });
});
