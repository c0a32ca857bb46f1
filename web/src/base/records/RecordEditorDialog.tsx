// The record editor: a birth record's name, birth time (entered as a solar
// date, a lunar date or four pillars), birthplace, zone and chart parameters.
// Whatever the input mode, the birth time ends as one wall clock at the
// birthplace; saving turns it and the zone into instants.
import { lazy, Suspense, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { DateField } from '../dates/DateField';
import {
  LUNAR_YEAR_MAX,
  LUNAR_YEAR_MIN,
  lunarDayCount,
  lunarMonthsForYear,
  lunarWallClockToSolar,
  solarWallClockToLunar,
  type LunarWallClock,
} from '../../engine/calendar';
import type { BaziRecordMutationInput } from '../commands';
import { useBusyAction } from '../hooks/useBusyAction';
import { focusableElements, focusWithRing, isTabKey } from '../hooks/useDialogFocus';
import { LineIcon } from '../icons/LineIcon';
import type { RegionSelection } from '../regions/RegionPickerDialog';
import {
  NAME_MAX,
  LOCATION_MAX,
  NOTE_MAX,
  RECORD_EDITOR_CATEGORIES,
  buildRecordMutationInput,
  initialEditorForm,
  storedBirthTime,
  type ChartRecord,
  type RecordEditorForm,
  type RecordValidationError,
} from './chartRecord';
import {
  EMPTY_CHOICE,
  REVERSE_LOOKUP_FIRST_YEAR,
  SIXTY_PILLARS,
  hourPillarsOf,
  isLateZiHour,
  isCompleteChoice,
  monthPillarsOf,
  pillarMatches,
  pillarsOfText,
  pillarsOfWallClock,
  type LookupContext,
  type PillarChoice,
} from './recordPillars';
import { confirmAction, discardLabel } from '../dialogs/confirm';
import { failureMessage } from '../failures/failureMessage';
import './recordEditor.css';

const RegionPickerDialog = lazy(() => import('../regions/RegionPickerDialog'));

export interface RecordEditorDialogProps {
  mode: 'create' | 'edit';
  record?: ChartRecord;
  onClose: () => void;
  /**
   * Saves the record: true once saved; otherwise what went wrong, in the
   * window's language, for the editor's own line (false: nothing to say).
   */
  onSave: (input: BaziRecordMutationInput) => Promise<boolean | string>;
  /**
   * The chart's late-Zi setting: the four-pillar lookup offers only birth times
   * whose saved record the chart reads with the chosen pillars.
   */
  lateZiSect?: boolean;
}

type CalendarMode = 'solar' | 'lunar' | 'bazi';
type ErrorKey = `editor.validation.${RecordValidationError}` | 'editor.saveFailed' | '';
/** A check of the form by its key, or a failed save as the saving side told it. */
type EditorError = ErrorKey | { readonly said: string };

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
const two = (n: number): string => String(n).padStart(2, '0');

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

export default function RecordEditorDialog({ mode, record, onClose, onSave, lateZiSect = false }: RecordEditorDialogProps) {
  const { t } = useTranslation('desktop');
  const id = useId();
  const field = (name: string) => `${id}-${name}`;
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

  const months = lunarMonthsForYear(lunar.year);
  const dayCount = lunarDayCount(lunar.year, lunar.month);
  const noteCount = Array.from(form.note).length;
  const titleId = `${id}-title`;
  const years = useMemo(() => Array.from({ length: LUNAR_YEAR_MAX - LUNAR_YEAR_MIN + 1 }, (_, i) => LUNAR_YEAR_MIN + i), []);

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

            <div className="record-editor-field">
              <span id={field('calendar')}>{t('editor.calendarType')}</span>
              <div className="record-editor-segments" role="group" aria-labelledby={field('calendar')}>
                {(['solar', 'lunar', 'bazi'] as const).map((c) => (
                  <button key={c} type="button" data-calendar={c} aria-pressed={calendar === c} className={calendar === c ? 'active' : ''} onClick={() => switchCalendar(c)}>
                    {t(`editor.calendar.${c}`)}
                  </button>
                ))}
              </div>
              <small className="record-editor-hint">{t('editor.calendarHint')}</small>
            </div>

            {calendar === 'solar' ? (
              <label className="record-editor-field" htmlFor={field('solar')}>
                <span>{t('editor.birthTime')}</span>
                <DateField id={field('solar')} name="birthLocal" kind="datetime" required value={form.birthLocal} onChange={changeSolar} />
              </label>
            ) : calendar === 'lunar' ? (
              <div className="record-editor-field">
                <span>{t('editor.lunarDate')}</span>
                <div className="record-editor-lunar">
                  <label>
                    <span>{t('editor.lunarYear')}</span>
                    <select name="lunarYear" value={lunar.year} onChange={(e) => changeLunar({ year: Number(e.target.value) })}>
                      {years.map((y) => (
                        <option key={y} value={y}>
                          {y}
                        </option>
                      ))}
                    </select>
                  </label>
                  <label>
                    <span>{t('editor.lunarMonthLabel')}</span>
                    <select name="lunarMonth" value={lunar.month} onChange={(e) => changeLunar({ month: Number(e.target.value) })}>
                      {months.map((m) => (
                        <option key={m} value={m}>
                          {m < 0 ? t('editor.lunarLeapMonth', { month: -m }) : t('editor.lunarMonth', { month: m })}
                        </option>
                      ))}
                    </select>
                  </label>
                  <label>
                    <span>{t('editor.lunarDayLabel')}</span>
                    <select name="lunarDay" value={lunar.day} onChange={(e) => changeLunar({ day: Number(e.target.value) })}>
                      {Array.from({ length: dayCount }, (_, i) => i + 1).map((d) => (
                        <option key={d} value={d}>
                          {t('editor.lunarDay', { day: d })}
                        </option>
                      ))}
                    </select>
                  </label>
                  <label>
                    <span>{t('editor.lunarTime')}</span>
                    <DateField
                      name="lunarTime"
                      kind="time"
                      value={`${two(lunar.hour)}:${two(lunar.minute)}`}
                      disabled={form.isUnknownTime}
                      required={!form.isUnknownTime}
                      onChange={changeLunarTime}
                    />
                  </label>
                </div>
                <small className="record-editor-hint">{t(form.isUnknownTime ? 'editor.lunarUnknownHint' : 'editor.lunarHint')}</small>
              </div>
            ) : (
              <div className="record-editor-field">
                <span>{t('editor.baziDate')}</span>
                <div className="record-editor-pillars">
                  {(
                    [
                      ['year', 'chart.pillar.year', SIXTY_PILLARS, false],
                      ['month', 'chart.pillar.month', monthPillarsOf(choice.year), choice.year === ''],
                      ['day', 'chart.pillar.day', SIXTY_PILLARS, false],
                      ['hour', 'chart.pillar.hour', hourPillarsOf(choice.day), choice.day === ''],
                    ] as const
                  ).map(([key, label, options, disabled]) => (
                    <label key={key}>
                      <span>{t(label)}</span>
                      <select name={`pillar-${key}`} value={choice[key]} disabled={disabled} onChange={(e) => changeChoice(key, e.target.value)}>
                        <option value="">{t('editor.baziChoose')}</option>
                        {options.map((p) => (
                          <option key={p} value={p}>
                            {key === 'hour' && isLateZiHour(choice.day, p) ? `${p} · ${t('fortune.lateZi')}` : p}
                          </option>
                        ))}
                      </select>
                    </label>
                  ))}
                </div>
                <small className="record-editor-hint">{t('editor.baziHint')}</small>
                <div className="record-editor-matches" aria-live="polite">
                  {!isCompleteChoice(choice) ? (
                    <p>{t('editor.baziPickOne')}</p>
                  ) : matches.length === 0 ? (
                    <p>{t('editor.baziNoMatches')}</p>
                  ) : (
                    <>
                      <p>{t('editor.baziMatches', { count: matches.length })}</p>
                      <div className="record-editor-match-list">
                        {matches.map((m) => (
                          <button
                            key={m.wallClock}
                            type="button"
                            aria-pressed={chosenMatch === m.wallClock}
                            className={chosenMatch === m.wallClock ? 'active' : ''}
                            onClick={() => pickMatch(m.wallClock, m.pillars)}
                          >
                            {chosenMatch === m.wallClock ? <LineIcon name="check" size={13} /> : null}
                            <strong>{m.solarLabel}</strong>
                            <small>{m.lunarLabel}</small>
                          </button>
                        ))}
                      </div>
                      {matches.some((m) => m.wallClock === chosenMatch) ? <p>{t('editor.baziSelected')}</p> : null}
                    </>
                  )}
                  <small className="record-editor-hint">
                    {t('editor.baziRange', { first: REVERSE_LOOKUP_FIRST_YEAR, year: currentYear })}
                  </small>
                </div>
              </div>
            )}

            <div className="record-editor-row">
              <label className="record-editor-field" htmlFor={field('zone')}>
                <span>{t('editor.timezone')}</span>
                <input
                  id={field('zone')}
                  name="birthTimezone"
                  type="text"
                  required
                  spellCheck={false}
                  placeholder="Asia/Shanghai"
                  value={form.birthTimezone}
                  onChange={(e) => edit({ birthTimezone: e.target.value })}
                />
              </label>
              <div className="record-editor-field grow">
                <label htmlFor={field('place')}>{t('editor.birthLocation')}</label>
                <span className="record-editor-place">
                  <input
                    id={field('place')}
                    name="birthLocation"
                    type="text"
                    maxLength={LOCATION_MAX}
                    placeholder={t('editor.birthLocationPlaceholder')}
                    value={form.birthLocation}
                    onChange={(e) => edit({ birthLocation: e.target.value })}
                  />
                  <button type="button" className="secondary-button record-editor-region" disabled={saving} onClick={() => setPickerOpen(true)}>
                    <LineIcon name="map" size={14} />
                    {t('editor.selectRegion')}
                  </button>
                </span>
              </div>
            </div>

            <fieldset className="record-editor-options">
              <legend>{t('editor.calculationOptions')}</legend>
              <label>
                <input
                  type="checkbox"
                  name="isSolarTime"
                  checked={form.isSolarTime}
                  onChange={(e) => edit(e.target.checked ? { isSolarTime: true, isDST: false } : { isSolarTime: false })}
                />
                <span>
                  {t('editor.trueSolarTime')}
                  <small>{t('editor.trueSolarTimeHint')}</small>
                </span>
              </label>
              <label>
                <input type="checkbox" name="isDST" checked={form.isDST} disabled={form.isSolarTime} onChange={(e) => edit({ isDST: e.target.checked })} />
                <span>
                  {t('editor.dst')}
                  <small>{t('editor.dstHint')}</small>
                </span>
              </label>
              <label>
                <input
                  type="checkbox"
                  name="isUnknownTime"
                  checked={form.isUnknownTime}
                  disabled={calendar === 'bazi'}
                  onChange={(e) => edit({ isUnknownTime: e.target.checked })}
                />
                <span>
                  {t('editor.unknownTime')}
                  <small>{t('editor.unknownTimeHint')}</small>
                </span>
              </label>
            </fieldset>

            {form.isSolarTime ? (
              <div className="record-editor-row">
                <label className="record-editor-field" htmlFor={field('longitude')}>
                  <span>{t('editor.longitude')}</span>
                  <input
                    id={field('longitude')}
                    name="birthLongitude"
                    type="number"
                    required
                    min={-180}
                    max={180}
                    step="any"
                    value={form.birthLongitude}
                    onChange={(e) => edit({ birthLongitude: e.target.value })}
                  />
                </label>
                <label className="record-editor-field" htmlFor={field('latitude')}>
                  <span>{t('editor.latitude')}</span>
                  <input
                    id={field('latitude')}
                    name="birthLatitude"
                    type="number"
                    min={-90}
                    max={90}
                    step="any"
                    value={form.birthLatitude}
                    onChange={(e) => edit({ birthLatitude: e.target.value })}
                  />
                </label>
                <small className="record-editor-hint wide">{t('editor.coordinatesHint')}</small>
              </div>
            ) : null}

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
