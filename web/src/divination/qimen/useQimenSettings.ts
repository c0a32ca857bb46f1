// The qimen tool's five charting settings, kept as desktop preferences: read
// when the tool opens, stored whole on every change.
//
// The first read may answer after the user has already changed a setting.
// That answer holds the values stored before the change, so it must not undo
// it: a setting the user touched keeps the user's value, the others take the
// stored ones, and a change made before the read is stored only once the read
// has answered, so the fields the user did not touch are not overwritten with
// the tool's defaults.
import { useCallback, useEffect, useRef, useState } from 'react';
import { getDesktopPreferences, setDesktopQimenPreferences, type DesktopPreferences } from '../shared';
import {
  DEFAULT_QIMEN_SETTINGS,
  normalizeDingJuMethod,
  normalizeLongitude,
  type QimenSettings,
} from './form';

export function settingsOfPreferences(preferences: Partial<DesktopPreferences> | null | undefined): QimenSettings {
  if (!preferences) return DEFAULT_QIMEN_SETTINGS;
  return {
    dingJuMethod: normalizeDingJuMethod(preferences.qimenDingJuMethod),
    showAnGan: preferences.qimenShowAnGan === true,
    trueSolarCity: typeof preferences.qimenTrueSolarCity === 'string' ? preferences.qimenTrueSolarCity : '',
    trueSolarEnabled: preferences.qimenTrueSolarEnabled === true,
    trueSolarLongitude: normalizeLongitude(preferences.qimenTrueSolarLongitude),
  };
}

export interface QimenSettingsState {
  settings: QimenSettings;
  /**
   * Applies a change the user made; `store` sends all five settings as they
   * then stand (a change that is not stored stays local to this visit).
   */
  change: (patch: Partial<QimenSettings>, store: boolean) => void;
  /** Takes settings for this visit only (a reopened chart's), storing nothing. */
  restore: (settings: QimenSettings) => void;
}

const KEYS = Object.keys(DEFAULT_QIMEN_SETTINGS) as (keyof QimenSettings)[];

export function useQimenSettings(onFailure: (failure: unknown) => void): QimenSettingsState {
  const [settings, setSettingsState] = useState<QimenSettings>(DEFAULT_QIMEN_SETTINGS);
  const current = useRef<QimenSettings>(DEFAULT_QIMEN_SETTINGS);
  const mounted = useRef(true);
  const readDone = useRef(false);
  const touched = useRef(new Set<keyof QimenSettings>());
  const storeWaiting = useRef(false);
  // Only the answer of the latest store is applied; an older one would undo a newer change.
  const storeSequence = useRef(0);
  const failure = useRef(onFailure);
  failure.current = onFailure;

  const apply = useCallback((next: QimenSettings) => {
    current.current = next;
    setSettingsState(next);
  }, []);

  const store = useCallback(
    (values: QimenSettings) => {
      const sequence = ++storeSequence.current;
      setDesktopQimenPreferences({ ...values })
        .then((answer) => {
          if (!mounted.current || sequence !== storeSequence.current) return;
          apply(settingsOfPreferences(answer));
        })
        .catch((problem: unknown) => {
          if (mounted.current) failure.current(problem);
        });
    },
    [apply],
  );

  useEffect(() => {
    mounted.current = true;
    getDesktopPreferences()
      .then((preferences) => {
        if (!mounted.current) return;
        const stored = settingsOfPreferences(preferences);
        const merged = { ...stored };
        for (const key of KEYS) {
          if (touched.current.has(key)) (merged as Record<string, unknown>)[key] = current.current[key];
        }
        readDone.current = true;
        apply(merged);
        if (storeWaiting.current) {
          storeWaiting.current = false;
          store(merged);
        }
      })
      .catch((problem: unknown) => {
        if (!mounted.current) return;
        readDone.current = true;
        failure.current(problem);
        if (storeWaiting.current) {
          storeWaiting.current = false;
          store(current.current);
        }
      });
    return () => {
      mounted.current = false;
    };
  }, [apply, store]);

  const change = useCallback(
    (patch: Partial<QimenSettings>, shouldStore: boolean) => {
      const next = { ...current.current, ...patch };
      for (const key of Object.keys(patch) as (keyof QimenSettings)[]) touched.current.add(key);
      apply(next);
      if (!shouldStore) return;
      if (readDone.current) store(next);
      else storeWaiting.current = true;
    },
    [apply, store],
  );

  const restore = useCallback(
    (next: QimenSettings) => {
      // A reopened chart's settings belong to this visit; a late first read must not replace them.
      for (const key of KEYS) touched.current.add(key);
      storeSequence.current += 1;
      apply(next);
    },
    [apply],
  );

  return { settings, change, restore };
}
