// The two dialogs of the palm and face tool: the consent asked before every
// photo is chosen, and the photo guide.
import { useId, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useDialogFocus } from '../../base/hooks/useDialogFocus';
import type { BiometricModule } from './model';

export interface ConsentDialogProps {
  onCancel: () => void;
  onAccept: () => void;
}

/** Nothing is chosen or sent before the user agrees here, for every upload. */
export function ConsentDialog({ onCancel, onAccept }: ConsentDialogProps) {
  const { t } = useTranslation(['desktop', 'common']);
  const dialogRef = useRef<HTMLElement>(null);
  const acceptRef = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  useDialogFocus(dialogRef, onCancel, acceptRef);
  return (
    <div
      className="dialog-backdrop biometric-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <section ref={dialogRef} className="biometric-dialog biometric-consent" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header>
          <span className="biometric-seal" aria-hidden="true">
            ✓
          </span>
          <div>
            <small>{t('lingji.biometric.privacyTitle')}</small>
            <h2 id={titleId}>{t('lingji.biometric.consentTitle')}</h2>
          </div>
        </header>
        <p>{t('lingji.biometric.consentDescription')}</p>
        <ul className="biometric-consent-points">
          <li>{t('lingji.biometric.consentSelf')}</li>
          <li>{t('lingji.biometric.consentProvider')}</li>
          <li>{t('lingji.biometric.consentRetention')}</li>
        </ul>
        <footer>
          <button type="button" data-consent="cancel" onClick={onCancel}>
            {t('common:normal.cancel')}
          </button>
          <button ref={acceptRef} type="button" className="primary" data-consent="accept" onClick={onAccept}>
            {t('lingji.biometric.consentAccept')}
          </button>
        </footer>
      </section>
    </div>
  );
}

// The palm guide lists seven points, the face guide six.
const CHECKLIST: Readonly<Record<BiometricModule, readonly string[]>> = {
  palmistry: ['cl0', 'cl1', 'cl2', 'cl3', 'cl4', 'cl5', 'cl6'],
  physiognomy: ['cl1', 'cl2', 'cl3', 'cl4', 'cl5', 'cl6'],
};

export function GuideDialog({ module, onClose }: { module: BiometricModule; onClose: () => void }) {
  const { t } = useTranslation(['desktop', 'biometric']);
  const dialogRef = useRef<HTMLElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  useDialogFocus(dialogRef, onClose, closeRef);
  const base = `biometric:guide.${module === 'palmistry' ? 'palm' : 'facial'}`;
  return (
    <div
      className="dialog-backdrop biometric-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <section ref={dialogRef} className="biometric-dialog biometric-guide" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <button ref={closeRef} type="button" className="biometric-close" aria-label={t('lingji.biometric.close')} onClick={onClose}>
          ×
        </button>
        <div className="biometric-brand" aria-hidden="true">
          {[1, 2, 3, 4].map((n) => (
            <span key={n}>{t(`${base}.brandChar${n}`)}</span>
          ))}
        </div>
        <small>{t(`${base}.title`)}</small>
        <h2 id={titleId}>{t(`${base}.whatIsTitle`)}</h2>
        <p>{t(`${base}.whatIsDesc`)}</p>
        <ul className="biometric-checklist">
          {CHECKLIST[module].map((item) => (
            <li key={item}>{t(`${base}.${item}`)}</li>
          ))}
        </ul>
      </section>
    </div>
  );
}
