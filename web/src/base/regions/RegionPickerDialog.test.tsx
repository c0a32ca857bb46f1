// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter } from '../commands';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../commands/testing';
import { initI18n, type I18nStore } from '../i18n';
import RegionPickerDialog, { type RegionSelection } from './RegionPickerDialog';

const TREE = readFileSync(join(process.cwd(), 'public/china-regions.json'), 'utf8');
const NAMES = readFileSync(join(process.cwd(), 'public/china-region-names-hant.json'), 'utf8');

let store: I18nStore;
let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
let files: Record<string, { status: number; body: string }>;
let fetched: string[];
let confirmed: RegionSelection[];
let closed: number;

const city = (geonameid: number, name: string, extra: Partial<Record<string, unknown>> = {}) => ({
  alternatenames: '',
  asciiname: name,
  countryCode: 'JP',
  geonameid,
  latitude: 35 + geonameid / 100,
  longitude: 139 + geonameid / 100,
  name,
  timezone: 'Asia/Tokyo',
  ...extra,
});

beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(0), 0));
  vi.stubGlobal('cancelAnimationFrame', (id: ReturnType<typeof setTimeout>) => clearTimeout(id));
  files = {
    '/china-regions.json': { status: 200, body: TREE },
    '/china-region-names-hant.json': { status: 200, body: NAMES },
  };
  fetched = [];
  vi.stubGlobal('fetch', async (url: string) => {
    fetched.push(url);
    const file = files[url] ?? { status: 404, body: '' };
    return new Response(file.body, { status: file.status, headers: { 'Content-Type': 'application/json' } });
  });
  calls = [];
  confirmed = [];
  closed = 0;
  handlers = {
    list_region_countries: () => [
      { geonameid: 3, iso: 'JP', name: 'Japan' },
      { geonameid: 1, iso: 'AU', name: 'Australia' },
      { geonameid: 2, iso: 'FR', name: 'France' },
    ],
    list_region_cities: ({ countryCode }) =>
      countryCode === 'JP'
        ? [city(2, 'Tokyo', { alternatenames: 'Edo,東京' }), city(1, 'Osaka'), city(3, 'Kyoto')]
        : [city(9, 'Paris', { countryCode: 'FR', timezone: 'Europe/Paris', latitude: 48.8534, longitude: 2.3488 })],
    search_region_cities: ({ query }) => [city(4, `Found ${String(query)}`)],
  };
  installFakeHost(() => handlers, () => calls);
});

