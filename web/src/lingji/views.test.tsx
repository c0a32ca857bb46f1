// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { callsNamed, installFakeHost, type CommandCall } from '../base/commands/testing';
import { answerConfirms, stopAnsweringConfirms } from '../base/dialogs/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { toBaziChartRecord, type ChartRecord } from '../base/records/chartRecord';
import { eightCharAt } from '../engine/calendar';
import { BiometricView } from './biometric/BiometricView';
import { BoneWeightTool } from './chenggu/BoneWeightTool';
import { HaomaView } from './haoma/HaomaView';
import { CompatibilityView } from './hehun/CompatibilityView';
import { PartnershipView } from './hehuo/PartnershipView';
import { KlineView } from './kline/KlineView';
import { NamingView } from './qiming/NamingView';
import { RomanceView } from './taohua/RomanceView';
import { NamingTagEditor } from './qiming/NamingParts';
import type { RecordToolViewProps } from './viewProps';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
let calls: CommandCall[];
beforeEach(() => {
  calls = [];
  const empty = () => ({ items: [], hasMore: false, lastId: null, limit: 30, total: 0 });
  installFakeHost(
    () => ({
      list_hehun_records: empty,
      list_hehuo_records: empty,
      list_taohua_records: empty,
      list_kline_records: empty,
      list_haoma_records: empty,
      list_qiming_records: empty,
      list_biometric_records: empty,
      save_hehun_record: (args) => ({
        id: 5,
        status: 0,
        createdAt: '2026-03-01T00:00:00Z',
        matchType: 'archive',
        ...(args.input as object),
      }),
    }),
    () => calls,
  );
});
afterEach(cleanup);
const t = (key: string, options?: Record<string, unknown>) => store.t(key, options);

function person(id: string, wall: string, name: string): ChartRecord {
  const e = eightCharAt(wall, false)!;
  return toBaziChartRecord({
    id,
    name,
    gender: 'male',
    birthTime: new Date(`${wall}:00+08:00`).toISOString(),
    birthTimezone: 'Asia/Shanghai',
    bazi: `${e.getYear()} ${e.getMonth()} ${e.getDay()} ${e.getTime()}`,
    serverId: Number(id),
  });
}
const records = [person('1', '1990-05-06T08:30', 'Ann'), person('2', '1992-11-20T21:10', 'Bo'), person('3', '1985-08-15T14:00', 'Cy')];

async function show(View: (p: RecordToolViewProps) => React.ReactNode) {
  const props: RecordToolViewProps = {
    onBack: vi.fn(),
    onNotify: vi.fn(),
    records,
    recordSource: 'server',
    selectedRecord: records[0]!,
  };
  let hasSession = true;
  const draw = (p: RecordToolViewProps) => (
    <I18nextProvider i18n={store}>
      <TestSession hasSession={hasSession}>
        <View {...p} />
      </TestSession>
    </I18nextProvider>
  );
  const view = render(draw(props));
  await act(async () => {});
  const redraw = async ({ hasSession: signedIn, ...changes }: Partial<RecordToolViewProps> & { hasSession?: boolean }) => {
    if (signedIn !== undefined) hasSession = signedIn;
    Object.assign(props, changes);
    view.rerender(draw({ ...props }));
    await act(async () => {});
  };
  return { props, container: view.container, redraw };
}

type View = (p: RecordToolViewProps) => React.ReactNode;
const byLabel = (key: string) => () => screen.getByLabelText<HTMLSelectElement>(t(key));
const cardName = (c: HTMLElement) => c.querySelector('.lingji-profile-card strong')?.textContent ?? null;
const unknownHour = (r: ChartRecord): ChartRecord => ({ ...r, isUnknownTime: true });

