// Test support for the divination tools: the interface in English, a
// stand-in desktop host that records every command and answers from a table,
// and a tool rendered inside a session with recorded steps. `store`, `calls`, `handlers`
// and `notices` are live bindings, set afresh before each test.
import { act, cleanup, render } from '@testing-library/react';
import type { ComponentType } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterAll, afterEach, beforeAll, beforeEach, vi, type Mock } from 'vitest';
import { setCommandAdapter } from '../../base/commands';
import { installFakeHost, type CommandCall, type CommandHandler } from '../../base/commands/testing';
import { initI18n, type I18nStore } from '../../base/i18n';
import { TestSession } from '../../base/session/testing';

export let store: I18nStore;
/** Every command the tool sent in this test, in order. */
export let calls: CommandCall[];
/** The host's answers by command name; a command without one fails as an unknown name. */
export let handlers: Record<string, CommandHandler>;
/** Every notice the tool gave in this test, in order. */
export let notices: string[];

export interface ToolTestSetup {
  /** The host's answers at the start of each test (none when not given). */
  handlers?: () => Record<string, CommandHandler>;
  /** More to undo after each test, once the tool is gone. */
  afterEach?: () => void;
}

/** Registers the set-up of a tool's test file; call once at its top level. */
export function setUpToolTests(setup: ToolTestSetup = {}): void {
  beforeAll(() => {
    store = initI18n({ storage: undefined, navigator: { language: 'en' } });
    installFakeHost(
      () => handlers,
      () => calls,
    );
  });
  afterAll(() => setCommandAdapter(null));
  beforeEach(async () => {
    await store.changeLanguage('en');
    calls = [];
    notices = [];
    handlers = setup.handlers?.() ?? {};
  });
  afterEach(() => {
    cleanup();
    setup.afterEach?.();
  });
}

/** Replaces the host's answers for the rest of the test. */
export function setHandlers(next: Record<string, CommandHandler>): void {
  handlers = next;
}

export interface RenderedTool {
  container: HTMLElement;
  requireSignIn: Mock<() => void>;
  expireSession: Mock<() => void>;
}

interface ToolProps {
  onNotify: (text: string) => void;
}

/** Renders a tool whose notices go to `notices`, signed in or not; yields the session's steps and its container. */
export function renderTool(Tool: ComponentType<ToolProps>, hasSession: boolean): RenderedTool {
  const steps = { requireSignIn: vi.fn<() => void>(), expireSession: vi.fn<() => void>() };
  const { container } = render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession={hasSession} {...steps}>
        <Tool onNotify={(text) => notices.push(text)} />
      </TestSession>
    </I18nextProvider>,
  );
  return { ...steps, container };
}

/** Lets the answers the host has already given reach the tool. */
export async function settle(): Promise<void> {
  await act(async () => {
    await Promise.resolve();
    await Promise.resolve();
  });
}

