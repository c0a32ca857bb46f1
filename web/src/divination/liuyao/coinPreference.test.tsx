// @vitest-environment jsdom
import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { callsNamed } from '../../base/commands/testing';
import { COIN_APPEARANCES } from '../../base/coins';
import { calls, handlers, notices, renderTool, setHandlers, settle, setUpToolTests } from '../shared/testing';
import { LiuyaoTool } from './LiuyaoTool';

setUpToolTests({ afterEach: () => vi.restoreAllMocks() });

async function show() {
  const shown = renderTool(LiuyaoTool, false);
  await settle();
  return shown;
}

const entryCode = (container: HTMLElement) => container.querySelector('.liuyao-coin-entry')!.getAttribute('data-coin-code');
const openGuide = () => fireEvent.click(screen.getByRole('button', { name: /View Yin-Yang Guide/ }));
const picker = () => screen.getByLabelText('Choose the coin shown during divination') as HTMLSelectElement;

/** A store the test answers when it likes. */
function deferredStore() {
  const pending: { resolve: (value: unknown) => void; reject: (error: unknown) => void }[] = [];
  handlers.set_desktop_coin_code = () =>
    new Promise((resolve, reject) => {
      pending.push({ resolve, reject });
    });
  return pending;
}

describe('the coin the liuyao form pictures', () => {
  it.each([
    ['a stored code', 'USD', 'USD'],
    ['a lower-case code', 'usd', 'CLASSIC'],
    ['an unknown code', 'QING', 'CLASSIC'],
  ])('reads %s from the preferences', async (_name, stored, shown) => {
    setHandlers({ get_desktop_preferences: () => ({ coinCode: stored }) });
    const { container } = await show();
    expect(entryCode(container)).toBe(shown);
    const yang = container.querySelector('.liuyao-coin-entry img')!.getAttribute('src');
    expect(yang).toBe(COIN_APPEARANCES[shown as 'USD'].yang);
  });

  it('keeps the classic coin and says so when the preferences cannot be read', async () => {
    setHandlers({
      get_desktop_preferences: () => {
        throw 'LOCAL_STATE_READ_FAILED';
      },
    });
    const { container } = await show();
    expect(entryCode(container)).toBe('CLASSIC');
    expect(notices).toEqual(['Could not save the coin appearance. (the file on this computer could not be read)']);
  });

  it('stores a choice, ignores another while the store runs, and shows the stored answer', async () => {
    setHandlers({ get_desktop_preferences: () => ({ coinCode: 'CLASSIC' }) });
    const pending = deferredStore();
    const { container } = await show();
    openGuide();
    fireEvent.change(picker(), { target: { value: 'EUR' } });
    expect(entryCode(container)).toBe('EUR');
    expect(picker().disabled).toBe(true);
    fireEvent.change(picker(), { target: { value: 'JPY' } });
    expect(callsNamed(calls, 'set_desktop_coin_code')).toEqual([{ coinCode: 'EUR' }]);
    await act(async () => {
      pending[0]!.resolve({ coinCode: 'EUR' });
    });
    expect(entryCode(container)).toBe('EUR');
    expect(picker().disabled).toBe(false);
    expect(notices).toEqual(['Coin appearance saved.']);
  });

  it('a failed store returns to the previous coin', async () => {
    setHandlers({ get_desktop_preferences: () => ({ coinCode: 'CLASSIC' }) });
    const pending = deferredStore();
    const { container } = await show();
    openGuide();
    fireEvent.change(picker(), { target: { value: 'EUR' } });
    await act(async () => {
      pending[0]!.reject('LOCAL_STATE_WRITE_FAILED');
    });
    expect(entryCode(container)).toBe('CLASSIC');
    expect(picker().value).toBe('CLASSIC');
    expect(notices).toEqual(['Could not save the coin appearance. (the file could not be written on this computer)']);
  });

  it('is not offered with the number or manual method', async () => {
    setHandlers({ get_desktop_preferences: () => ({ coinCode: 'CLASSIC' }) });
    const { container } = await show();
    for (const method of ['Number', 'Manual']) {
      fireEvent.click(screen.getByRole('button', { name: method }));
      expect(container.querySelector('.liuyao-coin-entry')).toBeNull();
    }
  });

  it('changes neither the cast on screen nor the next cast of the same throws', async () => {
    setHandlers({
      get_desktop_preferences: () => ({ coinCode: 'CLASSIC' }),
      set_desktop_coin_code: () => ({ coinCode: 'USD' }),
    });
    // The same eighteen throws for every cast: heads, tails, tails, heads, ...
    let throws = 0;
    vi.spyOn(Math, 'random').mockImplementation(() => [0.1, 0.7, 0.8][throws++ % 3]!);
    const castShown = () => {
      throws = 0;
      fireEvent.click(screen.getByRole('button', { name: 'Start Divination' }));
      fireEvent.click(screen.getByRole('button', { name: 'View now' }));
      return document.querySelector('.liuyao-chart-name')!.textContent;
    };
    await show();
    fireEvent.change(screen.getByLabelText('Category'), { target: { value: 'wealth' } });
    fireEvent.change(screen.getByLabelText(/^Question/), { target: { value: 'Will the shop do well?' } });
    const classic = castShown();
    openGuide();
    await act(async () => {
      fireEvent.change(picker(), { target: { value: 'USD' } });
    });
    expect(picker().value).toBe('USD');
    expect(document.querySelector('.liuyao-chart-name')!.textContent).toBe(classic);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(castShown()).toBe(classic);
  });
});
