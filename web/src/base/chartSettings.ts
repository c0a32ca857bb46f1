// The bazi display settings and the inspector's fold and width, kept by the
// frame so that they survive a change of record.
import { useCallback, useEffect, useRef, useState } from 'react';
import { setDesktopBaziInspectorPreferences, setDesktopBaziPreferences, type DesktopPreferences } from './commands';

export interface BaziChartSettings {
  forceSouthHemisphere: boolean;
  isMangPai: boolean;
  lateZiSect: boolean;
  reverseZhuOrder: boolean;
  showLiuShi: boolean;
  showShenSha: boolean;
  showTmsZhu: boolean;
}

export const DEFAULT_BAZI_CHART_SETTINGS: Readonly<BaziChartSettings> = Object.freeze({
  forceSouthHemisphere: false,
  isMangPai: false,
  lateZiSect: false,
  reverseZhuOrder: false,
  showLiuShi: false,
  showShenSha: true,
  showTmsZhu: false,
});

export const INSPECTOR_MIN_WIDTH = 260;
export const INSPECTOR_MAX_WIDTH = 520;
export const INSPECTOR_DEFAULT_WIDTH = 326;

export function clampInspectorWidth(width: number): number {
  return Math.min(INSPECTOR_MAX_WIDTH, Math.max(INSPECTOR_MIN_WIDTH, Math.round(width)));
}

export function settingsFromPreferences(prefs: DesktopPreferences): Omit<BaziChartSettings, 'forceSouthHemisphere'> {
  return {
    isMangPai: prefs.baziIsMangPai,
    lateZiSect: prefs.baziLateZiSect,
    reverseZhuOrder: prefs.baziReverseZhuOrder,
    showLiuShi: prefs.baziShowLiuShi,
    showShenSha: prefs.baziShowShenSha,
    showTmsZhu: prefs.baziShowTmsZhu,
  };
}

export function useChartSettings(onSaveFailed: (failure: unknown) => void) {
  const [settings, setSettings] = useState<BaziChartSettings>({ ...DEFAULT_BAZI_CHART_SETTINGS });
  const [collapsed, setCollapsed] = useState(false);
  const [width, setWidth] = useState(INSPECTOR_DEFAULT_WIDTH);
  const latest = useRef({ settings, collapsed, width });
  latest.current = { settings, collapsed, width };
  const failed = useRef(onSaveFailed);
  failed.current = onSaveFailed;

  const applyPreferences = useCallback((prefs: DesktopPreferences) => {
    setSettings((old) => ({ ...old, ...settingsFromPreferences(prefs) }));
    setCollapsed(prefs.baziInspectorCollapsed);
    setWidth(clampInspectorWidth(prefs.baziInspectorWidth));
  }, []);

  const changeSettings = useCallback((change: Partial<BaziChartSettings>) => {
    const next = { ...latest.current.settings, ...change };
    latest.current = { ...latest.current, settings: next };
    setSettings(next);
    if (Object.keys(change).some((key) => key !== 'forceSouthHemisphere')) {
      const { forceSouthHemisphere: _south, ...stored } = next;
      setDesktopBaziPreferences(stored).catch((failure: unknown) => failed.current(failure));
    }
  }, []);

  const storeInspector = (nextCollapsed: boolean, nextWidth: number) => {
    setDesktopBaziInspectorPreferences(nextCollapsed, nextWidth).catch((failure: unknown) => failed.current(failure));
  };

  const changeCollapsed = useCallback((next: boolean) => {
    setCollapsed(next);
    storeInspector(next, latest.current.width);
  }, []);

  const changeWidth = useCallback((next: number, final: boolean) => {
    const clamped = clampInspectorWidth(next);
    setWidth(clamped);
    if (final) storeInspector(latest.current.collapsed, clamped);
  }, []);

  return { settings, collapsed, width, applyPreferences, changeSettings, changeCollapsed, changeWidth, setCollapsed };
}

/** Keeps the hemisphere flag in step with the selected record. */
export function useHemisphereFromRecord(
  recordKey: string | null,
  isSouth: boolean,
  changeSettings: (change: Partial<BaziChartSettings>) => void,
): void {
  useEffect(() => {
    changeSettings({ forceSouthHemisphere: isSouth });
  }, [recordKey, isSouth, changeSettings]);
}
