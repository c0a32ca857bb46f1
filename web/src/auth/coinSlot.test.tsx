// @vitest-environment jsdom
// The coin grid as the account workspace hosts it: the stored coin is shown
// pressed, and a press stores the new one.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { AccountWorkspace } from './AccountWorkspace';
import { PROFILE } from './fixtures';
import { DEFAULT_DESKTOP_PREFERENCES, setCommandAdapter } from '../base/commands';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
let notices: string[];

const RUNTIME = { apiOrigin: 'https://api.example.test', distributionChannel: 'direct', name: 'Kestrane', platform: 'linux', version: '1.0.1' };

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(async () => {
  calls = [];
  notices = [];
  handlers = {
    get_account_profile: () => PROFILE,
    get_desktop_preferences: () => ({ ...DEFAULT_DESKTOP_PREFERENCES, coinCode: 'USD' }),
    set_desktop_coin_code: (args) => ({ ...DEFAULT_DESKTOP_PREFERENCES, coinCode: args.coinCode }),
  };
  installFakeHost(() => handlers, () => calls);
  await act(async () => store.changeLanguage('en'));
});

afterEach(() => {
  cleanup();
  setCommandAdapter(null);
});

async function openPreferences() {
  render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession>
        <AccountWorkspace
          initialView="overview"
          initialFeedbackId={null}
          runtime={RUNTIME}
          onAccountChanged={() => undefined}
          onNotify={(text) => notices.push(text)}
          onSignOut={() => undefined}
        />
      </TestSession>
    </I18nextProvider>,
  );
  const navigation = await screen.findByRole('navigation');
  fireEvent.click(within(navigation).getByRole('button', { name: 'Preferences' }));
  return screen.findByRole('group', { name: 'Coin Appearance' });
}

const coin = (name: RegExp) => screen.getByRole('button', { name }) as HTMLButtonElement;
const pressedNames = (grid: HTMLElement) =>
  within(grid)
    .getAllByRole('button')
    .filter((button) => button.getAttribute('aria-pressed') === 'true')
    .map((button) => button.querySelector('.coin-picker-code')?.textContent);

describe('coin grid in the account workspace', () => {
  it('shows the stored coin pressed', async () => {
    const grid = await openPreferences();
    await waitFor(() => expect(pressedNames(grid)).toEqual(['USD']));
    expect(within(grid).getAllByRole('button')).toHaveLength(12);
  });

  it('stores a pressed coin, every coin disabled until the answer comes', async () => {
    let answer: (value: unknown) => void = () => undefined;
    handlers.set_desktop_coin_code = () => new Promise((resolve) => (answer = resolve));
    const grid = await openPreferences();
    await waitFor(() => expect(pressedNames(grid)).toEqual(['USD']));

    fireEvent.click(coin(/Euro/));
    await waitFor(() => expect(coin(/Euro/).disabled).toBe(true));
    expect(within(grid).getAllByRole('button').every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
    expect(callsNamed(calls, 'set_desktop_coin_code')).toEqual([{ coinCode: 'EUR' }]);

    await act(async () => answer({ ...DEFAULT_DESKTOP_PREFERENCES, coinCode: 'EUR' }));
    await waitFor(() => expect(pressedNames(grid)).toEqual(['EUR']));
    expect(coin(/Euro/).disabled).toBe(false);
    expect(notices).toEqual(['Desktop preference saved.']);
  });

  it('keeps the stored coin when the store fails', async () => {
    handlers.set_desktop_coin_code = () => {
      throw 'PREFERENCES_WRITE_FAILED';
    };
    const grid = await openPreferences();
    await waitFor(() => expect(pressedNames(grid)).toEqual(['USD']));
    fireEvent.click(coin(/Euro/));
    await waitFor(() => expect(notices).toHaveLength(1));
    expect(pressedNames(grid)).toEqual(['USD']);
  });
});
