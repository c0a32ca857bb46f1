// The dialog in which a calendar note is written, changed or deleted.

import { useRef, useState } from 'react';
import { DateField, LineIcon } from '../base';
import {
  NOTE_CONTENT_MAX,
  NOTE_TAG_MAX,
  NOTE_TAG_PRESETS,
  NOTE_TAGS_MAX,
  NOTE_TITLE_MAX,
  fromDateTimeInputValue,
  noteScoreBand,
  toDateTimeInputValue,
  type CalendarNoteData,
  type CalendarNoteMutationInput,
} from './notes';
import { useAlmanacText } from './text';
import { ActionFailure } from '../base/failures/ActionFailure';
import { useDialogFocus } from '../base/hooks/useDialogFocus';

export interface CalendarNoteDialogProps {
  defaultEventDate: string;
  note?: CalendarNoteData;
  onClose: () => void;
  onDelete: (note: CalendarNoteData) => void;
  onSave: (input: CalendarNoteMutationInput) => void;
  pending: boolean;
  /** Why the last save or delete failed, shown above the buttons; '' when none did. */
  error?: string;
}

export function CalendarNoteDialog({ defaultEventDate, note, onClose, onDelete, onSave, pending, error = '' }: CalendarNoteDialogProps) {
  const { tx } = useAlmanacText();
  const [title, setTitle] = useState(note?.title ?? '');
  const [content, setContent] = useState(note?.content ?? '');
  const [dateTime, setDateTime] = useState(() => toDateTimeInputValue(note?.eventDate ?? defaultEventDate));
  const [score, setScore] = useState(note?.score ?? 50);
  const [tags, setTags] = useState<string[]>(() => [...(note?.tags ?? [])]);
  const [draft, setDraft] = useState('');
  const [deleteArmed, setDeleteArmed] = useState(false);

  const dialogRef = useRef<HTMLElement>(null);
  const titleRef = useRef<HTMLInputElement>(null);
  useDialogFocus(dialogRef, onClose, titleRef);

  const full = tags.length >= NOTE_TAGS_MAX;
  const bandLabel = tx(`common:notes.${noteScoreBand(score)}`);

  const togglePreset = (value: string) => {
    if (tags.includes(value)) setTags(tags.filter((t) => t !== value));
    else if (!full) setTags([...tags, value]);
  };

  const addDraft = () => {
    const value = draft.trim();
    if (value === '' || value.length > NOTE_TAG_MAX || tags.includes(value) || full) return;
    setTags([...tags, value]);
    setDraft('');
  };

  const trimmedTitle = title.trim();
  const trimmedContent = content.trim();
  const canSave =
    trimmedTitle !== '' &&
    trimmedContent !== '' &&
    trimmedTitle.length <= NOTE_TITLE_MAX &&
    trimmedContent.length <= NOTE_CONTENT_MAX &&
    dateTime !== '' &&
    !pending;

  const save = () => {
    if (!canSave) return;
    const eventDate = fromDateTimeInputValue(dateTime);
    if (eventDate === '') return;
    const input: CalendarNoteMutationInput = {
      content: trimmedContent,
      eventDate,
      fortune: bandLabel,
      score,
      tags: [...tags],
      title: trimmedTitle,
    };
    if (note) input.uuid = note.uuid;
    onSave(input);
  };

  return (
    <div
      className="almanac-backdrop note-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !pending) onClose();
      }}
    >
      <section
        ref={dialogRef}
        className="almanac-dialog note-dialog"
        role="dialog"
        aria-modal="true"
        aria-label={tx(note ? 'almanac.notes.editTitle' : 'common:notes.add')}
      >
        <header className="almanac-dialog-head">
          <div>
            <p className="eyebrow">{tx('common:notes.today')}</p>
            <h2>{tx(note ? 'almanac.notes.editTitle' : 'common:notes.add')}</h2>
          </div>
          <button type="button" className="dialog-close" aria-label={tx('ziweiDesktop.cancel')} disabled={pending} onClick={onClose}>
            ×
          </button>
        </header>
        <form
          className="note-form"
          onSubmit={(event) => {
            event.preventDefault();
            save();
          }}
        >
          <label className="field">
            <span>{tx('almanac.notes.dateTime')}</span>
            <DateField kind="datetime" value={dateTime} disabled={pending} onChange={setDateTime} />
          </label>
          <label className="field">
            <span>
              {tx('common:notes.title')} <small className="counter">{title.length}/50</small>
            </span>
            <input ref={titleRef} type="text" maxLength={NOTE_TITLE_MAX} value={title} disabled={pending} onChange={(e) => setTitle(e.target.value)} />
          </label>
          <label className="field">
            <span>
              {tx('common:notes.content')} <small className="counter">{content.length}/300</small>
            </span>
            <textarea rows={5} maxLength={NOTE_CONTENT_MAX} value={content} disabled={pending} onChange={(e) => setContent(e.target.value)} />
          </label>
          <div className="field">
            <span>{tx('common:notes.score')}</span>
            <span className="score-line">
              {score} {tx('common:notes.scoreUnit')} · {bandLabel}
            </span>
            <input
              type="range"
              min={0}
              max={100}
              step={1}
              value={score}
              disabled={pending}
              aria-label={tx('common:notes.score')}
              onChange={(e) => setScore(Number(e.target.value))}
            />
            <span className="score-marks" aria-hidden="true">
              <span>0</span>
              <span>50</span>
              <span>100</span>
            </span>
          </div>
          <div className="field">
            <span>{tx('common:notes.tag')}</span>
            <div className="chip-row">
              {NOTE_TAG_PRESETS.map((preset) => {
                const value = tx(`common:notes.${preset}`);
                const on = tags.includes(value);
                return (
                  <button key={preset} type="button" className={`tag-chip${on ? ' active' : ''}`} aria-pressed={on} disabled={pending} onClick={() => togglePreset(value)}>
                    {value}
                  </button>
                );
              })}
            </div>
            <div className="tag-input">
              <input
                type="text"
                maxLength={NOTE_TAG_MAX}
                value={draft}
                placeholder={tx('common:notes.tagPlaceholder')}
                disabled={pending || full}
                onChange={(e) => setDraft(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') {
                    e.preventDefault();
                    addDraft();
                  }
                }}
              />
              <button
                type="button"
                className="icon-button"
                aria-label={tx('common:notes.tag')}
                disabled={pending || full || draft.trim() === ''}
                onClick={addDraft}
              >
                <LineIcon name="plus" size={14} />
              </button>
            </div>
            {tags.length > 0 && (
              <div className="chip-row">
                {tags.map((tag) => (
                  <button key={tag} type="button" className="tag-chip chosen" disabled={pending} onClick={() => setTags(tags.filter((t) => t !== tag))}>
                    #{tag} ×
                  </button>
                ))}
              </div>
            )}
          </div>
          <ActionFailure className="note-error" text={error} />
          <footer className="note-footer">
            {note ? (
              <button
                type="button"
                className={`secondary-button delete-button${deleteArmed ? ' armed' : ''}`}
                disabled={pending}
                onClick={() => {
                  if (deleteArmed) onDelete(note);
                  else setDeleteArmed(true);
                }}
              >
                <LineIcon name="trash" size={14} /> {tx(deleteArmed ? 'common:notes.deleteTipMessage' : 'common:notes.delete')}
              </button>
            ) : (
              <span />
            )}
            <span className="footer-actions">
              <button type="button" className="secondary-button" disabled={pending} onClick={onClose}>
                {tx('ziweiDesktop.cancel')}
              </button>
              <button type="submit" className="primary-button" disabled={!canSave}>
                <LineIcon name="save" size={14} />{' '}
                {pending ? tx('almanac.notes.saving') : tx(note ? 'common:notes.edit' : 'common:notes.create')}
              </button>
            </span>
          </footer>
        </form>
      </section>
    </div>
  );
}