afterEach(() => {
  cleanup();
  setCommandAdapter(null);
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

async function settle(ms = 0) {
  for (let i = 0; i < 5; i++) await act(async () => vi.advanceTimersByTimeAsync(ms / 5));
}

async function open(language: string, currentLabel: string) {
  await act(async () => store.changeLanguage(language));
  render(
    <I18nextProvider i18n={store}>
      <RegionPickerDialog
        currentLabel={currentLabel}
        onClose={() => (closed += 1)}
        onConfirm={(selection) => confirmed.push(selection)}
      />
    </I18nextProvider>,
  );
  await settle();
}

const select = (name: string) => screen.getByRole('combobox', { name }) as HTMLSelectElement;
const preview = () => screen.getByTestId('region-preview').textContent;
const confirmButton = () => screen.getByRole('button', { name: 'Use this location' }) as HTMLButtonElement;

describe('the China pane', () => {
  it('preselects a label of three parts and gives the district centre in Shanghai time', async () => {
    await open('en', '北京市,北京城区,朝阳区');
    expect(screen.getByRole('button', { name: 'Mainland China' }).getAttribute('aria-current')).toBe('page');
    expect([select('Province').value, select('City').value, select('District').value]).toEqual(['北京市', '北京城区', '朝阳区']);
    expect(preview()).toBe('北京市 · 北京城区 · 朝阳区Asia/Shanghai · 116.4864, 39.9215');
    expect(fetched).toEqual(['/china-regions.json']);
    fireEvent.click(confirmButton());
    expect(confirmed).toEqual([
      {
        label: '北京市,北京城区,朝阳区',
        latitude: 39.921489,
        longitude: 116.486409,
        timezone: 'Asia/Shanghai',
        province: '北京市',
        city: '北京城区',
        district: '朝阳区',
        country: '',
      },
    ]);
  });

  it('opens on the first province, city and district in zh-Hans when the label is empty', async () => {
    await open('zh-Hans', '');
    expect([select('省 / 直辖市').value, select('城市').value, select('区 / 县').value]).toEqual(['北京市', '北京城区', '东城区']);
    expect(calls).toEqual([]);
  });

  it('follows a new province with its first city and district', async () => {
    await open('en', '北京市,北京城区,朝阳区');
    fireEvent.change(select('Province'), { target: { value: '广东省' } });
    expect([select('City').value, select('District').value]).toEqual(['广州市', '荔湾区']);
  });

  it('reads a traditional label back into simplified names and shows traditional ones', async () => {
    await open('zh-Hant', '北京市,北京城區,朝陽區');
    expect(fetched.sort()).toEqual(['/china-region-names-hant.json', '/china-regions.json']);
    const district = screen.getByRole('combobox', { name: '區 / 縣' }) as HTMLSelectElement;
    expect(district.value).toBe('朝阳区');
    expect(district.selectedOptions[0]!.textContent).toBe('朝陽區');
    expect(preview()).toContain('北京市 · 北京城區 · 朝陽區');
    fireEvent.click(screen.getByRole('button', { name: '使用此地區' }));
    expect(confirmed[0]).toMatchObject({ province: '北京市', city: '北京城区', district: '朝阳区', label: '北京市,北京城区,朝阳区' });
  });

  it('searches from two characters, simplified or traditional, and a chosen row fills the grid', async () => {
    await open('zh-Hant', '');
    // Without a three-part label only zh-Hans opens on the China pane.
    expect(screen.getByRole('button', { name: '海外地區' }).getAttribute('aria-current')).toBe('page');
    fireEvent.click(screen.getByRole('button', { name: '中國大陸' }));
    await settle();
    const search = screen.getByRole('searchbox', { name: '搜尋省、市或區縣' });
    fireEvent.change(search, { target: { value: '朝' } });
    expect(screen.queryByRole('list')).toBeNull();
    expect(screen.getByRole('combobox', { name: '區 / 縣' })).not.toBeNull();

    fireEvent.change(search, { target: { value: '朝陽區' } });
    const list = screen.getByRole('list');
    const row = within(list).getAllByRole('button')[0]!;
    expect(row.textContent).toBe('朝陽區北京市 · 北京城區');

    fireEvent.change(search, { target: { value: '朝阳' } });
    expect(within(screen.getByRole('list')).getAllByRole('button').length).toBeGreaterThan(1);
    fireEvent.click(within(screen.getByRole('list')).getAllByRole('button')[0]!);
    expect((search as HTMLInputElement).value).toBe('');
    expect((screen.getByRole('combobox', { name: '區 / 縣' }) as HTMLSelectElement).value).toBe('朝阳区');
  });

  it('previews and confirms only the place that the search shows as chosen', async () => {
    await open('zh-Hans', '');
    const search = screen.getByRole('searchbox', { name: '搜索省、市或区县' });
    const useButton = () => screen.getByRole('button', { name: '使用此地区' }) as HTMLButtonElement;
    expect(preview()).toBe('北京市 · 北京城区 · 东城区Asia/Shanghai · 116.4188, 39.9175');

    // A new search leaves nothing of the old choice to save.
    fireEvent.change(search, { target: { value: '长沙' } });
    expect(screen.queryByTestId('region-preview')).toBeNull();
    expect(useButton().disabled).toBe(true);
    fireEvent.click(useButton());
    expect(confirmed).toEqual([]);

    const rows = within(screen.getByRole('list')).getAllByRole('button');
    expect(rows.some((row) => row.getAttribute('aria-current') === 'true')).toBe(false);
    fireEvent.click(rows.find((row) => row.textContent === '岳麓区湖南省 · 长沙市')!);
    expect(preview()).toContain('湖南省 · 长沙市 · 岳麓区');

    // A search that lists the chosen place keeps it, marked in the list.
    fireEvent.change(search, { target: { value: '岳麓' } });
    expect(within(screen.getByRole('list')).getByRole('button', { current: true }).textContent).toBe('岳麓区湖南省 · 长沙市');
    expect(preview()).toContain('湖南省 · 长沙市 · 岳麓区');
    fireEvent.click(useButton());
    expect(confirmed).toEqual([expect.objectContaining({ label: '湖南省,长沙市,岳麓区', province: '湖南省', city: '长沙市', district: '岳麓区' })]);
  });

  it('says when nothing matches', async () => {
    await open('en', '');
    fireEvent.click(screen.getByRole('button', { name: 'Mainland China' }));
    await settle();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search province, city, or district' }), { target: { value: 'Beijing' } });
    expect(screen.getByText('No matching location found')).not.toBeNull();
  });

  it('shows the local error for a missing or malformed table, and fetches again after a switch', async () => {
    files['/china-regions.json'] = { status: 200, body: '{"name":"中国","districts":[]}' };
    await open('en', '北京市,北京城区,朝阳区');
    expect(screen.getByRole('alert').textContent).toBe('Local location data could not be loaded. Try again.');
    expect(confirmButton().disabled).toBe(true);

    files['/china-regions.json'] = { status: 200, body: TREE };
    fireEvent.click(screen.getByRole('button', { name: 'International' }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Mainland China' }));
    await settle();
    expect(fetched).toEqual(['/china-regions.json', '/china-regions.json']);
    expect(select('District').value).toBe('朝阳区');
    expect(confirmButton().disabled).toBe(false);
  });

  it('cannot confirm under a city without districts', async () => {
    const tree = { name: '中华人民共和国', districts: [{ name: '新疆维吾尔自治区', center: { longitude: 87, latitude: 43 }, districts: [{ name: '可克达拉市', center: { longitude: 81, latitude: 43.9 }, districts: [] }] }] };
    files['/china-regions.json'] = { status: 200, body: JSON.stringify(tree) };
    await open('en', '新疆维吾尔自治区,可克达拉市');
    fireEvent.click(screen.getByRole('button', { name: 'Mainland China' }));
    await settle();
    expect(select('District').disabled).toBe(true);
    expect(confirmButton().disabled).toBe(true);
  });
});

describe('the international pane', () => {
  it('opens in English on the first country in English order and its cities', async () => {
    await open('en', '');
    expect(screen.getByRole('button', { name: 'International' }).getAttribute('aria-current')).toBe('page');
    const countries = select('Country or region');
    expect(Array.from(countries.options).map((o) => o.textContent)).toEqual(['Australia · AU', 'France · FR', 'Japan · JP']);
    expect(callsNamed(calls, 'list_region_countries')).toEqual([{ locale: 'en' }]);
    expect(callsNamed(calls, 'list_region_cities')).toEqual([{ countryCode: 'AU', locale: 'en' }]);
  });

  it('preselects the country and city of the label and confirms a two-part label with the city zone', async () => {
    handlers.search_region_cities = ({ query }) => [city(2, String(query)), city(5, `${String(query)} Bay`)];
    await open('en', 'Japan,Tokyo');
    expect(select('Country or region').value).toBe('JP');
    // The label's city is the first search, sent once the search delay has run.
    await settle(300);
    expect(callsNamed(calls, 'search_region_cities')).toEqual([{ countryCode: 'JP', locale: 'en', query: 'Tokyo' }]);
    expect(Array.from(select('City').options).map((o) => o.textContent)).toEqual(['Tokyo', 'Tokyo Bay']);
    expect(select('City').selectedOptions[0]!.textContent).toBe('Tokyo');
    expect(preview()).toBe('Japan · TokyoAsia/Tokyo · 139.0200, 35.0200');
    fireEvent.click(confirmButton());
    expect(confirmed).toEqual([
      { label: 'Japan,Tokyo', latitude: 35.02, longitude: 139.02, timezone: 'Asia/Tokyo', province: '', city: 'Tokyo', district: '', country: 'Japan' },
    ]);
  });

  it('filters countries by name or code', async () => {
    await open('en', '');
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search country or code' }), { target: { value: 'fr' } });
    expect(Array.from(select('Country or region').options).map((o) => o.value)).toEqual(['FR']);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search country or code' }), { target: { value: 'zz' } });
    expect(select('Country or region').disabled).toBe(true);
  });

  it('filters one letter locally and asks the server 280 ms after the second', async () => {
    await open('en', 'Japan');
    const search = screen.getByRole('searchbox', { name: 'Search city (2+ characters)' });
    fireEvent.change(search, { target: { value: 'y' } });
    await settle();
    expect(Array.from(select('City').options).map((o) => o.textContent)).toEqual(['Kyoto', 'Tokyo']);
    fireEvent.change(search, { target: { value: 'E' } });
    await settle();
    // Tokyo through its alternate name "Edo" alone; the select does not pretend
    // that Tokyo is chosen while Kyoto still is.
    expect(Array.from(select('City').options).map((o) => o.textContent)).toEqual(['Choose a city', 'Tokyo']);
    expect(preview()).toContain('Japan · Kyoto');
    expect(callsNamed(calls, 'search_region_cities')).toEqual([]);

    fireEvent.change(search, { target: { value: 'ed' } });
    await settle(270);
    expect(callsNamed(calls, 'search_region_cities')).toEqual([]);
    // While the search waits, the list on hand stays narrowed to what is typed.
    expect(Array.from(select('City').options).map((o) => o.textContent)).toEqual(['Choose a city', 'Tokyo']);
    await settle(20);
    expect(callsNamed(calls, 'search_region_cities')).toEqual([{ countryCode: 'JP', locale: 'en', query: 'ed' }]);
    expect(Array.from(select('City').options).map((o) => o.textContent)).toEqual(['Choose a city', 'Found ed']);
  });

  it('applies only the newest city answer', async () => {
    const answers: Array<(value: unknown) => void> = [];
    await open('en', 'Japan');
    handlers.search_region_cities = () => new Promise((resolve) => answers.push(resolve));
    const search = screen.getByRole('searchbox', { name: 'Search city (2+ characters)' });
    fireEvent.change(search, { target: { value: 'ky' } });
    await settle(300);
    fireEvent.change(search, { target: { value: 'kyo' } });
    await settle(300);
    expect(answers).toHaveLength(2);
    await act(async () => answers[1]!([city(3, 'Kyoto')]));
    await act(async () => answers[0]!([city(7, 'Stale')]));
    await settle();
    expect(Array.from(select('City').options).map((o) => o.textContent)).toEqual(['Kyoto']);
  });

  it('puts an exact name first and chooses by itself only a city the query names', async () => {
    const higashi = city(5, 'Higashi-ōsaka', { asciiname: 'Higashi-osaka', alternatenames: '東大阪' });
    const osaka = city(6, 'Osaka', { alternatenames: '大阪,大阪市' });
    handlers.search_region_cities = () => [higashi, osaka];
    await open('en', 'Japan');
    const search = screen.getByRole('searchbox', { name: 'Search city (2+ characters)' });
    fireEvent.change(search, { target: { value: 'osa' } });
    await settle(300);
    expect(select('City').value).toBe('');
    expect(Array.from(select('City').options).map((o) => o.textContent)).toEqual(['Choose a city', 'Higashi-ōsaka', 'Osaka']);
    expect(screen.queryByTestId('region-preview')).toBeNull();
    expect(confirmButton().disabled).toBe(true);
    for (const query of ['osaka', '大阪', 'Ōsaka ']) {
      fireEvent.change(search, { target: { value: query } });
      await settle(300);
      expect(Array.from(select('City').options).map((o) => o.textContent)).toEqual(['Osaka', 'Higashi-ōsaka']);
      expect(preview()).toContain('Japan · Osaka');
    }
    fireEvent.change(select('City'), { target: { value: 'id:5' } });
    expect(preview()).toContain('Japan · Higashi-ōsaka');
    fireEvent.click(confirmButton());
    expect(confirmed.at(-1)).toMatchObject({ city: 'Higashi-ōsaka' });
  });

  it.each([
    ['an empty country list', () => [], 'International locations could not be loaded.'],
    ['no answer', () => undefined, 'International locations could not be loaded. (available only in the desktop app)'],
    [
      'an error',
      () => {
        throw 'REGION_UPSTREAM_FAILED: boom';
      },
      'International locations could not be loaded.',
    ],
    [
      'no connection',
      () => {
        throw 'REGION_NETWORK_ERROR';
      },
      'International locations could not be loaded. (no connection to the server; check the network)',
    ],
    [
      'a server error',
      () => {
        throw '海外地区列表暂不可用（502）';
      },
      'International locations could not be loaded. (server error 502)',
    ],
  ])('tells %s by its kind, never the error text', async (_label, answer, said) => {
    handlers.list_region_countries = answer;
    await open('en', '');
    expect(screen.getByRole('alert').querySelector('.list-failure-line')?.textContent).toBe(said);
    expect(screen.queryByText(/boom|REGION_|暂不可用/)).toBeNull();
  });

  it('retries a failed country list and a failed city list from the retry button', async () => {
    const countries = handlers.list_region_countries!;
    const cities = handlers.list_region_cities!;
    handlers.list_region_countries = () => {
      throw 'REGION_NETWORK_ERROR';
    };
    await open('en', 'Japan');
    handlers.list_region_countries = countries;
    handlers.list_region_cities = () => {
      throw 'REGION_NETWORK_ERROR';
    };
    fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: 'Try again' }));
    await settle();
    expect(select('Country or region').value).toBe('JP');
    expect(screen.getByRole('alert')).not.toBeNull();
    handlers.list_region_cities = cities;
    fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: 'Try again' }));
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(select('City').options.length).toBeGreaterThan(0);
  });

  it('empties the city list when a city call fails', async () => {
    handlers.list_region_cities = () => {
      throw 'nope';
    };
    await open('en', 'Japan');
    expect(select('City').options).toHaveLength(0);
    expect(confirmButton().disabled).toBe(true);
    expect(screen.getByRole('alert')).not.toBeNull();
  });
});

