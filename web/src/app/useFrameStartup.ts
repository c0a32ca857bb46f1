// What the frame does once it is up and for the status bar: the stored
// preferences and the runtime information (asked again on a language
// change), the panes fetched while the window idles, the notice of a
// language whose texts could not be fetched, the window's title, and the
// API check.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { checkApiHealth, type DesktopPreferences, type RuntimeInfo } from '../base/commands';
import { failureMessage } from '../base/failures/failureMessage';
import { currentUiLocale, languageLabel, startLanguageFailure, type UiLocale } from '../base/i18n';
import { API_ORIGIN } from '../base/settings';
import { afterNextFrame } from './firstScreen/shared';
import { startupPreferences, startupRuntimeInfo } from './startupCommands';
import type { ApiHealthState } from './StatusBar';
import { prefetchWorkspaces } from './workspaces';

export const LOADING_RUNTIME: Readonly<RuntimeInfo> = Object.freeze({
  apiOrigin: API_ORIGIN,
  distributionChannel: 'loading',
  name: 'Kestrane',
  platform: 'macos',
  version: '1.0.1',
});

export interface FrameStartupInputs {
  locale: string;
  notify: (text: string) => void;
  applyPreferences: (preferences: DesktopPreferences) => void;
}

export function useFrameStartup({ locale, notify, applyPreferences }: FrameStartupInputs) {
  const { t, i18n } = useTranslation('desktop');
  const [runtime, setRuntime] = useState<RuntimeInfo>(LOADING_RUNTIME);
  const [apiHealth, setApiHealth] = useState<ApiHealthState>(null);

  // Once the frame's first render has been drawn, the start-up benchmark hears of it and the panes the rail can open
  // are fetched while the window idles (the tests draw each pane as they need it). Not before: fetching and compiling
  // the first of them (the divination workspace is the largest chunk of all) would hold up that first frame.
  useEffect(() => {
    afterNextFrame(() => {
      if (import.meta.env.PROD) prefetchWorkspaces();
    }, 'interactive');
  }, []);

  // Languages whose texts could not be fetched: the window stays in (or, at
  // start, comes up in) a language it holds, and says so.
  const languageLoadFailed = useCallback(
    (code: UiLocale) => {
      notify(t('language.loadFailed', { language: languageLabel(code), current: languageLabel(currentUiLocale(i18n)) }));
    },
    [i18n, notify, t],
  );
  const startNoticeShown = useRef(false);
  useEffect(() => {
    if (startNoticeShown.current) return;
    startNoticeShown.current = true;
    const missing = startLanguageFailure(i18n);
    if (missing) languageLoadFailed(missing);
  }, [i18n, languageLoadFailed]);

  useEffect(() => {
    let cancelled = false;
    startupPreferences().then(
      (prefs) => {
        if (!cancelled) applyPreferences(prefs);
      },
      () => undefined,
    );
    return () => {
      cancelled = true;
    };
  }, [applyPreferences]);

  useEffect(() => {
    let cancelled = false;
    startupRuntimeInfo().then(
      (info) => {
        if (!cancelled) setRuntime(info);
      },
      () => undefined,
    );
    return () => {
      cancelled = true;
    };
  }, [locale]);

  useEffect(() => {
    document.title = `${t('app.brand')} · ${t('app.windowTitle')}`;
  }, [t, locale]);

  const checkApi = useCallback(() => {
    setApiHealth('checking');
    checkApiHealth().then(
      (answer) => {
        if (answer === undefined || answer === null) {
          setApiHealth(null);
          notify(t('app.apiDesktopOnly'));
          return;
        }
        setApiHealth(answer);
      },
      (failure: unknown) => {
        setApiHealth({ latencyMs: 0, reachable: false, statusCode: null });
        notify(failureMessage(failure, t('app.apiCheckFailed')));
      },
    );
  }, [notify, t]);

  return { runtime, apiHealth, checkApi, languageLoadFailed };
}
