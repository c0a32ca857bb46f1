// @vitest-environment jsdom
// The account workspace's birthplace: the button opens the region picker on
// the profile's place, and the chosen place is saved with the profile.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { setCommandAdapter } from '../base/commands';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { AccountWorkspace } from './AccountWorkspace';
import { PROFILE } from './fixtures';

const TREE = readFileSync(join(process.cwd(), 'public/china-regions.json'), 'utf8');
const RUNTIME = { apiOrigin: 'https://api.example.test', distributionChannel: 'direct', name: 'Kestrane', platform: 'linux', version: '1.0.1' };

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(async () => {
  vi.stubGlobal('fetch', async (url: string) =>
    url === '/china-regions.json' ? new Response(TREE, { status: 200 }) : new Response('', { status: 404 }),
  );
  calls = [];
  handlers = {
    get_account_profile: () => PROFILE,
    load_account_avatar: () => ({ dataUrl: 'data:image/png;base64,AAAA' }),
    update_account_profile: (args) => ({ ...PROFILE, ...(args.input as object) }),
  };
  installFakeHost(() => handlers, () => calls);
  await act(async () => store.changeLanguage('en'));
});

afterEach(() => {
  cleanup();
  setCommandAdapter(null);
  vi.unstubAllGlobals();
});

it('opens the picker on the profile place and saves the chosen district with the profile', async () => {
  render(
    <I18nextProvider i18n={store}>
      <TestSession hasSession>
        <AccountWorkspace
          initialView="overview"
          initialFeedbackId={null}
          runtime={RUNTIME}
          onAccountChanged={() => undefined}
          onNotify={() => undefined}
          onSignOut={() => undefined}
        />
      </TestSession>
    </I18nextProvider>,
  );
  const open = (await screen.findByRole('button', { name: 'Select Birthplace' })) as HTMLButtonElement;
  expect(open.disabled).toBe(false);
  fireEvent.click(open);

  // The profile's place (浙江省, 杭州市, 西湖区) is preselected.
  const dialog = await screen.findByRole('dialog', { name: 'Choose birthplace' });
  const district = (await screen.findByRole('combobox', { name: 'District' })) as HTMLSelectElement;
  expect(district.value).toBe('西湖区');
  fireEvent.change(screen.getByRole('combobox', { name: 'Province' }), { target: { value: '北京市' } });
  fireEvent.change(screen.getByRole('combobox', { name: 'District' }), { target: { value: '朝阳区' } });
  fireEvent.click(screen.getByRole('button', { name: 'Use this location' }));
  expect(dialog.isConnected).toBe(false);

  fireEvent.click(screen.getByRole('button', { name: 'Save profile' }));
  await vi.waitFor(() => expect(callsNamed(calls, 'update_account_profile')).toHaveLength(1));
  expect(callsNamed(calls, 'update_account_profile')[0]!.input).toMatchObject({
    province: '北京市',
    city: '北京城区',
    district: '朝阳区',
    country: '',
    birthTimezone: 'Asia/Shanghai',
    latitude: 39.921489,
    longitude: 116.486409,
  });
});
