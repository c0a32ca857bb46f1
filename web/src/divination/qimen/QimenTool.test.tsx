// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { callsNamed } from '../../base/commands/testing';
import { calculateQimen } from '../../engine/divination/qimen';
import { calls, handlers, notices, renderTool, settle, setUpToolTests, store } from '../shared/testing';
import { QimenTool } from './QimenTool';

// The region picker is a large dialog of its own; here it only has to hand back a place or close.
vi.mock('../../base/regions/RegionPickerDialog', () => ({
  default: ({ onClose, onConfirm }: { onClose: () => void; onConfirm: (place: unknown) => void }) => (
    <div role="dialog" aria-label="Region picker">
      <button
        type="button"
        onClick={() =>
          onConfirm({
            label: '中国,西藏,拉萨',
            latitude: 29.65,
            longitude: 91.13,
            timezone: 'Asia/Shanghai',
            province: '西藏',
            city: '拉萨',
            district: '',
            country: '',
          })
        }
      >
        Pick Lhasa
      </button>
      <button type="button" onClick={onClose}>
        Close picker
      </button>
    </div>
  ),
}));

setUpToolTests({
  handlers: () => ({
    get_desktop_preferences: () => ({ divinationTool: 'qimen', baziLateZiSect: false }),
    set_desktop_qimen_preferences: (args) => ({
      qimenDingJuMethod: args.dingJuMethod,
      qimenShowAnGan: args.showAnGan,
      qimenTrueSolarCity: args.trueSolarCity,
      qimenTrueSolarEnabled: args.trueSolarEnabled,
      qimenTrueSolarLongitude: args.trueSolarLongitude,
    }),
  }),
});

async function show(hasSession = false) {
  const shown = renderTool(QimenTool, hasSession);
  await settle();
  return shown;
}

function fill({ category = 'career', matter = 'A new post?', dateTime = '2024-03-10T10:00' } = {}) {
  fireEvent.change(screen.getByLabelText('Category'), { target: { value: category } });
  fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: matter } });
  fireEvent.change(screen.getByLabelText('Casting time'), { target: { value: dateTime } });
}

const castButton = () => screen.getByRole('button', { name: 'Cast Chart' });
const chartTitle = () => document.querySelector('.qimen-result-title')?.textContent ?? null;
const cell = (gong: string) => document.querySelector<HTMLButtonElement>(`.qimen-cell[data-gong="${gong}"]`)!;
const setCalls = () => callsNamed(calls, 'set_desktop_qimen_preferences');

async function castAndWait(title: string) {
  fireEvent.click(castButton());
  await waitFor(() => expect(chartTitle()).toBe(title));
}

// 10 March 2024, 10:00 local time. Worked by hand: the day 癸酉 heads from 己巳,
// so the middle yuan of 惊蛰, yang ju 7; the hour 丁巳 lies in the decade of
// 甲寅 (癸, earth plate palace 3), so 天冲 and 伤门 lead, the star to the
// palace of 丁 (4), the door three palaces on (6).
const WORKED = {
  title: 'Yang Cycle · Ju 7 · Middle Yuan',
  cells: {
    '1': { heaven: '乙', earth: '辛', star: '天心', door: '杜门', spirit: '玄武' },
    '2': { heaven: '庚', earth: '壬', star: '天英', door: '休门', spirit: '太阴' },
    '3': { heaven: '己', earth: '癸', star: '天任', door: '死门', spirit: '九天' },
    '4': { heaven: '癸', earth: '丁', star: '天冲', door: '惊门', spirit: '值符' },
    '6': { heaven: '戊', earth: '乙', star: '天柱', door: '伤门', spirit: '白虎' },
    '7': { heaven: '壬', earth: '戊', star: '禽芮', door: '生门', spirit: '六合' },
    '8': { heaven: '辛', earth: '己', star: '天蓬', door: '景门', spirit: '九地' },
    '9': { heaven: '丁', earth: '庚', star: '天辅', door: '开门', spirit: '腾蛇' },
  },
} as const;

