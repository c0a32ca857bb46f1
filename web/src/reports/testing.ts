// Test support for the chart report panels: the set-up every panel test
// repeats (the texts in English, a fake desktop host recording its commands,
// the host callbacks and the session's steps counted, and the print view and
// timers put back after each test), and the shared fixtures.
import { act, cleanup } from '@testing-library/react';
import { createElement, type ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { setCommandAdapter } from '../base/commands';
import { installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';

export { chartRecord, reportEntry } from './testFixtures';

export interface ReportPanelHarness {
  /** The text tables, in English at the start of each test. */
  readonly store: I18nStore;
  /** Every command the panel sent, in order. */
  readonly calls: CommandCall[];
  /** The fake host's answers, by command; a test may replace any of them. */
  readonly handlers: Record<string, CommandHandler>;
  /** What the panel asked its host to show as a toast. */
  readonly toasts: string[];
  /** How often the panel asked for sign-in, and ended an expired session. */
  authAsks: number;
  expiries: number;
  /** The panel's host callbacks, counting into the fields above. */
  readonly host: {
    onNotify: (text: string) => void;
  };
  /** `children` in English, inside a session whose steps count into `authAsks` and `expiries`. */
  framed(children: ReactNode, hasSession?: boolean): ReactNode;
  /** Puts the fake host back after a test took it away. */
  installHost(): void;
}

export interface ReportPanelHarnessOptions {
  /** Which timers are faked, and from when. */
  timers: Parameters<typeof vi.useFakeTimers>[0];
  /** The host's answers at the start of each test. */
  handlers: () => Record<string, CommandHandler>;
}

/** Registers the per-test set-up and clean-up of a panel test file. */
export function reportPanelHarness(options: ReportPanelHarnessOptions): ReportPanelHarness {
  let store: I18nStore | undefined;
  const countAuthAsk = () => {
    harness.authAsks += 1;
  };
  const countExpiry = () => {
    harness.expiries += 1;
  };
  const harness: ReportPanelHarness = {
    get store() {
      if (store === undefined) throw new Error('the text tables are set up before the tests');
      return store;
    },
    calls: [],
    handlers: {},
    toasts: [],
    authAsks: 0,
    expiries: 0,
    host: {
      onNotify: (text) => harness.toasts.push(text),
    },
    framed: (children, hasSession = true) =>
      createElement(
        I18nextProvider,
        { i18n: harness.store as never },
        createElement(TestSession, { hasSession, expireSession: countExpiry, requireSignIn: countAuthAsk }, children),
      ),
    installHost: () => installFakeHost(() => harness.handlers, () => harness.calls),
  };

  beforeAll(() => {
    store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  });

  beforeEach(async () => {
    vi.useFakeTimers(options.timers);
    vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
    vi.stubGlobal('cancelAnimationFrame', (id: ReturnType<typeof setTimeout>) => clearTimeout(id));
    harness.calls.length = 0;
    harness.toasts.length = 0;
    harness.authAsks = 0;
    harness.expiries = 0;
    for (const name of Object.keys(harness.handlers)) delete harness.handlers[name];
    Object.assign(harness.handlers, options.handlers());
    harness.installHost();
    await act(async () => harness.store.changeLanguage('en'));
  });

  afterEach(() => {
    cleanup();
    setCommandAdapter(null);
    vi.useRealTimers();
    vi.unstubAllGlobals();
    document.body.removeAttribute('data-print-view');
  });

  return harness;
}
