// The birth time fields of the record editor: the input mode, and the solar
// date, the lunar date or the four pillars with the birth times that match them.
import { useTranslation } from 'react-i18next';
import { LUNAR_YEAR_MAX, LUNAR_YEAR_MIN, lunarDayCount, lunarMonthsForYear } from '../../engine/calendar';
import { DateField } from '../dates/DateField';
import { LineIcon } from '../icons/LineIcon';
import { REVERSE_LOOKUP_FIRST_YEAR, SIXTY_PILLARS, hourPillarsOf, isCompleteChoice, isLateZiHour, monthPillarsOf } from './recordPillars';
import type { RecordEditor } from './useRecordEditor';

const two = (n: number): string => String(n).padStart(2, '0');
const YEARS = Array.from({ length: LUNAR_YEAR_MAX - LUNAR_YEAR_MIN + 1 }, (_, i) => LUNAR_YEAR_MIN + i);

export function RecordEditorBirthTime({ editor, field }: { editor: RecordEditor; field: (name: string) => string }) {
  const { t } = useTranslation('desktop');
  const { form, calendar, switchCalendar, changeSolar, lunar, changeLunar, changeLunarTime, choice, changeChoice, matches, chosenMatch, pickMatch } = editor;
  const months = lunarMonthsForYear(lunar.year);
  const dayCount = lunarDayCount(lunar.year, lunar.month);
  return (
    <>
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
              {YEARS.map((y) => (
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
            {t('editor.baziRange', { first: REVERSE_LOOKUP_FIRST_YEAR, year: editor.currentYear })}
          </small>
        </div>
      </div>
    )}
    </>
  );
}
