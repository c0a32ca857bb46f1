// The editor of one prediction note: the period it is about (chosen among the
// chart's luck periods for a new note), its dates, the prediction with its
// verdict, and what happened later with its own.
import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { DateField, LineIcon } from '../../base';
import { JUDGMENTS, NOTE_DATE_MAX, NOTE_DATE_MIN, NOTE_TEXT_LIMIT, noteGanZhis, scopeGanZhis, type NoteDraft } from './model';
import type { PredictionNotes } from './usePredictionNotes';

export function NoteEditor({ notes, draft }: { notes: PredictionNotes; draft: NoteDraft }) {
  const { t } = useTranslation('desktop');
  const ids = useId();
  const { choices, change, chooseScope, closeEditor, error, path, save, saving } = notes;
  const editing = draft.note;
  const editorPath = editing ? noteGanZhis(editing) : scopeGanZhis(notes.fortuneContext, draft.scope);
  return (
    <form className="prediction-note-editor" onSubmit={save} noValidate>
      <header>
        <button type="button" className="prediction-note-back" onClick={closeEditor} disabled={saving} aria-label={t('notesDesktop.back')} title={t('notesDesktop.back')}>
          <LineIcon name="back" size={16} />
        </button>
        <div>
          <p className="bazi-eyebrow">{t(editing ? 'notesDesktop.editEyebrow' : 'notesDesktop.addEyebrow')}</p>
          <h3>{t('notesDesktop.editorTitle')}</h3>
        </div>
      </header>
      {!editing && choices.length > 1 ? (
        <div className="prediction-note-scopes" role="group" aria-label={t('notesDesktop.period')}>
          {choices.map((choice) => (
            <button
              key={choice.level}
              type="button"
              data-scope={choice.level}
              aria-pressed={draft.scope === choice.level}
              onClick={() => chooseScope(choice)}
            >
              {t(`notesDesktop.scope.${choice.level}`)}
            </button>
          ))}
        </div>
      ) : null}
      <div className="prediction-note-path">
        <span>{t('notesDesktop.period')}</span>
        <strong>{path(editorPath)}</strong>
      </div>
      <div className="prediction-note-dates">
        <label>
          <span>{t('notesDesktop.startDate')}</span>
          <DateField
            required
            min={NOTE_DATE_MIN}
            max={NOTE_DATE_MAX}
            value={draft.startDate}
            disabled={Boolean(editing)}
            onChange={(startDate) => change({ startDate })}
          />
        </label>
        <label>
          <span>{t('notesDesktop.endDate')}</span>
          <DateField
            required
            min={NOTE_DATE_MIN}
            max={NOTE_DATE_MAX}
            value={draft.endDate}
            disabled={Boolean(editing)}
            onChange={(endDate) => change({ endDate })}
          />
        </label>
      </div>
      <Verdicts
        label={t('notesDesktop.prediction')}
        value={draft.predictionJudgment}
        onChange={(predictionJudgment) => change({ predictionJudgment })}
      />
      <div className="prediction-note-textarea">
        <label htmlFor={`${ids}-prediction`}>{t('notesDesktop.predictionContent')}</label>
        <textarea
          id={`${ids}-prediction`}
          required
          autoFocus
          maxLength={NOTE_TEXT_LIMIT}
          placeholder={t('notesDesktop.predictionPlaceholder')}
          value={draft.predictionContent}
          onChange={(e) => change({ predictionContent: e.target.value })}
        />
        <small>{`${draft.predictionContent.length} / ${NOTE_TEXT_LIMIT}`}</small>
      </div>
      <Verdicts
        feedback
        label={t('notesDesktop.feedback')}
        value={draft.feedbackJudgment}
        onChange={(feedbackJudgment) => change({ feedbackJudgment })}
      />
      <div className="prediction-note-textarea compact">
        <label htmlFor={`${ids}-feedback`}>{t('notesDesktop.feedbackContent')}</label>
        <textarea
          id={`${ids}-feedback`}
          maxLength={NOTE_TEXT_LIMIT}
          placeholder={t('notesDesktop.feedbackPlaceholder')}
          value={draft.feedbackContent}
          onChange={(e) => change({ feedbackContent: e.target.value })}
        />
        <small>{`${draft.feedbackContent.length} / ${NOTE_TEXT_LIMIT}`}</small>
      </div>
      {error ? (
        <p className="prediction-note-error" role="alert">
          {error}
        </p>
      ) : null}
      <footer>
        <button type="button" onClick={closeEditor} disabled={saving}>
          {t('notesDesktop.cancel')}
        </button>
        <button type="submit" className="primary" disabled={saving}>
          {t(saving ? 'notesDesktop.saving' : 'notesDesktop.save')}
        </button>
      </footer>
    </form>
  );
}

function Verdicts(props: { label: string; value: number; feedback?: boolean; onChange: (value: number) => void }) {
  const { t } = useTranslation('desktop');
  return (
    <div className={`prediction-note-judgment${props.feedback ? ' feedback' : ''}`} role="group" aria-label={props.label}>
      <span>{props.label}</span>
      {JUDGMENTS.map((j) => (
        <button key={j} type="button" data-judgment={j} aria-pressed={props.value === j} onClick={() => props.onChange(j)}>
          {t(`notesDesktop.judgment.${j}`)}
        </button>
      ))}
    </div>
  );
}
