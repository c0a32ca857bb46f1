// The almanac calendar: the month grid with lunar dates and festivals, the
// day's almanac, its thirteen two-hour periods, the date finder and the notes.

import { useCallback, useEffect, useEffectEvent, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import {
  NONE_MARKER,
  noonDate,
  parseDateKey,
  toDateKey,
  type HourSlotKey,
} from '../engine/almanac';
import { DateField, LineIcon, failureMessage, type WorkspaceProps } from '../base';
import { useSession } from '../base/session/session';
import {
  EMPTY_ALMANAC_STATE,
  deleteCalendarNote,
  getDesktopAlmanacState,
  saveCalendarNote,
  type AlmanacState,
} from '../base/commands';
import { findActivity } from './activities/dictionary';
import { AlmanacPlannerDialog, type PlannerTab } from './AlmanacPlannerDialog';
import { dayAlmanacOf, hourAlmanacsOf, monthGridOf } from './almanacCache';
import { CalendarNoteDialog } from './CalendarNoteDialog';
import {
  CALENDAR_MODES,
  LUNAR_TEXT_LANGUAGES,
  dayAfterKey,
  hourSlotOf,
  isInCalendar,
  shiftMonth,
  type CalendarMode,
} from './monthGrid';
import { NotesCard } from './NotesCard';
import { defaultNoteMoment, type CalendarNoteData, type CalendarNoteMutationInput } from './notes';
import { formatDate, useAlmanacText } from './text';
import { useDayNotes } from './useDayNotes';
import './calendar.css';

interface PlannerRequest {
  activityKey?: string;
  tab: PlannerTab;
  type: 0 | 1;
}

type EditorTarget = { kind: 'new' } | { kind: 'note'; note: CalendarNoteData } | null;

const monthStart = (date: Date): Date => noonDate(date.getFullYear(), date.getMonth(), 1);
const WEEK_OF_7_JANUARY_2024 = Array.from({ length: 7 }, (_, i) => noonDate(2024, 0, 7 + i));

export function CalendarWorkspace({ onNotify }: WorkspaceProps) {
  const { tx, language } = useAlmanacText();
  const { hasSession, requireSignIn } = useSession();
  const [mode, setMode] = useState<CalendarMode>('ganzhi');
  const [selected, setSelected] = useState<Date>(() => new Date());
  const [visibleMonth, setVisibleMonth] = useState<Date>(() => monthStart(new Date()));
  const [slot, setSlot] = useState<HourSlotKey>(() => hourSlotOf(new Date().getHours()));
  const [almanacState, setAlmanacState] = useState<AlmanacState>(EMPTY_ALMANAC_STATE);
  const [planner, setPlanner] = useState<PlannerRequest | null>(null);
  const [editor, setEditor] = useState<EditorTarget>(null);
  const [busy, setBusy] = useState(false);
  // Why the open note's last save or delete failed, shown in its dialog; a new dialog starts without it.
  const [noteError, setNoteError] = useState('');
  useEffect(() => setNoteError(''), [editor]);

  const selectedKey = toDateKey(selected);
  const todayKey = toDateKey(new Date());
  const lunarText = LUNAR_TEXT_LANGUAGES.includes(language);

  // Reads the language and the notifier of the moment the load fails, without
  // making them a reason to load again.
  const notifyStateLoadFailed = useEffectEvent((failure: unknown) =>
    onNotify(failureMessage(failure, tx('almanac.planner.localLoadFailed'), { local: true })),
  );
  // Once, when the workspace opens.
  useEffect(() => {
    let open = true;
    getDesktopAlmanacState().then(
      (state) => {
        if (open) setAlmanacState(state);
      },
      (failure: unknown) => {
        if (open) notifyStateLoadFailed(failure);
      },
    );
    return () => {
      open = false;
    };
  }, []);

  const selectDate = useCallback((date: Date) => {
    if (!isInCalendar(date)) return;
    setSelected(date);
    setVisibleMonth(monthStart(date));
    setSlot('wu');
  }, []);

  const selectDateKey = useCallback(
    (key: string) => {
      try {
        selectDate(parseDateKey(key));
      } catch {
        // A value that is no date leaves the selection as it is.
      }
    },
    [selectDate],
  );

  // The grid follows the mode and the month shown, not the Date object that
  // holds the month (a new one on every selection).
  const visibleYear = visibleMonth.getFullYear();
  const visibleMonthIndex = visibleMonth.getMonth();
  const grid = useMemo(() => monthGridOf(visibleYear, visibleMonthIndex, mode), [visibleYear, visibleMonthIndex, mode]);
  const gridRows = useMemo(() => Array.from({ length: grid.length / 7 }, (_, i) => grid.slice(i * 7, i * 7 + 7)), [grid]);

  // Keys on the grid move the selection; focus follows it into the cell it
  // lands on, which may be in another month's grid.
  const gridRef = useRef<HTMLElement | null>(null);
  const focusSelectedCell = useRef(false);
  const onGridKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const next = dayAfterKey(selected, event.key, event.shiftKey);
    if (!next) return;
    event.preventDefault();
    if (!isInCalendar(next) || toDateKey(next) === selectedKey) return;
    gridRef.current = event.currentTarget;
    focusSelectedCell.current = true;
    selectDate(next);
  };
  useEffect(() => {
    if (!focusSelectedCell.current) return;
    focusSelectedCell.current = false;
    gridRef.current?.querySelector<HTMLElement>(`[data-date="${selectedKey}"]`)?.focus();
  }, [selectedKey]);

  // The detail and the hours depend on the calendar day only, not on the time the selection carries.
  const selectedYear = selected.getFullYear();
  const selectedMonth = selected.getMonth();
  const selectedDate = selected.getDate();
  const selectedDay = useMemo(() => noonDate(selectedYear, selectedMonth, selectedDate), [selectedYear, selectedMonth, selectedDate]);
  const day = useMemo(() => dayAlmanacOf(selectedDay), [selectedDay]);
  const hours = useMemo(() => hourAlmanacsOf(selectedDay), [selectedDay]);
  const hour = hours.find((h) => h.key === slot) ?? hours[0]!;

  const { notes, loading, failure, reload, errorText } = useDayNotes({
    date: selected,
    dateKey: selectedKey,
    language,
    onNotify,
    tx,
  });

  // --- notes ------------------------------------------------------------------

  const addNote = () => {
    if (!hasSession) {
      requireSignIn();
      onNotify(tx('common:notes.editTipMessage'));
      return;
    }
    setEditor({ kind: 'new' });
  };

  const saveNote = async (input: CalendarNoteMutationInput) => {
    setBusy(true);
    setNoteError('');
    try {
      await saveCalendarNote({ ...input }, language);
      setEditor(null);
      const moment = new Date(input.eventDate);
      if (toDateKey(moment) === selectedKey) await reload(false);
      else selectDate(noonDate(moment.getFullYear(), moment.getMonth(), moment.getDate()));
      onNotify(tx(input.uuid ? 'common:notes.editSuccess' : 'common:notes.createSuccess'));
    } catch (failure) {
      setNoteError(errorText(failure, 'common:notes.editFail'));
    } finally {
      setBusy(false);
    }
  };

  const deleteNote = async (note: CalendarNoteData) => {
    setBusy(true);
    setNoteError('');
    try {
      await deleteCalendarNote(language, note.uuid);
      setEditor(null);
      await reload(false);
      onNotify(tx('common:notes.deleteSuccess'));
    } catch (failure) {
      setNoteError(errorText(failure, 'common:notes.deleteFail'));
    } finally {
      setBusy(false);
    }
  };

  // --- pieces -----------------------------------------------------------------

  const activityButtons = (names: string[], type: 0 | 1) => {
    const real = names.filter((n) => n !== NONE_MARKER);
    if (real.length === 0) return <p className="muted">{tx(type === 0 ? 'almanac.noYi' : 'almanac.noJi')}</p>;
    return (
      <div className="chip-row">
        {real.map((name) => (
          <button
            key={name}
            type="button"
            className={`activity-chip ${type === 0 ? 'is-yi' : 'is-ji'}`}
            title={tx('common:yiji.glossary')}
            onClick={() => setPlanner({ activityKey: name, tab: 'planner', type })}
          >
            {findActivity(language, name)?.label ?? name}
          </button>
        ))}
      </div>
    );
  };

  const lunarShown = (cell: (typeof grid)[number]) => (lunarText ? cell.lunarDay : cell.lunarDayNumber > 0 ? String(cell.lunarDayNumber) : '');
  const dayLunarText = lunarText
    ? `${day.lunarMonthName}${tx('almanac.monthSuffix')}${day.lunarDayName}`
    : `${tx('almanac.lunar')} ${Math.abs(day.lunarMonth)}/${day.lunarDay}`;

  const prevMonth = shiftMonth(selected, -1);
  const nextMonth = shiftMonth(selected, 1);

  return (
    <div className="calendar-workspace">
      <header className="almanac-header">
        <div>
          <p className="eyebrow">{tx('almanac.eyebrow')}</p>
          <h1>{tx('almanac.title')}</h1>
          <p className="muted">{tx('almanac.description')}</p>
        </div>
        <div className="almanac-header-side">
          <div className="header-actions">
            <button type="button" className="primary-button" onClick={() => setPlanner({ tab: 'planner', type: 0 })}>
              {tx('common:yiji.selectAuspicious')}
            </button>
            <button type="button" className="secondary-button" onClick={() => setPlanner({ tab: 'favorites', type: 0 })}>
              <LineIcon name="heart" size={14} /> {tx('common:yiji.myFavorite')} <span className="count">{almanacState.favorites.length}</span>
            </button>
          </div>
          <div className="scope-note">
            <strong>{tx('almanac.scopeTitle')}</strong>
            <span>{tx('almanac.scopeDescription')}</span>
          </div>
        </div>
      </header>

      <div className="almanac-workbench">
        <section className="almanac-card month-card">
          <div className="month-toolbar">
            <div className="mode-switch" role="group" aria-label={tx('almanac.modeAria')}>
              {CALENDAR_MODES.map((m) => (
                <button key={m} type="button" aria-pressed={mode === m} className={mode === m ? 'active' : ''} onClick={() => setMode(m)}>
                  {tx(`almanac.mode.${m}`)}
                </button>
              ))}
            </div>
            <div className="month-controls">
              <button type="button" className="icon-button" aria-label={tx('almanac.previousMonth')} disabled={!isInCalendar(prevMonth)} onClick={() => selectDate(prevMonth)}>
                <LineIcon name="back" size={16} />
              </button>
              <strong className="month-title">{formatDate(visibleMonth, language, { month: 'long', year: 'numeric' })}</strong>
              <button type="button" className="icon-button flip" aria-label={tx('almanac.nextMonth')} disabled={!isInCalendar(nextMonth)} onClick={() => selectDate(nextMonth)}>
                <LineIcon name="back" size={16} />
              </button>
            </div>
            <div className="date-actions">
              <button type="button" className="secondary-button" disabled={selectedKey === todayKey} onClick={() => selectDate(new Date())}>
                {tx('almanac.today')}
              </button>
              <DateField aria-label={tx('almanac.selectDate')} value={selectedKey} onChange={selectDateKey} />
            </div>
          </div>
          <div className="weekday-row" aria-hidden="true">
            {WEEK_OF_7_JANUARY_2024.map((d) => (
              <span key={d.getDate()}>{formatDate(d, language, { weekday: 'short' })}</span>
            ))}
          </div>
          <div className="month-grid" role="grid" aria-label={tx('almanac.gridAria')} onKeyDown={onGridKey}>
            {gridRows.map((row) => (
              <div key={row[0]!.dateKey} className="month-row" role="row">
                {row.map((cell) => {
                  const classes = ['day-cell'];
                  if (!cell.isCurrentMonth) classes.push('outside-month');
                  if (cell.isToday) classes.push('today');
                  if (cell.dateKey === selectedKey) classes.push('selected');
                  const shown = lunarShown(cell);
                  return (
                    <button
                      key={cell.dateKey}
                      type="button"
                      role="gridcell"
                      data-date={cell.dateKey}
                      className={classes.join(' ')}
                      aria-selected={cell.dateKey === selectedKey}
                      aria-label={`${formatDate(cell.date, language, { dateStyle: 'long' })}, ${tx('almanac.lunar')} ${shown}`}
                      // One Tab stop for the whole grid: the selected day; the arrows move from there.
                      tabIndex={cell.dateKey === selectedKey ? 0 : -1}
                      disabled={!cell.inCalendar}
                      onClick={() => selectDate(cell.date)}
                    >
                      <span className="solar-day">{cell.day}</span>
                      {cell.festival !== '' ? <span className="festival">{cell.festival}</span> : <span className="lunar-day">{shown || '\u00a0'}</span>}
                      <span className="secondary">{cell.secondary || '\u00a0'}</span>
                    </button>
                  );
                })}
              </div>
            ))}
          </div>
        </section>

        <section className="almanac-card detail-card" aria-labelledby="detail-heading">
          <header className="detail-head">
            <div className="detail-date">
              <strong>{selected.getDate()}</strong>
              <span>{formatDate(selected, language, { month: 'short' })}</span>
            </div>
            <div>
              <p className="eyebrow">{tx('almanac.detailEyebrow')}</p>
              <h2 id="detail-heading">{formatDate(selected, language, { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' })}</h2>
              <p className="lunar-line">
                {dayLunarText} · {tx('almanac.week', { week: day.weekInYear })}
              </p>
            </div>
          </header>
          <div className="pillar-line">
            <span>
              <b>{day.yearGanZhi}</b> {tx('almanac.yearPillar')}
            </span>
            <span>
              <b>{day.monthGanZhi}</b> {tx('almanac.monthPillar')}
            </span>
            <span>
              <b>{day.dayGanZhi}</b> {tx('almanac.dayPillar')}
            </span>
          </div>
          {day.festivals.length > 0 && (
            <div className="chip-row festival-chips">
              {day.festivals.map((f) => (
                <span key={f} className="festival-chip">
                  {f}
                </span>
              ))}
            </div>
          )}
          <dl className="facts">
            <dt>{tx('almanac.zodiac')}</dt>
            <dd>{day.dayZodiac}</dd>
            <dt>{tx('almanac.deity')}</dt>
            <dd>
              {day.dayTianShen} · {day.dayTianShenType} · {day.dayTianShenLuck}
            </dd>
            <dt>{tx('almanac.jianchu')}</dt>
            <dd>{day.zhiXing}</dd>
            <dt>{tx('almanac.stars')}</dt>
            <dd>
              {day.xiu} · {day.xiuLuck}
              <small>{day.xiuMeta}</small>
            </dd>
            <dt>{tx('almanac.chongSha')}</dt>
            <dd>
              {day.chong} · {day.sha}
            </dd>
            <dt>{tx('almanac.pengzu')}</dt>
            <dd>{day.pengZu.length > 0 ? day.pengZu.join(' · ') : tx('almanac.none')}</dd>
          </dl>
          <div className="positions">
            {day.positions.map((p) => (
              <span key={p.key}>
                <small>{tx(`almanac.position.${p.key}`)}</small>
                <b>{p.value}</b>
              </span>
            ))}
          </div>
          {mode !== 'ganzhi' && (
            <div className="observances">
              <h3>{mode === 'buddhist' ? tx('almanac.buddhistYear', { year: day.buddhistYear }) : tx('almanac.taoistYear', { year: day.taoistYear })}</h3>
              {(() => {
                const list = mode === 'buddhist' ? day.buddhistObservances : day.taoistObservances;
                return <p>{list.length > 0 ? list.join(' · ') : tx('almanac.noObservances')}</p>;
              })()}
            </div>
          )}
          <div className="yiji">
            <div className="yiji-column is-yi">
              <h3>{tx('almanac.yi')}</h3>
              {activityButtons(day.yi, 0)}
            </div>
            <div className="yiji-column is-ji">
              <h3>{tx('almanac.ji')}</h3>
              {activityButtons(day.ji, 1)}
            </div>
          </div>
        </section>
      </div>

      <section className="almanac-card hours-card" aria-labelledby="hours-heading">
        <header className="card-head">
          <div>
            <p className="eyebrow">{tx('almanac.hourEyebrow')}</p>
            <h2 id="hours-heading">{tx('almanac.hourTitle')}</h2>
            <p className="muted">{tx('almanac.hourDescription')}</p>
          </div>
        </header>
        <div className="hour-list" role="group" aria-label={tx('almanac.hourAria')}>
          {hours.map((h) => (
            <button key={h.key} type="button" aria-pressed={h.key === slot} className={`hour-slot${h.key === slot ? ' active' : ''}`} onClick={() => setSlot(h.key)}>
              <strong>{tx(`almanac.hour.${h.key}`)}</strong>
              <small>{h.range}</small>
              <span>{h.ganZhi}</span>
            </button>
          ))}
        </div>
        <div className="hour-detail">
          <p className="muted">{hour.range}</p>
          <h3>
            {tx(`almanac.hour.${hour.key}`)} · {hour.ganZhi} <span className={`luck ${hour.tianShenLuck === '吉' ? 'good' : 'bad'}`}>{hour.tianShenLuck}</span>
          </h3>
          <dl className="facts">
            <dt>{tx('almanac.timeClash')}</dt>
            <dd>{hour.chong !== '' ? hour.chong : tx('almanac.none')}</dd>
            <dt>{tx('almanac.deity')}</dt>
            <dd>
              {hour.tianShen} · {hour.tianShenType}
            </dd>
            <dt>{tx('almanac.zodiac')}</dt>
            <dd>{hour.zodiac}</dd>
          </dl>
          <div className="yiji">
            <div className="yiji-column is-yi">
              <h3>{tx('almanac.yi')}</h3>
              {activityButtons(hour.yi, 0)}
            </div>
            <div className="yiji-column is-ji">
              <h3>{tx('almanac.ji')}</h3>
              {activityButtons(hour.ji, 1)}
            </div>
          </div>
        </div>
      </section>

      <NotesCard
        loading={loading}
        failure={failure}
        notes={notes}
        onAdd={addNote}
        onOpen={(note) => setEditor({ kind: 'note', note })}
        onRetry={() => void reload(true)}
      />

      {planner && (
        <AlmanacPlannerDialog
          key={`${planner.tab}|${planner.type}|${planner.activityKey ?? ''}|${selectedKey}`}
          initialActivityKey={planner.activityKey}
          initialTab={planner.tab}
          initialType={planner.type}
          onClose={() => setPlanner(null)}
          onNotify={onNotify}
          onSelectDate={selectDateKey}
          onStateChange={setAlmanacState}
          referenceDateKey={selectedKey}
          state={almanacState}
        />
      )}

      {editor && (
        <CalendarNoteDialog
          key={editor.kind === 'new' ? `new:${selectedKey}` : editor.note.uuid}
          defaultEventDate={defaultNoteMoment(selected)}
          note={editor.kind === 'note' ? editor.note : undefined}
          onClose={() => {
            if (!busy) setEditor(null);
          }}
          onDelete={(note) => void deleteNote(note)}
          onSave={(input) => void saveNote(input)}
          pending={busy}
          error={noteError}
        />
      )}
    </div>
  );
}

export default CalendarWorkspace;
