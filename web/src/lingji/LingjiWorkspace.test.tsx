// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type CommandCall } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { toBaziChartRecord } from '../base/records/chartRecord';
import { TestSession } from '../base/session/testing';
import type { LingjiWorkspaceProps } from '../base/workspaceProps';
import { LingjiWorkspace } from './LingjiWorkspace';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
afterEach(cleanup);

const t = (key: string, options?: Record<string, unknown>) => store.t(key, options);
const record = toBaziChartRecord({
  id: 'r1',
  name: 'Lin',
  gender: 'male',
  birthTime: '1990-05-06T00:30:00.000Z',
  birthTimezone: 'Asia/Shanghai',
  bazi: '庚午 辛巳 庚辰 庚辰',
  serverId: 12,
});

function show({ hasSession = false, ...over }: Partial<LingjiWorkspaceProps> & { hasSession?: boolean } = {}) {
  const session = { hasSession, requireSignIn: vi.fn(), expireSession: vi.fn() };
  const props: LingjiWorkspaceProps = {
    onNotify: vi.fn(),
    onOpenBaziReport: vi.fn(),
    onOpenNavigation: vi.fn(),
    records: [],
    recordSource: 'empty',
    selectedRecord: null,
    ...over,
  };
  const view = render(
    <I18nextProvider i18n={store}>
      <TestSession {...session}>
        <LingjiWorkspace {...props} />
      </TestSession>
    </I18nextProvider>,
  );
  return { props, session, container: view.container };
}

const card = (container: HTMLElement, id: string) => container.querySelector<HTMLElement>(`[data-tool-id="${id}"]`)!;

describe('the catalogue', () => {
  it('lists seventeen tools, filters by intent and searches in the window’s language', () => {
    const { container } = show();
    expect(container.querySelectorAll('.lingji-card')).toHaveLength(17);
    fireEvent.click(screen.getByRole('button', { name: new RegExp(t('find:categories.loveCareer')) }));
    expect([...container.querySelectorAll('.lingji-card')].map((c) => c.getAttribute('data-tool-id'))).toEqual(['taohua', 'hehun', 'hehuo']);
    expect(screen.getByText(t('lingji.resultCount', { count: 3 }))).toBeTruthy();
    fireEvent.change(screen.getByLabelText(t('lingji.search')), { target: { value: 'nothing like this' } });
    expect(screen.getByText(t('lingji.noResults'))).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: t('lingji.clearSearch') }));
    expect(container.querySelectorAll('.lingji-card')).toHaveLength(17);
  });

  it('asks a signed-out user to sign in for a locked tool and opens the almanac without one', () => {
    const { container, props, session } = show();
    expect(card(container, 'hehun').querySelector('[data-status]')?.getAttribute('data-status')).toBe('locked');
    fireEvent.click(card(container, 'hehun'));
    expect(session.requireSignIn).toHaveBeenCalled();
    fireEvent.click(card(container, 'zeji'));
    expect(props.onOpenNavigation).toHaveBeenCalledWith('calendar');
  });

  it('needs a chart record for the record tools and hands a report entry to the bazi panel', () => {
    const bare = show({ hasSession: true });
    fireEvent.click(card(bare.container, 'qiming'));
    expect(bare.props.onNotify).toHaveBeenCalledWith(t('record.createFirstDescription'));
    cleanup();
    const { container, props } = show({ hasSession: true, records: [record], recordSource: 'server', selectedRecord: record });
    fireEvent.click(card(container, 'dayun'));
    expect(props.onOpenBaziReport).toHaveBeenCalledWith('dayun_analysis');
  });

  it('opens a tool and comes back to the same intent and search', async () => {
    const calls: CommandCall[] = [];
    installFakeHost(
      () => ({ list_hehun_records: () => ({ items: [], hasMore: false, lastId: null, limit: 30, total: 0 }) }),
      () => calls,
    );
    const { container } = show({ hasSession: true, records: [record], recordSource: 'server', selectedRecord: record });
    fireEvent.click(screen.getByRole('button', { name: new RegExp(t('find:categories.loveCareer')) }));
    fireEvent.change(screen.getByLabelText(t('lingji.search')), { target: { value: 'a' } });
    await act(async () => fireEvent.click(card(container, 'hehun')));
    expect(container.querySelector('[data-tool="hehun"]')).not.toBeNull();
    expect(calls.map(([name]) => name)).toContain('list_hehun_records');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: t('lingji.backToCatalog') })));
    expect((screen.getByLabelText(t('lingji.search')) as HTMLInputElement).value).toBe('a');
    const rail = screen.getByRole('navigation', { name: t('lingji.intentNavigation') });
    expect(within(rail).getByRole('button', { current: 'page' }).textContent).toContain(t('find:categories.loveCareer'));
  });
});