describe('casting', () => {
  it('draws the worked chart with the duty star palace selected', async () => {
    await show();
    fill();
    await castAndWait(WORKED.title);
    expect(notices).toContain('Chart calculated; the result is updated on the right.');
    for (const [gong, expected] of Object.entries(WORKED.cells)) {
      const c = cell(gong);
      expect({
        heaven: c.querySelector('.qimen-cell-heaven')!.textContent,
        earth: c.querySelector('.qimen-cell-earth')!.textContent,
        star: c.querySelector('.qimen-cell-star')!.textContent,
        door: c.querySelector('.qimen-cell-door')!.textContent,
        spirit: c.querySelector('.qimen-cell-spirit')!.textContent,
      }).toEqual(expected);
    }
    expect(cell('5').querySelector('.qimen-cell-earth')!.textContent).toBe('丙');
    expect(cell('4').getAttribute('aria-pressed')).toBe('true');
    expect(cell('4').dataset.dutyStar).toBe('true');
    expect(cell('6').dataset.dutyDoor).toBe('true');
    // The decade of 甲寅 leaves 子 and 丑 void (palace 8); the hour 巳 rides the horse 亥 (palace 6).
    expect(cell('8').querySelector('[data-marker="void"]')).not.toBeNull();
    expect(cell('6').querySelector('[data-marker="horse"]')).not.toBeNull();
  });

  it.each([
    ['en', 'Yang Cycle · Ju 7 · Middle Yuan', 'Tian Chong', 'Fright Gate'],
    ['zh-Hans', '阳遁7局 · 中元', '天冲', '惊门'],
  ])('names the chart and the selected palace in %s', async (language, title, star, door) => {
    await store.changeLanguage(language);
    await show();
    fireEvent.change(document.querySelector('.qimen-form select')!, { target: { value: 'career' } });
    fireEvent.change(document.querySelector('.qimen-form textarea')!, { target: { value: 'A new post?' } });
    fireEvent.change(document.querySelector('.qimen-form input[data-kind="datetime"]')!, {
      target: { value: '2024-03-10T10:00' },
    });
    fireEvent.click(document.querySelector('.workshop-cast-button')!);
    await waitFor(() => expect(chartTitle()).toBe(title));
    const details = document.querySelector('.qimen-details')!;
    expect(details.getAttribute('data-gong')).toBe('4');
    expect(details.querySelector('[data-box="xing"] strong')!.textContent).toBe(star);
    expect(details.querySelector('[data-box="men"] strong')!.textContent).toBe(door);
    expect(details.querySelector('[data-fact="tianPan"]')!.textContent).toBe('癸');
    expect(details.querySelector('[data-fact="diPan"]')!.textContent).toBe('丁');
  });

  it.each([
    ['no category', { category: '' }, 'Please select a category'],
    ['no matter', { matter: '   ' }, 'Please enter your question'],
    ['a moment that is no date', { dateTime: '' }, 'Choose a valid casting time.'],
    ['a year before the calendar', { dateTime: '1799-06-01T10:00' }, /^Choose a casting time from 1800-01-01 \d\d:\d\d to 2200-12-31 23:59\.$/],
    ['a year after the calendar', { dateTime: '2201-06-01T10:00' }, /^Choose a casting time from 1800-01-01 \d\d:\d\d to 2200-12-31 23:59\.$/],
  ])('refuses %s with a notice and draws nothing', async (_name, change, notice) => {
    await show();
    fill(change);
    fireEvent.click(castButton());
    await settle();
    expect(notices).toHaveLength(1);
    expect(notices[0]).toMatch(notice);
    expect(document.querySelector('.qimen-chart')).toBeNull();
    expect(document.querySelector('.workshop-empty')).not.toBeNull();
  });

  it('says so when no chart can be cast for the moment, leaving the empty card', async () => {
    handlers.get_desktop_preferences = () => ({
      qimenTrueSolarEnabled: true,
      qimenTrueSolarCity: 'Far west',
      qimenTrueSolarLongitude: -180,
    });
    // On a computer at UTC, the first minute that the archive takes, moved
    // before the calendar's first year by true solar time.
    const zone = process.env.TZ;
    process.env.TZ = 'UTC';
    try {
      await show();
      await waitFor(() => expect(screen.getByRole('button', { name: /Charting location/ })).toBeTruthy());
      fill({ dateTime: '1800-01-01T00:00' });
      fireEvent.click(castButton());
      await waitFor(() => expect(notices).toContain('No chart could be cast for this time. Please try another time.'));
    } finally {
      if (zone === undefined) delete process.env.TZ;
      else process.env.TZ = zone;
    }
    expect(document.querySelector('.qimen-chart')).toBeNull();
    expect(castButton().hasAttribute('disabled')).toBe(false);
  });

  it('casts 23:30 on the next day whatever the bazi late-Zi setting says', async () => {
    handlers.get_desktop_preferences = () => ({ baziLateZiSect: false });
    await show();
    fill({ dateTime: '2024-03-10T23:30' });
    fireEvent.click(castButton());
    await waitFor(() => expect(document.querySelector('.qimen-chart')).not.toBeNull());
    expect(screen.getByText('Late Zi hour · day pillar taken as next day')).toBeTruthy();
    // 10 March is 癸酉; the late Zi hour takes 11 March, 甲戌.
    expect(document.querySelector('[data-pillar="day"] .qimen-summary-value')!.textContent).toBe('甲戌');
  });

  it('drops the chart when the form changes', async () => {
    await show();
    fill();
    await castAndWait(WORKED.title);
    fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: 'Another question' } });
    expect(document.querySelector('.qimen-chart')).toBeNull();
  });
});

