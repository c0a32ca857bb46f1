// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BiometricRecordData } from '../../base/commands';
import { callsNamed, installFakeHost, type CommandCall, type CommandHandler } from '../../base/commands/testing';
import { answerConfirms, stopAnsweringConfirms } from '../../base/dialogs/testing';
import { initI18n, type I18nStore } from '../../base/i18n';
import { TestSession } from '../../base/session/testing';
import { toBaziChartRecord, type ChartRecord } from '../../base/records/chartRecord';
import { EMPTY_FILTERS, filterRecords } from '../frame/model';
import { applyProgress, BiometricView, biometricSearchText, buildUploadInput, linkableProfiles } from './BiometricView';
import type { BiometricModule } from './model';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
});
const t = (key: string, options?: Record<string, unknown>) => store.t(key, { ns: 'desktop', ...options });

function rec(id: number, fields: Partial<BiometricRecordData> = {}): BiometricRecordData {
  return {
    baziId: null,
    baziSnapshot: null,
    createdAt: '2026-03-01T10:00:00.000Z',
    endTime: null,
    estimatedEndTime: null,
    hasImage: true,
    id,
    imageDeletedAt: null,
    language: 'en',
    startTime: null,
    status: 0,
    updatedAt: null,
    userMessage: null,
    ...fields,
  };
}

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

function profile(id: string, serverId: number | null, name: string): ChartRecord {
  return toBaziChartRecord({
    id,
    name,
    gender: 'male',
    birthTime: '1990-05-06T00:30:00.000Z',
    birthTimezone: 'Asia/Shanghai',
    bazi: '庚午 辛巳 庚辰 丙子',
    serverId,
  });
}

describe('the upload input', () => {
  it('gives consent and the module, and the linked profile and note only when there are any', () => {
    expect(buildUploadInput('palmistry', null, '   ')).toEqual({ aiConsent: true, module: 'palmistry' });
    expect(buildUploadInput('physiognomy', profile('a', 42, 'Ann'), ' career\n\n and  love ')).toEqual({
      aiConsent: true,
      module: 'physiognomy',
      baziId: 42,
      userMessage: 'career and love',
    });
  });

  it('links only the account profiles with a server id', () => {
    const list = [profile('a', 42, 'Ann'), profile('b', null, 'Bo')];
    expect(linkableProfiles(list, 'server').map((p) => p.id)).toEqual(['a']);
    expect(linkableProfiles(list, 'loading')).toEqual([]);
  });

  it('finds every record by a piece of the module word, and a note or a name by its own text', () => {
    const list = [rec(3, { userMessage: 'career' }), rec(2, { baziSnapshot: { bazi: null, birthTime: null, birthTimezone: null, gender: null, name: 'Ann' } })];
    const search = (module: BiometricModule, text: string) =>
      filterRecords(list, { ...EMPTY_FILTERS, search: text }, (r) => biometricSearchText(r, module)).map((r) => r.id);
    expect(search('palmistry', 'PALM')).toEqual([3, 2]);
    expect(search('physiognomy', 'palm')).toEqual([]);
    expect(search('palmistry', 'ann')).toEqual([2]);
    expect(search('palmistry', 'career')).toEqual([3]);
    // Two fields never join into one match.
    expect(search('palmistry', 'career3')).toEqual([]);
  });

  it('takes the status and the times a progress answer gives, keeping the record’s own where it gives none', () => {
    const before = rec(5, { status: 1, startTime: '2026-03-01T10:00:00Z', estimatedEndTime: '2026-03-01T10:02:00Z' });
    expect(
      applyProgress(before, { recordId: 5, status: 2, progress: 100, endTime: '2026-03-01T10:01:30Z', estimatedEndTime: null, startTime: null }),
    ).toEqual({ ...before, status: 2, endTime: '2026-03-01T10:01:30Z' });
  });
});

