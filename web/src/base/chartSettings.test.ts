// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter } from './commands';
import { useChartSettings } from './chartSettings';

afterEach(() => setCommandAdapter(null));

describe('useChartSettings', () => {
  it.each([
    ['a display setting', (hook: ReturnType<typeof useChartSettings>) => hook.changeSettings({ showLiuShi: true })],
    ['the inspector fold', (hook: ReturnType<typeof useChartSettings>) => hook.changeCollapsed(true)],
  ])('keeps %s for this window and hands the store failure on, for its kind to be told', async (_label, change) => {
    setCommandAdapter(() => Promise.reject('PREFERENCES_WRITE_FAILED'));
    const failed = vi.fn();
    const { result } = renderHook(() => useChartSettings(failed));
    await act(async () => change(result.current));
    expect(failed).toHaveBeenCalledWith('PREFERENCES_WRITE_FAILED');
    expect(result.current.settings.showLiuShi || result.current.collapsed).toBe(true);
  });
});
