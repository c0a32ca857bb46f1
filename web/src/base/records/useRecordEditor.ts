// The record editor's state and commands: the form and whether it changed,
// the birth time kept in step across its three input modes (a solar date, a
// lunar date, four pillars with their matching birth times), the birthplace
// picked from the region picker, closing (asking first when there are
// changes) with the dialog's own keyboard handling, and saving one at a time.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  lunarDayCount,
  lunarMonthsForYear,
  lunarWallClockToSolar,
  solarWallClockToLunar,
  type LunarWallClock,
} from '../../engine/calendar';
import { confirmAction, discardLabel } from '../dialogs/confirm';
import { failureMessage } from '../failures/failureMessage';
import { useBusyAction } from '../hooks/useBusyAction';
import { focusableElements, focusWithRing, isTabKey } from '../hooks/useDialogFocus';
import type { RegionSelection } from '../regions/RegionPickerDialog';
import type { RecordEditorDialogProps } from '../workspaceProps';
import {
  buildRecordMutationInput,
  initialEditorForm,
  storedBirthTime,
  type RecordEditorForm,
  type RecordValidationError,
} from './chartRecord';
import {
  EMPTY_CHOICE,
  hourPillarsOf,
  monthPillarsOf,
  pillarMatches,
  pillarsOfText,
  pillarsOfWallClock,
  type LookupContext,
  type PillarChoice,
} from './recordPillars';

export type CalendarMode = 'solar' | 'lunar' | 'bazi';
type ErrorKey = `editor.validation.${RecordValidationError}` | 'editor.saveFailed' | '';
/** A check of the form by its key, or a failed save as the saving side told it. */
export type EditorError = ErrorKey | { readonly said: string };

const RECALCULATING_FIELDS = [
  'birthLocal',
  'birthTimezone',
  'birthLongitude',
  'birthLatitude',
  'isDST',
  'isSolarTime',
  'isUnknownTime',
] as const satisfies ReadonlyArray<keyof RecordEditorForm>;

const DEFAULT_LUNAR: LunarWallClock = { year: 2000, month: 1, day: 1, hour: 0, minute: 0 };

/** Keeps the month when the year has it (else its plain or first month) and cuts the day to the month. */
function fitLunar(value: LunarWallClock): LunarWallClock {
  const months = lunarMonthsForYear(value.year);
  const month = months.includes(value.month)
    ? value.month
    : months.includes(Math.abs(value.month))
      ? Math.abs(value.month)
      : (months[0] ?? 1);
  const days = lunarDayCount(value.year, month);
  return { ...value, month, day: Math.max(1, Math.min(value.day, days || 1)) };
}

function fromFormPillars(form: RecordEditorForm, initial: RecordEditorForm): PillarChoice {
  if (form.birthLocal === initial.birthLocal) {
    return pillarsOfText(form.bazi) ?? pillarsOfWallClock(form.birthLocal) ?? EMPTY_CHOICE;
  }
  return pillarsOfWallClock(form.birthLocal) ?? EMPTY_CHOICE;
}

