// The active divination tool: restored from the desktop preferences when the
// workspace opens, unless the user has already chosen one in this visit.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getDesktopPreferences, setDesktopDivinationTool } from '../shared/commands';
import { failureMessage } from '../../base';
import { DEFAULT_DIVINATION_TOOL } from './tools';

export function useToolPreference(onNotify: (text: string) => void): [active: string, choose: (id: string) => void] {
  const { t, i18n } = useTranslation('desktop');
  const [active, setActive] = useState<string>(DEFAULT_DIVINATION_TOOL);
  const chosen = useRef(false);
  const language = i18n.language;

  useEffect(() => {
    let current = true;
    getDesktopPreferences().then(
      (preferences) => {
        if (current && !chosen.current) setActive(preferences.divinationTool);
      },
      (failure: unknown) => {
        if (current) onNotify(failureMessage(failure, t('workshop.tool.preferenceFailed'), { local: true }));
      },
    );
    return () => {
      current = false;
    };
  }, [onNotify, language, t]);

  const choose = useCallback(
    (id: string) => {
      chosen.current = true;
      setActive(id);
      // The choice holds for this visit whether or not it could be stored.
      setDesktopDivinationTool(id).catch((failure: unknown) =>
        onNotify(failureMessage(failure, t('workshop.tool.preferenceFailed'), { local: true })),
      );
    },
    [onNotify, t],
  );

  return [active, choose];
}
