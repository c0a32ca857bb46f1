// @vitest-environment jsdom
import { act } from '@testing-library/react';
import { hydrateRoot, type Root } from 'react-dom/client';
import { renderToString } from 'react-dom/server';
import { afterEach, describe, expect, it } from 'vitest';
import { setCommandAdapter } from '../../base/commands';
import { installFakeHost, type CommandCall } from '../../base/commands/testing';
import { UI_LANGUAGES, initI18n } from '../../base/i18n';
import { FrontEnd } from '../FrontEnd';
import { FIRST_SCREEN_ATTRIBUTE } from './shared';

let mounted: Root | undefined;
afterEach(() => {
  act(() => mounted?.unmount());
  mounted = undefined;
  setCommandAdapter(null);
  document.body.replaceChildren();
});

// The build draws each language's first screen with the server renderer; the
// window's front end must take it over as it stands. A difference between the
// two (a text, an attribute, an element the first render adds) would make
// React throw the screen away and build it again: no error, only the start-up
// time the first screen exists to save.
describe('the first screen', () => {
  it.each(UI_LANGUAGES)('is taken over by the front end in %s without being drawn again', async (language) => {
    const calls: CommandCall[] = [];
    // The start-up commands stay unanswered: the first render comes before any answer.
    installFakeHost(() => new Proxy({}, { get: () => () => new Promise(() => undefined) }), () => calls);

    const markup = renderToString(<FrontEnd texts={initI18n({ language, storage: undefined, navigator: undefined, document: undefined })} />);
    const root = document.createElement('div');
    root.id = 'root';
    document.body.append(root);
    root.innerHTML = markup;
    root.setAttribute(FIRST_SCREEN_ATTRIBUTE, language);
    const rail = root.querySelector('.navigation-rail');
    const status = root.querySelector('.status-bar, footer');
    expect(rail).not.toBeNull();

    const differences: unknown[] = [];
    const texts = initI18n({ language, storage: undefined, navigator: undefined });
    await act(async () => {
      mounted = hydrateRoot(root, <FrontEnd texts={texts} />, { onRecoverableError: (error) => differences.push(error) });
    });

    expect(differences).toEqual([]);
    expect(root.querySelector('.navigation-rail')).toBe(rail);
    expect(root.querySelector('.status-bar, footer')).toBe(status);
    expect(root.hasAttribute(FIRST_SCREEN_ATTRIBUTE)).toBe(false);
  });
});
