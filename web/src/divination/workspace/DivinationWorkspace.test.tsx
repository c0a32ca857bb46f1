// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_DESKTOP_PREFERENCES, setCommandAdapter } from '../../base/commands';
import { deferred, installFakeHost, type CommandCall, type CommandHandler } from '../../base/commands/testing';
import { initI18n, type I18nStore } from '../../base/i18n';
import { TestSession } from '../../base/session/testing';
import { DivinationWorkspace } from './DivinationWorkspace';

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;

const stored = (divinationTool: string) => ({ ...DEFAULT_DESKTOP_PREFERENCES, divinationTool });
const FAILED = 'Could not remember the last divination tool.';

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterAll(() => setCommandAdapter(null));
beforeEach(async () => {
  await store.changeLanguage('en');
  calls = [];
  handlers = {
    get_desktop_preferences: () => stored('yijing'),
    set_desktop_divination_tool: (args) => stored(String(args.divinationTool)),
    get_daily_hexagram_state: () => null,
    save_daily_hexagram_state: (args) => args.input,
  };
  installFakeHost(
    () => handlers,
    () => calls,
  );
});
afterEach(cleanup);

function show() {
  const onNotify = vi.fn();
  const view = render(
    <I18nextProvider i18n={store}>
      <TestSession>
        <DivinationWorkspace onNotify={onNotify} />
      </TestSession>
    </I18nextProvider>,
  );
  return { onNotify, view };
}

const ribbon = () => screen.getByRole('navigation', { name: 'Choose a divination tool' });
const currentTool = () => document.querySelector('.workshop-ribbon')!.querySelector('[aria-current="page"]')?.getAttribute('data-tool') ?? null;
const activeArea = () => document.querySelector<HTMLElement>('.workshop-active-tool')!;
const choose = (title: string) => fireEvent.click(screen.getByRole('button', { name: new RegExp(`^${title}`) }));
const named = (name: string) => calls.filter(([n]) => n === name).map(([, args]) => args);

describe('DivinationWorkspace', () => {
  it('draws the heading and the five tools in ribbon order', async () => {
    show();
    expect(screen.getByRole('heading', { name: 'Divination workspace' })).toBeTruthy();
    const tools = [...ribbon().querySelectorAll('button')].map((b) => b.getAttribute('data-tool'));
    expect(tools).toEqual(['yijing', 'xiaoliuren', 'liuyao', 'meihua', 'qimen']);
    await waitFor(() => expect(named('get_desktop_preferences')).toHaveLength(1));
  });

  it('opens on the daily hexagram and switches to the stored tool when the preferences arrive', async () => {
    const answer = deferred<unknown>();
    handlers.get_desktop_preferences = () => answer.promise;
    show();
    expect(currentTool()).toBe('yijing');
    expect(document.querySelector('.yijing-workspace')).not.toBeNull();
    await act(async () => answer.resolve(stored('qimen')));
    expect(currentTool()).toBe('qimen');
    expect(activeArea().dataset.tool).toBe('qimen');
    expect(activeArea().style.getPropertyValue('--tool-accent')).toBe('#4859a8');
    expect(document.querySelector('.yijing-workspace')).toBeNull();
  });

  it('keeps a tool chosen before the preferences arrive', async () => {
    const answer = deferred<unknown>();
    handlers.get_desktop_preferences = () => answer.promise;
    show();
    choose('Meihua Yishu');
    expect(currentTool()).toBe('meihua');
    await act(async () => answer.resolve(stored('liuyao')));
    expect(currentTool()).toBe('meihua');
    expect(named('set_desktop_divination_tool')).toEqual([{ divinationTool: 'meihua' }]);
  });

  it('keeps the chosen tool on screen when it cannot be stored, and says so', async () => {
    handlers.set_desktop_divination_tool = () => {
      throw 'PREFERENCES_WRITE_FAILED';
    };
    const { onNotify } = show();
    await waitFor(() => expect(named('get_desktop_preferences')).toHaveLength(1));
    choose('Liuyao');
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith(`${FAILED} (the file could not be written on this computer)`));
    expect(currentTool()).toBe('liuyao');
  });

  it('stays on the daily hexagram when the preferences cannot be read, and says so', async () => {
    handlers.get_desktop_preferences = () => {
      throw 'PREFERENCES_READ_FAILED';
    };
    const { onNotify } = show();
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith(`${FAILED} (the file on this computer could not be read)`));
    expect(currentTool()).toBe('yijing');
  });

  it('shows the first tool, in its accent, for a stored id that names no tool', async () => {
    handlers.get_desktop_preferences = () => stored('compass');
    show();
    await waitFor(() => expect(named('get_desktop_preferences')).toHaveLength(1));
    await act(async () => {});
    expect(currentTool()).toBe('yijing');
    expect(activeArea().style.getPropertyValue('--tool-accent')).toBe('#a54531');
    expect(document.querySelector('.yijing-workspace')).not.toBeNull();
  });

  it('drops an answer that arrives after the workspace is gone', async () => {
    const answer = deferred<unknown>();
    handlers.get_desktop_preferences = () => answer.promise;
    const { onNotify, view } = show();
    view.unmount();
    await act(async () => answer.reject('PREFERENCES_READ_FAILED'));
    expect(onNotify).not.toHaveBeenCalled();
  });

  it('reads the preferences again when the language changes, unless a tool was chosen', async () => {
    show();
    await waitFor(() => expect(named('get_desktop_preferences')).toHaveLength(1));
    handlers.get_desktop_preferences = () => stored('xiaoliuren');
    await act(async () => {
      await store.changeLanguage('ja');
    });
    await waitFor(() => expect(currentTool()).toBe('xiaoliuren'));
    fireEvent.click(document.querySelector('.workshop-ribbon [data-tool="meihua"]')!);
    handlers.get_desktop_preferences = () => stored('qimen');
    await act(async () => {
      await store.changeLanguage('en');
    });
    await waitFor(() => expect(named('get_desktop_preferences')).toHaveLength(3));
    expect(currentTool()).toBe('meihua');
  });

  it('starts a tool afresh when it is chosen again', async () => {
    show();
    await waitFor(() => expect(named('get_desktop_preferences')).toHaveLength(1));
    fireEvent.click(await screen.findByRole('button', { name: '64-hexagram library' }));
    await screen.findByRole('heading', { name: 'The 64 hexagrams' });
    choose('Qi Men Dun Jia');
    expect(screen.queryByRole('heading', { name: 'The 64 hexagrams' })).toBeNull();
    choose('Daily hexagram');
    expect(screen.queryByRole('heading', { name: 'The 64 hexagrams' })).toBeNull();
    expect(document.querySelector('.yijing-workspace')).not.toBeNull();
  });
});