// Each record picker: how to find it and the record it shows, what it holds when
// the user has not chosen, and how a listed record stops being one it can use.
const PICKERS: [string, View, (c: HTMLElement) => HTMLSelectElement, (c: HTMLElement) => string | null, string, ((r: ChartRecord) => ChartRecord) | null][] = [
  ['peach blossom', RomanceView, byLabel('taohua:selectProfile'), cardName, '1', unknownHour],
  ['life k-line', KlineView, byLabel('kline:profile.selectProfile'), cardName, '1', unknownHour],
  ['lucky number', HaomaView, byLabel('haoma:profile'), cardName, '1', unknownHour],
  ['naming', NamingView, byLabel('qiming:selectProfile'), cardName, '1', null],
  ['bone weight', BoneWeightTool, byLabel('chenggu:selectArchive'), (c) => c.querySelector('.chenggu-record strong')?.textContent ?? null, '1', null],
  ['palm reading', (p) => <BiometricView {...p} module="palmistry" />, (c) => c.querySelector<HTMLSelectElement>('.biometric-profile-select')!, cardName, '', (r) => ({ ...r, serverId: null })],
  [
    'partnership (second slot)',
    PartnershipView,
    (c) => c.querySelectorAll<HTMLSelectElement>('.lingji-team-card select')[1]!,
    (c) => {
      const card = c.querySelectorAll('.lingji-team-card')[1]!;
      return card.hasAttribute('data-ready') ? card.querySelector('header strong')!.textContent : null;
    },
    '',
    unknownHour,
  ],
];

describe('a record picker', () => {
  it.each(PICKERS)('of the %s tool keeps a chosen record through redraws of the list until it is known to be gone', async (_, View, picker, shown, fallback, unusable) => {
    const { container, redraw } = await show(View);
    const choose = (id: string) => fireEvent.change(picker(container), { target: { value: id } });
    choose('3');
    expect(shown(container)).toBe('Cy');

    // A reload after a save answers a first page without Cy: the choice stands and is still listed.
    await redraw({ recordSource: 'loading' });
    await redraw({ recordSource: 'server', records: [person('4', '1999-01-02T03:04', 'Dee'), records[0]!, records[1]!] });
    expect(picker(container).value).toBe('3');
    expect(shown(container)).toBe('Cy');

    // Listed again, the choice takes the record as it is now; listed but unusable, it is gone.
    const renamed = { ...records[2]!, name: 'Cyrus' };
    await redraw({ records: [records[0]!, records[1]!, renamed] });
    expect(shown(container)).toBe('Cyrus');
    if (unusable !== null) {
      await redraw({ records: [records[0]!, records[1]!, unusable(renamed)] });
      expect(picker(container).value).toBe(fallback);
    }

    // A signed-out list takes the choice with it.
    choose('2');
    expect(shown(container)).toBe('Bo');
    await redraw({ hasSession: false, recordSource: 'empty', records: [] });
    await redraw({ hasSession: true, recordSource: 'server', records });
    expect(picker(container).value).toBe(fallback);
  });

  it.each([
    ['marriage-match', CompatibilityView, '.lingji-pair select', 'lingji.compatibility.newReading'],
    ['partnership', PartnershipView, '.lingji-team-card select', 'lingji.partnership.newTeam'],
  ] as const)('of the %s tool keeps "not selected" in the first place once the user chose it', async (_, View, css, newReading) => {
    const { container, redraw } = await show(View);
    const first = () => container.querySelector<HTMLSelectElement>(css)!;
    fireEvent.change(first(), { target: { value: '' } });
    await redraw({ records: [...records] });
    expect(first().value).toBe('');
    fireEvent.click(screen.getByRole('button', { name: new RegExp(t(newReading)) }));
    expect(first().value).toBe('1');
  });
});

