// The birthplace picker: China's regions from the packaged tables, or a
// country's cities from the server. Whatever is chosen goes back to the caller
// as one RegionSelection; the picker itself keeps nothing once it closes. Each
// pane keeps its own state (useChinaRegions, useWorldCities); this is the
// dialog around them.
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { focusableElements, focusWithRing, isTabKey } from '../hooks/useDialogFocus';
import { currentUiLocale } from '../i18n';
import { LineIcon } from '../icons/LineIcon';
import { ChinaRegionPane } from './ChinaRegionPane';
import { splitRegionLabel } from './chinaRegions';
import type { RegionSelection } from './regionSelection';
import { useChinaRegions } from './useChinaRegions';
import { useWorldCities } from './useWorldCities';
import { WorldCityPane } from './WorldCityPane';
import './regions.css';

export type { RegionSelection } from './regionSelection';

export interface RegionPickerDialogProps {
  currentLabel: string;
  onClose: () => void;
  onConfirm: (selection: RegionSelection) => void;
}

type Mode = 'china' | 'international';

/**
 * Escape closes the picker and no one else sees it; Tab and Shift+Tab go
 * round its controls; it takes focus on opening and hands it back on closing.
 */
function usePickerKeys(dialogRef: RefObject<HTMLElement | null>, onClose: () => void): void {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const root = dialogRef.current;
      if (!root) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopImmediatePropagation();
        closeRef.current();
        return;
      }
      if (!isTabKey(event)) return;
      const items = focusableElements(root).filter((el) => !(el instanceof HTMLAnchorElement));
      if (items.length === 0) return;
      const first = items[0]!;
      const last = items[items.length - 1]!;
      const active = document.activeElement;
      const outside = !(active instanceof Node) || !root.contains(active);
      if (event.shiftKey) {
        if (outside || active === first) {
          event.preventDefault();
          focusWithRing(last);
        }
      } else if (outside || active === last) {
        event.preventDefault();
        focusWithRing(first);
      }
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [dialogRef]);

  useLayoutEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const frame = requestAnimationFrame(() => {
      const root = dialogRef.current;
      const first = root ? focusableElements(root)[0] : undefined;
      if (first) focusWithRing(first);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (opener && opener.isConnected) opener.focus();
    };
  }, [dialogRef]);
}

export default function RegionPickerDialog({ currentLabel, onClose, onConfirm }: RegionPickerDialogProps) {
  const { t, i18n } = useTranslation('desktop');
  const language = currentUiLocale(i18n);
  const id = useId();
  const dialogRef = useRef<HTMLElement>(null);
  usePickerKeys(dialogRef, onClose);

  const labelParts = useMemo(() => splitRegionLabel(currentLabel), [currentLabel]);
  // A Chinese place (or a window in simplified Chinese) opens on China; any other on the world.
  const startsInChina = labelParts.length >= 3 || language === 'zh-Hans';
  const [mode, setMode] = useState<Mode>(startsInChina ? 'china' : 'international');
  const china = useChinaRegions(labelParts, mode === 'china', language === 'zh-Hant');
  const world = useWorldCities({
    currentLabel,
    labelParts,
    parts: china.parts,
    active: mode === 'international',
    language,
    initialCityQuery: startsInChina ? '' : (labelParts[1] ?? ''),
  });

  const pane = mode === 'china' ? china : world;
  const confirm = () => {
    const selection = pane.confirm();
    if (selection) onConfirm(selection);
  };

  const busy = china.loading || world.loading;
  const titleId = `${id}-title`;
  const fieldId = (name: string) => `${id}-${name}`;

  return (
    <div
      className="dialog-backdrop region-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <section
        ref={dialogRef}
        className="region-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-busy={busy}
      >
        <header className="region-header">
          <span className="region-header-icon">
            <LineIcon name="map" size={18} />
          </span>
          <div>
            <p className="eyebrow">{t('region.eyebrow').toLocaleUpperCase(language)}</p>
            <h2 id={titleId}>{t('region.title')}</h2>
            <p className="region-subtitle">{t('region.subtitle')}</p>
          </div>
          <button type="button" className="dialog-close-x" aria-label={t('region.close')} onClick={onClose}>
            ×
          </button>
        </header>

        <div className="region-tabs" role="group" aria-label={t('region.mode')}>
          {(['china', 'international'] as const).map((m) => (
            <button
              key={m}
              type="button"
              data-mode={m}
              className={mode === m ? 'active' : ''}
              aria-current={mode === m ? 'page' : undefined}
              onClick={() => setMode(m)}
            >
              {t(`region.mode.${m}`)}
            </button>
          ))}
        </div>

        <div className="region-body">
          {mode === 'china' ? <ChinaRegionPane china={china} fieldId={fieldId} /> : <WorldCityPane world={world} fieldId={fieldId} />}
        </div>

        <footer className="region-footer">
          <button type="button" className="secondary-button" onClick={onClose}>
            {t('region.cancel')}
          </button>
          <button type="button" className="primary-button region-confirm" disabled={!pane.canConfirm} onClick={confirm}>
            <LineIcon name="check" size={14} />
            {t('region.confirm')}
          </button>
        </footer>
      </section>
    </div>
  );
}