export function useRecordEditor({ mode, record, onClose, onSave, lateZiSect = false }: RecordEditorDialogProps) {
  const { t } = useTranslation('desktop');
  const dialogRef = useRef<HTMLElement>(null);
  const nameRef = useRef<HTMLInputElement>(null);

  const [initial] = useState(() => initialEditorForm(mode === 'edit' ? record : undefined));
  const stored = useMemo(() => storedBirthTime(mode === 'edit' ? record : undefined, initial), [mode, record, initial]);
  const [form, setForm] = useState<RecordEditorForm>(initial);
  const [calendar, setCalendar] = useState<CalendarMode>('solar');
  const [lunar, setLunar] = useState<LunarWallClock>(() => solarWallClockToLunar(initial.birthLocal) ?? DEFAULT_LUNAR);
  const [choice, setChoice] = useState<PillarChoice>(() => fromFormPillars(initial, initial));
  const [chosenMatch, setChosenMatch] = useState(initial.birthLocal);
  const [error, setError] = useState<EditorError>('');
  // One save at a time: the guard is read before React has drawn the disabled button.
  const saveAction = useBusyAction();
  const saving = saveAction.busy;
  const [pickerOpen, setPickerOpen] = useState(false);
  const [currentYear] = useState(() => new Date().getFullYear());

  const dirty = (Object.keys(initial) as Array<keyof RecordEditorForm>).some((key) => form[key] !== initial[key]);
  const recalculate = mode === 'create' || RECALCULATING_FIELDS.some((key) => form[key] !== initial[key]);
  // A match is offered only when the record saved from it, with the form's
  // zone, place and clock settings, reads back the chosen pillars.
  const { birthTimezone, birthLongitude, birthLatitude, isDST, isSolarTime } = form;
  const lookup = useMemo<LookupContext>(
    () => ({ form: { birthTimezone, birthLongitude, birthLatitude, isDST, isSolarTime }, stored, lateZiSect }),
    [birthTimezone, birthLongitude, birthLatitude, isDST, isSolarTime, stored, lateZiSect],
  );
  const matches = useMemo(() => (calendar === 'bazi' ? pillarMatches(choice, lookup) : []), [calendar, choice, lookup]);

  const edit = (patch: Partial<RecordEditorForm>) => {
    setError('');
    setForm((old) => ({ ...old, ...patch }));
  };

  // Closing ---------------------------------------------------------------------
  const live = useRef({ saving, dirty, pickerOpen, onClose, t });
  live.current = { saving, dirty, pickerOpen, onClose, t };
  const asking = useRef(false);
  const requestClose = async () => {
    const now = live.current;
    if (now.saving || saveAction.running() || asking.current) return;
    if (now.dirty) {
      asking.current = true;
      const discard = await confirmAction(now.t('editor.discardConfirm'), { confirmLabel: discardLabel(), danger: true });
      asking.current = false;
      if (!discard) return;
    }
    live.current.onClose();
  };
  const requestCloseRef = useRef(requestClose);
  requestCloseRef.current = requestClose;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const root = dialogRef.current;
      // A confirmation open above the editor answers the keys itself.
      if (!root || live.current.pickerOpen || asking.current) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        requestCloseRef.current();
        return;
      }
      if (!isTabKey(event)) return;
      const items = focusableElements(root);
      if (items.length === 0) return;
      const first = items[0]!;
      const last = items[items.length - 1]!;
      const active = document.activeElement;
      const outside = !(active instanceof Node) || !root.contains(active);
      if (event.shiftKey ? outside || active === first : outside || active === last) {
        event.preventDefault();
        focusWithRing(event.shiftKey ? last : first);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  useLayoutEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const frame = requestAnimationFrame(() => {
      if (nameRef.current) focusWithRing(nameRef.current);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (opener && opener.isConnected) opener.focus();
    };
  }, []);

  // Calendar modes ----------------------------------------------------------------
  const switchCalendar = (next: CalendarMode) => {
    setError('');
    if (next === 'lunar') {
      // An unknown birth time starts the lunar selects at their default date.
      if (form.birthLocal !== '') {
        const reading = solarWallClockToLunar(form.birthLocal);
        if (!reading) {
          setError('editor.validation.lunarInvalid');
          return;
        }
        setLunar(reading);
      }
    } else if (next === 'bazi') {
      const picked = fromFormPillars(form, initial);
      setChoice(picked);
      setChosenMatch(pillarMatches(picked, lookup).some((m) => m.wallClock === form.birthLocal) ? form.birthLocal : '');
    }
    setCalendar(next);
  };

  const changeSolar = (value: string) => {
    edit({ birthLocal: value });
    const reading = solarWallClockToLunar(value);
    if (reading) setLunar(reading);
  };

  const changeLunar = (patch: Partial<LunarWallClock>) => {
    const next = fitLunar({ ...lunar, ...patch });
    setLunar(next);
    const solar = lunarWallClockToSolar(next);
    if (solar === null) {
      setError('editor.validation.lunarInvalid');
      return;
    }
    edit({ birthLocal: solar });
  };

  const changeLunarTime = (value: string) => {
    const m = /^(\d{2}):(\d{2})$/.exec(value);
    if (!m) return;
    changeLunar({ hour: Number(m[1]), minute: Number(m[2]) });
  };

  const changeChoice = (key: keyof PillarChoice, value: string) => {
    setError('');
    setChosenMatch('');
    setChoice((old) => {
      const next = { ...old, [key]: value };
      if (key === 'year' && !monthPillarsOf(value).includes(next.month)) next.month = '';
      if (key === 'day' && !hourPillarsOf(value).includes(next.hour)) next.hour = '';
      return next;
    });
  };

  const pickMatch = (wallClock: string, pillars: string) => {
    setChosenMatch(wallClock);
    edit({ bazi: pillars, birthLocal: wallClock, isUnknownTime: false });
    const reading = solarWallClockToLunar(wallClock);
    if (reading) setLunar(reading);
  };

  // Birthplace ------------------------------------------------------------------------
  const applyRegion = (selection: RegionSelection) => {
    edit({
      birthLatitude: String(selection.latitude),
      birthLongitude: String(selection.longitude),
      birthLocation: selection.label,
      birthTimezone: selection.timezone,
    });
    setPickerOpen(false);
  };

  // Saving ------------------------------------------------------------------------------
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saveAction.running()) return;
    if (calendar === 'bazi' && !matches.some((m) => m.wallClock === chosenMatch)) {
      setError('editor.validation.baziDateRequired');
      return;
    }
    const recordId = mode === 'edit' && record ? record.id : crypto.randomUUID();
    const result = buildRecordMutationInput(recordId, recalculate ? { ...form, bazi: '' } : form, stored);
    if (!result.ok) {
      setError(`editor.validation.${result.error}`);
      return;
    }
    setError('');
    await saveAction.run(
      async () => {
        const saved = await onSave(result.value);
        if (saved === true) onClose();
        else setError(typeof saved === 'string' && saved.trim() !== '' ? { said: saved } : 'editor.saveFailed');
      },
      (failure) => setError({ said: failureMessage(failure, t('editor.saveFailed')) }),
    );
  };

  return {
    mode,
    dialogRef,
    nameRef,
    form,
    edit,
    recalculate,
    calendar,
    switchCalendar,
    changeSolar,
    lunar,
    changeLunar,
    changeLunarTime,
    choice,
    changeChoice,
    matches,
    chosenMatch,
    pickMatch,
    currentYear,
    pickerOpen,
    setPickerOpen,
    applyRegion,
    error,
    saving,
    requestClose,
    submit,
  };
}

export type RecordEditor = ReturnType<typeof useRecordEditor>;