describe('settings', () => {
  it('comes back with the settings stored on the last visit', async () => {
    let stored: Record<string, unknown> = { divinationTool: 'qimen' };
    handlers.get_desktop_preferences = () => stored;
    handlers.set_desktop_qimen_preferences = (args) => {
      stored = {
        ...stored,
        qimenDingJuMethod: args.dingJuMethod,
        qimenShowAnGan: args.showAnGan,
        qimenTrueSolarCity: args.trueSolarCity,
        qimenTrueSolarEnabled: args.trueSolarEnabled,
        qimenTrueSolarLongitude: args.trueSolarLongitude,
      };
      return stored;
    };
    await show();
    fireEvent.change(screen.getByLabelText('Ju method'), { target: { value: 'zhirun' } });
    fireEvent.click(screen.getByLabelText(/Show Hidden Stems/));
    fireEvent.click(screen.getByLabelText(/Chart by true solar time/));
    fireEvent.click(await screen.findByRole('button', { name: 'Pick Lhasa' }));
    await waitFor(() => expect(setCalls()).toHaveLength(3));
    cleanup();

    await show();
    await waitFor(() => expect((screen.getByLabelText('Ju method') as HTMLSelectElement).value).toBe('zhirun'));
    expect((screen.getByLabelText(/Show Hidden Stems/) as HTMLInputElement).checked).toBe(true);
    expect((screen.getByLabelText(/Chart by true solar time/) as HTMLInputElement).checked).toBe(true);
    expect(screen.getByRole('button', { name: /Charting location/ }).textContent).toContain('中国,西藏,拉萨');
    // The place's longitude came back too: a cast needs no picker.
    fill();
    fireEvent.click(castButton());
    await waitFor(() => expect(document.querySelector('.qimen-chart')).not.toBeNull());
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('reads the stored settings when the tool opens', async () => {
    handlers.get_desktop_preferences = () => ({
      qimenDingJuMethod: 'zhirun',
      qimenShowAnGan: true,
      qimenTrueSolarCity: 'Chengdu',
      qimenTrueSolarEnabled: true,
      qimenTrueSolarLongitude: 104.07,
    });
    await show();
    await waitFor(() => expect((screen.getByLabelText('Ju method') as HTMLSelectElement).value).toBe('zhirun'));
    expect((screen.getByLabelText(/Show Hidden Stems/) as HTMLInputElement).checked).toBe(true);
    expect((screen.getByLabelText(/Chart by true solar time/) as HTMLInputElement).checked).toBe(true);
    expect(screen.getByRole('button', { name: /Charting location/ }).textContent).toContain('Chengdu');
    expect(setCalls()).toEqual([]);
  });

  it('stores all five settings on a method change and drops the chart', async () => {
    await show();
    fill();
    await castAndWait(WORKED.title);
    fireEvent.change(screen.getByLabelText('Ju method'), { target: { value: 'zhirun' } });
    expect(document.querySelector('.qimen-chart')).toBeNull();
    await waitFor(() =>
      expect(setCalls()).toEqual([
        { dingJuMethod: 'zhirun', showAnGan: false, trueSolarCity: '', trueSolarEnabled: false, trueSolarLongitude: null },
      ]),
    );
  });

  it('keeps the chart when only the hidden stems change, and shows them in the grid', async () => {
    await show();
    fill();
    await castAndWait(WORKED.title);
    expect(document.querySelector('.qimen-cell-hidden')).toBeNull();
    fireEvent.click(screen.getByLabelText(/Show Hidden Stems/));
    await waitFor(() => expect(document.querySelector('.qimen-cell-hidden')).not.toBeNull());
    expect(chartTitle()).toBe(WORKED.title);
    await waitFor(() => expect(setCalls()).toHaveLength(1));
    expect(setCalls()[0]).toMatchObject({ showAnGan: true });
  });

  it('opens the picker when true solar time is switched on without a place; closing it turns it off and stores nothing', async () => {
    await show();
    fireEvent.click(screen.getByLabelText(/Chart by true solar time/));
    const picker = await screen.findByRole('dialog', { name: 'Region picker' });
    fireEvent.click(within(picker).getByRole('button', { name: 'Close picker' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect((screen.getByLabelText(/Chart by true solar time/) as HTMLInputElement).checked).toBe(false);
    await settle();
    expect(setCalls()).toEqual([]);
  });

  it('stores method, hidden stems, the place, true solar on and its longitude in one command when a place is confirmed', async () => {
    await show();
    fireEvent.change(screen.getByLabelText('Ju method'), { target: { value: 'zhirun' } });
    await waitFor(() => expect(setCalls()).toHaveLength(1));
    fireEvent.click(screen.getByLabelText(/Chart by true solar time/));
    fireEvent.click(await screen.findByRole('button', { name: 'Pick Lhasa' }));
    await waitFor(() => expect(setCalls()).toHaveLength(2));
    expect(setCalls()[1]).toEqual({
      dingJuMethod: 'zhirun',
      showAnGan: false,
      trueSolarCity: '中国,西藏,拉萨',
      trueSolarEnabled: true,
      trueSolarLongitude: 91.13,
    });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('Currently converting by the longitude of 中国,西藏,拉萨. The charting moment shifts with the longitude and may fall into the neighbouring double hour.')).toBeTruthy();
  });

  it('asks for a place before casting by true solar time without a longitude', async () => {
    handlers.get_desktop_preferences = () => ({ qimenTrueSolarEnabled: true });
    await show();
    await waitFor(() => expect((screen.getByLabelText(/Chart by true solar time/) as HTMLInputElement).checked).toBe(true));
    fill();
    fireEvent.click(castButton());
    expect(await screen.findByRole('dialog', { name: 'Region picker' })).toBeTruthy();
    expect(notices).toEqual(['Choose the charting location before using true solar time.']);
    expect(document.querySelector('.qimen-chart')).toBeNull();
  });

  it('keeps a setting changed before the stored settings arrived, and stores it with the others as stored', async () => {
    let answer: (value: unknown) => void = () => {};
    handlers.get_desktop_preferences = () =>
      new Promise((resolve) => {
        answer = resolve;
      });
    await show();
    fireEvent.click(screen.getByLabelText(/Show Hidden Stems/));
    await settle();
    // Nothing is stored until the stored values are known: storing now would overwrite them with the defaults.
    expect(setCalls()).toEqual([]);
    await act(async () => {
      answer({
        qimenDingJuMethod: 'zhirun',
        qimenShowAnGan: false,
        qimenTrueSolarCity: 'Chengdu',
        qimenTrueSolarEnabled: true,
        qimenTrueSolarLongitude: 104.07,
      });
      await Promise.resolve();
    });
    await waitFor(() => expect(setCalls()).toHaveLength(1));
    expect(setCalls()[0]).toEqual({
      dingJuMethod: 'zhirun',
      showAnGan: true,
      trueSolarCity: 'Chengdu',
      trueSolarEnabled: true,
      trueSolarLongitude: 104.07,
    });
    expect((screen.getByLabelText(/Show Hidden Stems/) as HTMLInputElement).checked).toBe(true);
    expect((screen.getByLabelText('Ju method') as HTMLSelectElement).value).toBe('zhirun');
  });

  it('notifies a failed store and keeps the local value', async () => {
    handlers.set_desktop_qimen_preferences = () => {
      throw 'PREFERENCES_WRITE_FAILED';
    };
    await show();
    fireEvent.click(screen.getByLabelText(/Show Hidden Stems/));
    await waitFor(() => expect(notices).toEqual(['Could not save the Qi Men settings. Try again. (the file could not be written on this computer)']));
    expect((screen.getByLabelText(/Show Hidden Stems/) as HTMLInputElement).checked).toBe(true);
  });

  it('notifies a failed read and works with the defaults', async () => {
    handlers.get_desktop_preferences = () => {
      throw 'PREFERENCES_READ_FAILED';
    };
    await show();
    await waitFor(() => expect(notices).toEqual(['Could not save the Qi Men settings. Try again. (the file on this computer could not be read)']));
    expect((screen.getByLabelText('Ju method') as HTMLSelectElement).value).toBe('chaibu');
  });
});

function savedRecord(id: number, args: Record<string, unknown>, status = 0) {
  const input = args.input as Record<string, unknown>;
  return {
    id,
    status,
    categoryKey: input.categoryKey,
    clientRef: input.clientRef,
    createdAt: null,
    divineAt: input.divineAt,
    estimatedEndTime: null,
    lateZiSect: 1,
    matter: input.matter,
    pan: input.pan,
    purpose: input.purpose,
    updatedAt: null,
  };
}

describe('the cloud archive', () => {
  it('saves a lawsuit with purpose 事业, then offers no second save; a fresh cast is saved under a new reference', async () => {
    let next = 40;
    handlers.save_qimen_record = (args) => savedRecord(next++, args);
    await show(true);
    fill({ category: 'lawsuit', matter: '  Court case  ' });
    await castAndWait(WORKED.title);
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await waitFor(() => expect(notices).toContain('The Qi Men Dun Jia chart is synced.'));
    const [first] = callsNamed(calls, 'save_qimen_record');
    const input = first!.input as Record<string, unknown>;
    expect(input).toMatchObject({
      categoryKey: 'lawsuit',
      purpose: '事业',
      matter: 'Court case',
      lateZiSect: 1,
      divineAt: new Date(2024, 2, 10, 10, 0).toISOString(),
    });
    expect((input.pan as { basicInfo: { purpose: string } }).basicInfo.purpose).toBe('事业');
    expect(input.clientRef).toMatch(/^qm_\d+_[0-9a-f]{12}$/);
    expect(screen.queryByRole('button', { name: 'Save chart' })).toBeNull();

    fireEvent.click(castButton());
    await waitFor(() => expect(screen.getByRole('button', { name: 'Save chart' })).toBeTruthy());
    fireEvent.click(screen.getByRole('button', { name: 'Save chart' }));
    await waitFor(() => expect(callsNamed(calls, 'save_qimen_record')).toHaveLength(2));
    const refs = callsNamed(calls, 'save_qimen_record').map((args) => (args.input as { clientRef: string }).clientRef);
    expect(refs[1]).not.toBe(refs[0]);
  });

  it('asks for a sign-in instead of saving without a session', async () => {
    const { requireSignIn } = await show(false);
    fill();
    await castAndWait(WORKED.title);
    fireEvent.click(screen.getByRole('button', { name: 'Sign in & save' }));
    expect(requireSignIn).toHaveBeenCalled();
    expect(callsNamed(calls, 'save_qimen_record')).toEqual([]);
  });

  it("reopens a saved chart with its own method and place, its duty palace selected, and reads its report", async () => {
    const saved = calculateQimen({
      date: new Date(2024, 2, 10, 10, 0),
      lateZiSect: 1,
      dingJuMethod: 'zhirun',
      purpose: '财运',
      trueSolar: { cityName: 'Lhasa', longitude: 91.13 },
      location: 'Lhasa',
    });
    const record = {
      id: 7,
      status: 2,
      categoryKey: 'wealth',
      clientRef: 'qm_1_000000000000',
      createdAt: null,
      divineAt: new Date(2024, 2, 10, 10, 0).toISOString(),
      estimatedEndTime: null,
      lateZiSect: 1,
      matter: 'Will the shop do well?',
      pan: saved,
      purpose: '财运',
      updatedAt: null,
      answerContent: '## Reading\n\nThe shop will do well.',
    };
    handlers.list_qimen_records = () => ({ items: [record], total: 1, hasMore: false, lastId: null });
    handlers.get_qimen_record = () => record;
    handlers.get_qimen_report = () => record;
    await show(true);
    fireEvent.click(screen.getByRole('button', { name: /Qi Men Dun Jia archive/ }));
    const row = await screen.findByText('Will the shop do well?');
    expect(document.querySelector('.workshop-history-rows')!.textContent).toContain('财运');
    fireEvent.click(row);
    await waitFor(() => expect(document.querySelector('.qimen-chart')).not.toBeNull());
    expect((screen.getByLabelText('Ju method') as HTMLSelectElement).value).toBe('zhirun');
    expect((screen.getByLabelText(/Chart by true solar time/) as HTMLInputElement).checked).toBe(true);
    expect(screen.getByRole('button', { name: /Charting location/ }).textContent).toContain('Lhasa');
    expect((screen.getByLabelText('Category') as HTMLSelectElement).value).toBe('wealth');
    expect((screen.getByLabelText('Casting time') as HTMLInputElement).dataset.value).toBe('2024-03-10T10:00');
    expect(cell(saved.zhiFuGong).getAttribute('aria-pressed')).toBe('true');
    expect(setCalls()).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: 'Read report' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Print report' })).toBeTruthy());
    expect(callsNamed(calls, 'get_qimen_report')).toEqual([{ recordId: 7, locale: 'en' }]);
    expect(document.querySelector('.workshop-result-card')!.textContent).toContain('The shop will do well.');
  });

  it('shows a record without a drawable chart as an open failure', async () => {
    const broken = { id: 9, status: 0, categoryKey: 'other', divineAt: '2024-03-10T02:00:00.000Z', matter: 'Old', pan: {}, purpose: null };
    handlers.list_qimen_records = () => ({ items: [broken], total: 1, hasMore: false, lastId: null });
    handlers.get_qimen_record = () => broken;
    await show(true);
    fireEvent.click(screen.getByRole('button', { name: /Qi Men Dun Jia archive/ }));
    fireEvent.click(await screen.findByText('Old'));
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Could not open this Qi Men Dun Jia record.');
    expect(document.querySelector('.qimen-chart')).toBeNull();
  });
});