describe('the dialog frame', () => {
  it('takes focus, cycles Tab within itself, and Escape closes it without reaching other listeners', async () => {
    const seen: string[] = [];
    const other = (event: KeyboardEvent) => seen.push(event.key);
    document.addEventListener('keydown', other);
    try {
      await open('en', '北京市,北京城区,朝阳区');
      const dialog = screen.getByRole('dialog', { name: 'Choose birthplace' });
      const close = screen.getByRole('button', { name: 'Close location picker' });
      expect(document.activeElement).toBe(close);
      confirmButton().focus();
      fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
      expect(document.activeElement).toBe(close);
      // Shift+Tab as WebKitGTK sends it: the key "Unidentified" on the Tab key.
      fireEvent.keyDown(document.activeElement!, { key: 'Unidentified', code: 'Tab', keyCode: 9, shiftKey: true });
      expect(document.activeElement).toBe(confirmButton());
      expect(dialog.contains(document.activeElement)).toBe(true);
      fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
      expect(closed).toBe(1);
      expect(seen).toEqual(['Tab', 'Unidentified']);
    } finally {
      document.removeEventListener('keydown', other);
    }
  });

  it('closes on a press on the backdrop, not on the dialog', async () => {
    await open('en', '北京市,北京城区,朝阳区');
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(closed).toBe(0);
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    expect(closed).toBe(1);
  });
});
