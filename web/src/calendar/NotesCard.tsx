// The notes of the selected day, at the foot of the almanac workspace.

import { LineIcon } from '../base';
import { ListFailure } from '../base/failures/ListFailure';
import { useSession } from '../base/session/session';
import { noteScoreColor, type CalendarNoteData } from './notes';
import { formatDate, useAlmanacText } from './text';

export interface NotesCardProps {
  loading: boolean;
  /** Why the day's notes could not be loaded; null when they were. */
  failure: { reason: unknown } | null;
  notes: CalendarNoteData[];
  onAdd: () => void;
  onOpen: (note: CalendarNoteData) => void;
  onRetry: () => void;
}

export function NotesCard({ loading, failure, notes, onAdd, onOpen, onRetry }: NotesCardProps) {
  const { tx, language } = useAlmanacText();
  const { hasSession, requireSignIn } = useSession();

  const time = (text: string): string => {
    const date = new Date(text);
    return Number.isNaN(date.getTime()) ? '' : formatDate(date, language, { hour: '2-digit', minute: '2-digit' });
  };

  const failed = failure ? (
    <ListFailure className="notes-failed" failure={failure.reason} sentence={tx('almanac.notes.loadFailed')} kept={notes.length > 0} retryLabel={tx('almanac.notes.retry')} onRetry={onRetry} />
  ) : null;

  let body;
  if (!hasSession) {
    body = (
      <div className="notes-invite">
        <LineIcon name="cloud" size={24} />
        <h3>{tx('almanac.notes.signInTitle')}</h3>
        <p className="muted">{tx('almanac.notes.signInDescription')}</p>
        <button type="button" className="primary-button" onClick={requireSignIn}>
          {tx('auth.form.signIn')}
        </button>
      </div>
    );
  } else if (loading) {
    body = (
      <div className="notes-loading" role="status">
        <span className="spinner" aria-hidden="true" />
        {tx('almanac.notes.loading')}
      </div>
    );
  } else if (failure && notes.length === 0) {
    // Never "no notes" for a day whose notes could not be read.
    body = failed;
  } else if (notes.length === 0) {
    body = (
      <button type="button" className="notes-empty" onClick={onAdd}>
        <LineIcon name="plus" size={22} />
        <strong>{tx('common:notes.empty')}</strong>
        <span className="muted">{tx('almanac.notes.emptyDescription')}</span>
      </button>
    );
  } else {
    body = (
      <ul className="notes-list">
        {notes.map((note) => (
          <li key={note.uuid}>
            <button type="button" className="note-item" onClick={() => onOpen(note)}>
              <span className="note-bar" style={{ background: noteScoreColor(note.score) }} />
              <span className="note-text">
                <span className="note-head">
                  <strong>{note.title}</strong>
                  <time dateTime={note.eventDate}>{time(note.eventDate)}</time>
                </span>
                <span className="note-content">{note.content}</span>
                <span className="note-foot">
                  {tx('common:notes.score')} {note.score} · {note.fortune}
                  {note.tags.map((tag) => (
                    <span key={tag} className="tag-chip small">
                      #{tag}
                    </span>
                  ))}
                </span>
              </span>
              <LineIcon name="chevron" size={14} />
            </button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <section className="almanac-card notes-card" aria-labelledby="notes-heading">
      <header className="card-head">
        <div>
          <p className="eyebrow">{tx('almanac.notes.eyebrow')}</p>
          <h2 id="notes-heading">{tx('common:notes.today')}</h2>
          <p className="muted">{tx('almanac.notes.description')}</p>
        </div>
        {hasSession && (
          <button type="button" className="primary-button" onClick={onAdd}>
            <LineIcon name="plus" size={15} /> {tx('common:notes.add')}
          </button>
        )}
      </header>
      {hasSession && !loading && notes.length > 0 ? failed : null}
      {body}
    </section>
  );
}
