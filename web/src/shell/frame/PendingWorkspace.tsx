// What a navigation target shows until its workspace is part of the program:
// an empty pane with the workspace's title, and for the two dialogs an empty
// dialog that can be closed. Nothing here pretends to work.
import { useRef, type ComponentType } from 'react';
import { useTranslation } from 'react-i18next';
import { useDialogFocus } from '../hooks/useDialogFocus';

export function makePendingWorkspace<P>(titleKey: string): ComponentType<P> {
  function PendingWorkspace() {
    const { t } = useTranslation('desktop');
    return (
      <section className="workspace-pending" aria-label={t(titleKey)}>
        <h1>{t(titleKey)}</h1>
      </section>
    );
  }
  return PendingWorkspace;
}

export function makePendingDialog<P extends { onClose: () => void }>(titleKey: string, closeKey: string): ComponentType<P> {
  function PendingDialog({ onClose }: P) {
    const { t } = useTranslation('desktop');
    const dialogRef = useRef<HTMLElement>(null);
    useDialogFocus(dialogRef, onClose);
    return (
      <div className="dialog-backdrop" role="presentation">
        <section ref={dialogRef} className="dialog-pending" role="dialog" aria-modal="true" aria-label={t(titleKey)}>
          <h2>{t(titleKey)}</h2>
          <button type="button" className="secondary-button" onClick={onClose}>
            {t(closeKey)}
          </button>
        </section>
      </div>
    );
  }
  return PendingDialog;
}
