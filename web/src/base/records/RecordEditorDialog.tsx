// The record editor: a birth record's name, birth time (entered as a solar
// date, a lunar date or four pillars), birthplace, zone and chart parameters.
// Whatever the input mode, the birth time ends as one wall clock at the
// birthplace; saving turns it and the zone into instants. The state and
// commands live in `useRecordEditor`; this draws the dialog, with the birth
// time and the birthplace fields as views of their own.
import { lazy, Suspense, useId } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../icons/LineIcon';
import type { RecordEditorDialogProps } from '../workspaceProps';
import { NAME_MAX, NOTE_MAX, RECORD_EDITOR_CATEGORIES } from './chartRecord';
import { RecordEditorBirthTime } from './RecordEditorBirthTime';
import { RecordEditorPlace } from './RecordEditorPlace';
import { useRecordEditor } from './useRecordEditor';
import './recordEditor.css';

const RegionPickerDialog = lazy(() => import('../regions/RegionPickerDialog'));

export type { RecordEditorDialogProps } from '../workspaceProps';

export default function RecordEditorDialog(props: RecordEditorDialogProps) {
  const { t } = useTranslation('desktop');
  const id = useId();
  const field = (name: string) => `${id}-${name}`;
  const editor = useRecordEditor(props);
  const { mode, dialogRef, nameRef, form, edit, recalculate, error, saving, requestClose, submit, pickerOpen, setPickerOpen, applyRegion } = editor;
  const noteCount = Array.from(form.note).length;
  const titleId = `${id}-title`;

  return (
    <div
      className="dialog-backdrop record-editor-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) requestClose();
      }}
    >
      <section ref={dialogRef} className="record-editor" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header className="record-editor-header">
          <div>
            <p className="eyebrow">{t('editor.eyebrow')}</p>
            <h2 id={titleId}>{t(`editor.${mode}.title`)}</h2>
            <p className="record-editor-subtitle">{t(`editor.${mode}.subtitle`)}</p>
          </div>
          <button type="button" className="dialog-close-x" aria-label={t('editor.close')} disabled={saving} onClick={requestClose}>
            ×
          </button>
        </header>

        <form className="record-editor-form" onSubmit={(e) => void submit(e)} noValidate>
          <div className="record-editor-body">
            <div className="record-editor-row">
              <label className="record-editor-field grow" htmlFor={field('name')}>
                <span>{t('editor.name')}</span>
                <input
                  ref={nameRef}
                  id={field('name')}
                  name="name"
                  type="text"
                  value={form.name}
                  maxLength={NAME_MAX}
                  placeholder={t('editor.namePlaceholder')}
                  onChange={(e) => edit({ name: e.target.value })}
                />
              </label>
              <div className="record-editor-field">
                <span id={field('gender')}>{t('editor.gender')}</span>
                <div className="record-editor-segments" role="group" aria-labelledby={field('gender')}>
                  {(['male', 'female'] as const).map((g) => (
                    <button key={g} type="button" aria-pressed={form.gender === g} className={form.gender === g ? 'active' : ''} onClick={() => edit({ gender: g })}>
                      {t(`gender.${g}`)}
                    </button>
                  ))}
                </div>
              </div>
              <label className="record-editor-field" htmlFor={field('category')}>
                <span>{t('editor.category')}</span>
                <select id={field('category')} name="category" value={form.category} onChange={(e) => edit({ category: e.target.value })}>
                  {(RECORD_EDITOR_CATEGORIES as readonly string[]).includes(form.category) ? null : (
                    <option value={form.category}>{form.category}</option>
                  )}
                  {RECORD_EDITOR_CATEGORIES.map((c) => (
                    <option key={c} value={c}>
                      {t(`editor.category.${c}`)}
                    </option>
                  ))}
                </select>
              </label>
            </div>

            <RecordEditorBirthTime editor={editor} field={field} />

            <RecordEditorPlace editor={editor} field={field} />

            <div className="record-editor-field">
              <label htmlFor={field('note')}>{t('editor.note')}</label>
              <textarea
                id={field('note')}
                name="note"
                rows={3}
                maxLength={NOTE_MAX}
                placeholder={t('editor.notePlaceholder')}
                value={form.note}
                onChange={(e) => edit({ note: e.target.value })}
              />
              <small className="record-editor-hint end">{t('editor.noteCount', { count: noteCount })}</small>
            </div>

            <div className={`record-editor-disclosure${recalculate ? ' recalculate' : ''}`}>
              <strong>{t(recalculate ? 'editor.recalculateTitle' : 'editor.preserveTitle')}</strong>
              <small>{t(recalculate ? 'editor.recalculateDetail' : 'editor.preserveDetail')}</small>
            </div>
          </div>

          <p className="record-editor-error" role="status" aria-live="polite">
            {typeof error === 'string' ? (error ? t(error) : '') : error.said}
          </p>

          <footer className="record-editor-footer">
            <button type="button" className="secondary-button" disabled={saving} onClick={requestClose}>
              {t('editor.cancel')}
            </button>
            <button type="submit" className="primary-button record-editor-save" disabled={saving}>
              <LineIcon name="save" size={14} />
              {saving ? t('editor.saving') : t('editor.save')}
            </button>
          </footer>
        </form>
      </section>

      {pickerOpen ? (
        <Suspense fallback={null}>
          <RegionPickerDialog currentLabel={form.birthLocation} onClose={() => setPickerOpen(false)} onConfirm={applyRegion} />
        </Suspense>
      ) : null}
    </div>
  );
}