describe('the palm and face tool', () => {
  let calls: CommandCall[];
  let handlers: Record<string, CommandHandler>;
  let history: BiometricRecordData[];

  beforeEach(() => {
    vi.useFakeTimers();
    calls = [];
    history = [];
    handlers = {
      list_biometric_records: () => ({ items: history, hasMore: false, lastId: null, limit: 24, total: history.length }),
      upload_biometric_image: () => ({ cancelled: false, previewDataUrl: PNG, record: rec(11) }),
      generate_biometric_report: (args) => ({ recordId: args.recordId, status: 1, estimatedEndTime: null }),
      get_biometric_progress: (args) => ({ recordId: args.recordId, status: 1, progress: 40, endTime: null, estimatedEndTime: null, startTime: null }),
      get_biometric_report: (args) => rec(Number(args.recordId), { status: 2, narrativeMarkdown: '## Reading\n\nA long life line.' }),
      load_biometric_image: () => ({ dataUrl: PNG, expired: false }),
      delete_biometric_records: () => null,
    };
    installFakeHost(
      () => handlers,
      () => calls,
    );
  });
  afterEach(() => {
    cleanup();
    stopAnsweringConfirms();
    vi.useRealTimers();
  });

  async function settle(ms = 0) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });
  }

  async function show({ hasSession = true, ...over }: Partial<Parameters<typeof BiometricView>[0]> & { hasSession?: boolean } = {}) {
    const session = { hasSession, requireSignIn: vi.fn(), expireSession: vi.fn() };
    const props = {
      module: 'palmistry' as BiometricModule,
      onBack: vi.fn(),
      onNotify: vi.fn(),
      records: [profile('a', 42, 'Ann')],
      recordSource: 'server' as const,
      selectedRecord: null,
      ...over,
    };
    const view = render(
      <I18nextProvider i18n={store}>
        <TestSession {...session}>
          <BiometricView {...props} />
        </TestSession>
      </I18nextProvider>,
    );
    await settle();
    const q = <E extends Element = HTMLElement>(css: string) => view.container.querySelector<E & Element>(css);
    return { props, session, container: view.container, q };
  }

  async function uploadPhoto(q: (css: string) => HTMLElement | null) {
    fireEvent.click(q('.biometric-pick')!);
    await settle();
    fireEvent.click(document.querySelector('[data-consent="accept"]')!);
    await settle();
  }

  it('shows the sign-in panel signed out and calls nothing', async () => {
    const { q, session } = await show({ hasSession: false });
    expect(q('.lingji-signin-panel')?.textContent).toContain(t('biometric:auth.needLogin'));
    fireEvent.click(q('.lingji-signin-panel button')!);
    expect(session.requireSignIn).toHaveBeenCalled();
    expect(calls).toEqual([]);
  });

  it('lists the first page of the module with 24 records', async () => {
    await show({ module: 'physiognomy' });
    expect(callsNamed(calls, 'list_biometric_records')).toEqual([
      { query: { endDate: undefined, lastId: undefined, limit: 24, startDate: undefined, status: undefined, module: 'physiognomy' }, locale: 'en' },
    ]);
  });

  it('asks for consent before every upload: cancelled, nothing is sent; accepted, the photo and its record are shown', async () => {
    const { q } = await show();
    fireEvent.change(q('textarea')!, { target: { value: 'my\ncareer' } });
    fireEvent.click(q('.biometric-pick')!);
    await settle();
    expect(document.querySelector('.biometric-consent')?.textContent).toContain(t('lingji.biometric.consentTitle'));
    fireEvent.click(document.querySelector('[data-consent="cancel"]')!);
    await settle();
    expect(document.querySelector('.biometric-consent')).toBeNull();
    expect(callsNamed(calls, 'upload_biometric_image')).toEqual([]);

    await uploadPhoto(q);
    expect(callsNamed(calls, 'upload_biometric_image')).toEqual([
      { input: { aiConsent: true, module: 'palmistry', userMessage: 'my career' }, locale: 'en' },
    ]);
    expect(q<HTMLImageElement>('.biometric-photo-card .biometric-photo')?.getAttribute('src')).toBe(PNG);
    expect(q('.biometric-badge')?.textContent).toBe('#11');
    expect(q('.lingji-history-list')?.textContent).toContain('#11');
    expect(q('.biometric-pick')?.textContent).toBe(t('biometric:upload.reselect'));
    expect(q<HTMLButtonElement>('.biometric-generate')?.disabled).toBe(false);
  });

  it('leaves the pane as it was when the dialog is closed without a photo', async () => {
    handlers.upload_biometric_image = () => ({ cancelled: true, previewDataUrl: null, record: null });
    const { q } = await show();
    await uploadPhoto(q);
    expect(q('.lingji-error')).toBeNull();
    expect(q('.biometric-badge')).toBeNull();
    expect(q<HTMLButtonElement>('.biometric-generate')?.disabled).toBe(true);
  });

  it.each([
    ['BIOMETRIC_IMAGE_READ_FAILED', () => t('lingji.biometric.unreadableImage')],
    ['BIOMETRIC_IMAGE_INVALID_SIZE', () => t('lingji.biometric.imageTooLarge')],
    ['BIOMETRIC_IMAGE_INVALID_TYPE', () => t('lingji.biometric.invalidImage')],
    ['BIOMETRIC_UPLOAD_NETWORK_ERROR', () => t('biometric:upload.failed')],
    ['手相照片上传暂不可用（413）', () => t('biometric:upload.failed')],
  ])('shows an upload failing with %s in the window language and keeps the photo already uploaded', async (failure, shown) => {
    const { q } = await show();
    await uploadPhoto(q);
    handlers.upload_biometric_image = () => {
      throw failure;
    };
    await uploadPhoto(q);
    // Said under the pick button that started it, announced; the foot of the form says nothing.
    const error = q('.biometric-photo-card .biometric-picker + [role=alert]')?.textContent ?? '';
    expect(error).toContain(shown());
    expect(q('.lingji-compose > .lingji-error')).toBeNull();
    expect(error).not.toMatch(/[\u4e00-\u9fff]|_/u);
    expect(q('.biometric-badge')?.textContent).toBe('#11');
    expect(q<HTMLImageElement>('.biometric-photo-card .biometric-photo')?.getAttribute('src')).toBe(PNG);
  });

  it('forgets the uploaded photo and the note when another profile is linked', async () => {
    const { q } = await show();
    await uploadPhoto(q);
    fireEvent.change(q('textarea')!, { target: { value: 'love' } });
    fireEvent.change(q('.biometric-profile-select')!, { target: { value: 'a' } });
    await settle();
    expect(q('.biometric-badge')).toBeNull();
    expect(q<HTMLTextAreaElement>('textarea')?.value).toBe('');
    expect(q('.lingji-history-list')?.textContent).toContain('#11');
  });

  it('follows the progress 1.2 s after the start and every 4 s, then reads the report and shows it with the photo', async () => {
    let answers = 0;
    handlers.get_biometric_progress = (args) => {
      answers += 1;
      const done = answers >= 3;
      return { recordId: args.recordId, status: done ? 2 : 1, progress: done ? 100 : 30 * answers, endTime: null, estimatedEndTime: null, startTime: null };
    };
    const { q, props } = await show();
    await uploadPhoto(q);
    fireEvent.click(q('.biometric-generate')!);
    await settle();
    expect(callsNamed(calls, 'generate_biometric_report')).toEqual([{ module: 'palmistry', recordId: 11, locale: 'en' }]);
    expect(props.onNotify).toHaveBeenCalledWith(t('lingji.biometric.generationStarted'));
    expect(q('.lingji-result')?.getAttribute('data-status')).toBe('processing');
    expect(q<HTMLElement>('.biometric-progress span')?.style.width).toBe('8%');

    await settle(1199);
    expect(callsNamed(calls, 'get_biometric_progress')).toHaveLength(0);
    await settle(1);
    expect(callsNamed(calls, 'get_biometric_progress')).toHaveLength(1);
    expect(q<HTMLElement>('.biometric-progress span')?.style.width).toBe('30%');
    expect(q('.lingji-block[data-block="generating"]')?.textContent).toContain(t('biometric:generate.estimatedTime', { seconds: 84 }));
    await settle(3999);
    expect(callsNamed(calls, 'get_biometric_progress')).toHaveLength(1);
    await settle(1);
    expect(callsNamed(calls, 'get_biometric_progress')).toHaveLength(2);
    await settle(4000);
    expect(callsNamed(calls, 'get_biometric_progress')).toHaveLength(3);
    await settle();
    expect(callsNamed(calls, 'get_biometric_report')).toEqual([{ module: 'palmistry', recordId: 11, locale: 'en' }]);
    expect(q('.lingji-result')?.getAttribute('data-status')).toBe('completed');
    expect(q('.lingji-report')?.textContent).toContain('A long life line.');
    expect(q('.lingji-print')).not.toBeNull();
    expect(q<HTMLImageElement>('.biometric-source .biometric-photo')?.getAttribute('src')).toBe(PNG);
    await settle(20000);
    expect(callsNamed(calls, 'get_biometric_progress')).toHaveLength(3);
  });

  it('stops after 90 polls with one more read of the record, and never shows a progress failure', async () => {
    let polls = 0;
    handlers.get_biometric_progress = (args) => {
      polls += 1;
      if (polls === 2) throw 'BIOMETRIC_PROGRESS_NETWORK_ERROR';
      return { recordId: args.recordId, status: 1, progress: 50, endTime: null, estimatedEndTime: null, startTime: null };
    };
    handlers.get_biometric_report = (args) => rec(Number(args.recordId), { status: 1 });
    const { q } = await show();
    await uploadPhoto(q);
    fireEvent.click(q('.biometric-generate')!);
    await settle();
    await settle(1200 + 89 * 4000);
    expect(polls).toBe(90);
    expect(callsNamed(calls, 'get_biometric_report')).toHaveLength(1);
    expect(q('.lingji-error')).toBeNull();
    await settle(60000);
    expect(polls).toBe(90);
    expect(callsNamed(calls, 'get_biometric_report')).toHaveLength(1);
  });

  it('signs out and stops polling when the progress answers that the session expired', async () => {
    handlers.get_biometric_progress = () => {
      throw 'AUTH_EXPIRED';
    };
    const { q, session } = await show();
    await uploadPhoto(q);
    fireEvent.click(q('.biometric-generate')!);
    await settle();
    await settle(1200);
    expect(session.expireSession).toHaveBeenCalledTimes(1);
    await settle(20000);
    expect(callsNamed(calls, 'get_biometric_progress')).toHaveLength(1);
  });

  it('reads the report of an opened record unless it is pending or cancelled', async () => {
    history = [rec(9, { status: -1 }), rec(8, { status: -2 }), rec(7, { status: 0 })];
    const { q } = await show();
    const rows = () => [...q('.lingji-history-list')!.querySelectorAll<HTMLButtonElement>('.lingji-history-row')];
    fireEvent.click(rows()[2]!);
    await settle();
    expect(q('.lingji-block[data-block="saved"]')?.textContent).toContain(t('lingji.biometric.pendingTitle'));
    fireEvent.click(rows()[1]!);
    await settle();
    expect(q('.lingji-block[data-block="cancelled"]')?.textContent).toContain(t('biometric:generate.cancelled'));
    expect(callsNamed(calls, 'get_biometric_report')).toEqual([]);
    handlers.get_biometric_report = () => rec(9, { status: -1 });
    fireEvent.click(rows()[0]!);
    await settle();
    expect(callsNamed(calls, 'get_biometric_report')).toHaveLength(1);
    expect(q('.lingji-block[data-block="failed"]')?.textContent).toContain(t('biometric:generate.failed'));
  });

  it('marks a photo the server no longer keeps as expired and does not ask for it again', async () => {
    history = [rec(9, { status: 2, narrativeMarkdown: 'Text' })];
    handlers.load_biometric_image = () => ({ dataUrl: null, expired: true });
    const { q } = await show();
    fireEvent.click(q('.lingji-history-row')!);
    await settle();
    expect(q('.biometric-expired')?.textContent).toBe(t('biometric:upload.imageExpired'));
    fireEvent.click(q('.lingji-result-toolbar button')!);
    fireEvent.click(q('.lingji-history-row')!);
    await settle();
    expect(callsNamed(calls, 'load_biometric_image')).toHaveLength(1);
  });

  it('deletes the ticked records after the program’s confirmation and returns to the upload pane', async () => {
    history = [rec(9, { status: 2, narrativeMarkdown: 'Text' }), rec(8, { status: 1 })];
    const asked = answerConfirms(true);
    const { q, props } = await show();
    fireEvent.click(q('.lingji-history-row')!);
    await settle();
    const boxes = [...q('.lingji-history-list')!.querySelectorAll<HTMLInputElement>('input[type=checkbox]')];
    expect(boxes[1]!.disabled).toBe(true);
    fireEvent.click(boxes[0]!);
    fireEvent.click(q('.lingji-selection-bar button')!);
    await settle();
    await settle();
    expect(asked).toHaveBeenCalledWith(t('biometric:history.deleteBatchConfirm', { count: 1 }));
    expect(callsNamed(calls, 'delete_biometric_records')).toEqual([{ module: 'palmistry', ids: [9], locale: 'en' }]);
    expect(q('.lingji-compose')).not.toBeNull();
    expect(q('.lingji-history-list')?.textContent).not.toContain('#9');
    expect(props.onNotify).toHaveBeenCalledWith(t('lingji.biometric.deletedSuccess'));
  });

  it('sends the status filter and the day window when the filter is applied, and filters at once', async () => {
    history = [rec(9, { status: 2 }), rec(8, { status: 0 })];
    const { q } = await show();
    const status = q<HTMLSelectElement>('.lingji-history-filters select')!;
    expect([...status.options].map((o) => o.value)).toEqual(['all', '0', '1', '2', '3', '-1', '-2']);
    fireEvent.change(status, { target: { value: '2' } });
    await settle();
    expect(q('.lingji-history-list')?.textContent).toContain('#9');
    expect(q('.lingji-history-list')?.textContent).not.toContain('#8');
    expect(callsNamed(calls, 'list_biometric_records')).toHaveLength(1);
    fireEvent.click(q('.biometric-apply')!);
    await settle();
    const sent = callsNamed(calls, 'list_biometric_records')[1] as { query: Record<string, unknown> };
    expect(sent.query.status).toBe('2');
  });
});
