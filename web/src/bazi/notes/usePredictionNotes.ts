// The prediction notes' state and commands: the notes of the record paged
// from the server, the filter to the luck periods chosen in the chart, the
// draft in the editor, saving and deleting one at a time, and the failure
// lines (a lost session goes to the frame, which signs out, without a line
// here).
import { useMemo, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { localizeGanZhi, type Language } from '../../engine/bazi';
import type { BaziChartRecord } from '../../engine/calendar';
import {
  DESKTOP_HOST_REQUIRED,
  createBaziPredictionNote,
  deleteBaziPredictionNote,
  listBaziPredictionNotes,
  updateBaziPredictionNote,
  type BaziPredictionNoteData,
} from '../../base/commands';
import { confirmAction, deleteLabel } from '../../base/dialogs/confirm';
import { sessionFailure, useEndLostSession, useFailureText } from '../../base/failures/sessionFailure';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { useMounted } from '../../base/hooks/useMounted';
import { usePagedList } from '../../base/hooks/usePagedList';
import { currentUiLocale } from '../../base/i18n';
import { useSession } from '../../base/session/session';
import type { FortuneContext } from '../navigatorModel';
import {
  NOTE_PAGE_SIZE,
  PATH_SEPARATOR,
  createInput,
  draftError,
  editDraft,
  localDate,
  mergeNotes,
  newDraft,
  periodChoices,
  targetRecordId,
  updateInput,
  visibleNotes,
  withSavedNote,
  type NoteDraft,
  type NoteFilter,
  type PeriodChoice,
} from './model';

export interface PredictionNotesInputs {
  record: Pick<BaziChartRecord, 'isDefault' | 'serverId'>;
  recordSource: string;
  fortuneContext?: FortuneContext | null;
}

export type NotesViewState = 'loading' | 'ready' | 'error';

function answered<T>(value: T | undefined): T {
  if (value === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
  return value;
}

export function usePredictionNotes(inputs: PredictionNotesInputs) {
  const { t, i18n } = useTranslation('desktop');
  const locale = currentUiLocale(i18n as never);
  const language = locale as Language;
  const { fortuneContext } = inputs;
  const { hasSession, requireSignIn } = useSession();
  const endLostSession = useEndLostSession();
  const target = targetRecordId(inputs.record, inputs.recordSource);
  const isDefault = inputs.record.isDefault;

  // One run at a time for each action; the guards hold before the page draws
  // again, so two quick clicks never start the same work twice.
  const saveAction = useBusyAction();
  const deleteAction = useBusyAction();
  const saving = saveAction.busy;
  const deletingId = deleteAction.busy && deleteAction.marker !== '' ? Number(deleteAction.marker) : null;
  // The editor's failure line, already in the window's language.
  const [error, setError] = useState<string | null>(null);
  // A refused delete, told on the note's card.
  const [deleteError, setDeleteError] = useState<{ id: number; text: string } | null>(null);
  const [filter, setFilter] = useState<NoteFilter>('current');
  const [draft, setDraft] = useState<NoteDraft | null>(null);
  const mounted = useMounted();
  const failureText = useFailureText();
  // A lost session goes to the frame (which signs out and closes the panel) without a line here.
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
    // The list shows its own failure with a retry; a lost session goes to the frame.
    onFailure: endLostSession,
  });
  const notes = list.items;
  const { hasMore, loadingMore } = list;
  // A first page lost with the session waits for the frame to close the panel.
  const view: NotesViewState = list.loaded ? 'ready' : list.failed && sessionFailure(list.failure) !== 'signedOut' ? 'error' : 'loading';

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
    setDeleteError(null);
    void deleteAction.run(
      async () => {
        await deleteBaziPredictionNote(note.id, locale);
        if (!mounted.current) return;
        list.edit((loaded) => loaded.filter((n) => n.id !== note.id));
        setDraft((d) => (d?.note?.id === note.id ? null : d));
      },
      (failure) => {
        if (mounted.current) show(failure, 'notesDesktop.deleteFailed', (text) => setDeleteError({ id: note.id, text }));
      },
      String(note.id),
    );
  };

  const change = (patch: Partial<NoteDraft>) => setDraft((d) => (d ? { ...d, ...patch } : d));

  return {
    hasSession,
    requireSignIn,
    target,
    fortuneContext,
    view,
    /** The failed load, its step ('first' or 'more') and what it said. */
    failure: list.failure,
    failedStep: list.failed ? list.failedStep : null,
    retry: () => void list.retry(),
    shown,
    hasMore,
    loadingMore,
    loadMore,
    filter,
    setFilter,
    choices,
    path,
    draft,
    change,
    openNew,
    openEdit,
    closeEditor,
    chooseScope,
    error,
    saving,
    deletingId,
    deleteError,
    save,
    remove,
  };
}

export type PredictionNotes = ReturnType<typeof usePredictionNotes>;