describe('the marriage-match view', () => {
  it('shows the same-person line for one record on both sides and saves a valid pair once', async () => {
    const { container } = await show(CompatibilityView);
    const [first, second] = [...container.querySelectorAll('.lingji-pair select')];
    expect((first as HTMLSelectElement).value).toBe('1');
    fireEvent.change(second!, { target: { value: '1' } });
    expect(screen.getByText(t('lingji.compatibility.sameProfile'))).toBeTruthy();
    const save = screen.getByRole('button', { name: t('hehun:save') }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.change(second!, { target: { value: '2' } });
    expect(screen.getByText(t('lingji.compatibility.pairReady'))).toBeTruthy();
    await act(async () => fireEvent.click(save));
    expect(callsNamed(calls, 'save_hehun_record')).toHaveLength(1);
    expect(container.querySelector('.lingji-result')?.getAttribute('data-status')).toBe('saved');
  });

  it('keeps a chosen person through redraws of the record list until the record is known to be gone', async () => {
    const { container, redraw } = await show(CompatibilityView);
    const selects = () => [...container.querySelectorAll<HTMLSelectElement>('.lingji-pair select')];
    const shown = () => [...container.querySelectorAll('.lingji-pair .lingji-person header strong')].map((e) => e.textContent);
    fireEvent.change(selects()[1]!, { target: { value: '3' } });
    expect(shown()).toEqual(['Ann', 'Cy']);

    // A reload after a save, answering a first page without Cy: the choice stands and is still listed.
    const saved = person('4', '1999-01-02T03:04', 'Dee');
    await redraw({ recordSource: 'loading' });
    await redraw({ recordSource: 'server', records: [saved, records[0]!, records[1]!] });
    expect(selects().map((s) => s.value)).toEqual(['1', '3']);
    expect(shown()).toEqual(['Ann', 'Cy']);
    expect([...selects()[1]!.options].map((o) => o.value)).toEqual(['', '4', '1', '2', '3']);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: t('hehun:save') })));
    const sent = callsNamed(calls, 'save_hehun_record')[0]!.input as { person2: { nickname: string } };
    expect(sent.person2.nickname).toBe('Cy');
    fireEvent.click(container.querySelector<HTMLButtonElement>('.lingji-result-toolbar button')!);

    // Listed again, the choice takes the record as it is now; listed but unusable, it is gone.
    const renamed = { ...records[2]!, name: 'Cyrus' };
    await redraw({ records: [...records.slice(0, 2), renamed] });
    expect(shown()).toEqual(['Ann', 'Cyrus']);
    await redraw({ records: [...records.slice(0, 2), { ...renamed, isUnknownTime: true }] });
    expect(selects().map((s) => s.value)).toEqual(['1', '']);

    // A signed-out list takes every choice with it.
    fireEvent.change(selects()[1]!, { target: { value: '2' } });
    await redraw({ hasSession: false, recordSource: 'empty', records: [] });
    await redraw({ hasSession: true, recordSource: 'server', records: [records[2]!] });
    expect(selects().map((s) => s.value)).toEqual(['3', '']);
  });
});

