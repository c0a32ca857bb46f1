// The record's prediction notes: the list filtered to the luck periods chosen
// in the chart, and an editor to write a reading for the natal chart or a
// period, add what happened later, or delete it. The notes live on the server;
// this panel keeps them only in its own state while it is open. The state and
// commands live in `usePredictionNotes`; this draws the gates and the list,
// `NoteEditor` the editor.
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../../base';
import { ActionFailure } from '../../base/failures/ActionFailure';
import { ListFailure } from '../../base/failures/ListFailure';
import { dateRangeText, noteGanZhis } from './model';
import { NoteEditor } from './NoteEditor';
import { usePredictionNotes, type PredictionNotesInputs } from './usePredictionNotes';
import './notes.css';

export type BaziPredictionNotesProps = PredictionNotesInputs;

export function BaziPredictionNotes(props: BaziPredictionNotesProps) {
  const { t } = useTranslation('desktop');
  const notes = usePredictionNotes(props);
  const { hasSession, requireSignIn, target, view, draft, filter, setFilter, shown, deletingId, deleteError, path } = notes;
  const { openNew, openEdit, remove, hasMore, loadingMore, loadMore } = notes;

  if (!hasSession) {
    return (
      <div className="prediction-notes-gate">
        <LineIcon name="records" size={28} />
        <h3>{t('notesDesktop.signInTitle')}</h3>
        <p>{t('notesDesktop.signInDetail')}</p>
        <button type="button" onClick={requireSignIn}>
          {t('notesDesktop.signIn')}
        </button>
      </div>
    );
  }
  if (target === null) {
    return (
      <div className="prediction-notes-gate">
        <LineIcon name="save" size={28} />
        <h3>{t('notesDesktop.saveRecordTitle')}</h3>
        <p>{t('notesDesktop.saveRecordDetail')}</p>
      </div>
    );
  }
  if (view === 'loading') return <NotesLoading />;
  if (view === 'error') {
    return (
      <ListFailure
        className="prediction-notes-failure"
        failure={notes.failure}
        sentence={t('notesDesktop.loadFailed')}
        retryLabel={t('notesDesktop.retry')}
        onRetry={notes.retry}
      />
    );
  }

  if (draft) return <NoteEditor notes={notes} draft={draft} />;

  return (
    <div className="prediction-notes-panel">
      <div className="prediction-notes-heading">
        <div>
          <p className="bazi-eyebrow">{t('notesDesktop.eyebrow')}</p>
          <h3>{t('notesDesktop.title')}</h3>
          <p className="bazi-detail">{t('notesDesktop.subtitle')}</p>
        </div>
        <button type="button" className="prediction-notes-add" onClick={openNew} aria-label={t('notesDesktop.add')} title={t('notesDesktop.add')}>
          <LineIcon name="plus" size={16} />
        </button>
      </div>
      <div className="prediction-notes-filter" role="group" aria-label={t('notesDesktop.filterAria')}>
        {(['current', 'all'] as const).map((f) => (
          <button key={f} type="button" data-filter={f} aria-pressed={filter === f} onClick={() => setFilter(f)}>
            {t(f === 'current' ? 'notesDesktop.currentPath' : 'notesDesktop.all')}
          </button>
        ))}
      </div>
      {shown.length > 0 ? (
        <ul className="prediction-notes-list">
          {shown.map((note) => {
            const deleting = deletingId === note.id;
            return (
              <li key={note.id} className="prediction-note-card" data-note-id={note.id} data-judgment={note.predictionJudgment}>
                <div className="prediction-note-meta">
                  <strong className="prediction-note-card-path">{path(noteGanZhis(note))}</strong>
                  <span className="prediction-note-card-dates">{dateRangeText(note.startDate, note.endDate)}</span>
                  <span className="prediction-note-tag">{t(`notesDesktop.judgment.${note.predictionJudgment}`)}</span>
                </div>
                <p className={`prediction-note-copy${note.predictionContent === '' ? ' empty' : ''}`}>
                  {note.predictionContent === '' ? t('notesDesktop.emptyContent') : note.predictionContent}
                </p>
                {note.feedbackContent ? (
                  <div className="prediction-note-feedback">
                    <span>{t('notesDesktop.feedback')}</span>
                    <p>{note.feedbackContent}</p>
                  </div>
                ) : null}
                <div className="prediction-note-actions">
                  <button type="button" disabled={deleting} onClick={() => openEdit(note)}>
                    {t('notesDesktop.edit')}
                  </button>
                  <button type="button" disabled={deleting} onClick={() => remove(note)}>
                    {t(deleting ? 'notesDesktop.deleting' : 'notesDesktop.delete')}
                  </button>
                </div>
                <ActionFailure className="prediction-note-error" text={deleteError?.id === note.id ? deleteError.text : ''} />
              </li>
            );
          })}
        </ul>
      ) : (
        <div className="prediction-notes-empty">
          <LineIcon name="records" size={24} />
          <strong>{t('notesDesktop.empty')}</strong>
          <p>{t(filter === 'current' ? 'notesDesktop.emptyCurrentDetail' : 'notesDesktop.emptyDetail')}</p>
          <button type="button" onClick={openNew}>
            {t('notesDesktop.add')}
          </button>
        </div>
      )}
      {notes.failedStep === 'more' ? (
        <ListFailure
          className="prediction-notes-failure"
          failure={notes.failure}
          sentence={t('notesDesktop.loadMoreFailed')}
          kept
          retrying={loadingMore}
          retryLabel={t('notesDesktop.retry')}
          onRetry={notes.retry}
        />
      ) : hasMore && filter === 'all' ? (
        <button type="button" className="prediction-notes-load-more" disabled={loadingMore} onClick={loadMore}>
          {t(loadingMore ? 'notesDesktop.loadingMore' : 'notesDesktop.loadMore')}
        </button>
      ) : null}
      <p className="prediction-notes-sync">
        <LineIcon name="cloud" size={14} />
        <span>{t('notesDesktop.syncDisclosure')}</span>
      </p>
    </div>
  );
}

/** The spinner shown while the notes, or the panel's own code, load. */
export function NotesLoading() {
  const { t } = useTranslation('desktop');
  return (
    <div className="prediction-notes-state" role="status">
      <span className="prediction-notes-spinner" aria-hidden="true" />
      <span>{t('notesDesktop.loading')}</span>
    </div>
  );
}

export default BaziPredictionNotes;
