// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BaziRecordMutationInput } from '../commands';
import { initI18n, type I18nStore } from '../i18n';
import { toBaziChartRecord, type ChartRecord } from './chartRecord';
import RecordEditorDialog from './RecordEditorDialog';

const TREE = readFileSync(join(process.cwd(), 'public/china-regions.json'), 'utf8');

let store: I18nStore;
let saved: BaziRecordMutationInput[];
let saveAnswer: boolean | string;
let closed: number;

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(async () => {
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
  vi.stubGlobal('cancelAnimationFrame', (id: ReturnType<typeof setTimeout>) => clearTimeout(id));
  vi.stubGlobal('fetch', async (url: string) =>
    url === '/china-regions.json' ? new Response(TREE, { status: 200 }) : new Response('', { status: 404 }),
  );
  vi.spyOn(crypto, 'randomUUID').mockReturnValue('11111111-2222-4333-8444-555555555555');
  saved = [];
  saveAnswer = true;
  closed = 0;
  await act(async () => store.changeLanguage('en'));
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function open(mode: 'create' | 'edit', record?: ChartRecord) {
  render(
    <I18nextProvider i18n={store}>
      <RecordEditorDialog
        mode={mode}
        record={record}
        onClose={() => (closed += 1)}
        onSave={async (input) => {
          saved.push(input);
          return saveAnswer;
        }}
      />
    </I18nextProvider>,
  );
}

const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(input(label), { target: { value } });
const button = (name: string | RegExp) => screen.getByRole('button', { name }) as HTMLButtonElement;
const combo = (name: string) => screen.getByRole('combobox', { name }) as HTMLSelectElement;
const status = () => screen.getByRole('status').textContent;
const save = async () => {
  await act(async () => {
    fireEvent.click(button('Save and sync'));
  });
};

const STORED = {
  id: 'rec-9',
  name: '李四',
  gender: 'female',
  bazi: '己卯丙子戊午戊午',
  birthTime: '2000-01-01T04:00:27.000Z',
  birthTimezone: 'Asia/Shanghai',
  birthLocation: '北京',
  category: 'family',
  note: '老朋友',
  serverId: 9,
};

describe('creating a record', () => {
  it('enters a lunar date in a leap month, cuts the day at month ends, and saves a fresh id without pillars', async () => {
    open('create');
    type('Name / record title', ' 王五 ');
    type('Birth timezone', 'Asia/Shanghai');
    type('Birth time (solar)', '2023-04-19T10:00');
    fireEvent.click(button('Lunar'));
    // 19 April 2023 is the last day (29th) of the leap second month.
    expect(combo('Month').selectedOptions[0]!.textContent).toBe('Leap month 2');
    expect(combo('Day').value).toBe('29');
    expect(Array.from(combo('Day').options)).toHaveLength(29);

    fireEvent.change(combo('Month'), { target: { value: '2' } });
    fireEvent.change(combo('Day'), { target: { value: '30' } });
    fireEvent.change(combo('Month'), { target: { value: '-2' } });
    expect(combo('Day').value).toBe('29');
    fireEvent.change(combo('Day'), { target: { value: '1' } });
    fireEvent.click(button('Solar'));
    // The leap month began on 22 March 2023.
    expect(input('Birth time (solar)').dataset.value).toBe('2023-03-22T10:00');

    await save();
    expect(saved).toEqual([
      expect.objectContaining({
        id: '11111111-2222-4333-8444-555555555555',
        bazi: '',
        name: '王五',
        birthTime: '2023-03-22T02:00:00.000Z',
        birthTimezone: 'Asia/Shanghai',
        category: 'default',
      }),
    ]);
    expect(closed).toBe(1);
  });

  it('refuses a lunar reading outside 1800–2050 and stays in solar input', async () => {
    open('create');
    type('Birth time (solar)', '2051-03-01T10:00');
    fireEvent.click(button('Lunar'));
    expect(status()).toBe('The lunar date is invalid or outside the supported 1800–2050 range.');
    expect(button('Solar').getAttribute('aria-pressed')).toBe('true');
  });

  it.each([
    [{}, 'Enter a name or record title.'],
    [{ 'Name / record title': 'A', 'Birth timezone': 'Nowhere/Zone' }, 'Enter a valid IANA timezone, such as Asia/Shanghai.'],
    [
      { 'Name / record title': 'A', 'Birth timezone': 'America/New_York', 'Birth time (solar)': '2021-03-14T02:30' },
      'The birth time is invalid or falls in a daylight-saving gap.',
    ],
  ])('shows the first broken rule and sends nothing: %j', async (fields, message) => {
    open('create');
    for (const [label, value] of Object.entries(fields)) type(label, value);
    await save();
    expect(status()).toBe(message);
    expect(saved).toEqual([]);
    // Any edit clears the message.
    type('Notes', 'x');
    expect(status()).toBe('');
  });

  it('needs a non-zero longitude for true solar time and drops daylight saving with it', async () => {
    open('create');
    type('Name / record title', 'A');
    type('Birth timezone', 'Asia/Shanghai');
    const dst = screen.getByRole('checkbox', { name: /Birth time includes DST/ });
    fireEvent.click(dst);
    fireEvent.click(screen.getByRole('checkbox', { name: /Use true solar time/ }));
    expect((dst as HTMLInputElement).checked).toBe(false);
    expect((dst as HTMLInputElement).disabled).toBe(true);
    await save();
    expect(status()).toBe('True solar time requires a non-zero birth longitude.');
    type('Birth longitude', '87.6');
    await save();
    expect(saved[0]).toMatchObject({ isSolarTime: true, isDST: false, birthLongitude: 87.6 });
    // Urumqi lies about 2 hours west of the zone's meridian.
    const shift = (Date.parse(saved[0]!.solarTime) - Date.parse(saved[0]!.birthTime)) / 60_000;
    expect(shift).toBeLessThan(-130 + 17);
    expect(shift).toBeGreaterThan(-130 - 17);
  });

  it('keeps the dialog and shows the failure when saving fails', async () => {
    saveAnswer = false;
    open('create');
    type('Name / record title', 'A');
    type('Birth timezone', 'Asia/Shanghai');
    await save();
    expect(saved).toHaveLength(1);
    expect(status()).toBe('Could not save. Check the fields or connection and try again.');
    expect(closed).toBe(0);
    expect(input('Name / record title').value).toBe('A');
  });

  it('shows in its line what the saving side said went wrong, and keeps the form', async () => {
    saveAnswer = 'Could not save the chart record. Try again. (server error 503)';
    open('create');
    type('Name / record title', 'A');
    type('Birth timezone', 'Asia/Shanghai');
    await save();
    expect(status()).toBe('Could not save the chart record. Try again. (server error 503)');
    expect(closed).toBe(0);
    expect(input('Name / record title').value).toBe('A');
  });

  it('sends one save for a double click on "Save and sync"', async () => {
    open('create');
    type('Name / record title', 'A');
    type('Birth timezone', 'Asia/Shanghai');
    await act(async () => {
      fireEvent.click(button('Save and sync'));
      fireEvent.click(button('Save and sync'));
    });
    expect(saved).toHaveLength(1);
    expect(closed).toBe(1);
  });
});

describe('editing a record', () => {
  it('sends the stored pillars, id and exact birth instant when only the name changed', async () => {
    open('edit', toBaziChartRecord(STORED));
    expect(screen.getByText('The current chart result will be preserved.')).not.toBeNull();
    type('Name / record title', '李四娘');
    await save();
    expect(saved[0]).toMatchObject({
      id: 'rec-9',
      bazi: '己卯丙子戊午戊午',
      name: '李四娘',
      birthTime: '2000-01-01T04:00:27.000Z',
      gender: 'female',
      category: 'family',
      note: '老朋友',
    });
  });

  it('sends empty pillars once the birth time changed', async () => {
    open('edit', toBaziChartRecord(STORED));
    type('Birth time (solar)', '2000-01-01T13:00');
    expect(screen.getByText('Birth details changed; the chart will be recalculated.')).not.toBeNull();
    await save();
    expect(saved[0]).toMatchObject({ bazi: '', birthTime: '2000-01-01T05:00:00.000Z' });
  });

  it('asks for the birth time of a record whose birth date is unknown instead of taking the present moment', async () => {
    open('edit', toBaziChartRecord({ ...STORED, birthTime: null }));
    expect(input('Birth time (solar)').dataset.value).toBe('');
    await save();
    expect(status()).toBe('Enter the birth time.');
    expect(saved).toEqual([]);
    type('Birth time (solar)', '1999-12-31T23:30');
    await save();
    expect(saved[0]).toMatchObject({ birthTime: '1999-12-31T15:30:00.000Z', bazi: '' });
  });

  it('offers the matches of the stored pillars and requires one after the pillars change', async () => {
    open('edit', toBaziChartRecord(STORED));
    fireEvent.click(button('Four pillars'));
    expect(combo('Year pillar').value).toBe('己卯');
    expect(screen.getByText(/\d+ matching dates/)).not.toBeNull();
    expect(button(/2000-01-01 12:00/).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('checkbox', { name: /Birth hour unknown/ }).hasAttribute('disabled')).toBe(true);

    // An 乙丑 year has no 丙子 month: the month and the chosen match are cleared.
    fireEvent.change(combo('Year pillar'), { target: { value: '乙丑' } });
    expect(combo('Month pillar').value).toBe('');
    expect(screen.getByText('Complete the four pillars first; matching dates are looked up automatically.')).not.toBeNull();
    await save();
    expect(status()).toBe('Complete the four pillars and choose a matching birth date.');

    fireEvent.change(combo('Year pillar'), { target: { value: '己卯' } });
    fireEvent.change(combo('Month pillar'), { target: { value: '丙子' } });
    const list = screen.getByText(/\d+ matching dates/).parentElement!;
    fireEvent.click(within(list).getByRole('button', { name: /2000-01-01 12:00/ }));
    await save();
    expect(saved[0]).toMatchObject({ birthTime: '2000-01-01T04:00:27.000Z', bazi: '己卯丙子戊午戊午' });
  });

  it('fills place, zone and coordinates from the region picker', async () => {
    open('edit', toBaziChartRecord({ ...STORED, birthTimezone: 'Europe/Paris' }));
    type('Birthplace', '北京市,北京城区,朝阳区');
    fireEvent.click(button('Choose city'));
    const confirm = (await screen.findByRole('button', { name: 'Use this location' }, { timeout: 10_000 })) as HTMLButtonElement;
    await vi.waitFor(() => expect(confirm.disabled).toBe(false));
    fireEvent.click(confirm);
    expect(screen.queryByRole('dialog', { name: 'Choose birthplace' })).toBeNull();
    expect(input('Birth timezone').value).toBe('Asia/Shanghai');
    fireEvent.click(screen.getByRole('checkbox', { name: /Use true solar time/ }));
    expect([input('Birth longitude').value, input('Birth latitude').value]).toEqual(['116.486409', '39.921489']);
  });
});

describe('closing', () => {
  it('closes at once when nothing changed and asks first, in its own dialog, when something did', async () => {
    open('edit', toBaziChartRecord(STORED));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(closed).toBe(1);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    cleanup();

    open('edit', toBaziChartRecord(STORED));
    // The editor puts focus on its first field one frame after opening.
    await waitFor(() => expect(screen.getByRole('dialog').contains(document.activeElement)).toBe(true));
    type('Notes', 'changed');
    fireEvent.keyDown(window, { key: 'Escape' });
    const ask = await screen.findByRole('alertdialog');
    expect(ask.textContent).toContain('Discard unsaved changes?');
    expect(ask.contains(document.activeElement)).toBe(true);
    // Escape answers the question only; the editor stays with its changes.
    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(closed).toBe(1);
    expect(screen.getByRole('dialog')).toBeTruthy();

    fireEvent.click(button('Cancel'));
    const again = await screen.findByRole('alertdialog');
    await act(async () => fireEvent.click(within(again).getByRole('button', { name: 'Discard changes' })));
    expect(closed).toBe(2);
  });

  it('keeps Shift+Tab inside, as WebKitGTK sends it', async () => {
    open('create');
    const dialog = screen.getByRole('dialog');
    const first = Array.from(dialog.querySelectorAll<HTMLElement>('button, input, select, textarea')).find((el) => !el.hasAttribute('disabled'))!;
    first.focus();
    // The key "Unidentified" on the Tab key (GTK's ISO_Left_Tab).
    fireEvent.keyDown(first, { key: 'Unidentified', code: 'Tab', keyCode: 9, shiftKey: true });
    expect(document.activeElement).not.toBe(first);
    expect(dialog.contains(document.activeElement)).toBe(true);
  });

  it('leaves Escape to the region picker while it is open', async () => {
    open('edit', toBaziChartRecord(STORED));
    type('Notes', 'changed');
    fireEvent.click(button('Choose city'));
    await screen.findByRole('dialog', { name: 'Choose birthplace' }, { timeout: 10_000 });
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Choose birthplace' })).toBeNull();
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(closed).toBe(0);
  });
});