describe('the partnership view', () => {
  it('starts with the default and an empty slot, disables a record another slot holds, and keeps 2 to 9 slots', async () => {
    const { container } = await show(PartnershipView);
    const selects = () => [...container.querySelectorAll<HTMLSelectElement>('.lingji-team-card select')];
    expect(selects().map((s) => s.value)).toEqual(['1', '']);
    expect(selects()[1]!.querySelector<HTMLOptionElement>('option[value="1"]')!.disabled).toBe(true);
    expect(container.querySelector('.lingji-remove')).toBeNull();
    const add = () => screen.getByRole('button', { name: new RegExp(`${t('lingji.partnership.addPartner')}|${t('lingji.partnership.maxReached')}`) });
    for (let i = 0; i < 7; i++) fireEvent.click(add());
    expect(selects()).toHaveLength(9);
    expect((add() as HTMLButtonElement).disabled).toBe(true);
    expect(add().textContent).toContain(t('lingji.partnership.maxReached'));
    fireEvent.click(screen.getByRole('button', { name: t('lingji.partnership.removePartner', { number: 2 }) }));
    expect(selects()).toHaveLength(8);
  });

  it('shows a failed history load in the history with its kind and a retry, never as an empty history nor in the form', async () => {
    let failing = true;
    installFakeHost(
      () => ({
        list_qiming_records: () => {
          if (failing) throw '起名记录列表暂不可用（503）';
          return { items: [{ id: 3, status: 0, createdAt: '2026-03-01T00:00:00Z', surname: '李', gender: 1, nameType: 1, birthTime: null, fixedChar: '', excludedChars: '', tags: [], message: '' }], hasMore: false, lastId: 3, limit: 30, total: 1 };
        },
      }),
      () => calls,
    );
    const { container } = await show(NamingView);
    const history = container.querySelector('.lingji-history')!;
    expect(history.textContent).not.toContain(t('lingji.naming.emptyHistory'));
    const failed = history.querySelector('[data-state="failed"]')!;
    expect(failed.getAttribute('role')).toBe('alert');
    expect(failed.textContent).toContain(`${t('lingji.naming.historyLoadFailed')} (server error 503)`);
    // The compose pane says nothing of it: the failure is where the list is.
    expect(container.querySelector('.lingji-compose .lingji-error')).toBeNull();
    failing = false;
    await act(async () => fireEvent.click(failed.querySelector<HTMLButtonElement>('button')!));
    expect(history.querySelectorAll('.lingji-history-row')).toHaveLength(1);
    expect(history.querySelector('[data-state="failed"]')).toBeNull();
  });

  it('keeps the rows of a failed further page and says so at the history’s foot', async () => {
    const row = (id: number) => ({ id, status: 0, createdAt: '2026-03-01T00:00:00Z', partnershipType: 'Shop', matchScore: null, persons: [] });
    installFakeHost(
      () => ({
        list_hehuo_records: (args) => {
          if ((args.query as { lastId?: number }).lastId) throw 'HEHUO_LIST_NETWORK_ERROR';
          return { items: [row(9), row(8)], hasMore: true, lastId: 8, limit: 30, total: 4 };
        },
      }),
      () => calls,
    );
    const { container } = await show(PartnershipView);
    const history = container.querySelector('.lingji-history')!;
    await act(async () => fireEvent.click(history.querySelector<HTMLButtonElement>('.lingji-load-more')!));
    expect(history.querySelectorAll('.lingji-history-row')).toHaveLength(2);
    const failed = history.querySelector('[data-state="failed"]')!;
    expect(failed.textContent).toContain(`${t('lingji.partnership.historyLoadFailed')} (${t('failureRule.kind.network')}) ${t('failureRule.listKept')}`);
    expect(history.querySelector('.lingji-history-list')!.compareDocumentPosition(failed) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(history.querySelector('.lingji-load-more')).toBeNull();
  });

  it('tells a failed delete at the delete button in the history, not in the form', async () => {
    answerConfirms(true);
    installFakeHost(
      () => ({
        list_hehuo_records: () => ({
          items: [{ id: 9, status: 0, createdAt: '2026-03-01T00:00:00Z', partnershipType: 'Shop', matchScore: null, persons: [] }],
          hasMore: false,
          lastId: 9,
          limit: 30,
          total: 1,
        }),
        delete_hehuo_records: () => {
          throw '合伙记录删除暂不可用（503）';
        },
      }),
      () => calls,
    );
    const { container } = await show(PartnershipView);
    const history = container.querySelector('.lingji-history')!;
    fireEvent.click(history.querySelector<HTMLInputElement>('input[type=checkbox]')!);
    await act(async () => fireEvent.click(history.querySelector<HTMLButtonElement>('.lingji-selection-bar button')!));
    await act(async () => {});
    const said = history.querySelector('.lingji-delete-error')!;
    expect(said.getAttribute('role')).toBe('alert');
    expect(said.textContent).toBe(`${t('hehuo:deleteFailed')} (server error 503)`);
    expect(history.querySelector('.lingji-selection-bar')!.nextElementSibling).toBe(said);
    expect(container.querySelector('.lingji-compose .lingji-error')).toBeNull();
    stopAnsweringConfirms();
  });

  it('names the stored kind of partnership in the window’s language, and shows any other kind as it is', async () => {
    const partner = (nickname: string, bazi: string) => ({ nickname, bazi, gender: '男', mingGong: '甲申', baziId: null });
    const team = (id: number, partnershipType: string) => ({
      id,
      status: 0,
      createdAt: '2026-03-01T00:00:00Z',
      partnershipType,
      matchScore: 70,
      persons: [partner('Ann', '庚午 辛巳 丙寅 壬辰'), partner('Bo', '壬申 辛亥 戊辰 癸亥')],
    });
    installFakeHost(
      () => ({ list_hehuo_records: () => ({ items: [team(8, 'Shop'), team(7, '合伙求财')], hasMore: false, lastId: 7, limit: 30, total: 2 }) }),
      () => calls,
    );
    const { container } = await show(PartnershipView);
    const rows = [...container.querySelectorAll<HTMLButtonElement>('.lingji-history-row')];
    expect(rows).toHaveLength(2);
    await act(async () => fireEvent.click(rows[1]!));
    expect(container.querySelector('.lingji-source-card h3')!.textContent).toBe(t('find:tools.hehuo'));
    expect(t('find:tools.hehuo')).toBe('Partnership for Wealth');
    await act(async () => fireEvent.click(rows[0]!));
    expect(container.querySelector('.lingji-source-card h3')!.textContent).toBe('Shop');

    // The search finds the kind by the name the window shows, and by the name stored.
    const search = container.querySelector<HTMLInputElement>('.lingji-history-search')!;
    const listed = () => container.querySelectorAll('.lingji-history-row').length;
    fireEvent.change(search, { target: { value: 'partnership' } });
    expect(listed()).toBe(1);
    fireEvent.change(search, { target: { value: '合伙求财' } });
    expect(listed()).toBe(1);
    fireEvent.change(search, { target: { value: 'shop' } });
    expect(listed()).toBe(1);
  });
});

describe('the profile cards', () => {
  it('labels the naming profile’s pillars in the window’s language', async () => {
    const { container } = await show(NamingView);
    const labels = [...container.querySelectorAll('.lingji-profile-pillars dt')].map((e) => e.textContent);
    expect(labels).toEqual(['chart.pillar.year', 'chart.pillar.month', 'chart.pillar.day', 'chart.pillar.hour'].map((key) => t(key)));
    expect(labels[0]).toBe('Year pillar');
  });

  it('draws the peach-blossom profile’s pillars in four columns', async () => {
    const style = document.createElement('style');
    style.textContent = readFileSync(join(process.cwd(), 'src/lingji/frame/lingjiFrame.css'), 'utf8');
    document.head.append(style);
    try {
      const { container } = await show(RomanceView);
      const strip = container.querySelector<HTMLElement>('.lingji-profile-card .lingji-pillars')!;
      expect(getComputedStyle(strip).display).toBe('grid');
      expect(getComputedStyle(strip).flexDirection).not.toBe('column');
      expect(strip.querySelectorAll('.lingji-pillar')).toHaveLength(4);
    } finally {
      style.remove();
    }
  });
});

describe('the tag editor', () => {
  it('adds trimmed entries once, up to its limit, and removes them', () => {
    const change = vi.fn();
    const { rerender } = render(
      <I18nextProvider i18n={store}>
        <NamingTagEditor label="Names" entries={['Lin']} limit={2} maxLength={40} onChange={change} placeholder="p" />
      </I18nextProvider>,
    );
    const field = screen.getByLabelText('Names');
    fireEvent.change(field, { target: { value: ' Lin ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(change).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: ' Mo ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(change).toHaveBeenLastCalledWith(['Lin', 'Mo']);
    rerender(
      <I18nextProvider i18n={store}>
        <NamingTagEditor label="Names" entries={['Lin', 'Mo']} limit={2} maxLength={40} onChange={change} placeholder="p" />
      </I18nextProvider>,
    );
    expect((screen.getByLabelText('Names') as HTMLInputElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: t('lingji.naming.removeTag', { label: 'Lin' }) }));
    expect(change).toHaveBeenLastCalledWith(['Mo']);
  });
});
