// @vitest-environment jsdom
import { act, waitFor } from '@testing-library/react';
import { hydrateRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter } from '../../base/commands';
import { installFakeHost, type CommandCall } from '../../base/commands/testing';
import { UI_LANGUAGES, initI18n } from '../../base/i18n';
import { FrontEnd } from '../FrontEnd';
import { renderFirstScreen } from './render';
import { FIRST_SCREEN_ATTRIBUTE, keepFirstScreenClicks, takeFirstScreenClick } from './shared';

let mounted: Root | undefined;
afterEach(() => {
  act(() => mounted?.unmount());
  mounted = undefined;
  setCommandAdapter(null);
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

const PLATFORMS = [
  ['a Linux host', true, 'Linux x86_64'],
  ['another host', false, 'Win32'],
] as const;
const CASES = UI_LANGUAGES.flatMap((language) => PLATFORMS.map(([host, linux, platform]) => [language, host, linux, platform] as const));

// The build draws each language's first screen with the server renderer; the
// window's front end must take it over as it stands. A different text makes
// React throw the screen away and build it again (the start-up time the first
// screen exists to save); a different attribute is worse, since hydration
// keeps the screen's (a tooltip naming the wrong shortcut key). React reports
// the first through onRecoverableError and, in this development build, the
// second on the console.
describe('the first screen', () => {
  it.each(CASES)('is taken over by the front end in %s on %s as it stands', async (language, _host, linux, platform) => {
    const calls: CommandCall[] = [];
    // The start-up commands stay unanswered: the first render comes before any answer.
    installFakeHost(() => new Proxy({}, { get: () => () => new Promise(() => undefined) }), () => calls);
    const markup = renderFirstScreen(language, linux);
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform);
    const consoleErrors = vi.spyOn(console, 'error');

    const root = document.createElement('div');
    root.id = 'root';
    document.body.append(root);
    root.innerHTML = markup;
    root.setAttribute(FIRST_SCREEN_ATTRIBUTE, language);
    const rail = root.querySelector('.navigation-rail');
    const status = root.querySelector('footer');
    expect(rail).not.toBeNull();
    expect(root.querySelector('.rail-button')?.getAttribute('title')).toContain(linux ? 'Ctrl+1' : '⌘1');

    const differences: unknown[] = [];
    const texts = initI18n({ language, storage: undefined, navigator: undefined });
    await act(async () => {
      mounted = hydrateRoot(root, <FrontEnd texts={texts} />, { onRecoverableError: (error) => differences.push(error) });
    });

    expect(differences).toEqual([]);
    expect(consoleErrors).not.toHaveBeenCalled();
    expect(root.querySelector('.navigation-rail')).toBe(rail);
    expect(root.querySelector('footer')).toBe(status);
    expect(root.hasAttribute(FIRST_SCREEN_ATTRIBUTE)).toBe(false);
  });

  it('makes a click on the rail before the take-over again once the front end answers', async () => {
    installFakeHost(() => new Proxy({}, { get: () => () => new Promise(() => undefined) }), () => []);
    const root = document.createElement('div');
    root.id = 'root';
    document.body.append(root);
    root.innerHTML = renderFirstScreen('en', true);
    root.setAttribute(FIRST_SCREEN_ATTRIBUTE, 'en');
    keepFirstScreenClicks(root);
    const calendar = root.querySelector<HTMLElement>('.rail-button[data-target=calendar]')!;
    calendar.click();
    expect(calendar.classList.contains('active')).toBe(false);

    takeFirstScreenClick();
    const texts = initI18n({ language: 'en', storage: undefined, navigator: undefined });
    await act(async () => {
      mounted = hydrateRoot(root, <FrontEnd texts={texts} />);
    });
    await waitFor(() => expect(root.querySelector('.rail-button[data-target=calendar]')?.classList.contains('active')).toBe(true));
    expect(root.querySelector('.rail-button[data-target=calendar]')).toBe(calendar);
  });
});
