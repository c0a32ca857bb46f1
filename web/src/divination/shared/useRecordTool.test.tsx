// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { initI18n, type I18nStore } from '../../base/i18n';
import { sessionWrapper } from '../../base/session/testing';
import { deferred } from '../../base/commands/testing';
import { useRecordTool, type DivinationRecordBase, type UseRecordToolOptions } from './useRecordTool';

type Rec = DivinationRecordBase;

let store: I18nStore;
beforeAll(async () => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  await store.changeLanguage('en');
});

const rec = (id: number): Rec => ({ id, status: 0, matter: `matter ${id}`, estimatedEndTime: null });

type Setup = Partial<Omit<UseRecordToolOptions<Rec>, 'commands'>> & Partial<UseRecordToolOptions<Rec>['commands']> & { hasSession?: boolean };

function setup(s: Setup = {}) {
  const spies = {
    getRecord: vi.fn(s.getRecord ?? (async (id: number) => rec(id))),
    onNotify: vi.fn(),
    requireSignIn: vi.fn(),
    expireSession: vi.fn(),
    saveCurrent: vi.fn(s.saveCurrent ?? (() => Promise.resolve(rec(7)))),
    showRecord: vi.fn(s.showRecord ?? (() => undefined)),
  };
  const wrapper = sessionWrapper({
    i18n: store,
    hasSession: s.hasSession ?? true,
    expireSession: spies.expireSession,
    requireSignIn: spies.requireSignIn,
  });
  const hook = renderHook(
    () =>
      useRecordTool<Rec>({
        commands: {
          deleteRecord: vi.fn(),
          generateReport: vi.fn(),
          getRecord: spies.getRecord,
          getReport: vi.fn(),
          listRecords: vi.fn(),
        },
        locale: 'en',
        onNotify: spies.onNotify,
        readyToSave: s.readyToSave ?? (() => true),
        saveCurrent: spies.saveCurrent,
        showRecord: spies.showRecord,
        toolName: 'Meihua',
        quietOnceLeft: s.quietOnceLeft,
      }),
    { wrapper },
  );
  return { ...spies, hook, now: () => hook.result.current };
}

describe('saving the cast on screen', () => {
  it('keeps the saved record, puts it first in the archive and says so', async () => {
    const { now, onNotify, saveCurrent } = setup();
    await act(() => now().save());
    expect(saveCurrent).toHaveBeenCalledTimes(1);
    expect(now().record).toEqual(rec(7));
    expect(now().list.records).toEqual([rec(7)]);
    expect(now().busy).toBe('');
    expect(onNotify).toHaveBeenCalledWith('The Meihua chart is synced.');
  });

  it('asks for a cast first, before asking to sign in', async () => {
    const { now, onNotify, requireSignIn, saveCurrent } = setup({ readyToSave: () => false, hasSession: false });
    await act(() => now().save());
    expect(onNotify).toHaveBeenCalledWith('Cast a chart before saving or generating a report.');
    expect(requireSignIn).not.toHaveBeenCalled();
    expect(saveCurrent).not.toHaveBeenCalled();
  });

  it('asks to sign in when there is a cast but no session', async () => {
    const { now, onNotify, requireSignIn, saveCurrent } = setup({ hasSession: false });
    await act(() => now().save());
    expect(requireSignIn).toHaveBeenCalledTimes(1);
    expect(saveCurrent).not.toHaveBeenCalled();
    expect(onNotify).not.toHaveBeenCalled();
  });

  it('saves nothing and says nothing when the casting time cannot be placed', async () => {
    const { now, onNotify } = setup({ saveCurrent: () => null });
    await act(() => now().save());
    expect(now().record).toBeNull();
    expect(onNotify).not.toHaveBeenCalled();
  });

  it('shows a failed save on the error line and keeps no record', async () => {
    const { now } = setup({ saveCurrent: () => Promise.reject('MEIHUA_SAVE_REFUSED') });
    await act(() => now().save());
    expect(now().list.error).toBe('Could not save the Meihua chart.');
    expect(now().record).toBeNull();
    expect(now().busy).toBe('');
  });

  it('takes no second save while one runs', async () => {
    const answer = deferred<Rec>();
    const { now, saveCurrent } = setup({ saveCurrent: () => answer.promise });
    let first!: Promise<void>;
    act(() => {
      first = now().save();
    });
    expect(now().busy).toBe('save');
    await act(() => now().save());
    await act(async () => {
      answer.resolve(rec(7));
      await first;
    });
    expect(saveCurrent).toHaveBeenCalledTimes(1);
  });
});

describe('an answer that comes after the tool is left', () => {
  it.each([
    { quietOnceLeft: false, failure: null, said: ['The Meihua chart is synced.'], ended: 0 },
    { quietOnceLeft: true, failure: null, said: [], ended: 0 },
    { quietOnceLeft: false, failure: 'AUTH_EXPIRED', said: [], ended: 1 },
    { quietOnceLeft: true, failure: 'AUTH_EXPIRED', said: [], ended: 0 },
  ])(
    'a save (quiet: $quietOnceLeft, failing with $failure) notifies $said and ends the session $ended time(s)',
    async ({ quietOnceLeft, failure, said, ended }) => {
      const answer = deferred<Rec>();
      const { hook, now, onNotify, expireSession } = setup({ quietOnceLeft, saveCurrent: () => answer.promise });
      let saving!: Promise<void>;
      act(() => {
        saving = now().save();
      });
      hook.unmount();
      if (failure) answer.reject(failure);
      else answer.resolve(rec(7));
      await saving;
      expect(onNotify.mock.calls.map(([text]) => text)).toEqual(said);
      expect(expireSession).toHaveBeenCalledTimes(ended);
    },
  );

  it('an opened record is not put on screen', async () => {
    const answer = deferred<Rec>();
    const { hook, now, showRecord } = setup({ getRecord: () => answer.promise });
    let opening!: Promise<void>;
    act(() => {
      opening = now().openRecord(rec(9));
    });
    hook.unmount();
    answer.resolve(rec(9));
    await opening;
    expect(showRecord).not.toHaveBeenCalled();
  });
});

describe('opening a saved record', () => {
  it('puts it on screen, keeps it as the record and shows the chart', async () => {
    const { getRecord, now, showRecord } = setup();
    act(() => now().setView('history'));
    await act(() => now().openRecord(rec(9)));
    expect(getRecord).toHaveBeenCalledWith(9, 'en');
    expect(showRecord).toHaveBeenCalledWith(rec(9));
    expect(now().record).toEqual(rec(9));
    expect(now().view).toBe('chart');
    expect(now().list.records).toEqual([rec(9)]);
    expect(now().busy).toBe('');
  });

  const older = 'This chart was saved by an older version.';
  it.each([
    ['the line of a record the tool cannot draw', new Error(older), older],
    ['the generic line when there is none', new Error(''), 'Could not open this Meihua record.'],
  ])('shows %s and keeps the view', async (_name, failure, shown) => {
    const { now } = setup({
      showRecord: () => {
        throw failure;
      },
    });
    act(() => now().setView('history'));
    await act(() => now().openRecord(rec(9)));
    expect(now().list.error).toBe(shown);
    expect(now().record).toBeNull();
    expect(now().view).toBe('history');
  });
});
