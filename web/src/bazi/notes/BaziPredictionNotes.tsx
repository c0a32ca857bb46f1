// The record's prediction notes: the list filtered to the luck periods chosen
// in the chart, and an editor to write a reading for the natal chart or a
// period, add what happened later, or delete it. The notes live on the server;
// this panel keeps them only in its own state while it is open.
import { useId, useMemo, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { localizeGanZhi, type Language } from '../../engine/bazi';
import type { BaziChartRecord } from '../../engine/calendar';
import { DateField, LineIcon } from '../../base';
import {
  DESKTOP_HOST_REQUIRED,
  createBaziPredictionNote,
  deleteBaziPredictionNote,
  listBaziPredictionNotes,
  updateBaziPredictionNote,
  type BaziPredictionNoteData,
} from '../../base/commands';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { currentUiLocale } from '../../base/i18n';
import type { FortuneContext } from '../navigatorModel';
import {
  JUDGMENTS,
  NOTE_DATE_MAX,
  NOTE_DATE_MIN,
  NOTE_PAGE_SIZE,
  NOTE_TEXT_LIMIT,
  PATH_SEPARATOR,
  createInput,
  dateRangeText,
  draftError,
  editDraft,
  localDate,
  mergeNotes,
  newDraft,
  noteGanZhis,
  periodChoices,
  scopeGanZhis,
  targetRecordId,
  updateInput,
  visibleNotes,
  withSavedNote,
  type NoteDraft,
  type NoteFilter,
  type PeriodChoice,
} from './model';
import { confirmAction, deleteLabel } from '../../base/dialogs/confirm';
import { sessionFailure, useFailureText } from '../../base/failures/sessionFailure';
import { useMounted } from '../../base/hooks/useMounted';
import { usePagedList } from '../../base/hooks/usePagedList';
import { useSession } from '../../base/session/session';
import './notes.css';

export interface BaziPredictionNotesProps {
  record: Pick<BaziChartRecord, 'isDefault' | 'serverId'>;
  recordSource: string;
  fortuneContext?: FortuneContext | null;
}

type ViewState = 'loading' | 'ready' | 'error';

function answered<T>(value: T | undefined): T {
  if (value === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
  return value;
}

export function BaziPredictionNotes(props: BaziPredictionNotesProps) {
  const { t, i18n } = useTranslation('desktop');
  const locale = currentUiLocale(i18n as never);
  const language = locale as Language;
  const { fortuneContext } = props;
  const { hasSession, requireSignIn } = useSession();
  const target = targetRecordId(props.record, props.recordSource);
  const isDefault = props.record.isDefault;

  // One run at a time for each action; the guards hold before the page draws
  // again, so two quick clicks never start the same work twice.
  const saveAction = useBusyAction();
  const deleteAction = useBusyAction();
  const saving = saveAction.busy;
  const deletingId = deleteAction.busy && deleteAction.marker !== '' ? Number(deleteAction.marker) : null;
  // The failure line, already in the window's language.
  const [error, setError] = useState<string | null>(null);
  const [loadError, setLoadError] = useState('');
  const [filter, setFilter] = useState<NoteFilter>('current');
  const [draft, setDraft] = useState<NoteDraft | null>(null);
  const ids = useId();
  const mounted = useMounted();
  const failureText = useFailureText();
  // A lost session goes to the host (which closes the panel) without a line here.
  const show = (failure: unknown, key: string, put: (line: string) => void) => {
    const line = failureText(failure, t(key));
    if (sessionFailure(failure) !== 'signedOut') put(line);
  };
  const failed = (failure: unknown, key: string) => show(failure, key, setError);

  const listed = useRef({ target, locale });
  listed.current = { target, locale };
  const page = async (lastId?: number) => {
    const { target: baziId, locale: at } = listed.current;
    const answer = answered(await listBaziPredictionNotes({ baziId: baziId ?? 0, lastId, limit: NOTE_PAGE_SIZE, locale: at }));
    return { items: answer.items, hasMore: answer.hasMore, cursor: answer.lastId };
  };
  const list = usePagedList<BaziPredictionNoteData>({
    inputs: JSON.stringify([target, locale, isDefault]),
    first: hasSession && target !== null ? async () => ({ page: await page() }) : null,
    more: (cursor) => page(cursor),
    merge: mergeNotes,
    onFailure: (failure, step) =>
      step === 'first' ? show(failure, 'notesDesktop.loadFailed', setLoadError) : failed(failure, 'notesDesktop.loadMoreFailed'),
  });
  const notes = list.items;
  const { hasMore, loadingMore } = list;
  // A first page lost with the session waits for the host to close the panel.
  const view: ViewState = list.loaded ? 'ready' : list.failed && sessionFailure(list.failure) !== 'signedOut' ? 'error' : 'loading';

  const today = localDate(new Date());
  const choices = useMemo(() => periodChoices(fortuneContext, today), [fortuneContext, today]);
  const shown = useMemo(() => visibleNotes(notes, filter, fortuneContext), [notes, filter, fortuneContext]);
  const path = (ganZhis: readonly string[]) =>
    ganZhis.length === 0 ? t('notesDesktop.scope.original') : ganZhis.map((g) => localizeGanZhi(g, language)).join(PATH_SEPARATOR);

  const loadMore = () => void list.loadMore();

  const openNew = () => {
    setError(null);
    setDraft(newDraft(choices));
  };
  const openEdit = (note: BaziPredictionNoteData) => {
    setError(null);
    setDraft(editDraft(note));
  };
  const closeEditor = () => {
    setError(null);
    setDraft(null);
  };
  const chooseScope = (choice: PeriodChoice) =>
    setDraft((d) => (d ? { ...d, scope: choice.level, startDate: choice.startDate, endDate: choice.endDate } : d));

  const save = (event?: FormEvent) => {
    event?.preventDefault();
    if (!draft || target === null || saveAction.running()) return;
    const refused = draftError(draft);
    if (refused) {
      setError(t(refused));
      return;
    }
    setError(null);
    void saveAction.run(
      async () => {
        const note = answered(
          await (draft.note
            ? updateBaziPredictionNote(draft.note.id, updateInput(draft), locale)
            : createBaziPredictionNote(createInput(draft, target, fortuneContext), locale)),
        );
        if (!mounted.current) return;
        list.edit((loaded) => withSavedNote(loaded, note));
        setDraft(null);
      },
      (failure) => {
        if (mounted.current) failed(failure, 'notesDesktop.saveFailed');
      },
    );
  };

  const remove = async (note: BaziPredictionNoteData) => {
    if (deleteAction.running()) return;
    if (!(await confirmAction(t('notesDesktop.deleteConfirm'), { confirmLabel: deleteLabel(), danger: true }))) return;
    if (!mounted.current || deleteAction.running()) return;
    void deleteAction.run(
      async () => {
        await deleteBaziPredictionNote(note.id, locale);
        if (!mounted.current) return;
        list.edit((loaded) => loaded.filter((n) => n.id !== note.id));
        setDraft((d) => (d?.note?.id === note.id ? null : d));
      },
      (failure) => {
        if (mounted.current) failed(failure, 'notesDesktop.deleteFailed');
      },
      String(note.id),
    );
  };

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
      <div className="prediction-notes-gate compact">
        <LineIcon name="cloud" size={24} />
        <h3>{loadError || t('notesDesktop.loadFailed')}</h3>
        <button type="button" onClick={() => void list.retry()}>
          {t('notesDesktop.retry')}
        </button>
      </div>
    );
  }

  if (draft) {
    const editing = draft.note;
    const editorPath = editing ? noteGanZhis(editing) : scopeGanZhis(fortuneContext, draft.scope);
    const change = (patch: Partial<NoteDraft>) => setDraft((d) => (d ? { ...d, ...patch } : d));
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
      {error ? (
        <p className="prediction-note-error list-error" role="alert">
          {error}
        </p>
      ) : null}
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
      {hasMore && filter === 'all' ? (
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

export default BaziPredictionNotes;
