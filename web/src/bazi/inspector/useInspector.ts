// The inspector's state and commands: the tab on show (a new inspection opens
// the reading, a new parameter request the parameters), the reference
// dictionary of the chart's language, loaded once per language, and the
// resize handle, whose width goes to the frame as it moves and once more,
// final, when it is let go.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { Language } from '../../engine/bazi';
import { clampInspectorWidth } from '../../base/chartSettings';
import type { I18nStore } from '../../base/i18n';
import type { Inspection } from '../chartModel';
import { loadBaziDictionary } from '../dictionary';

export type InspectorTab = 'analysis' | 'reports' | 'parameters' | 'history';
export type DictionaryState = 'loading' | 'ready' | 'error';

export interface InspectorInputs {
  initialTab?: InspectorTab;
  inspection: Inspection | null;
  parameterRequest: number;
  language: Language;
  width: number;
  onWidth: (width: number, final: boolean) => void;
}

export function useInspector(inputs: InspectorInputs) {
  const { i18n } = useTranslation('desktop');
  const [tab, setTab] = useState<InspectorTab>(inputs.initialTab ?? 'analysis');
  const lang = inputs.language;

  // A new inspection opens the reading; a new parameter request the parameters.
  const inspection = inputs.inspection;
  const inspectionKey = inspection ? `${inspection.recordId}|${inspection.key}|${inspection.label}` : '';
  const seenInspection = useRef(inspectionKey);
  useEffect(() => {
    if (inspectionKey !== seenInspection.current && inspectionKey !== '') setTab('analysis');
    seenInspection.current = inspectionKey;
  }, [inspectionKey]);
  const seenRequest = useRef(inputs.parameterRequest);
  useEffect(() => {
    if (inputs.parameterRequest > 0 && inputs.parameterRequest !== seenRequest.current) setTab('parameters');
    seenRequest.current = inputs.parameterRequest;
  }, [inputs.parameterRequest]);

  // Dictionary -------------------------------------------------------------
  const store = i18n as unknown as I18nStore;
  const [dictionary, setDictionary] = useState<{ language: string; state: DictionaryState }>(() => ({
    language: lang,
    state: i18n.hasResourceBundle(lang, 'bazi') ? 'ready' : 'loading',
  }));
  useEffect(() => {
    if (i18n.hasResourceBundle(lang, 'bazi')) {
      setDictionary({ language: lang, state: 'ready' });
      return undefined;
    }
    let live = true;
    setDictionary({ language: lang, state: 'loading' });
    loadBaziDictionary(store, lang).then(
      () => live && setDictionary({ language: lang, state: 'ready' }),
      () => live && setDictionary({ language: lang, state: 'error' }),
    );
    return () => {
      live = false;
    };
  }, [i18n, lang, store]);

  // Resizing ----------------------------------------------------------------
  const drag = useRef<{ width: number; x: number; last: number } | null>(null);
  const latest = useRef(inputs);
  latest.current = inputs;
  const resize = {
    onPointerDown: (event: ReactPointerEvent<HTMLDivElement>) => {
      drag.current = { width: latest.current.width, x: event.clientX, last: latest.current.width };
      event.currentTarget.setPointerCapture?.(event.pointerId);
      document.body.classList.add('bazi-resizing');
    },
    onPointerMove: (event: ReactPointerEvent<HTMLDivElement>) => {
      const d = drag.current;
      if (!d) return;
      d.last = clampInspectorWidth(d.width + d.x - event.clientX);
      latest.current.onWidth(d.last, false);
    },
    onPointerUp: () => {
      const d = drag.current;
      if (!d) return;
      drag.current = null;
      document.body.classList.remove('bazi-resizing');
      latest.current.onWidth(d.last, true);
    },
  };

  return {
    tab,
    setTab,
    /** The dictionary's state for the chart's language (loading while another language's answer is awaited). */
    dictionary: dictionary.language === lang ? dictionary.state : ('loading' as DictionaryState),
    resize,
  };
}
